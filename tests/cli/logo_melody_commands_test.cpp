// kavlor logo | melody against kavlor-phonesim: files the phone can take go
// and come back (melodies cleaned), the others are refused before sending.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/process.h"
#include "unit/storage/temp_folder.h"

namespace kavlor::testing {
namespace {

// Puts logos and melodies into a simulated phone and reads them back, or checks that unfit files
// are refused. Each Run is a new process, but the fixture's one simulator stays up, so the slots
// keep their contents between runs. The object command reaches a slot directly and serves to check
// where the logo and melody commands put things: a logo's number is its slot, a melody's is its
// slot plus one.
class LogoMelodyTest : public ::testing::Test {
 protected:
  Outcome Run(std::vector<std::string> args) {
    args.insert(args.begin(), {KavlorPath(), "--device", sim_.Device()});
    return RunProgram(args, {.env = {{"KAVLOR_HOME", dir_.Path()}}});
  }
  std::string Path(const char* name) { return dir_ / name; }
  TempFolder dir_;
  Phonesim sim_;
};

// A format 0 file of two notes; `meta` goes before them in the track.
std::string Melody(const std::string& meta, int format = 0) {
  // The length is given because the bytes contain NULs; without it the string would end before its
  // first byte.
  const std::string notes =
      meta + std::string("\x00\x90\x3C\x40\x60\x80\x3C\x00\x00\xFF\x2F\x00", 12);
  const auto size = static_cast<uint32_t>(notes.size());
  // The track's length goes in four bytes, highest first. Without meta it is 12, or 00 00 00 0C;
  // with the 8 bytes of a name it is 20, or 00 00 00 14.
  std::string track = std::string("MTrk", 4) + static_cast<char>(size >> 24) +
                      static_cast<char>(size >> 16) + static_cast<char>(size >> 8) +
                      static_cast<char>(size) + notes;
  std::string header = std::string("MThd\0\0\0\x06\0\0\0\x01\0\x60", 14);
  if (format == 1) {
    // Bytes 8 and 9 hold the format, 10 and 11 the number of tracks, both high byte first, so only
    // the low bytes change. The same track is then written twice to match.
    header[9] = 1;
    header[11] = 2;
    return header + track + track;
  }
  return header + track;
}

TEST_F(LogoMelodyTest, AMelodyGoesCleanedIntoTheSlotBeforeItsNumber) {
  WriteFile(Path("named.mid"), Melody(std::string("\x00\xFF\x03\x04Song", 8)));
  Outcome put = Run({"melody", "put", "3", Path("named.mid")});
  ASSERT_EQ(put.exit, 0) << put.err;
  ASSERT_EQ(Run({"object", "get", "mid", "2", Path("raw.mid")}).exit, 0);
  // Equality with Melody("") shows that the name is gone and that the track length was set back
  // from 20 to 12.
  EXPECT_EQ(ReadFile(Path("raw.mid")), Melody(""));
  ASSERT_EQ(Run({"melody", "get", "3", Path("back.mid")}).exit, 0);
  EXPECT_EQ(ReadFile(Path("back.mid")), Melody(""));
  EXPECT_EQ(Run({"melody", "delete", "3"}).exit, 0);
  EXPECT_EQ(Run({"melody", "get", "3", Path("gone.mid")}).exit, 1);
  EXPECT_EQ(Run({"melody", "get", "0", Path("x.mid")}).exit, 2);
}

TEST_F(LogoMelodyTest, WhatThePhoneCannotTakeIsRefusedAndTheSlotStays) {
  ASSERT_EQ(Run({"logo", "get", "0", Path("logo.bmp")}).exit, 0);
  const std::string logo = ReadFile(Path("logo.bmp"));
  ASSERT_EQ(logo.substr(0, 2), "BM");
  WriteFile(Path("big.bmp"), logo + std::string(20000, '\0'));
  WriteFile(Path("two.mid"), Melody("", 1));
  WriteFile(Path("longer.bmp"), logo + std::string(64, '\0'));
  std::string moved = logo;
  moved[10] = static_cast<char>(moved[10] - 2);  // the offset to the pixels
  WriteFile(Path("moved.bmp"), moved);
  // What logo slot 1 and melody 1 (slot 0) hold ("" when empty).
  auto Slots = [this] {
    std::string held;
    for (const char* kind : {"bmp", "mid"}) {
      const char* slot = kind[0] == 'b' ? "1" : "0";
      const std::string file = Path("slot");
      // A get that fails may write nothing, and the previous kind's bytes would then be read again
      // as this one's.
      std::remove(file.c_str());
      Run({"object", "get", kind, slot, file});
      held += ReadFile(file) + "|";
    }
    return held;
  };
  const std::string before = Slots();
  struct {
    const char* kind;
    const char* file;
    const char* why;
  } refused[] = {{"logo", "big.bmp", "nejvýš 20000"},
                 {"logo", "two.mid", "není logo"},
                 {"melody", "two.mid", "jednostopý"},
                 {"melody", "logo.bmp", "není čitelná melodie"},
                 {"logo", "longer.bmp", "Logo není celá bitmapa (za body jsou další bajty)"},
                 {"logo", "moved.bmp", "Logo není celá bitmapa (posun k bodům nesouhlasí"},
                 {"object", "longer.bmp", "není celá bitmapa (za body jsou další bajty)"},
                 {"object", "moved.bmp", "není celá bitmapa (posun k bodům nesouhlasí"}};
  for (const auto& [kind, file, why] : refused) {
    SCOPED_TRACE(std::string(kind) + " " + file);
    // The targets are logo slot 1 and melody 1, the two places that Slots reads.
    Outcome put = std::string(kind) == "object" ? Run({"object", "put", "bmp", "1", Path(file)})
                                                : Run({kind, "put", "1", Path(file)});
    EXPECT_EQ(put.exit, 1);
    EXPECT_NE(put.err.find(why), std::string::npos) << put.err;
  }
  EXPECT_EQ(Slots(), before);

  // An intact logo is still taken after the refusals, and comes back byte for byte.
  ASSERT_EQ(Run({"logo", "put", "3", Path("logo.bmp")}).exit, 0);
  ASSERT_EQ(Run({"logo", "get", "3", Path("three.bmp")}).exit, 0);
  EXPECT_EQ(ReadFile(Path("three.bmp")), logo);
}

}  // namespace
}  // namespace kavlor::testing

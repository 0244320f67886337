// kavlor midi and kavlor bmp as programs: output, exit codes, and a quiet
// terminal on a machine without a sound system.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/process.h"
#include "unit/media/media_fixtures.h"

namespace kavlor {
namespace {

using test::Bytes;
using test::EndOfTrack;
using test::Ev;
using test::operator+;
using test::TempFolder;
using testing::Outcome;

// Runs the kavlor program on small MIDI and BMP files and checks what a user would see: the text
// or JSON, the error text and the exit code. RunKavlor puts the program's path before the
// arguments and waits for the Outcome. The cases build their input bytes in memory and write them
// into a TempFolder of their own, so no case depends on another. Exit 0 means the command did its
// work, 1 that a file or device failed it, and 2 that the command line was wrong. Only the Ctrl-C
// case runs the program in the background, because it has to signal it while it plays.
Outcome RunKavlor(std::vector<std::string> args) {
  args.insert(args.begin(), testing::KavlorPath());
  return testing::RunProgram(std::move(args));
}

// Three kinds of event: a track name, one note held for 24 ticks, and the end of the track. Only
// the note-on and note-off count as events in the output, hence the 2 expected below.
const Bytes kTune =
    test::SingleTrack(test::Meta(0, 0x03, {'P', 0xED, 's', 'e', 0xF2}) + Ev(0, {0x90, 60, 100}) +
                      Ev(24, {0x80, 60, 0}) + EndOfTrack());

TEST(MidiCommandTest, InfoInJsonAndText) {
  TempFolder folder;
  std::string path = folder.Write("tune.mid", kTune);
  Outcome json = RunKavlor({"midi", "info", path, "--json"});
  // The tune sets no tempo, so the MIDI default of 500 ms a quarter note holds: 500 / 96 ticks
  // gives the 5.2083 ms per tick below.
  EXPECT_EQ(json.exit, 0) << json.err;
  // The track name is code page 1250 in the file, UTF-8 on the terminal.
  EXPECT_EQ(json.out,
            "{\"midi\":true,\"format\":0,\"tracks\":1,\"division\":96,\"time_code\":false,"
            "\"ms_per_tick\":5.208333333333333,\"track_name\":\"Píseň\",\"events\":2,"
            "\"playable\":true}\n");
  Outcome text = RunKavlor({"midi", "info", path});
  EXPECT_NE(text.out.find("Načtených událostí: 2\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("Přehratelný: ano\n"), std::string::npos);

  // For a file that is not MIDI the verdict is on standard output, but the exit code is still 1,
  // so a script need not read the text.
  Outcome junk = RunKavlor({"midi", "info", folder.Write("junk.mid", test::TextBytes("junk"))});
  EXPECT_EQ(junk.exit, 1);
  EXPECT_NE(junk.out.find("Soubor není ve formátu MIDI."), std::string::npos);
  EXPECT_EQ(RunKavlor({"midi", "info", folder.Path() + "missing.mid"}).exit, 1);
}

TEST(MidiCommandTest, CleanWritesThePhonesCopy) {
  TempFolder folder;
  std::string in = folder.Write("tune.mid", kTune);
  std::string out = folder.Path() + "clean.mid";
  Outcome result = RunKavlor({"midi", "clean", in, out});
  EXPECT_EQ(result.exit, 0) << result.err;
  // The cleaned copy loses the track name and keeps the note and the end of the track, byte for
  // byte.
  EXPECT_EQ(test::ReadAll(out),
            test::SingleTrack(Ev(0, {0x90, 60, 100}) + Ev(24, {0x80, 60, 0}) + EndOfTrack()));

  // A copy over 19999 bytes is refused, not cut.
  std::string big = folder.Write(
      "big.mid", test::SingleTrack(test::Repeat(Ev(0, {0x90, 60, 100}), 5000) + EndOfTrack()));
  // 5000 events of four bytes each make 20000 bytes before the headers are counted, just over the
  // limit.
  Outcome tooBig = RunKavlor({"midi", "clean", big, folder.Path() + "big-clean.mid"});
  EXPECT_EQ(tooBig.exit, 1);
  EXPECT_NE(tooBig.err.find("19999"), std::string::npos) << tooBig.err;
  // The refusal has to come before the output file is created, or a useless file would be left
  // behind.
  EXPECT_FALSE(std::filesystem::exists(folder.Path() + "big-clean.mid"));

  Outcome noFolder = RunKavlor({"midi", "clean", in, folder.Path() + "none/clean.mid"});
  EXPECT_EQ(noFolder.exit, 1);
  EXPECT_NE(noFolder.err.find("Soubor nelze vytvořit"), std::string::npos) << noFolder.err;
}

// Without a sound system the device list is empty and ALSA's complaint does
// not reach the terminal; with one, the chosen device is marked.
TEST(MidiCommandTest, DevicesSayNothingOnStandardError) {
  Outcome result = RunKavlor({"midi", "devices", "--json"});
  EXPECT_EQ(result.exit, 0);
  EXPECT_EQ(result.err, "");
  // rfind with position 0 looks only at the start of the text, so this is a prefix test; the
  // devices that follow differ from machine to machine.
  EXPECT_EQ(result.out.rfind("{\"chosen\":", 0), 0u) << result.out;
  Outcome text = RunKavlor({"midi", "devices"});
  EXPECT_EQ(text.err, "");
}

TEST(MidiCommandTest, PlaysToTheEnd) {
  TempFolder folder;
  Outcome result = RunKavlor({"midi", "play", folder.Write("tune.mid", kTune)});
  EXPECT_EQ(result.exit, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_NE(result.out.find("Přehráno událostí: 2\n"), std::string::npos) << result.out;

  // A device asked for by name must exist; there is no falling back to another. The tune is the
  // one written a few lines above.
  Outcome unknown =
      RunKavlor({"midi", "play", folder.Path() + "tune.mid", "--device", "no such synth"});
  EXPECT_EQ(unknown.exit, 1);
  EXPECT_NE(unknown.err.find("Zařízení MIDI nenalezeno: no such synth"), std::string::npos);
}

TEST(MidiCommandTest, CtrlCStopsPlaybackCleanly) {
  TempFolder folder;
  // 480 ticks at 500 ms each: four minutes before the note-off.
  std::string path = folder.Write(
      "long.mid",
      test::SingleTrack(Ev(0, {0x90, 60, 100}) + Ev(480, {0x80, 60, 0}) + EndOfTrack(), 1));
  auto start = std::chrono::steady_clock::now();
  testing::Background kavlor({testing::KavlorPath(), "midi", "play", path});
  // The device line (or that there is none) comes before the wait.
  EXPECT_FALSE(kavlor.ReadLine(10000).empty());
  // The line read before this shows that the program is up, so the signal meets a running
  // playback. Stopping by Ctrl-C counts as success: exit 0 and a last line that says so.
  EXPECT_EQ(kavlor.Stop(SIGINT), 0);
  EXPECT_EQ(kavlor.ReadLine(), "Zastaveno.");
  // Far below the tune's four minutes, so the test fails if the program waits for the note-off
  // before it ends.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(BmpCommandTest, InfoTellsWhetherTheLogoListTakesIt) {
  TempFolder folder;
  test::BmpLayout layout;
  // One pixel over the limit of 151. A row takes 152 * 3 = 456 bytes, a multiple of four, so it
  // needs no padding.
  layout.width = 152;
  layout.height = 2;
  layout.bits = 24;
  layout.rows.assign(2, Bytes(152 * 3, 0));
  Outcome wide =
      RunKavlor({"bmp", "info", folder.Write("wide.bmp", test::MakeBmp(layout)), "--json"});
  // The file is a readable bitmap, so info exits with 0 even when the answer is that the logo list
  // does not take it.
  EXPECT_EQ(wide.exit, 0);
  EXPECT_EQ(
      wide.out,
      "{\"bitmap\":true,\"width\":152,\"height\":2,\"top_down\":false,\"bits_per_pixel\":24,"
      "\"colour_count\":0,\"compressed\":false,\"accepted\":false,\"reason_code\":\"too-wide\","
      "\"reason\":\"šířka je větší než 151 bodů\"}\n");

  // Two pixels take 6 bytes, padded to 8 because BMP rows end on a multiple of four. The size now
  // fits, so the next reason shows: 24 bits per pixel means more than 256 colours.
  layout.width = 2;
  layout.rows.assign(2, Bytes(8, 0));
  Outcome small = RunKavlor({"bmp", "info", folder.Write("small.bmp", test::MakeBmp(layout))});
  EXPECT_EQ(small.exit, 0);
  EXPECT_EQ(small.out,
            "Šířka: 2\nVýška: 2\nBitů na bod: 24\nBarev: 0\nKomprimovaná: ne\n"
            "Vhodná jako logo: ne (více než 256 barev)\n");

  // Without the BM signature there are no dimensions to show, so the output is the reason alone
  // and the exit code is 1.
  Outcome text =
      RunKavlor({"bmp", "info", folder.Write("text.bmp", test::TextBytes("hello, world!!"))});
  EXPECT_EQ(text.exit, 1);
  EXPECT_EQ(text.out, "Vhodná jako logo: ne (soubor nezačíná znaky \"BM\")\n");
}

TEST(MediaCommandTest, UsageErrors) {
  // The first entry spells out its type because the loop takes the list's type from it; the bare
  // braces after it have none of their own.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"midi"},
                                               {"midi", "info"},
                                               {"midi", "sing"},
                                               {"bmp"},
                                               {"bmp", "info", "a", "b"}}) {
    Outcome result = RunKavlor(args);
    EXPECT_EQ(result.exit, 2) << args.size();
    EXPECT_NE(result.err.find("Použití: kavlor"), std::string::npos);
  }
}

}  // namespace
}  // namespace kavlor

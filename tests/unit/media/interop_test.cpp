// Independent readers and writers of the formats: mido reads our cleaned MIDI
// copies and the files we read; Pillow writes bitmaps that we read. Both are
// Debian packages (python3-mido, python3-pil) that scripts/setup installs.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "media/dib_picture.h"
#include "media/midi_file.h"
#include "media_fixtures.h"
#include "unit/shell_output.h"

namespace kavlor {
namespace {

using test::Bytes;
using test::EndOfTrack;
using test::Ev;
using test::Meta;
using test::operator+;
using test::TempFolder;
using test::TextBytes;

// Debian's interpreter, which sees Debian's Python packages.
constexpr const char* kPython = "/usr/bin/python3";

std::string RunPython(const TempFolder& folder, const std::string& script,
                      const std::string& args) {
  std::string path = folder.Write("script.py", TextBytes(script));
  int status = 0;
  std::string out = kavlor::testing::ShellOutput(
      std::string(kPython) + " " + path + " " + args + " 2>&1", status);
  EXPECT_EQ(status, 0) << out;
  return out;
}

// Prints each message of each track; channel messages as hex bytes with their
// delta in ticks and, in milliseconds, with the tempo in force.
constexpr const char* kMidoScript = R"(
import math, sys, mido
mid = mido.MidiFile(sys.argv[1])
print('type', mid.type, 'tracks', len(mid.tracks), 'division', mid.ticks_per_beat)
for track in mid.tracks:
    tempo = 500000
    for msg in track:
        ms = math.floor(msg.time * tempo / mid.ticks_per_beat / 1000 + 0.5)
        if msg.is_meta:
            print('meta', msg.type, msg.time)
            if msg.type == 'set_tempo':
                tempo = msg.tempo
        elif msg.type == 'sysex':
            print('sysex', msg.time)
        else:
            print(' '.join('%02X' % b for b in msg.bytes()), msg.time, ms)
)";

const Bytes kTune = test::SingleTrack(
    Meta(0, 0x03, TextBytes("Tune")) + test::Tempo(0, 400000) + Meta(0, 0x58, {4, 2, 24, 8}) +
    Ev(0, {0xC0, 5}) + Ev(0, {0x90, 60, 100}) + Ev(48, {64, 90}) +
    Ev(0, {0xF0, 3, 0x43, 0x12, 0xF7}) + Meta(24, 0x05, TextBytes("la")) + Ev(96, {0x80, 60, 0}) +
    Ev(0, {0xE0, 0, 0x40}) + Ev(10, {0xB0, 7, 100}) + EndOfTrack());

TEST(MidiInteropTest, MidoReadsTheCleanedCopy) {
  TempFolder folder;
  MidiFile file;
  std::vector<uint8_t> copy(kMelodyCopyCapacity);
  copy.resize(ReadMidiData(kTune, false, file, copy));
  ASSERT_FALSE(copy.empty());
  std::string path = folder.Write("clean.mid", copy);
  EXPECT_EQ(RunPython(folder, kMidoScript, path),
            "type 0 tracks 1 division 96\n"
            "meta set_tempo 0\n"
            "meta time_signature 0\n"
            "C0 05 0 0\n"
            "90 3C 64 0 0\n"
            "90 40 5A 48 200\n"
            "80 3C 00 96 400\n"
            "E0 00 40 0 0\n"
            "B0 07 64 10 42\n"
            "meta end_of_track 0\n");
}

TEST(MidiInteropTest, OurEventTableMatchesMidosReading) {
  TempFolder folder;
  std::string path = folder.Write("tune.mid", kTune);
  std::istringstream lines(RunPython(folder, kMidoScript, path));
  MidiFile file;
  ReadMidiFile(path, false, file);
  std::ostringstream ours;
  for (const MidiEvent& e : file.Events) {
    char hex[16];
    if (e.Status >= 0xC0 && e.Status <= 0xDF) {
      std::snprintf(hex, sizeof hex, "%02X %02X", e.Status, e.Data1);
    } else {
      std::snprintf(hex, sizeof hex, "%02X %02X %02X", e.Status, e.Data1, e.Data2);
    }
    ours << hex << " " << e.Delay << "\n";
  }
  // Mido's channel messages without their ticks column.
  std::ostringstream theirs;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("meta", 0) == 0 || line.rfind("sysex", 0) == 0 || line.rfind("type", 0) == 0) {
      continue;
    }
    size_t last = line.rfind(' ');
    size_t ticks = line.rfind(' ', last - 1);
    theirs << line.substr(0, ticks) << line.substr(last) << "\n";
  }
  EXPECT_EQ(ours.str(), theirs.str());
  EXPECT_EQ(file.TrackName, "Tune");
}

// Pillow writes one bitmap per mode it saves, with the pixels it decodes as
// RGBA beside it.
constexpr const char* kPillowScript = R"(
import sys
from PIL import Image
folder = sys.argv[1]
def pattern(x, y):
    return ((x * 37 + y * 11) % 256, (x * 5 + y * 71) % 256, (x * y * 13 + 7) % 256)
for mode, w, h in [('1', 13, 7), ('L', 5, 3), ('P', 17, 9), ('RGB', 7, 5), ('RGBA', 3, 4)]:
    im = Image.new('RGB', (w, h))
    for y in range(h):
        for x in range(w):
            im.putpixel((x, y), pattern(x, y))
    if mode == 'P':
        im = im.quantize(colors=8)
    elif mode != 'RGB':
        im = im.convert(mode)
    im.save('%s/%s.bmp' % (folder, mode), 'BMP')
    with open('%s/%s.rgba' % (folder, mode), 'wb') as f:
        f.write(Image.open('%s/%s.bmp' % (folder, mode)).convert('RGBA').tobytes())
    print(mode, w, h)
)";

TEST(DibInteropTest, BitmapsWrittenByPillowReadTheSame) {
  TempFolder folder;
  std::istringstream lines(RunPython(folder, kPillowScript, folder.Path()));
  int pictures = 0;
  std::string mode;
  int32_t width;
  uint32_t height;
  while (lines >> mode >> width >> height) {
    SCOPED_TRACE(mode);
    DibPicture picture = ReadDibPicture(folder.Path() + mode + ".bmp", false);
    ASSERT_TRUE(picture.Valid);
    EXPECT_EQ(picture.Width(), width);
    EXPECT_EQ(picture.Height(), height);
    // True colour pictures read, but a logo holds at most 256 colours.
    const bool trueColour = mode == "RGB" || mode == "RGBA";
    EXPECT_EQ(JudgeLogo(picture), trueColour ? LogoVerdict::TooManyColours : LogoVerdict::Accepted);
    EXPECT_EQ(DibToRgba(picture), test::ReadAll(folder.Path() + mode + ".rgba"));
    ++pictures;
  }
  EXPECT_EQ(pictures, 5);
}

}  // namespace
}  // namespace kavlor

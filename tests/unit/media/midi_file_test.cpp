/*
 * Feeds small hand-built MIDI files to the reader and checks its two results: the table of timed
 * events, and a copy of the file that leaves out texts, system exclusive data and unknown chunks.
 * The cases in the table run through one parameterized test, which reads the file first with room
 * for a copy and then without. Single tests after it cover the header values, the size limit of
 * the copy, the header-only mode and reading from disk, some of them reusing one MidiFile for a
 * second read.
 */
#include "media/midi_file.h"

#include <gtest/gtest.h>

#include <optional>

#include "media_fixtures.h"
#include "unit/texts/named_case.h"

namespace kavlor {
namespace {

using test::Bytes;
using test::operator+;
using test::Chunk;
using test::EndOfTrack;
using test::Ev;
using test::ExactBuffer;
using test::HeaderChunk;
using test::Meta;
using test::Repeat;
using test::SingleTrack;
using test::Tempo;
using test::TextBytes;

// Delta 0, status and two data bytes make 4 bytes, and the track sizes worked out in the cases
// rest on that. Both constants must stay above kReadCases, because globals in one source file are
// built in the order of their definitions.
const Bytes kNoteOn = Ev(0, {0x90, 60, 64});
const Bytes kNoteOn2 = Ev(0, {0x90, 64, 64});

// One input file and what reading it must give. Bytes{} as the copy, unlike a missing one, expects
// that nothing is written; a case that leaves out the last two arguments expects a playable file
// without a track name.
struct ReadCase {
  ReadCase(std::string n, Bytes f, std::vector<MidiEvent> e, std::optional<Bytes> c = std::nullopt,
           bool p = true, std::string t = {})
      : name(std::move(n)),
        file(std::move(f)),
        events(std::move(e)),
        copy(std::move(c)),
        playable(p),
        trackName(std::move(t)) {}
  std::string name;
  Bytes file;
  // Delays are in milliseconds and count from the event before, not from the start. The ticks of a
  // removed event are not handed on: the note after a lyric at 96 ticks has delay 0.
  std::vector<MidiEvent> events;
  std::optional<Bytes> copy;  // nullopt: the copy equals the file
  bool playable;
  std::string trackName;
};

// The expected table for a long run of the same note without delays. The cases ask for
// kMaxMidiEvents of them: the reader queues no more than that, while the copy still holds the
// whole track.
std::vector<MidiEvent> Notes(size_t count) {
  return std::vector<MidiEvent>(count, MidiEvent{0, 0x90, 60, 64});
}

// Without a tempo event a quarter lasts 500 ms, so at division 96 a delta of 10 gives 10 * 500 /
// 96 = 52.08, queued as 52. At division 1000 a tick is 0.5 ms: deltas 1, 3 and 2 give 0.5, 1.5 and
// 1.0, queued as 1, 2 and 1, so delays are rounded one by one and not as a running sum. The track
// limit counts data bytes: 7498 notes and the end event are 7498 * 4 + 4 = 29996, one note more
// makes 30000. The data byte 0xB4 is 180, and 180 - 179 leaves 1.
const ReadCase kReadCases[] = {
    {"DefaultTempoIs500MsPerQuarter",
     SingleTrack(kNoteOn + Ev(96, {0x80, 60, 0}) + EndOfTrack()),
     {{0, 0x90, 60, 64}, {500, 0x80, 60, 0}}},
    {"TempoEventAppliesFromItsPlace",
     SingleTrack(Ev(96, {0x90, 60, 64}) + Tempo(0, 250000) + Ev(96, {0x80, 60, 0}) + EndOfTrack()),
     {{500, 0x90, 60, 64}, {250, 0x80, 60, 0}}},
    {"TimeCodeDivisionIgnoresTempo",
     // -25 frames per second, 40 ticks per frame: 1 ms per tick.
     SingleTrack(Tempo(0, 250000) + Ev(40, {0x90, 60, 64}) + EndOfTrack(), 0xE728),
     {{40, 0x90, 60, 64}}},
    {"Format1WithTwoTracksCopiesOnlyTheHeader",
     HeaderChunk(1, 2, 96) + Chunk("MTrk", kNoteOn + EndOfTrack()) + Chunk("MTrk", EndOfTrack()),
     {},
     HeaderChunk(1, 2, 96),
     false},
    {"Format1WithOneTrackReadsButIsNotPlayable",
     HeaderChunk(1, 1, 96) + Chunk("MTrk", kNoteOn + EndOfTrack()),
     {{0, 0x90, 60, 64}},
     std::nullopt,
     false},
    {"TrackNameLeavesTheCopy",
     SingleTrack(Meta(0, 0x03, TextBytes("Melody")) + kNoteOn + EndOfTrack()),
     {{0, 0x90, 60, 64}},
     SingleTrack(kNoteOn + EndOfTrack()),
     true,
     "Melody"},
    {"LyricLeavesTheCopyWithItsTicks",
     SingleTrack(kNoteOn + Meta(96, 0x05, TextBytes("la")) + kNoteOn2 + EndOfTrack()),
     {{0, 0x90, 60, 64}, {0, 0x90, 64, 64}},
     SingleTrack(kNoteOn + kNoteOn2 + EndOfTrack())},
    {"RunningStatusStaysInTheCopy",
     SingleTrack(kNoteOn + Ev(10, {62, 64}) + Ev(10, {64, 0}) + EndOfTrack()),
     {{0, 0x90, 60, 64}, {52, 0x90, 62, 64}, {52, 0x90, 64, 0}}},
    {"SystemExclusiveAndTextsLeaveTimeSignatureStays",
     SingleTrack(Ev(0, {0xF0, 0x02, 0x7E, 0xF7}) + Meta(0, 0x01, TextBytes("text")) +
                 Meta(0, 0x58, {4, 2, 24, 8}) + Ev(0, {0xF7, 0x01, 0x00}) + kNoteOn + EndOfTrack()),
     {{0, 0x90, 60, 64}},
     SingleTrack(Meta(0, 0x58, {4, 2, 24, 8}) + kNoteOn + EndOfTrack())},
    {"ProgramChangeHasOneDataByte",
     SingleTrack(Ev(0, {0xC0, 5}) + Ev(0, {0xD0, 9}) + EndOfTrack()),
     {{0, 0xC0, 5, 0}, {0, 0xD0, 9, 0}}},
    {"FirstDataByteAbove179LosesIt",
     SingleTrack(Ev(0, {0x90, 0xB4, 0x40}) + EndOfTrack()),
     {{0, 0x90, 1, 0x40}},
     SingleTrack(Ev(0, {0x90, 0x01, 0x40}) + EndOfTrack())},
    {"SystemStatusIsQueuedButLeavesTheCopy",
     SingleTrack(Ev(0, {0xF6}) + kNoteOn + EndOfTrack()),
     {{0, 0xF6, 0, 0}, {0, 0x90, 60, 64}},
     SingleTrack(kNoteOn + EndOfTrack())},
    {"DataByteWithoutStatusIsNoMessage",
     SingleTrack(Ev(0, {0x3C}) + kNoteOn + EndOfTrack()),
     {{0, 0x90, 60, 64}},
     SingleTrack(kNoteOn + EndOfTrack())},
    {"DivisionZeroReadsNoEvents", SingleTrack(kNoteOn + EndOfTrack(), 0), {}, HeaderChunk(0, 1, 0)},
    {"TimeCodeWithZeroTicksReadsNoEvents",
     SingleTrack(kNoteOn + EndOfTrack(), 0xE700),
     {},
     HeaderChunk(0, 1, 0xE700)},
    {"DelaysHaveNo16BitLimit",
     SingleTrack(Ev(200, {0x90, 60, 64}) + EndOfTrack(), 1),
     {{100000, 0x90, 60, 64}}},
    {"HalfMillisecondsRoundAwayFromZero",
     SingleTrack(
         Ev(1, {0x90, 60, 64}) + Ev(3, {0x80, 60, 0}) + Ev(2, {0x90, 60, 64}) + EndOfTrack(), 1000),
     {{1, 0x90, 60, 64}, {2, 0x80, 60, 0}, {1, 0x90, 60, 64}}},
    {"UnknownChunkEndsReadingAndLeavesTheCopy",
     SingleTrack(kNoteOn + EndOfTrack()) + Chunk("XTRA", {1, 2, 3}) +
         Chunk("MTrk", kNoteOn2 + EndOfTrack()),
     {{0, 0x90, 60, 64}},
     SingleTrack(kNoteOn + EndOfTrack())},
    {"TrackJustBelow30000BytesIsRead",
     SingleTrack(Repeat(kNoteOn, 7498) + EndOfTrack()),  // 29996 bytes
     Notes(kMaxMidiEvents)},
    {"TrackOf30000BytesIsNeitherPlayableNorCopied",
     SingleTrack(Repeat(kNoteOn, 7499) + EndOfTrack()),
     {},
     Bytes{},
     false},
    {"FiveThousandMessagesQueue4000AndAllAreCopied",
     SingleTrack(kNoteOn + Repeat(Ev(0, {60, 64}), 4999) + EndOfTrack()), Notes(kMaxMidiEvents)},
    {"EventCutOffByTheTrackEndIsDropped",
     SingleTrack(kNoteOn + Ev(0, {0x90, 62})),
     {{0, 0x90, 60, 64}},
     SingleTrack(kNoteOn)},
    {"TrackDataShorterThanItsLengthEndsReading",
     HeaderChunk(0, 1, 96) + Bytes{'M', 'T', 'r', 'k', 0, 0, 0, 9} + kNoteOn,
     {},
     HeaderChunk(0, 1, 96)},
    {"LaterTrackReplacesTheTable",
     SingleTrack(kNoteOn + EndOfTrack()) + Chunk("MTrk", kNoteOn2 + EndOfTrack()),
     {{0, 0x90, 64, 64}}},
    {"TrackBeforeAnyHeaderIsNotRead", Chunk("MTrk", kNoteOn + EndOfTrack()), {}, Bytes{}, false},
    {"NotAMidiFile", TextBytes("RIFF....RMIDdata"), {}, Bytes{}, false},
};

class MidiReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(MidiReadTest, EventsAndCleanedCopy) {
  const ReadCase& c = GetParam();
  ExactBuffer input(c.file);
  MidiFile file;
  // One byte more than the file, since the reader fills at most capacity - 1 bytes. Without it the
  // cases whose copy equals the file would fail as overflow.
  std::vector<uint8_t> copy(c.file.size() + 1);
  size_t written = ReadMidiData(input.Span(), false, file, copy);
  copy.resize(written);

  EXPECT_EQ(file.Events, c.events);
  EXPECT_EQ(copy, c.copy.value_or(c.file));
  EXPECT_EQ(Playable(file), c.playable);
  EXPECT_EQ(file.TrackName, c.trackName);

  // Without a copy the table is the same.
  MidiFile again;
  // The result counts copied bytes, not events, so it is 0 here even when the table is filled.
  EXPECT_EQ(ReadMidiData(input.Span(), false, again), 0u);
  EXPECT_EQ(again.Events, c.events);
}

INSTANTIATE_TEST_SUITE_P(Cases, MidiReadTest, ::testing::ValuesIn(kReadCases), CaseName());

TEST(MidiReadTest, HeaderValuesAndMillisecondsPerTick) {
  MidiFile file;
  // The temporary buffer lives until the end of the full statement, which keeps the span valid
  // during the call. In the division, 0xE7 is -25 as a signed byte and 0x28 is 40: 25 * 40 = 1000
  // ticks per second.
  ReadMidiData(ExactBuffer(SingleTrack(EndOfTrack(), 0xE728)).Span(), false, file);
  EXPECT_TRUE(file.HeaderRead);
  EXPECT_EQ(file.Division, 0xE728);
  EXPECT_DOUBLE_EQ(file.MsPerTick, 1.0);
  // The same MidiFile again: values of the second header must replace those of the first. No track
  // follows, although the header announces three.
  ReadMidiData(ExactBuffer(HeaderChunk(1, 3, 480)).Span(), false, file);
  EXPECT_EQ(file.Format, 1);
  EXPECT_EQ(file.TrackCount, 3);
  EXPECT_DOUBLE_EQ(file.MsPerTick, 500.0 / 480);
}

// The copy holds at most capacity - 1 bytes; one that does not fit is a
// failure, never a shorter file.
TEST(MidiCopyTest, CapacityIsMinusOneAndOverflowFails) {
  Bytes midi = SingleTrack(kNoteOn + Ev(96, {0x80, 60, 0}) + EndOfTrack());
  ExactBuffer input(midi);
  MidiFile file;
  std::vector<uint8_t> fits(midi.size() + 1);
  EXPECT_EQ(ReadMidiData(input.Span(), false, file, fits), midi.size());
  // Exactly the file's length, so one byte short of what the copy needs.
  std::vector<uint8_t> tooSmall(midi.size(), 0xAA);
  EXPECT_EQ(ReadMidiData(input.Span(), false, file, tooSmall), 0u);
  EXPECT_EQ(file.Events.size(), 2u);  // the reading itself is whole
}

TEST(MidiCopyTest, RemovedEventMayPassTheCapacity) {
  Bytes kept = SingleTrack(kNoteOn + EndOfTrack());
  // 2 + 2 + 300 = 304 bytes, far more than the 31 the buffer below has. The event is dropped in
  // the end, so its size on the way must not count as an overflow.
  Bytes sysex = Ev(0, {0xF0}) + test::Vlq(300) + Bytes(300, 0x11);
  Bytes midi = SingleTrack(sysex + kNoteOn + EndOfTrack());
  std::vector<uint8_t> copy(kept.size() + 1);
  MidiFile file;
  size_t written = ReadMidiData(ExactBuffer(midi).Span(), false, file, copy);
  copy.resize(written);
  EXPECT_EQ(copy, kept);
}

// With the header-only flag set, the 14 header bytes are all that is copied. The file still counts
// as playable, so an empty event table does not mean an unplayable file.
TEST(MidiCopyTest, HeaderOnlyStopsAtTheTrack) {
  Bytes midi = SingleTrack(Meta(0, 0x03, TextBytes("Name")) + kNoteOn + EndOfTrack());
  MidiFile file;
  std::vector<uint8_t> copy(100);
  size_t written = ReadMidiData(ExactBuffer(midi).Span(), true, file, copy);
  EXPECT_EQ(written, 14u);
  EXPECT_TRUE(Playable(file));
  EXPECT_TRUE(file.Events.empty());
  EXPECT_TRUE(file.TrackName.empty());
}

TEST(MidiFileTest, ReadsFromDiskAndForgetsTheLastFile) {
  test::TempFolder folder;
  Bytes midi = SingleTrack(Meta(0, 0x03, TextBytes("Name")) + kNoteOn + EndOfTrack());
  std::string path = folder.Write("tune.mid", midi);
  MidiFile file;
  std::vector<uint8_t> copy(kMelodyCopyCapacity);
  // The dropped name event takes 8 bytes: delta, 0xFF, type, length and the four letters.
  EXPECT_EQ(ReadMidiFile(path, false, file, copy), midi.size() - 8);
  EXPECT_EQ(file.TrackName, "Name");
  EXPECT_TRUE(Playable(file));
  ASSERT_EQ(file.Events.size(), 1u);

  // A file that cannot be opened leaves nothing of the previous one.
  EXPECT_EQ(ReadMidiFile(folder.Path() + "missing.mid", false, file, copy), 0u);
  EXPECT_FALSE(Playable(file));
  EXPECT_FALSE(file.HeaderRead);
  EXPECT_TRUE(file.TrackName.empty());
  EXPECT_TRUE(file.Events.empty());
}

}  // namespace
}  // namespace kavlor

/*
 * Drives the player with a recording output and a fake timer, so playing makes no sound and takes
 * no real time. A test writes a small file, Read() fills the event table, and Play() sends what is
 * due at once and leaves the next delayed event with the timer. FireAll() then runs the rest of
 * the schedule, and the timer's clock stamps what is sent. Reaching the end of the table silences
 * the channels and closes the output, as Stop() does early. Later tests cover the choice of a
 * device, short messages, the system output and the loop timer.
 */
#include "media/midi_player.h"

#include <gtest/gtest.h>

#include "encoding/code_page_1250.h"
#include "media_fixtures.h"
#include "unit/texts/named_case.h"

namespace kavlor {
namespace {

using test::Bytes;
using test::EndOfTrack;
using test::Ev;
using test::operator+;
using test::SingleTrack;
using Sent = RecordingMidiOutput::Sent;

}  // namespace

// Stands between the two unnamed namespaces on purpose: gtest finds PrintTo by argument-dependent
// lookup, which does not look inside an unnamed namespace.
void PrintTo(const RecordingMidiOutput::Sent& sent, std::ostream* out) {
  *out << "{" << sent.AtMs << " ms, " << std::hex << sent.Message << std::dec << "}";
}

namespace {

// The status goes into the lowest byte and the data bytes above it, so 0x90, 0x3C, 0x40 becomes
// 0x403C90.
uint32_t Msg(uint8_t status, uint8_t data1, uint8_t data2 = 0) {
  return PackShortMessage(status, data1, data2);
}

// What stopping sends: controller 123 on channels 0..15.
std::vector<Sent> AllNotesOff(uint64_t at) {
  std::vector<Sent> sent;
  // The channel is the low half of the status, so the run goes from 0xB0 to 0xBF. A test below
  // recognises the end of playing by that last 0xBF.
  for (uint8_t channel = 0; channel < 16; ++channel) sent.push_back({at, Msg(0xB0 | channel, 123)});
  return sent;
}

// Joins expected lists. It overloads the operator+ for Bytes brought in above, and the element
// type decides which one is meant.
std::vector<Sent> operator+(std::vector<Sent> a, const std::vector<Sent>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The tests create their player as a local variable, so it is destroyed before these members. That
// order matters: the player stops itself on destruction and still needs the output and the timer
// then.
class MidiPlayerTest : public ::testing::Test {
 protected:
  MidiPlayerTest() {
    output_.Devices = {"Midi Through Port-0", "Synth input port"};
    // Stamps messages with the fake time, which makes AtMs in the expected lists exact.
    output_.Clock = [this] { return timer_.NowMs(); };
  }

  // The player reads files; the tests make them.
  std::string Write(const Bytes& events, const std::string& name = "tune.mid") {
    return folder_.Write(name, SingleTrack(events));
  }

  test::TempFolder folder_;
  RecordingMidiOutput output_;
  FakeOneShotTimer timer_;
};

TEST_F(MidiPlayerTest, SendsEachMessageAfterItsDelayAndZeroDelayRunsAtOnce) {
  MidiPlayer player(output_, timer_);
  EXPECT_EQ(player.ChosenDevice(), 1);
  // A chord at 0, its release 96 ticks (500 ms) later, a last note 48 ticks after.
  player.Read(Write(Ev(0, {0x90, 60, 64}) + Ev(0, {64, 64}) + Ev(96, {0x80, 60, 0}) +
                    Ev(0, {0x80, 64, 0}) + Ev(48, {0x90, 67, 80}) + EndOfTrack()),
              false);
  EXPECT_TRUE(player.Play().empty());
  EXPECT_TRUE(player.Playing());
  EXPECT_EQ(output_.OpenedDevices, std::vector<int>{1});
  EXPECT_EQ(output_.SentMessages,
            (std::vector<Sent>{{0, Msg(0x90, 60, 64)}, {0, Msg(0x90, 64, 64)}}));

  // Two timer runs cover three events: the second release has delay 0 and goes out in the same
  // step as the first. The 48 ticks after it are 250 ms, counted from 500, which puts the last
  // note at 750.
  EXPECT_EQ(timer_.FireAll(), 2);
  EXPECT_EQ(timer_.Started, (std::vector<uint32_t>{500, 250}));
  EXPECT_EQ(output_.SentMessages, (std::vector<Sent>{{0, Msg(0x90, 60, 64)},
                                                     {0, Msg(0x90, 64, 64)},
                                                     {500, Msg(0x80, 60)},
                                                     {500, Msg(0x80, 64)},
                                                     {750, Msg(0x90, 67, 80)}} +
                                   AllNotesOff(750)));
  EXPECT_FALSE(player.Playing());
  EXPECT_FALSE(output_.IsOpen());
  EXPECT_EQ(output_.CloseCount, 1);
}

TEST_F(MidiPlayerTest, LongZeroDelayRunNeedsNoTimer) {
  MidiPlayer player(output_, timer_);
  // One full message and 3999 with running status make 4000, all with delay 0. The 16 added below
  // are the silencing messages at the end.
  player.Read(Write(Ev(0, {0xB0, 7, 100}) + test::Repeat(Ev(0, {7, 100}), 3999) + EndOfTrack()),
              false);
  player.Play();
  EXPECT_TRUE(timer_.Started.empty());
  EXPECT_EQ(output_.SentMessages.size(), 4000u + 16u);
  EXPECT_FALSE(player.Playing());
}

// Stop() cancels the timer, silences the channels, closes the output and empties the table, so a
// file must be read again before it can be played again. The fake clock never moves here, hence
// time 0 throughout.
TEST_F(MidiPlayerTest, StopSilencesAndEmptiesTheTableAndReadStartsAgain) {
  MidiPlayer player(output_, timer_);
  std::string path = Write(Ev(0, {0x90, 60, 64}) + Ev(96, {0x80, 60, 0}) + EndOfTrack());
  player.Read(path, false);
  player.Play();
  ASSERT_TRUE(timer_.Pending());
  player.Stop();
  EXPECT_FALSE(timer_.Pending());
  EXPECT_FALSE(output_.IsOpen());
  EXPECT_TRUE(player.File().Events.empty());
  EXPECT_EQ(output_.SentMessages, (std::vector<Sent>{{0, Msg(0x90, 60, 64)}} + AllNotesOff(0)));

  // Play after Stop has nothing to play; a new Read does.
  output_.SentMessages.clear();
  player.Play();
  // An empty table ends at once, and the end sends the silencing messages as usual.
  EXPECT_EQ(output_.SentMessages, AllNotesOff(0));
  EXPECT_FALSE(player.Playing());
  output_.SentMessages.clear();
  player.Read(path, false);
  player.Play();
  EXPECT_EQ(output_.SentMessages, (std::vector<Sent>{{0, Msg(0x90, 60, 64)}}));
  EXPECT_TRUE(timer_.Pending());
}

// Read() swaps the table but keeps the play position and the event already waiting in the timer.
// The new events 0 and 1 are therefore skipped, and event 2 follows 10 ticks, or 52 ms, after the
// waiting one: 500 + 52 = 552.
TEST_F(MidiPlayerTest, NewReadWhilePlayingGoesOnAtThePosition) {
  MidiPlayer player(output_, timer_);
  player.Read(
      Write(Ev(0, {0x90, 60, 64}) + Ev(96, {0x80, 60, 0}) + Ev(96, {0x90, 62, 64}) + EndOfTrack(),
            "long.mid"),
      false);
  player.Play();  // sent event 0; the timer holds event 1
  player.Read(
      Write(Ev(0, {0x90, 70, 1}) + Ev(0, {0x90, 71, 1}) + Ev(10, {0x90, 72, 1}) + EndOfTrack(),
            "other.mid"),
      false);
  timer_.FireAll();
  // Event 1 of the old table, then event 2 of the new one.
  EXPECT_EQ(
      output_.SentMessages,
      (std::vector<Sent>{{0, Msg(0x90, 60, 64)}, {500, Msg(0x80, 60)}, {552, Msg(0x90, 72, 1)}} +
       AllNotesOff(552)));

  // A shorter table ends the schedule at the next step.
  player.Read(Write(Ev(0, {0x90, 60, 64}) + Ev(96, {0x80, 60, 0}) + EndOfTrack(), "two.mid"),
              false);
  player.Play();
  player.Read(Write(Ev(0, {0x90, 60, 64}) + EndOfTrack(), "one.mid"), false);
  timer_.FireAll();
  EXPECT_FALSE(player.Playing());
  // Playing began at 552 and the waiting event was due 500 ms later. The next position is 2, past
  // the end of a table with one event, so the silencing messages follow in that same step.
  EXPECT_EQ(output_.SentMessages.back(), (Sent{552 + 500, Msg(0xBF, 123)}));
}

// A missing device is no error: Play() gives no text and the timer still runs through the delays,
// but the output is neither opened nor sent anything.
TEST_F(MidiPlayerTest, WithoutADeviceTheScheduleRunsSilently) {
  output_.Devices.clear();
  MidiPlayer player(output_, timer_);
  EXPECT_EQ(player.ChosenDevice(), -1);
  player.Read(Write(Ev(0, {0x90, 60, 64}) + Ev(96, {0x80, 60, 0}) + EndOfTrack()), false);
  EXPECT_TRUE(player.Play().empty());
  EXPECT_EQ(timer_.FireAll(), 1);
  EXPECT_FALSE(player.Playing());
  EXPECT_TRUE(output_.SentMessages.empty());
  EXPECT_TRUE(output_.OpenedDevices.empty());
}

TEST_F(MidiPlayerTest, OpenFailuresGiveTheirTextsAndSendNothing) {
  std::string path = Write(Ev(0, {0x90, 60, 64}) + Ev(96, {0x80, 60, 0}) + EndOfTrack());
  MidiPlayer player(output_, timer_);
  output_.NextOpenResult = MidiOpenResult::Busy;
  player.Read(path, false);
  // Play() returns its text in code page 1250, so it is converted before the comparison with the
  // UTF-8 literal.
  EXPECT_EQ(Cp1250ToUtf8(player.Play()), "Specifikovaný MIDI port je obsazen");
  output_.NextOpenResult = MidiOpenResult::Failed;
  player.Read(path, false);
  EXPECT_EQ(Cp1250ToUtf8(player.Play()), "Neznámá chyba portu MIDI");
  // Runs whatever may still be scheduled, to show that nothing reaches an output that failed to
  // open.
  timer_.FireAll();
  EXPECT_TRUE(output_.SentMessages.empty());
  EXPECT_FALSE(player.Playing());
}

TEST_F(MidiPlayerTest, DestroyingThePlayerStopsIt) {
  {
    MidiPlayer player(output_, timer_);
    player.Read(Write(Ev(0, {0x90, 60, 64}) + Ev(96, {0x80, 60, 0}) + EndOfTrack()), false);
    // Leaves the release waiting in the timer when the player goes out of scope. Its destructor
    // has to cancel that callback and close the output.
    player.Play();
  }
  EXPECT_FALSE(timer_.Pending());
  EXPECT_FALSE(output_.IsOpen());
}

struct ChoiceCase {
  std::string name;
  // nullopt stands for a device whose name cannot be read.
  std::vector<std::optional<std::string>> devices;
  int chosen;
};

class MidiDeviceChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(MidiDeviceChoiceTest, Chooses) {
  RecordingMidiOutput output;
  output.Devices = GetParam().devices;
  EXPECT_EQ(ChooseMidiDevice(output), GetParam().chosen);
}

// The order of preference is a Microsoft name, then a software synthesiser, then the last device.
// The last one counts only if its name can be read: otherwise the result is -1, even when an
// earlier device has a readable but unmatched name.
INSTANTIATE_TEST_SUITE_P(
    Cases, MidiDeviceChoiceTest,
    ::testing::Values(
        ChoiceCase{"NoDevice", {}, -1},
        ChoiceCase{"LastWhenNoNameMatches", {"Midi Through", "USB Keys", "Piano"}, 2},
        ChoiceCase{"LastOnlyWhenReadable", {"Midi Through", std::nullopt}, -1},
        ChoiceCase{"MicrosoftFirstInAnyCase", {"Out", "microsoft GS Wavetable", "Microsoft 2"}, 1},
        ChoiceCase{"UnreadableMicrosoftIsSkipped", {std::nullopt, "Port"}, 1},
        ChoiceCase{"SoftwareSynthesiserBeforeTheLast",
                   {"Midi Through", "FLUID Synth (1234)", "USB MIDI Cable"},
                   1},
        ChoiceCase{"MicrosoftBeforeSynthesiser", {"TiMidity port 0", "Microsoft MIDI Mapper"}, 1}),
    CaseName());

TEST(ShortMessageTest, LengthsByStatus) {
  EXPECT_EQ(ShortMessageLength(0x90), 3u);
  EXPECT_EQ(ShortMessageLength(0xE5), 3u);
  EXPECT_EQ(ShortMessageLength(0xC3), 2u);
  EXPECT_EQ(ShortMessageLength(0xDF), 2u);
  EXPECT_EQ(ShortMessageLength(0xF2), 3u);
  EXPECT_EQ(ShortMessageLength(0xF1), 2u);
  EXPECT_EQ(ShortMessageLength(0xF3), 2u);
  EXPECT_EQ(ShortMessageLength(0xF6), 1u);
  EXPECT_EQ(ShortMessageLength(0xF8), 1u);
  EXPECT_EQ(PackShortMessage(0x90, 0x3C, 0x40), 0x403C90u);
}

// On a machine without a sound system the system output has no device and
// says nothing on standard error; with one, it lists named devices.
TEST(SystemMidiOutputTest, NoDeviceIsQuiet) {
  ::testing::internal::CaptureStderr();
  {
    auto output = MakeSystemMidiOutput();
    FakeOneShotTimer timer;
    MidiPlayer player(*output, timer);
    if (output->DeviceCount() == 0) {
      EXPECT_EQ(player.ChosenDevice(), -1);
      EXPECT_EQ(output->Open(0), MidiOpenResult::Failed);
      EXPECT_FALSE(output->DeviceName(0).has_value());
    }
    output->Send(PackShortMessage(0x90, 60, 64));  // closed: nothing happens
  }
  // Checked after the block, so that anything printed while the player and the output are
  // destroyed counts too.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(LoopOneShotTimerTest, FiresInOrderAndStopsWhenAsked) {
  LoopOneShotTimer timer;
  std::vector<int> fired;
  timer.Start(2, [&] {
    fired.push_back(1);
    // Starting the timer from its own callback must work, because a schedule goes from one delay
    // to the next that way. Run() returns by itself once nothing is pending.
    timer.Start(1, [&] { fired.push_back(2); });
  });
  timer.Run([] { return false; });
  EXPECT_EQ(fired, (std::vector<int>{1, 2}));
  EXPECT_FALSE(timer.Pending());

  timer.Start(60000, [&] { fired.push_back(3); });
  int asked = 0;
  // The condition becomes true when asked for the third time, long before the 60 seconds are over.
  // Run() then returns without firing or cancelling, and the caller has to call Cancel().
  timer.Run([&] { return ++asked > 2; }, 1);
  EXPECT_EQ(fired.size(), 2u);
  EXPECT_TRUE(timer.Pending());
  timer.Cancel();
  EXPECT_FALSE(timer.Pending());
}

}  // namespace
}  // namespace kavlor

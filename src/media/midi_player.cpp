/*
 * Turns the event table into timed sends: Play opens the device and schedules the first event, and
 * each timer call sends the pending event and schedules the one after it. EndPlayback is the
 * shared way out for Play, Stop and the end of the table.
 */
#include "media/midi_player.h"

namespace kavlor {
namespace {

// Controller 123, "all notes off".
constexpr uint8_t kControlChange = 0xB0;
constexpr uint8_t kAllNotesOff = 123;

}  // namespace

MidiPlayer::MidiPlayer(MidiOutput& output, OneShotTimer& timer)
    : output_(output), timer_(timer), device_(ChooseMidiDevice(output)) {}

MidiPlayer::~MidiPlayer() {
  Stop();
}

size_t MidiPlayer::Read(const std::string& path, bool headerOnly, std::span<uint8_t> copy) {
  return ReadMidiFile(path, headerOnly, file_, copy);
}

Text MidiPlayer::Play() {
  // An output still open from an earlier playback would answer the Open below with Busy.
  EndPlayback();
  Text outcome;
  // Without an open device the schedule still runs in its own time; Send drops the messages.
  if (device_ >= 0) outcome = MidiOpenOutcomeText(output_.Open(device_));
  playing_ = true;
  position_ = 0;
  ScheduleNext();
  return outcome;
}

void MidiPlayer::Stop() {
  EndPlayback();
  file_.Events.clear();
}

// A run of zero-delay events is sent in this loop, not by recursion.
void MidiPlayer::ScheduleNext() {
  while (true) {
    if (position_ >= file_.Events.size()) {
      EndPlayback();
      return;
    }
    MidiEvent event = file_.Events[position_++];
    timer_.Cancel();
    if (event.Delay != 0) {
      pending_ = event;
      timer_.Start(event.Delay, [this] { OnTimer(); });
      return;
    }
    Send(event);
  }
}

void MidiPlayer::OnTimer() {
  timer_.Cancel();
  if (pending_) Send(*pending_);
  pending_.reset();
  ScheduleNext();
}

void MidiPlayer::Send(const MidiEvent& event) {
  if (output_.IsOpen()) output_.Send(PackShortMessage(event.Status, event.Data1, event.Data2));
}

void MidiPlayer::EndPlayback() {
  timer_.Cancel();
  pending_.reset();
  playing_ = false;
  if (!output_.IsOpen()) return;
  // A synthesiser keeps sounding notes whose note-off was not sent.
  for (uint8_t channel = 0; channel < 16; ++channel) {
    // Channel 3 gives status 0xB3. This has to come before Close, after which nothing can be sent.
    output_.Send(PackShortMessage(kControlChange | channel, kAllNotesOff, 0));
  }
  output_.Close();
}

}  // namespace kavlor

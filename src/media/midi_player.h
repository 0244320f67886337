#pragma once
// Plays the event table of a MIDI file on an output device, one short message
// at a time, each after a one-shot timer of its delay. Single-threaded: the
// timer fires from the caller's loop, never while Read, Play or Stop run.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "encoding/text.h"
#include "media/midi_file.h"
#include "media/midi_output.h"
#include "media/one_shot_timer.h"

namespace kavlor {

class MidiPlayer {
 public:
  // Chooses the output device (ChooseMidiDevice).
  MidiPlayer(MidiOutput& output, OneShotTimer& timer);
  // Stops playback, so that no note keeps sounding.
  ~MidiPlayer();
  MidiPlayer(const MidiPlayer&) = delete;
  MidiPlayer& operator=(const MidiPlayer&) = delete;

  // Reads the file (ReadMidiFile); the copy's length is returned. A schedule
  // that is running goes on at its position in the new table.
  size_t Read(const std::string& path, bool headerOnly, std::span<uint8_t> copy = {});
  bool Playable() const { return kavlor::Playable(file_); }
  const MidiFile& File() const { return file_; }

  // Plays the table from its first event; the outcome text of opening the
  // device (empty on success and when there is no device).
  Text Play();
  // Ends playback and empties the table.
  void Stop();
  bool Playing() const { return playing_; }

  int ChosenDevice() const { return device_; }
  // Plays on another device from the next Play on; -1 for none.
  void ChooseDevice(int device) { device_ = device; }

 private:
  void ScheduleNext();
  void OnTimer();
  void Send(const MidiEvent& event);
  void EndPlayback();

  MidiOutput& output_;
  OneShotTimer& timer_;
  int device_ = -1;
  MidiFile file_;
  uint16_t position_ = 0;
  bool playing_ = false;
  std::optional<MidiEvent> pending_;  // what the pending timer will send
};

}  // namespace kavlor

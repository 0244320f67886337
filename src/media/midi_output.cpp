/*
 * Picks a playback device by name, words the result of opening one, sizes short messages by their
 * status byte and implements the in-memory output. That output hangs on one open flag: a
 * successful Open sets it, Send records only while it is set, and Close clears it.
 */
#include "media/midi_output.h"

#include <array>
#include <string_view>

#include "encoding/code_page_1250.h"
#include "storage/utilities.h"

namespace kavlor {
namespace {

#if defined(__linux__)
// Port names of the software synthesisers a Linux desktop plays MIDI with.
constexpr std::array<std::string_view, 3> kSynthesiserNames = {"FLUID", "TIMIDITY", "SYNTH"};
#else
constexpr std::array<std::string_view, 0> kSynthesiserNames = {};
#endif

}  // namespace

int ChooseMidiDevice(MidiOutput& output) {
  int count = output.DeviceCount();
  // Each name is asked for once. An unreadable device keeps its place as nullopt, so an index here
  // is still the device number.
  std::vector<std::optional<std::string>> names;
  for (int i = 0; i < count; ++i) {
    auto name = output.DeviceName(i);
    names.push_back(name ? std::optional(UpperCaseAscii(*name)) : std::nullopt);
  }
  auto firstContaining = [&](std::string_view word) {
    for (int i = 0; i < count; ++i) {
      if (names[i] && names[i]->find(word) != std::string::npos) return i;
    }
    return -1;
  };
  if (int i = firstContaining("MICROSOFT"); i >= 0) return i;
  for (std::string_view synth : kSynthesiserNames) {
    if (int i = firstContaining(synth); i >= 0) return i;
  }
  // With two unmatched devices the result is 1, provided the last is readable. The count is tested
  // first because back() on an empty vector is undefined.
  return count > 0 && names.back() ? count - 1 : -1;
}

Text MidiOpenOutcomeText(MidiOpenResult result) {
  switch (result) {
    case MidiOpenResult::Ok:
      return {};
    case MidiOpenResult::Busy:
      return Utf8ToCp1250("Specifikovaný MIDI port je obsazen");
    case MidiOpenResult::Failed:
      break;
  }
  return Utf8ToCp1250("Neznámá chyba portu MIDI");
}

size_t ShortMessageLength(uint8_t status) {
  // For example, 0xC5 gives 2 and 0x90 gives 3.
  if (status < 0xF0) return status >= 0xC0 && status <= 0xDF ? 2 : 3;
  switch (status) {
    case 0xF2:
      return 3;
    case 0xF1:
    case 0xF3:
      return 2;
    default:
      return 1;
  }
}

std::optional<std::string> RecordingMidiOutput::DeviceName(int device) {
  if (device < 0 || device >= DeviceCount()) return std::nullopt;
  return Devices[device];
}

MidiOpenResult RecordingMidiOutput::Open(int device) {
  if (open_) return MidiOpenResult::Busy;
  // Recorded before the outcome is applied, so a failed attempt is listed too, but a call made
  // while already open is not.
  OpenedDevices.push_back(device);
  open_ = NextOpenResult == MidiOpenResult::Ok;
  return NextOpenResult;
}

void RecordingMidiOutput::Send(uint32_t message) {
  if (open_) SentMessages.push_back({Clock ? Clock() : 0, message});
}

void RecordingMidiOutput::Close() {
  if (!open_) return;
  open_ = false;
  ++CloseCount;
}

}  // namespace kavlor

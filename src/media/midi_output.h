#pragma once
// The system's MIDI output devices: enumerate them with their names, open
// one, send short messages, close. MakeSystemMidiOutput uses RtMidi (the ALSA
// sequencer on Linux); RecordingMidiOutput is the in-memory one for tests.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "encoding/text.h"

namespace kavlor {

enum class MidiOpenResult { Ok, Busy, Failed };

class MidiOutput {
 public:
  virtual ~MidiOutput() = default;
  // 0 on a machine without a MIDI system.
  virtual int DeviceCount() = 0;
  // The device's name (UTF-8); nullopt when its capabilities cannot be read.
  virtual std::optional<std::string> DeviceName(int device) = 0;
  virtual MidiOpenResult Open(int device) = 0;
  virtual bool IsOpen() const = 0;
  // A short message: status in the lowest byte, then the data bytes. Sends
  // ShortMessageLength(status) bytes.
  virtual void Send(uint32_t message) = 0;
  virtual void Close() = 0;
};

std::unique_ptr<MidiOutput> MakeSystemMidiOutput();

// The device to play on: the first readable one whose name (ASCII upper
// case) contains "MICROSOFT"; else, where software synthesisers are the
// usual sound source (Linux), the first readable synthesiser port; else the
// last device when it is readable; -1 when there is none.
int ChooseMidiDevice(MidiOutput& output);

// The outcome text of an open: empty on success.
Text MidiOpenOutcomeText(MidiOpenResult result);

// Bytes of the short message that starts with `status`: channel messages 3
// or 2; song position 3, quarter frame and song select 2; other system
// statuses 1 (sent with the data bytes their message has, as zeros).
size_t ShortMessageLength(uint8_t status);

inline uint32_t PackShortMessage(uint8_t status, uint8_t data1, uint8_t data2) {
  return uint32_t{status} | uint32_t{data1} << 8 | uint32_t{data2} << 16;
}

// In memory: devices as the test sets them, and a record of what was sent.
class RecordingMidiOutput final : public MidiOutput {
 public:
  struct Sent {
    uint64_t AtMs;  // from `Clock`, 0 without one
    uint32_t Message;
    bool operator==(const Sent&) const = default;
  };

  // nullopt: a device whose capabilities cannot be read.
  std::vector<std::optional<std::string>> Devices;
  MidiOpenResult NextOpenResult = MidiOpenResult::Ok;
  std::function<uint64_t()> Clock;

  std::vector<Sent> SentMessages;
  std::vector<int> OpenedDevices;
  int CloseCount = 0;

  int DeviceCount() override { return static_cast<int>(Devices.size()); }
  std::optional<std::string> DeviceName(int device) override;
  MidiOpenResult Open(int device) override;
  bool IsOpen() const override { return open_; }
  void Send(uint32_t message) override;
  void Close() override;

 private:
  bool open_ = false;
};

}  // namespace kavlor

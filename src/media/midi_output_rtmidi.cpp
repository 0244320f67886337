// The system's MIDI output through RtMidi: the ALSA sequencer on Linux, the
// platform's own MIDI service elsewhere. The only file that sees RtMidi.
#include <RtMidi.h>

#include <cerrno>
#include <iostream>
#include <streambuf>

#include "media/midi_output.h"

#if defined(__linux__)
#include <alsa/asoundlib.h>
#endif

namespace kavlor {
namespace {

#if defined(__linux__)
constexpr RtMidi::Api kApi = RtMidi::LINUX_ALSA;

// ALSA reports a missing sequencer (/dev/snd/seq) on standard error; for us
// that is the ordinary "no device" case, so its messages go nowhere.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}
void SilenceAlsa() {
  snd_lib_error_set_handler(&QuietAlsa);
}
#else
constexpr RtMidi::Api kApi = RtMidi::UNSPECIFIED;
void SilenceAlsa() {}
#endif

// RtMidi writes an error to std::cerr before it throws from its constructor,
// where no error callback can be set yet; the stream is muted meanwhile.
class MutedCerr {
 public:
  MutedCerr() : saved_(std::cerr.rdbuf(&discard_)) {}
  ~MutedCerr() {
    std::cerr.rdbuf(saved_);
    std::cerr.clear();
  }
  MutedCerr(const MutedCerr&) = delete;
  MutedCerr& operator=(const MutedCerr&) = delete;

 private:
  class Discard final : public std::streambuf {
   protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  };
  Discard discard_;
  std::streambuf* saved_;
};

class RtMidiOutput final : public MidiOutput {
 public:
  RtMidiOutput() {
    SilenceAlsa();
    MutedCerr muted;
    try {
      out_ = std::make_unique<RtMidiOut>(kApi, "KavlorDesk");
      // Later errors come here instead of std::cerr and exceptions.
      out_->setErrorCallback(&RtMidiOutput::OnError, this);
    } catch (const RtMidiError&) {
      out_.reset();
    }
  }

  ~RtMidiOutput() override { Close(); }

  int DeviceCount() override { return out_ ? static_cast<int>(out_->getPortCount()) : 0; }

  std::optional<std::string> DeviceName(int device) override {
    if (!out_ || device < 0) return std::nullopt;
    failed_ = false;
    std::string name = out_->getPortName(static_cast<unsigned>(device));
    if (failed_ || name.empty()) return std::nullopt;
    return name;
  }

  MidiOpenResult Open(int device) override {
    if (!out_ || device < 0) return MidiOpenResult::Failed;
    if (out_->isPortOpen()) return MidiOpenResult::Busy;
    failed_ = false;
    errno = 0;
    out_->openPort(static_cast<unsigned>(device), "KavlorDesk");
    if (!failed_ && out_->isPortOpen()) return MidiOpenResult::Ok;
    // The sequencer refuses an exclusively held port with EBUSY.
    return errno == EBUSY ? MidiOpenResult::Busy : MidiOpenResult::Failed;
  }

  bool IsOpen() const override { return out_ && out_->isPortOpen(); }

  void Send(uint32_t message) override {
    if (!IsOpen()) return;
    unsigned char bytes[3] = {static_cast<unsigned char>(message),
                              static_cast<unsigned char>(message >> 8),
                              static_cast<unsigned char>(message >> 16)};
    out_->sendMessage(bytes, ShortMessageLength(bytes[0]));
  }

  void Close() override {
    if (IsOpen()) out_->closePort();
  }

 private:
  static void OnError(RtMidiError::Type type, const std::string&, void* self) {
    if (type != RtMidiError::WARNING && type != RtMidiError::DEBUG_WARNING) {
      static_cast<RtMidiOutput*>(self)->failed_ = true;
    }
  }

  std::unique_ptr<RtMidiOut> out_;  // null: no MIDI system on this machine
  bool failed_ = false;
};

}  // namespace

std::unique_ptr<MidiOutput> MakeSystemMidiOutput() {
  return std::make_unique<RtMidiOutput>();
}

}  // namespace kavlor

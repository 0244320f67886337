/*
 * Puts one port object in front of two kinds of connection and picks between them by the device
 * name at each Open. ParseNetworkDevice makes that choice: a name it accepts goes to the network
 * port, any other to the tty port. The remaining calls are passed to whichever port was opened
 * last.
 */
#include "link/serial_port.h"

#include <charconv>

namespace kavlor {
namespace {

// Opens a tty device or, for "tcp:" and "rfc2217:" names, a network
// serial server.
class SystemPort final : public SerialPort {
 public:
  explicit SystemPort(SerialPortOptions options) : options_(std::move(options)) {}

  int Open(const std::string& device, int32_t rate) override {
    // Closes the previous port first, since current_ may move to the other kind below.
    Close();
    const bool network = ParseNetworkDevice(device).has_value();
    auto& port = network ? network_ : tty_;
    // Each kind is created on first use and kept for later opens.
    if (!port) port = network ? MakeNetworkPort() : MakeTtyPort(options_);
    current_ = port.get();
    return current_->Open(device, rate);
  }
  void Close() override {
    if (current_) current_->Close();
  }
  bool IsOpen() const override { return current_ && current_->IsOpen(); }
  int Read(uint8_t* buffer, size_t max, int timeoutMs) override {
    return current_ ? current_->Read(buffer, max, timeoutMs) : -1;
  }
  bool Write(const uint8_t* data, size_t count) override {
    return current_ && current_->Write(data, count);
  }
  // current_ survives a failed Open, so the reason can still be asked for.
  std::string OpenProblem() const override { return current_ ? current_->OpenProblem() : ""; }

 private:
  SerialPortOptions options_;
  std::unique_ptr<SerialPort> tty_;
  std::unique_ptr<SerialPort> network_;
  // Not owning: points into tty_ or network_, null before the first Open.
  SerialPort* current_ = nullptr;
};

}  // namespace

std::optional<NetworkDevice> ParseNetworkDevice(std::string_view device) {
  NetworkDevice where;
  if (device.starts_with("tcp:")) {
    device.remove_prefix(4);
  } else if (device.starts_with("rfc2217:")) {
    device.remove_prefix(8);
    where.rfc2217 = true;
  } else {
    return std::nullopt;
  }
  // The last colon separates the port: "tcp:[::1]:4000" gives host "[::1]" and port "4000".
  const size_t colon = device.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  std::string_view host = device.substr(0, colon);
  const std::string_view port = device.substr(colon + 1);
  if (host.front() == '[' && host.back() == ']' && host.size() > 2) {
    host = host.substr(1, host.size() - 2);  // [::1]
  } else if (host.find(':') != std::string_view::npos) {
    return std::nullopt;
  }
  const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), where.port);
  // The number must use up the whole text, so "80x" and an empty port are refused.
  if (error != std::errc() || end != port.data() + port.size() || where.port <= 0 ||
      where.port > 65535) {
    return std::nullopt;
  }
  where.host = host;
  return where;
}

std::unique_ptr<SerialPort> MakeSystemSerialPort(SerialPortOptions options) {
  return std::make_unique<SystemPort>(std::move(options));
}

}  // namespace kavlor

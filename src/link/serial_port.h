#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "link/modem_manager.h"

namespace kavlor {

// Open results of the serial-port layer, as the link reports them.
enum SerialOpenResult : int {
  kOpenOk = 0,
  kOpenInvalidDevice = -1,
  kOpenAlreadyOpen = -2,
  kOpenBusy = -3,
  kOpenQueues = -4,
  kOpenDefaults = -5,
  kOpenUnavailable = -10,
  kOpenByteSize = -11,
  kOpenBaudRate = -12,
};

// A byte channel to the phone: raw 8N1, no flow control, DTR then RTS raised.
class SerialPort {
 public:
  virtual ~SerialPort() = default;
  // Returns kOpenOk or a negative SerialOpenResult.
  virtual int Open(const std::string& device, int32_t rate) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // Waits at most timeoutMs for input and reads what has arrived, up to max
  // bytes. Returns the count (0 when nothing came) or -1 when the device is
  // gone (cable pulled, pty closed).
  virtual int Read(uint8_t* buffer, size_t max, int timeoutMs) = 0;
  // Writes all bytes; false when the device refused them.
  virtual bool Write(const uint8_t* data, size_t count) = 0;
  // After a failed Open: who holds the port, when known (UTF-8, for the
  // message that follows the open result's text).
  virtual std::string OpenProblem() const { return {}; }
};

struct SerialPortOptions {
  // Opens a port that another program has locked (its UUCP lock file, its
  // exclusive mode or its flock): for the user who knows that program is
  // gone or idle.
  bool force = false;
  // What the port layer tells the user while it opens a port (UTF-8):
  // another program it asked to let go of the device, and why it could not.
  std::function<void(const std::string&)> notice;
  // The ModemManager to ask before opening; empty: the system's.
  std::function<std::unique_ptr<ModemManager>()> modemManager;
};

// The system's ports: a tty device by its path, or a network serial server
// named "tcp:HOST:PORT" (raw: the line's rate is the server's) or
// "rfc2217:HOST:PORT" (RFC 2217: the rate and the modem lines travel too).
std::unique_ptr<SerialPort> MakeSystemSerialPort(SerialPortOptions options = {});
// The two kinds it opens.
std::unique_ptr<SerialPort> MakeTtyPort(SerialPortOptions options);
std::unique_ptr<SerialPort> MakeNetworkPort();

struct NetworkDevice {
  bool rfc2217 = false;
  std::string host;  // a name or an address; IPv6 without its brackets
  int port = 0;
};
// "tcp:HOST:PORT" or "rfc2217:HOST:PORT" (an IPv6 HOST in brackets);
// nothing for any other name.
std::optional<NetworkDevice> ParseNetworkDevice(std::string_view device);

// The device of settings `Port` n: "COMn" on Windows, /dev/ttyS(n-1) on POSIX.
std::string DeviceForPortNumber(int port);

}  // namespace kavlor

#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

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
};

std::unique_ptr<SerialPort> MakeSystemSerialPort();

// The device of settings `Port` n: "COMn" on Windows, /dev/ttyS(n-1) on POSIX.
std::string DeviceForPortNumber(int port);

}  // namespace kavlor

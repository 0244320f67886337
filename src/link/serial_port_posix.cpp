// The serial-port layer on POSIX: termios on a tty device (a real port, a USB
// or Bluetooth serial device, or the simulator's pseudo-terminal).
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <set>

#include "link/port_lock.h"
#include "link/serial_port.h"

namespace kavlor {
namespace {

// Devices this process has open, so that a second open reports "already open".
std::mutex openDevicesMutex;
std::set<std::string> openDevices;

speed_t SpeedConstant(int32_t rate) {
  switch (rate) {
    case 1200:
      return B1200;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    case 230400:
      return B230400;
    case 460800:
      return B460800;
    case 921600:
      return B921600;
    default:
      return 0;
  }
}

int OpenErrorCode(int error) {
  switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case EACCES:
    case EPERM:
      return kOpenUnavailable;
    case EBUSY:
      return kOpenBusy;
    default:
      return kOpenInvalidDevice;
  }
}

// Devices take a UUCP lock and exclusive mode; pseudo-terminal slaves
// (Unix 98: majors 136..143) neither: no other program looks for their lock
// files, their names are reused at once, and a pty outlives a job killed
// while it held it, exclusive mode and all, for as long as its master is open.
bool IsRealDevice(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) return false;
  const unsigned kind = major(info.st_rdev);
  return kind < 136 || kind > 143;
}

std::string BaseName(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

class PosixSerialPort final : public SerialPort {
 public:
  explicit PosixSerialPort(SerialPortOptions options) : options_(std::move(options)) {}
  ~PosixSerialPort() override { Close(); }

  std::string OpenProblem() const override { return problem_; }

  int Open(const std::string& device, int32_t rate) override {
    Close();
    problem_.clear();
    const int code = OpenResolved(device, rate);
    if (code != kOpenOk) {
      DropUucpLock(lockFile_);
      lockFile_.clear();
      if (guard_) guard_->Release();
    }
    return code;
  }

  void Close() override {
    if (fd_ < 0) return;
    if (exclusive_) ioctl(fd_, TIOCNXCL);
    exclusive_ = false;
    ::close(fd_);
    fd_ = -1;
    DropUucpLock(lockFile_);
    lockFile_.clear();
    if (guard_) guard_->Release();
    std::lock_guard lock(openDevicesMutex);
    openDevices.erase(path_);
  }

  bool IsOpen() const override { return fd_ >= 0; }

  int Read(uint8_t* buffer, size_t max, int timeoutMs) override {
    if (fd_ < 0) return -1;
    pollfd p{fd_, POLLIN, 0};
    int ready = poll(&p, 1, timeoutMs);
    if (ready < 0) return errno == EINTR ? 0 : -1;
    if (ready == 0) return 0;
    if (!(p.revents & POLLIN) && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) return -1;
    ssize_t n = ::read(fd_, buffer, max);
    if (n > 0) return static_cast<int>(n);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
    return -1;  // EIO: the device went away
  }

  bool Write(const uint8_t* data, size_t count) override {
    if (fd_ < 0) return false;
    size_t done = 0;
    while (done < count) {
      ssize_t n = ::write(fd_, data + done, count - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
      // The output queue is full: wait for room, but not for ever.
      pollfd p{fd_, POLLOUT, 0};
      if (poll(&p, 1, 5000) <= 0 || (p.revents & (POLLHUP | POLLERR | POLLNVAL))) return false;
    }
    return true;
  }

 private:
  // Another program holds the port: refused with its name where it can be
  // found, unless the user forces the open.
  int Busy(const PortHolder& holder) {
    problem_ = DescribeHolder(holder);
    if (guard_) guard_->ExplainBusy(path_);
    return kOpenBusy;
  }

  int OpenResolved(const std::string& device, int32_t rate) {
    char resolved[PATH_MAX];
    if (realpath(device.c_str(), resolved) == nullptr) return OpenErrorCode(errno);
    const std::string path = resolved;
    path_ = path;
    {
      std::lock_guard lock(openDevicesMutex);
      if (openDevices.count(path)) return kOpenAlreadyOpen;
    }
    speed_t speed = SpeedConstant(rate);
    if (speed == 0) return kOpenBaudRate;

    // The lock file is named after the device itself, not a by-id link to
    // it, so that every program finds the same one.
    const bool realDevice = IsRealDevice(path);
    if (realDevice) {
      UucpLock uucp = TakeUucpLock(UucpLockDir(), BaseName(path));
      if (uucp.state == UucpLockState::Held && !options_.force) return Busy(uucp.holder);
      lockFile_ = uucp.file;
    }
    if (!guard_) {
      guard_ = std::make_unique<ModemManagerGuard>(
          options_.modemManager ? options_.modemManager() : MakeSystemModemManager(),
          options_.notice);
    }
    guard_->Inhibit(path);
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      const int error = errno;
      if (error == EBUSY) return Busy(ProcessHolding(path));
      return OpenErrorCode(error);
    }
    if (!isatty(fd)) {
      ::close(fd);
      return kOpenInvalidDevice;
    }
    // Another program's exclusive mode stops everyone but root: root is
    // stopped here, so that two programs never talk to one phone at once.
    int exclusive = 0;
    if (ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0 && !options_.force) {
      ::close(fd);
      return Busy(ProcessHolding(path));
    }
    // Keeps a second program of ours (or any flock user) off the port.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 && !options_.force) {
      ::close(fd);
      return Busy(ProcessHolding(path));
    }
    exclusive_ = realDevice && ioctl(fd, TIOCEXCL) == 0;
    // DTR, then RTS. A pseudo-terminal has no modem-control lines (ENOTTY or
    // EINVAL); that is not a failure.
    for (int line : {TIOCM_DTR, TIOCM_RTS}) ioctl(fd, TIOCMBIS, &line);

    termios settings{};
    if (tcgetattr(fd, &settings) != 0) {
      ::close(fd);
      return kOpenDefaults;
    }
    cfmakeraw(&settings);
    settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    cfsetispeed(&settings, speed);
    cfsetospeed(&settings, speed);
    if (tcsetattr(fd, TCSANOW, &settings) != 0) {
      ::close(fd);
      return kOpenBaudRate;
    }
    fd_ = fd;
    std::lock_guard lock(openDevicesMutex);
    openDevices.insert(path_);
    return kOpenOk;
  }

  SerialPortOptions options_;
  int fd_ = -1;
  bool exclusive_ = false;
  std::string path_;
  std::string lockFile_;
  std::string problem_;
  std::unique_ptr<ModemManagerGuard> guard_;
};

}  // namespace

std::unique_ptr<SerialPort> MakeTtyPort(SerialPortOptions options) {
  return std::make_unique<PosixSerialPort>(std::move(options));
}

std::string DeviceForPortNumber(int port) {
  return "/dev/ttyS" + std::to_string(port - 1);
}

}  // namespace kavlor

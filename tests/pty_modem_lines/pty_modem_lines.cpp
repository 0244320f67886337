// Modem-control lines for a pseudo-terminal, loaded with LD_PRELOAD into a
// program that insists on them: a serial tool that raises DTR or reads DSR
// and carrier before it talks. A pty has no such lines and refuses
// TIOCMGET, TIOCMSET, TIOCMBIS and TIOCMBIC with ENOTTY; here they behave as
// on a serial port whose peer is always present: DTR and RTS are the
// program's to set (raised on every new descriptor, as by an open), CTS, DSR
// and carrier are on. Every other ioctl, and these on a descriptor with real
// lines, go to the C library unchanged.
//
//   LD_PRELOAD=.../libpty_modem_lines.so gsmctl -d /dev/pts/3 ME
#include <dlfcn.h>
#include <errno.h>
#include <stdarg.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>

namespace {

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

using IoctlFunction = int (*)(int, unsigned long, ...);
using CloseFunction = int (*)(int);

constexpr int kOwnLines = TIOCM_DTR | TIOCM_RTS;
constexpr int kPeerLines = TIOCM_CTS | TIOCM_DSR | TIOCM_CAR;
constexpr int kDescriptors = 4096;
// The program's own lines it has lowered, per descriptor.
std::atomic<int> lowered[kDescriptors];

bool IsModemLineRequest(unsigned long request) {
  return request == TIOCMGET || request == TIOCMSET || request == TIOCMBIS ||
         request == TIOCMBIC;
}

int Emulate(int fd, unsigned long request, int* bits) {
  if (bits == nullptr) {
    errno = EFAULT;
    return -1;
  }
  std::atomic<int>& cleared = lowered[fd];
  if (request == TIOCMGET)
    *bits = (kOwnLines & ~cleared.load()) | kPeerLines;
  else if (request == TIOCMSET)
    cleared.store(kOwnLines & ~*bits);
  else if (request == TIOCMBIS)
    cleared.fetch_and(~*bits);
  else
    cleared.fetch_or(kOwnLines & *bits);
  return 0;
}

}  // namespace

extern "C" int ioctl(int fd, unsigned long request, ...) {
  va_list args;
  va_start(args, request);
  void* argument = va_arg(args, void*);
  va_end(args);
  static const auto real = Next<IoctlFunction>("ioctl");
  if (real == nullptr) {
    errno = ENOSYS;
    return -1;
  }
  const int before = errno;
  const int result = real(fd, request, argument);
  if (result == 0 || !IsModemLineRequest(request) || fd < 0 || fd >= kDescriptors) return result;
  const int error = errno;
  // A terminal without the lines: ENOTTY from a pty, EINVAL from some
  // drivers. Anything else is the real answer.
  if ((error != ENOTTY && error != EINVAL) || isatty(fd) == 0) {
    errno = error;
    return result;
  }
  errno = before;
  return Emulate(fd, request, static_cast<int*>(argument));
}

// A descriptor number used again starts with the lines of a fresh open.
extern "C" int close(int fd) {
  static const auto real = Next<CloseFunction>("close");
  if (fd >= 0 && fd < kDescriptors) lowered[fd].store(0);
  if (real == nullptr) {
    errno = ENOSYS;
    return -1;
  }
  return real(fd);
}

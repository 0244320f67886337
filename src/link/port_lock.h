#pragma once
// Keeping other programs off a serial port, and finding who holds one: the
// UUCP lock files that terminal, modem and phone programs honour
// (/var/lock/LCK..ttyUSB0 holding the owner's PID, as the FHS describes), and
// the process that has a device open.
#include <string>

namespace kavlor {

// A process that holds a port; pid 0 when nobody could be named.
struct PortHolder {
  int pid = 0;
  std::string program;  // its command name, empty when unknown
};

// "minicom (PID 1234)", or empty for an unknown holder.
std::string DescribeHolder(const PortHolder& holder);

enum class UucpLockState {
  Taken,    // the lock file is ours now (or was ours already)
  Skipped,  // no lock: the folder is missing or not writable for us
  Held,     // a living process holds it
};

struct UucpLock {
  UucpLockState state = UucpLockState::Skipped;
  std::string file;   // the lock file, when Taken
  PortHolder holder;  // when Held
};

// Takes dir/LCK..deviceName: created exclusively and never through a link,
// holding our PID in ten characters and a newline. A lock of a process that
// no longer runs (or one that names none) is removed first.
UucpLock TakeUucpLock(const std::string& dir, const std::string& deviceName);
// Removes the file only while it still holds our PID.
void DropUucpLock(const std::string& file);
// Where this system keeps UUCP locks: /run/lock, else /var/lock.
std::string UucpLockDir();

// A process other than this one with `devicePath` open, as far as /proc
// shows it (all of them for root, the user's own otherwise).
PortHolder ProcessHolding(const std::string& devicePath);

}  // namespace kavlor

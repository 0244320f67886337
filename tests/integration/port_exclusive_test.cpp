// A port in another program's exclusive mode: refused with that program's
// name, root included, unless the user forces the open.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>

#include "integration/sim_fixture.h"

namespace kavlor::testing {
namespace {

class PortExclusiveTest : public SimLinkTest {
 protected:
  // A child process holding the pty in exclusive mode, as modem managers do.
  pid_t HoldExclusively() {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    pid_t child = fork();
    if (child == 0) {
      int fd = open(phone().DevicePath().c_str(), O_RDWR | O_NOCTTY);
      ioctl(fd, TIOCEXCL);
      (void)!write(ready[1], "x", 1);
      sleep(30);
      _exit(0);
    }
    char byte;
    (void)!read(ready[0], &byte, 1);
    close(ready[0]);
    close(ready[1]);
    return child;
  }
};

TEST_F(PortExclusiveTest, AnotherProgramsExclusiveModeIsRefusedUnlessForced) {
  ASSERT_TRUE(StartPhone());
  pid_t child = HoldExclusively();
  ASSERT_GT(child, 0);
  EXPECT_FALSE(link().EnsureConnected());
  ASSERT_EQ(ui.Errors.size(), 1u);
  // Root opens a port in exclusive mode anyway: the program asks and refuses.
  EXPECT_EQ(ui.Errors[0], "Port používá jiný program: integration_tes (PID " +
                              std::to_string(child) + ")");
  EXPECT_TRUE(phone().Commands().empty());

  if (geteuid() == 0) {
    ui.Errors.clear();
    SerialPortOptions force;
    force.force = true;
    PhoneLink forced(MakeSystemSerialPort(std::move(force)), ui, clock);
    forced.Device = phone().DevicePath();
    EXPECT_TRUE(forced.EnsureConnected());
    EXPECT_TRUE(ui.Errors.empty());
    forced.Disconnect();
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

}  // namespace
}  // namespace kavlor::testing

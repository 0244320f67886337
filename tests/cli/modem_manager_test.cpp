// kavlor beside ModemManager: a mocked service (tests/data/dbusmock) on a
// private system bus holds the simulator's port in exclusive mode, as the
// real one holds a modem's; the job asks it to let go and gives the device
// back at its end, or by leaving the bus when it is killed.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "cli/process.h"
#include "unit/storage/temp_folder.h"

namespace kavlor::testing {
namespace {

// Runs kavlor beside a mocked ModemManager and checks when the device is inhibited, when it is
// released and what the user is told. StartService brings up a private bus and the service on it;
// Env then hands the bus address to the service, to dbus-send and to kavlor, so it must not be
// used before the address is known. Inhibited asks the mock and looks for this identifier in its
// reply, so it has to match the device the mock's template reports.
constexpr const char* kUid = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2";

// Tries at once and then every 50 ms, up to 200 times: about 10 seconds of waiting, plus the time
// the condition itself takes.
bool Eventually(const std::function<bool()>& condition) {
  for (int i = 0; i < 200; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

class ModemManagerTest : public ::testing::Test {
 protected:
  // The bus, and on it the service with a modem on the simulator's port.
  void StartService(const std::string& port, const std::string& refuse = {}) {
    // The daemon runs with the session configuration but is given to the programs as their system
    // bus. It prints its address on standard output, where ReadLine picks it up.
    bus_ = std::make_unique<Background>(
        std::vector<std::string>{"/usr/bin/dbus-daemon", "--session", "--nofork",
                                 "--print-address=1"});
    address_ = bus_->ReadLine();
    // A failed ASSERT leaves only this method, so the tests call it inside ASSERT_NO_FATAL_FAILURE
    // to stop as well.
    ASSERT_FALSE(address_.empty()) << "dbus-daemon did not start";
    // An empty port leaves a bus with no service on it.
    if (port.empty()) return;
    // The texts are put into the JSON as they are, so neither may contain a quote or a backslash.
    const std::string parameters = "{\"port\": \"" + port + "\", \"refuse\": \"" + refuse + "\"}";
    service_ = std::make_unique<Background>(
        std::vector<std::string>{"/usr/bin/python3", "-m", "dbusmock", "--template",
                                 std::string(KAVLOR_TEST_DATA) + "/dbusmock/modemmanager.py",
                                 "-p", parameters},
        RunOptions{.env = Env()});
    // Only the exit code matters here: dbus-send fails until the service answers on the bus.
    ASSERT_TRUE(Eventually([&] { return Ask("Inhibited").exit == 0; }))
        << "the mocked service did not come up";
  }

  std::vector<std::pair<std::string, std::string>> Env() const {
    return {{"DBUS_SYSTEM_BUS_ADDRESS", address_}, {"KAVLOR_HOME", home_.Path()}};
  }

  Outcome Ask(const std::string& method) const {
    return RunProgram({"/usr/bin/dbus-send", "--system", "--print-reply",
                       "--dest=org.freedesktop.ModemManager1", "/org/freedesktop/ModemManager1",
                       "org.freedesktop.DBus.Mock." + method},
                      {.env = Env()});
  }
  bool Inhibited() const { return Ask("Inhibited").out.find(kUid) != std::string::npos; }

  Outcome Kavlor(std::vector<std::string> args) const {
    args.insert(args.begin(), KavlorPath());
    return RunProgram(args, {.env = Env()});
  }

  // Members are destroyed in reverse order, so the service is released before the bus it is
  // connected to.
  TempFolder home_;
  std::unique_ptr<Background> bus_;
  std::unique_ptr<Background> service_;
  std::string address_;
};

TEST_F(ModemManagerTest, ABackupRunsWhileTheServiceHoldsThePortAndTheDeviceIsGivenBack) {
  Phonesim phone({"--latency", "5"});
  ASSERT_NO_FATAL_FAILURE(StartService(phone.Device()));
  Background job({KavlorPath(), "--device", phone.Device(), "backup", "--to", home_ / "backup"},
                 {.env = Env()});
  // The inhibition has to be seen while the job still runs, so this comes before Wait. Afterwards
  // there is no polling: the device must already be free when the job has exited.
  EXPECT_TRUE(Eventually([&] { return Inhibited(); })) << "never inhibited";
  EXPECT_EQ(job.Wait(), 0);
  EXPECT_FALSE(Inhibited());
  EXPECT_TRUE(std::filesystem::exists(home_ / "backup"));

  // What the user is told.
  Outcome probe = Kavlor({"--device", phone.Device(), "probe"});
  EXPECT_EQ(probe.exit, 0) << probe.err;
  EXPECT_NE(probe.err.find("ModemManager nechá zařízení " + phone.Device() + " do konce úlohy"),
            std::string::npos)
      << probe.err;
  EXPECT_FALSE(Inhibited());
}

TEST_F(ModemManagerTest, AKilledJobsInhibitionEndsWithIt) {
  Phonesim phone({"--latency", "20"});
  ASSERT_NO_FATAL_FAILURE(StartService(phone.Device()));
  Background job({KavlorPath(), "--device", phone.Device(), "backup", "--to", home_ / "backup"},
                 {.env = Env()});
  ASSERT_TRUE(Eventually([&] { return Inhibited(); }));
  // SIGKILL cannot be caught, so the job does no cleanup of its own. The system closes its bus
  // connection, and the service learns of that a little later, hence the polling.
  job.Stop(SIGKILL);
  EXPECT_TRUE(Eventually([&] { return !Inhibited(); })) << "still inhibited after the kill";
  // The service has the port again: a job without it gets it no more.
  Outcome probe = Kavlor({"--device", phone.Device(), "probe"});
  EXPECT_EQ(probe.exit, 0) << probe.err;
}

TEST_F(ModemManagerTest, ARefusedInhibitionSaysWhyAndTheWaysOut) {
  Phonesim phone;
  ASSERT_NO_FATAL_FAILURE(StartService(phone.Device(), "Not authorized to control the device"));
  Outcome probe = Kavlor({"--device", phone.Device(), "probe"});
  EXPECT_EQ(probe.exit, 1);
  // The message must carry the service's own reason, the ways out, with the device's identifier in
  // the mmcli one, and the fact that the port is in use.
  for (const std::string& part :
       {"ModemManager zařízení " + phone.Device() + " nepustil (Not authorized to control the "
                                                     "device)",
        std::string("ID_MM_DEVICE_IGNORE"), "mmcli --inhibit-device=" + std::string(kUid),
        std::string("sudo systemctl stop ModemManager"),
        "Zařízení " + phone.Device() + " používá jiný program"}) {
    EXPECT_NE(probe.err.find(part), std::string::npos) << part << "\n" << probe.err;
  }
}

TEST_F(ModemManagerTest, WithoutTheServiceOrABusNothingChanges) {
  Phonesim phone;
  ASSERT_NO_FATAL_FAILURE(StartService({}));
  // Two cases: a working bus without the service, and an address where there is no bus at all.
  for (const std::string& address : {address_, std::string("unix:path=/nonexistent/bus")}) {
    SCOPED_TRACE(address);
    // Started directly, since Kavlor would pass the address from Env in both rounds.
    Outcome probe = RunProgram({KavlorPath(), "--device", phone.Device(), "probe"},
                               {.env = {{"DBUS_SYSTEM_BUS_ADDRESS", address},
                                        {"KAVLOR_HOME", home_.Path()}}});
    EXPECT_EQ(probe.exit, 0) << probe.err;
    EXPECT_EQ(probe.err.find("ModemManager"), std::string::npos) << probe.err;
  }
}

}  // namespace
}  // namespace kavlor::testing

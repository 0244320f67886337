// A phone on another machine: ser2net serves the simulator's pty on
// 127.0.0.1, raw and with RFC 2217, and a backup over either is the backup
// made on the pty itself.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "cli/process.h"
#include "unit/storage/temp_folder.h"

namespace kavlor::testing {
namespace {

namespace fs = std::filesystem;

// A TCP port nobody listens on now.
int FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

bool Listening(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

// Whether process `pid` has `path` open. ser2net lets go of the serial
// device only a moment after its client has gone, and refuses the next client
// ("Port's device already in use") until it has.
bool HoldsFile(int pid, const std::string& path) {
  std::error_code error;
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    if (fs::read_symlink(fd.path(), error) == path) return true;
  }
  return false;
}

void AwaitReleased(const Background& server, const std::string& device) {
  for (int i = 0; i < 100 && HoldsFile(server.Pid(), device); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// Every file of a backup by name; in its list of files the lines that name
// the time or the device are left out.
std::map<std::string, std::string> Backup(const std::string& folder, const std::string& device) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string content = ReadFile(entry.path());
    if (entry.path().filename().string().ends_with("_zaloha.txt")) {
      std::stringstream in(content);
      std::string line, kept;
      while (std::getline(in, line)) {
        if (line.rfind("cas ", 0) == 0 || line.find(device) != std::string::npos) continue;
        kept += line + "\n";
      }
      content = kept;
    }
    files[entry.path().filename()] = content;
  }
  return files;
}

TEST(NetworkPort, ABackupOverSer2netEqualsTheDirectOne) {
  TempFolder home;
  Phonesim phone({"--latency", "2"});
  const int raw = FreePort();
  const int telnet = FreePort();
  const std::string config = home / "ser2net.yaml";
  std::ofstream(config) << "connection: &raw\n"
                        << "  accepter: tcp,127.0.0.1," << raw << "\n"
                        << "  connector: serialdev," << phone.Device() << ",19200n81,local\n"
                        << "connection: &telnet\n"
                        << "  accepter: telnet(rfc2217),tcp,127.0.0.1," << telnet << "\n"
                        << "  connector: serialdev," << phone.Device() << ",19200n81,local\n";
  Background server({"/usr/sbin/ser2net", "-n", "-u", "-c", config, "-P", home / "ser2net.pid"});
  for (int i = 0; i < 100 && !(Listening(raw) && Listening(telnet)); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(Listening(raw) && Listening(telnet)) << "ser2net did not start";

  auto backup = [&](const std::string& device, const std::string& folder) {
    Outcome o = RunProgram({KavlorPath(), "--device", device, "backup", "--to", home / folder},
                           {.env = {{"KAVLOR_HOME", home.Path()}}});
    EXPECT_EQ(o.exit, 0) << device << "\n" << o.out << o.err;
    return Backup(home / folder, device);
  };
  const auto direct = backup(phone.Device(), "direct");
  ASSERT_GT(direct.size(), 10u);
  for (const std::string& device : {"tcp:127.0.0.1:" + std::to_string(raw),
                                    "rfc2217:127.0.0.1:" + std::to_string(telnet)}) {
    SCOPED_TRACE(device);
    AwaitReleased(server, phone.Device());
    const auto remote = backup(device, device.substr(0, device.find(':')));
    EXPECT_EQ(remote, direct);
  }

  // The server going away in the middle of a job is a phone that stopped
  // answering: the job fails and ends.
  AwaitReleased(server, phone.Device());
  Background job({KavlorPath(), "--device", "tcp:127.0.0.1:" + std::to_string(raw), "backup",
                  "--to", home / "cut"},
                 {.env = {{"KAVLOR_HOME", home.Path()}}});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  server.Stop(SIGKILL);
  EXPECT_EQ(job.Wait(), 1);
}

TEST(NetworkPort, AServerThatIsNotThereIsSaidSoAndABadNameIsAUsageError) {
  TempFolder home;
  const std::string nobody = "tcp:127.0.0.1:" + std::to_string(FreePort());
  Outcome refused = RunProgram({KavlorPath(), "--json", "--device", nobody, "probe"},
                               {.env = {{"KAVLOR_HOME", home.Path()}}});
  EXPECT_EQ(refused.exit, 1);
  EXPECT_NE(refused.out.find("\"code\":\"device_unreachable\""), std::string::npos) << refused.out;
  EXPECT_NE(refused.err.find("Sériový server " + nobody + " nepřijímá spojení (Connection refused)"),
            std::string::npos)
      << refused.err;

  Outcome badName = RunProgram({KavlorPath(), "--device", "tcp:localhost", "probe"},
                               {.env = {{"KAVLOR_HOME", home.Path()}}});
  EXPECT_EQ(badName.exit, 2) << badName.err;
}

}  // namespace
}  // namespace kavlor::testing

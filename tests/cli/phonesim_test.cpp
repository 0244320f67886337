// kavlor-phonesim as a program: first line, link, signals, state file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

const std::string kPhonesim = std::string(KAVLOR_BIN_DIR) + "/sim/kavlor-phonesim";

std::filesystem::path TempPath(const std::string& name) {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "phonesim_cli_tests";
  std::filesystem::create_directories(folder);
  return folder / (name + "_" + std::to_string(getpid()));
}

// The program with its standard output on a pipe.
class Phonesim {
 public:
  explicit Phonesim(std::vector<std::string> args) {
    args.insert(args.begin(), kPhonesim);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    if (posix_spawn(&pid_, kPhonesim.c_str(), &actions, nullptr, argv.data(), environ) != 0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    out_ = out[0];
  }
  ~Phonesim() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }

  // The first line of its output (without the newline), within a few seconds.
  std::string FirstLine() {
    std::string line;
    char c;
    while (true) {
      pollfd in{out_, POLLIN, 0};
      if (poll(&in, 1, 5000) <= 0 || read(out_, &c, 1) != 1 || c == '\n') return line;
      line += c;
    }
  }

  // Sends the signal and returns the exit status.
  int Stop(int signal) {
    kill(pid_, signal);
    return Wait();
  }
  int Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

std::string AskDevice(const std::string& device, const std::string& line) {
  int fd = open(device.c_str(), O_RDWR | O_NOCTTY);
  if (fd < 0) return "cannot open";
  termios raw{};
  tcgetattr(fd, &raw);
  cfmakeraw(&raw);
  tcsetattr(fd, TCSANOW, &raw);
  std::string bytes = line + "\r";
  std::string answer;
  if (write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size())) {
    char buffer[256];
    while (answer.find("OK\r\n") == std::string::npos &&
           answer.find("ERROR\r\n") == std::string::npos) {
      pollfd in{fd, POLLIN, 0};
      if (poll(&in, 1, 5000) <= 0) break;
      ssize_t count = read(fd, buffer, sizeof buffer);
      if (count <= 0) break;
      answer.append(buffer, static_cast<size_t>(count));
    }
  }
  close(fd);
  return answer;
}

TEST(PhonesimProgram, PrintsTheDeviceAndRemovesItsLinkOnSignal) {
  for (int signal : {SIGTERM, SIGINT}) {
    std::filesystem::path link = TempPath("link");
    std::filesystem::path log = TempPath("log");
    std::filesystem::remove(log);
    Phonesim sim({"--profile", "generic", "--link", link, "--log", log});
    std::string device = sim.FirstLine();
    ASSERT_EQ(device.rfind("/dev/", 0), 0u) << device;
    EXPECT_EQ(std::filesystem::read_symlink(link), device);
    EXPECT_EQ(AskDevice(link, "AT^SMGL=?"), "AT^SMGL=?\r\r\nERROR\r\n");
    EXPECT_EQ(AskDevice(device, "AT+KXYZ"), "AT+KXYZ\r\r\nERROR\r\n");
    EXPECT_EQ(sim.Stop(signal), 0);
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    std::stringstream text;
    text << std::ifstream(log).rdbuf();
    EXPECT_NE(text.str().find("!!! UNKNOWN COMMAND: AT+KXYZ"), std::string::npos) << text.str();
    std::filesystem::remove(log);
  }
}

TEST(PhonesimProgram, SavesTheStateOnExitAndStartsFromIt) {
  std::filesystem::path state = TempPath("state");
  {
    Phonesim sim({"--empty", "--save-state", state});
    std::string device = sim.FirstLine();
    ASSERT_FALSE(device.empty());
    EXPECT_EQ(sim.Stop(SIGTERM), 0);
  }
  std::stringstream text;
  text << std::ifstream(state).rdbuf();
  EXPECT_EQ(text.str().rfind("# kavlor-phonesim state\n[phone]\n", 0), 0u) << text.str();
  Phonesim again({"--state", state, "--latency", "1", "--baud", "115200"});
  std::string device = again.FirstLine();
  ASSERT_FALSE(device.empty());
  EXPECT_EQ(AskDevice(device, "AT+CREG?"), "AT+CREG?\r\r\n+CREG: 0,1\r\n\r\nOK\r\n");
  EXPECT_EQ(again.Stop(SIGTERM), 0);
  std::filesystem::remove(state);
}

TEST(PhonesimProgram, RefusesBadUsage) {
  for (std::vector<std::string> args :
       std::vector<std::vector<std::string>>{{"--profile", "nokia"},
                                             {"--latency", "soon"},
                                             {"--empty", "--state", "x"},
                                             {"--baud"},
                                             {"--frobnicate"}}) {
    Phonesim sim(args);
    EXPECT_EQ(sim.FirstLine(), "");
    EXPECT_EQ(sim.Wait(), 2) << args[0];
  }
  Phonesim missing({"--state", TempPath("no_such_state")});
  EXPECT_EQ(missing.Wait(), 1);
}

}  // namespace

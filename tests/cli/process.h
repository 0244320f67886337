#pragma once
// The built programs as subprocesses: run one to its end, or keep one
// running (the simulator) and read its first line.
//
//   Outcome o = RunProgram({KavlorPath(), "--demo", "probe"});
//   Phonesim sim({"--profile", "generic"});   // sim.Device() is its pty
//   Outcome p = RunProgram({KavlorPath(), "--device", sim.Device(), "probe"},
//                          {.env = {{"KAVLOR_HOME", home}}, .input = "1234\n"});
#include <string>
#include <utility>
#include <vector>

namespace kavlor::testing {

std::string KavlorPath();
std::string PhonesimPath();

struct Outcome {
  int exit = -1;  // -1: killed by a signal or not started
  std::string out;
  std::string err;
};

struct RunOptions {
  // Variables set (or, with an empty value, removed) for the child.
  std::vector<std::pair<std::string, std::string>> env{};
  std::string input{};    // standard input; closed after it
  int timeoutMs = 60000;  // killed after this
};

Outcome RunProgram(std::vector<std::string> argv, const RunOptions& options = {});

// A program that keeps running until stopped.
class Background {
 public:
  explicit Background(std::vector<std::string> argv, const RunOptions& options = {});
  ~Background();
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;
  // The next line of its standard output, without the newline; empty after
  // `timeoutMs`.
  std::string ReadLine(int timeoutMs = 5000);
  // Sends `signal` and returns the exit status (-1 for a signal death).
  int Stop(int signal);
  // Waits for it to end by itself; the exit status as Stop gives it.
  int Wait();
  int Pid() const { return pid_; }

 private:
  int pid_ = -1;
  int out_ = -1;
  std::string buffered_;
};

// kavlor-phonesim with the given options; Device() is the path it printed.
class Phonesim {
 public:
  explicit Phonesim(std::vector<std::string> args = {});
  const std::string& Device() const { return device_; }
  int Stop(int signal);
  int Wait();

 private:
  Background process_;
  std::string device_;
};

}  // namespace kavlor::testing

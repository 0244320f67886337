// The short jobs of `kavlor` as the user runs them (a process each, its
// connection included) on the simulated phone at each line rate asked for:
// per job the elapsed time (the median of its runs), its command lines, the
// simulator's floor for those lines (phonesim::Stats::FloorSeconds) and the
// ratio of the two; with --gammu, the same jobs by Gammu (at19200, on the
// phone at 19200) and how many times faster ours are at the rate in use.
// A benchmark, not a test: it fails only when a job fails.
//
//   build/bench/cli_jobs [--baud 19200,115200] [--latency 30] [--runs 3]
//                        [--kavlor PATH] [--gammu PATH] [--only JOB]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "sim/phone_sim.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kUsage =
    "usage: cli_jobs [--baud N[,N...]] [--latency MS] [--runs N] [--kavlor PATH]\n"
    "                [--gammu PATH] [--only JOB]\n"
    "  --baud     the line rates the simulator emulates, each in turn (default 19200,115200)\n"
    "  --latency  the simulator's delay before each answer, in ms (default 30)\n"
    "  --runs     runs of each job; the median is printed (default 3)\n"
    "  --gammu    also time Gammu's jobs of the same kind (connection at19200, the\n"
    "             phone at 19200)\n"
    "  --only     the one job of that name (info, pin, clock, smsc, sim, sms, networks)\n";

struct Job {
  const char* name;
  std::string kavlor;  // arguments after the connection's
  std::string gammu;   // Gammu's job of the same kind; empty: none
};

const std::vector<Job> kJobs = {
    {"info", "info", "identify"},
    {"pin", "pin", "getsecuritystatus"},
    {"clock", "clock", "getdatetime"},
    {"smsc", "smsc", "getsmsc"},
    {"sim", "phonebook read --memory SM", "getallmemory SM"},
    {"sms", "sms list", "getallsms"},
    {"networks", "networks", ""},
};

struct Options {
  std::vector<int> bauds{19200, 115200};
  int latency = 30;
  int runs = 3;
  std::string kavlor = KAVLOR_PROGRAM;
  std::string gammu;
  std::string only;
};

struct Timing {
  double seconds = 0;
  phonesim::Stats stats;
  bool ok = false;
};

// The median run of the command for a device, on a fresh seeded phone each
// time.
using Command = std::function<std::string(const std::string& device)>;

Timing Run(const Options& options, int baud, const Command& command, const fs::path& home) {
  std::vector<Timing> runs;
  for (int i = 0; i < options.runs; ++i) {
    phonesim::Options phoneOptions;
    phoneOptions.InitialSwitches.Baud = baud;
    phoneOptions.InitialSwitches.LatencyMs = options.latency;
    phonesim::PtyPhone phone(phoneOptions);
    if (!phone.Start()) {
      std::cerr << "simulator: " << phone.Error() << '\n';
      return {};
    }
    fs::remove_all(home);
    fs::create_directories(home);
    const std::string errors = home.string() + "-errors";
    const std::string full = "HOME=" + home.string() + " KAVLOR_HOME=" + home.string() + " " +
                             command(phone.DevicePath()) + " > /dev/null 2> " + errors;
    const phonesim::Stats before = phone.GetStats();
    const Clock::time_point start = Clock::now();
    const int status = std::system(full.c_str());
    Timing timing{std::chrono::duration<double>(Clock::now() - start).count(),
                  phone.GetStats() - before, status == 0};
    phone.Stop();
    if (!timing.ok) {
      std::ostringstream said;
      said << std::ifstream(errors).rdbuf();
      std::cerr << "failed: " << full << '\n' << said.str();
    }
    fs::remove(errors);
    runs.push_back(timing);
  }
  std::sort(runs.begin(), runs.end(),
            [](const Timing& a, const Timing& b) { return a.seconds < b.seconds; });
  return runs[runs.size() / 2];
}

double OverFloor(const Timing& timing) {
  return timing.stats.FloorSeconds > 0 ? timing.seconds / timing.stats.FloorSeconds : 0.0;
}

bool RunRate(const Options& options, int baud, const fs::path& home) {
  std::printf("%d baud, %d ms a command, median of %d\n", baud, options.latency, options.runs);
  std::printf("%-10s %9s %8s %9s %7s", "job", "elapsed", "commands", "floor", "ratio");
  if (!options.gammu.empty()) std::printf(" %9s %8s", "gammu", "faster");
  std::printf("\n");
  bool ok = true;
  for (const Job& job : kJobs) {
    if (!options.only.empty() && options.only != job.name) continue;
    const Timing ours = Run(
        options, baud,
        [&](const std::string& device) {
          return options.kavlor + " --device " + device + " --speed " + std::to_string(baud) + " " +
                 job.kavlor;
        },
        home);
    ok = ok && ours.ok;
    std::printf("%-10s %8.2fs %8llu %8.2fs %7.2f", job.name, ours.seconds,
                static_cast<unsigned long long>(ours.stats.CommandLines), ours.stats.FloorSeconds,
                OverFloor(ours));
    if (!options.gammu.empty() && !job.gammu.empty()) {
      // Gammu's own configuration, as its users connect.
      const std::string config = home.string() + "-gammurc";
      const Timing theirs = Run(
          options, 19200,
          [&](const std::string& device) {
            std::ofstream(config) << "[gammu]\ndevice = " << device << "\nconnection = at19200\n";
            return options.gammu + " -c " + config + " " + job.gammu;
          },
          home);
      std::printf(" %8.2fs %8.2f", theirs.seconds,
                  ours.seconds > 0 ? theirs.seconds / ours.seconds : 0.0);
    }
    std::printf("\n");
  }
  return ok;
}

std::vector<int> Rates(const std::string& value) {
  std::vector<int> rates;
  std::istringstream list(value);
  for (std::string rate; std::getline(list, rate, ',');) rates.push_back(std::atoi(rate.c_str()));
  return rates;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--help" || option == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (i + 1 >= argc) {
      std::cerr << kUsage;
      return 2;
    }
    const std::string value = argv[++i];
    if (option == "--baud")
      options.bauds = Rates(value);
    else if (option == "--latency")
      options.latency = std::atoi(value.c_str());
    else if (option == "--runs")
      options.runs = std::atoi(value.c_str());
    else if (option == "--kavlor")
      options.kavlor = value;
    else if (option == "--gammu")
      options.gammu = value;
    else if (option == "--only")
      options.only = value;
    else
      options.runs = 0;
  }
  if (options.runs <= 0 || options.latency < 0 || options.bauds.empty() ||
      std::any_of(options.bauds.begin(), options.bauds.end(), [](int b) { return b <= 0; })) {
    std::cerr << kUsage;
    return 2;
  }
  const fs::path home = fs::temp_directory_path() / ("kavlor-jobs-" + std::to_string(::getpid()));
  bool ok = true;
  for (const int baud : options.bauds) ok = RunRate(options, baud, home) && ok;
  fs::remove_all(home);
  fs::remove(home.string() + "-gammurc");
  return ok ? 0 : 1;
}

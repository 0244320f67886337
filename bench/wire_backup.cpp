// The backup on an emulated serial line, the exact path (one position or slot
// a command) beside the fast one (ranges and lines of several slots), on the
// same simulated phone: the seeded demo phone and a full one (SIM 250, ME 100,
// 200 messages), at each line rate asked for. Per kind of the backup: elapsed
// time, command lines, bytes each way, the simulator's floor for those lines
// (phonesim::Stats::FloorSeconds) and the ratio of elapsed time to it. A
// benchmark, not a test: it fails only when a backup fails or the two paths
// write different files.
//
//   build/bench/wire_backup [--phone seeded|full|both] [--baud 19200,115200]
//                           [--latency 30] [--profile maker|generic] [--by-command]
//                           [--kavlor PATH]
//
// Each phone's part at each rate ends with its totals:
//   exact: <seconds> s <n> commands <ratio> x floor
//   fast: <seconds> s <n> commands <ratio> x floor
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "backup/backup.h"
#include "link/clock.h"
#include "link/link_ui.h"
#include "link/phone_link.h"
#include "link/serial_port.h"
#include "sim/messages.h"
#include "sim/phone.h"
#include "sim/phone_sim.h"
#include "sim/phonebook.h"
#include "storage/settings.h"
#include "storage/utilities.h"

namespace {

namespace fs = std::filesystem;
using kavlor::BackupKind;

constexpr std::string_view kUsage =
    "usage: wire_backup [--phone seeded|full|both] [--baud N[,N...]] [--latency MS]\n"
    "                   [--profile maker|generic] [--by-command] [--kavlor PATH]\n"
    "  --phone       the seeded demo phone, a full one (SIM 250, ME 100, 200 messages)\n"
    "                or both, one after the other (default both)\n"
    "  --baud        the line rates the simulator emulates, each in turn\n"
    "                (default 19200,115200)\n"
    "  --latency     the simulator's delay before each answer, in ms (default 30)\n"
    "  --by-command  also count each path's commands by name\n"
    "  --kavlor      also time `kavlor backup` as a program, connection included\n"
    "Each phone's part at each rate ends with the lines\n"
    "  exact: <seconds> s <n> commands <ratio> x floor\n"
    "  fast: <seconds> s <n> commands <ratio> x floor\n";

// Errors go to stderr so that they stay out of the table on stdout; notices and progress are
// dropped.
class QuietUi final : public kavlor::LinkUi {
 public:
  void ShowError(const kavlor::Text& text) override { std::cerr << "error: " << text << '\n'; }
  void ShowNotice(const kavlor::Text&) override {}
  void ShowProgress(const kavlor::Text&) override {}
};

// Seeded leaves the phone as the simulator starts it; Full runs FillPhone on it afterwards.
enum class PhoneKind { Seeded, Full };

struct Options {
  std::vector<PhoneKind> phones{PhoneKind::Seeded, PhoneKind::Full};
  std::vector<int> bauds{19200, 115200};
  int baud = 19200;  // the one being run
  int latency = 30;
  phonesim::Profile profile = phonesim::Profile::kMaker;
  bool byCommand = false;
  std::string kavlor;
};

// Holds what one span used, the difference between two readings of the phone's counters, not the
// counters themselves.
struct Row {
  double seconds = 0;
  phonesim::Stats stats;
};

void PrintHeader() {
  std::printf("%-24s %9s %8s %9s %9s %9s %7s\n", "kind", "elapsed", "commands", "bytes out",
              "bytes in", "floor", "ratio");
}

double OverFloor(const Row& row) {
  return row.stats.FloorSeconds > 0 ? row.seconds / row.stats.FloorSeconds : 0.0;
}

void Print(const std::string& name, const Row& row) {
  std::printf("%-24s %8.2fs %8llu %9llu %9llu %8.2fs %7.2f\n", name.c_str(), row.seconds,
              static_cast<unsigned long long>(row.stats.CommandLines),
              static_cast<unsigned long long>(row.stats.BytesReceived),
              static_cast<unsigned long long>(row.stats.BytesSent), row.stats.FloorSeconds,
              OverFloor(row));
}

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// One row per kind of a whole backup, cut where the backup's progress moves
// to the next kind.
class KindRows final : public kavlor::BackupObserver {
 public:
  // These first marks are provisional: the first Progress call finds no row to close and moves
  // them, so what happens before it is charged to no kind.
  explicit KindRows(phonesim::PtyPhone& phone)
      : phone_(phone), mark_(Clock::now()), stats_(phone.GetStats()) {}

  void Progress(const kavlor::BackupProgress& progress) override {
    if (rows.empty() || progress.Kind != rows.back().first) {
      Close();
      rows.push_back({progress.Kind, {}});
    }
  }
  // After the backup: the last kind's row, the files written included.
  void Close() {
    if (!rows.empty()) {
      rows.back().second.seconds += Since(mark_);
      rows.back().second.stats += phone_.GetStats() - stats_;
    }
    mark_ = Clock::now();
    stats_ = phone_.GetStats();
  }

  std::vector<std::pair<BackupKind, Row>> rows;

 private:
  // Only a reference, so the phone must outlive this observer.
  phonesim::PtyPhone& phone_;
  Clock::time_point mark_;
  phonesim::Stats stats_;
};

std::string DemoName(int i) {
  return "Kontakt " + std::to_string(i);
}

// Every SIM and phone position taken, 100 messages in each store.
void FillPhone(phonesim::Phone& phone) {
  auto* book = phone.Get<phonesim::PhonebookArea>();
  for (const char* code : {"SM", "ME"}) {
    phonesim::PhonebookMemory* memory = book->Find(code);
    if (memory == nullptr) continue;
    // Slots count from 1. Position 1 gets the number "+420601000001", and the numbers differ
    // within a memory, while SM and ME hold the same entry at the same index.
    for (int i = 1; i <= memory->Size; ++i)
      memory->Slots[i] = {"+42060" + std::to_string(1000000 + i), 145, DemoName(i)};
  }
  auto* messages = phone.Get<phonesim::MessagesArea>();
  // The seeded messages serve as templates. They are copied out first because the filling below
  // overwrites the stores they come from.
  std::vector<std::string> pdus;
  for (auto* store : {&messages->Sm, &messages->Me})
    for (const auto& [index, message] : store->Messages) pdus.push_back(message.Pdu);
  // Without a template the modulo below would divide by zero; the stores then keep their seeded
  // capacity.
  if (pdus.empty()) return;
  // Runs on across both stores: with 8 templates, the first store ends on template 99 % 8 = 3 and
  // the second begins with 100 % 8 = 4.
  size_t next = 0;
  for (auto* store : {&messages->Sm, &messages->Me}) {
    store->Capacity = 100;
    for (int i = 1; i <= 100; ++i)
      store->Messages[i] = {phonesim::kRecRead, pdus[next++ % pdus.size()]};
  }
}

// Returns nullptr, with the reason printed, when the simulator does not start, so callers must
// check. A full phone is filled before the return, which keeps the filling out of every measured
// span.
std::unique_ptr<phonesim::PtyPhone> StartPhone(const Options& options, PhoneKind kind) {
  phonesim::Options phoneOptions;
  phoneOptions.PhoneProfile = options.profile;
  phoneOptions.InitialSwitches.Baud = options.baud;
  phoneOptions.InitialSwitches.LatencyMs = options.latency;
  auto phone = std::make_unique<phonesim::PtyPhone>(phoneOptions);
  if (!phone->Start()) {
    std::cerr << "simulator: " << phone->Error() << '\n';
    return nullptr;
  }
  if (kind == PhoneKind::Full) phone->WithPhone(FillPhone);
  return phone;
}

// Each file of a folder and below, by its path in the folder.
std::map<std::string, std::string> FolderFiles(const fs::path& folder) {
  // The map sorts by relative path, so two folders compare equal whatever order the iterator
  // visits them in. Directories themselves are not recorded.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    files[fs::relative(entry.path(), folder).string()] = bytes.str();
  }
  return files;
}

// The command's name: up to its first digit or quote ("AT^SBNR=", "AT+CPBS=").
std::string CommandName(const std::string& line) {
  // The search starts behind "AT". "AT+CPBR=1,50" becomes "AT+CPBR="; a line with no digit or
  // quote is kept whole, as substr accepts npos as the length.
  const size_t end = line.find_first_of("0123456789\"", 2);
  std::string name = line.substr(0, end);
  // Keeps joined lines apart from single ones: "AT+CMGR=1;+CMGR=2" is counted as "AT+CMGR=;...".
  if (line.find(';') != std::string::npos) name += ";...";
  return name;
}

// Counts command lines, so several commands joined in one line count once, under the first one's
// name.
void PrintByCommand(const std::vector<std::string>& commands) {
  std::map<std::string, int> counts;
  for (const std::string& line : commands) ++counts[CommandName(line)];
  for (const auto& [name, count] : counts) std::printf("  %5d  %s\n", count, name.c_str());
}

// ok starts as false, so a path that returns early because the simulator did not start counts as
// failed.
struct PathResult {
  Row total;
  bool ok = false;
};

// One whole backup of a fresh phone, kind by kind.
PathResult RunPath(const Options& options, PhoneKind kind, bool exact, const fs::path& folder) {
  PathResult result;
  std::printf("%s path\n", exact ? "exact" : "fast");
  PrintHeader();
  std::unique_ptr<phonesim::PtyPhone> phone = StartPhone(options, kind);
  if (!phone) return result;
  kavlor::Settings settings;
  // The program's folder (and the phone's record in it) beside the backup's.
  settings.ProgramDir = folder.string() + "-home/";
  fs::create_directories(settings.ProgramDir);
  settings.ProfileFileBase = "KAVLORDE";
  settings.ExactReads = exact;
  QuietUi ui;
  kavlor::SteadyClock clock;
  kavlor::PhoneLink link(kavlor::MakeSystemSerialPort(), ui, clock);
  link.Device = phone->DevicePath();
  link.Speed = options.baud;
  {
    const phonesim::Stats before = phone->GetStats();
    const Clock::time_point start = Clock::now();
    result.ok = link.EnsureConnected();
    Print("connect", {Since(start), phone->GetStats() - before});
  }
  phone->ClearCommands();
  const kavlor::FixedDateTime now({2024, 5, 21, 10, 15, 0});
  KindRows rows(*phone);
  const Clock::time_point start = Clock::now();
  const kavlor::BackupReport report =
      kavlor::RunBackup(link, kavlor::AllKinds(), kavlor::FolderPlace(settings, folder.string()),
                        rows, settings, now);
  rows.Close();
  result.total.seconds = Since(start);
  result.ok = result.ok && report.Complete();
  for (const auto& [kindDone, row] : rows.rows) {
    Print(std::string(kavlor::BackupKindName(kindDone)), row);
    result.total.stats += row.stats;
  }
  Print("all kinds", result.total);
  if (options.byCommand) PrintByCommand(phone->Commands());
  if (!result.ok) std::cerr << (exact ? "exact" : "fast") << " backup failed\n";
  link.Disconnect();
  phone->Stop();
  return result;
}

// The program as the user runs it, connection included.
bool RunProgram(const Options& options, PhoneKind kind, const fs::path& folder) {
  std::unique_ptr<phonesim::PtyPhone> phone = StartPhone(options, kind);
  if (!phone) return false;
  const std::string command = "KAVLOR_HOME=" + folder.string() + " " + options.kavlor +
                              " --device " + phone->DevicePath() + " --speed " +
                              std::to_string(options.baud) + " backup --to " + folder.string() +
                              "/program > /dev/null";
  const phonesim::Stats before = phone->GetStats();
  const Clock::time_point start = Clock::now();
  const int status = std::system(command.c_str());
  Print("kavlor backup", {Since(start), phone->GetStats() - before});
  phone->Stop();
  if (status != 0) std::cerr << "kavlor backup failed: " << command << '\n';
  return status == 0;
}

bool RunPhone(const Options& options, PhoneKind kind, const fs::path& folder) {
  std::printf("%s phone, %d baud, %d ms a command\n", kind == PhoneKind::Full ? "full" : "seeded",
              options.baud, options.latency);
  const PathResult exact = RunPath(options, kind, true, folder / "exact");
  const PathResult fast = RunPath(options, kind, false, folder / "fast");
  bool ok = exact.ok && fast.ok;
  if (ok && FolderFiles(folder / "exact") != FolderFiles(folder / "fast")) {
    std::cerr << "the exact and the fast path wrote different files\n";
    ok = false;
  }
  if (!options.kavlor.empty()) ok = RunProgram(options, kind, folder) && ok;
  for (const PathResult* path : {&exact, &fast}) {
    std::printf("%s: %.2f s %llu commands %.2f x floor\n", path == &exact ? "exact" : "fast",
                path->total.seconds,
                static_cast<unsigned long long>(path->total.stats.CommandLines),
                OverFloor(path->total));
  }
  return ok;
}

// 0 when parsed, else the exit status.
int ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--help" || option == "-h") {
      std::cout << kUsage;
      return -1;
    }
    if (option == "--by-command") {
      options.byCommand = true;
      continue;
    }
    if (i + 1 >= argc) return 2;
    const std::string value = argv[++i];
    if (option == "--phone") {
      if (value == "seeded") {
        options.phones = {PhoneKind::Seeded};
      } else if (value == "full") {
        options.phones = {PhoneKind::Full};
      } else if (value != "both") {
        return 2;
      }
    } else if (option == "--baud") {
      options.bauds.clear();
      std::istringstream list(value);
      for (std::string rate; std::getline(list, rate, ',');) {
        options.bauds.push_back(std::atoi(rate.c_str()));
        if (options.bauds.back() <= 0) return 2;
      }
    } else if (option == "--latency") {
      options.latency = std::atoi(value.c_str());
    } else if (option == "--profile") {
      if (value != "generic" && value != "maker") return 2;
      options.profile =
          value == "generic" ? phonesim::Profile::kGeneric : phonesim::Profile::kMaker;
    } else if (option == "--kavlor") {
      options.kavlor = value;
    } else {
      return 2;
    }
  }
  return !options.bauds.empty() && options.latency >= 0 ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (const int status = ParseOptions(argc, argv, options); status != 0) {
    if (status < 0) return 0;
    std::cerr << kUsage;
    return status;
  }
  const fs::path folder = fs::temp_directory_path() / ("kavlor-wire-" + std::to_string(::getpid()));
  bool ok = true;
  for (const PhoneKind kind : options.phones) {
    for (const int baud : options.bauds) {
      options.baud = baud;
      fs::remove_all(folder);
      fs::create_directories(folder);
      ok = RunPhone(options, kind, folder) && ok;
    }
  }
  fs::remove_all(folder);
  return ok ? 0 : 1;
}

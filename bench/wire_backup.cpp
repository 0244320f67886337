// The backup on an emulated serial line: how close it comes to what the line
// allows. Runs against the simulated phone with its line rate and command
// latency, kind by kind over one connection, then `kavlor backup` as a
// program, and prints per row: elapsed time, command lines, bytes each way,
// the line's limit (bytes x 10 / baud + commands x latency) and the ratio of
// elapsed time to that limit. A benchmark, not a test: it fails only when a
// backup fails.
//
//   build/bench/wire_backup [--baud 19200] [--latency 30] [--profile maker|generic]
//                           [--kavlor PATH]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "backup/backup.h"
#include "link/clock.h"
#include "link/link_ui.h"
#include "link/phone_link.h"
#include "link/serial_port.h"
#include "sim/phone_sim.h"
#include "storage/settings.h"

namespace {

namespace fs = std::filesystem;
using kavlor::BackupKind;

class QuietUi final : public kavlor::LinkUi {
 public:
  void ShowError(const kavlor::Text& text) override { std::cerr << "error: " << text << '\n'; }
  void ShowNotice(const kavlor::Text&) override {}
  void ShowProgress(const kavlor::Text&) override {}
};

struct Options {
  int baud = 19200;
  int latency = 30;
  phonesim::Profile profile = phonesim::Profile::kMaker;
  std::string kavlor;
};

struct Row {
  double seconds = 0;
  phonesim::Stats stats;
};

void PrintHeader() {
  std::printf("%-24s %9s %8s %9s %9s %9s %7s\n", "kind", "elapsed", "commands", "bytes out",
              "bytes in", "limit", "ratio");
}

void Print(const std::string& name, const Row& row, const Options& options) {
  const double bytes = static_cast<double>(row.stats.BytesReceived + row.stats.BytesSent);
  const double limit = bytes * 10.0 / options.baud +
                       static_cast<double>(row.stats.CommandLines) * options.latency / 1000.0;
  std::printf("%-24s %8.2fs %8llu %9llu %9llu %8.2fs %7.2f\n", name.c_str(), row.seconds,
              static_cast<unsigned long long>(row.stats.CommandLines),
              static_cast<unsigned long long>(row.stats.BytesReceived),
              static_cast<unsigned long long>(row.stats.BytesSent), limit,
              limit > 0 ? row.seconds / limit : 0.0);
}

phonesim::Stats Minus(const phonesim::Stats& a, const phonesim::Stats& b) {
  return {a.BytesReceived - b.BytesReceived, a.BytesSent - b.BytesSent,
          a.CommandLines - b.CommandLines};
}

template <class F>
Row Measure(phonesim::PtyPhone& phone, F&& run) {
  const phonesim::Stats before = phone.GetStats();
  const auto start = std::chrono::steady_clock::now();
  run();
  Row row;
  row.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  row.stats = Minus(phone.GetStats(), before);
  return row;
}

std::unique_ptr<phonesim::PtyPhone> StartPhone(const Options& options) {
  phonesim::Options phoneOptions;
  phoneOptions.PhoneProfile = options.profile;
  phoneOptions.InitialSwitches.Baud = options.baud;
  phoneOptions.InitialSwitches.LatencyMs = options.latency;
  auto phone = std::make_unique<phonesim::PtyPhone>(phoneOptions);
  if (!phone->Start()) {
    std::cerr << "simulator: " << phone->Error() << '\n';
    return nullptr;
  }
  return phone;
}

bool ParseOptions(int argc, char** argv, Options& options) {
  options.kavlor = (fs::path(argv[0]).parent_path() / ".." / "src" / "cli" / "kavlor").string();
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (i + 1 >= argc) return false;
    const std::string value = argv[++i];
    if (option == "--baud") {
      options.baud = std::atoi(value.c_str());
    } else if (option == "--latency") {
      options.latency = std::atoi(value.c_str());
    } else if (option == "--profile") {
      options.profile =
          value == "generic" ? phonesim::Profile::kGeneric : phonesim::Profile::kMaker;
    } else if (option == "--kavlor") {
      options.kavlor = value;
    } else {
      return false;
    }
  }
  return options.baud > 0 && options.latency >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::cerr << "usage: wire_backup [--baud N] [--latency MS] [--profile maker|generic] "
                 "[--kavlor PATH]\n";
    return 2;
  }
  const fs::path folder = fs::temp_directory_path() / ("kavlor-wire-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  kavlor::Settings settings;
  settings.ProgramDir = folder.string() + "/";
  settings.ProfileFileBase = "KAVLORDE";
  bool ok = true;

  std::printf("line: %d baud, %d ms a command\n", options.baud, options.latency);
  Row totals[2];
  for (const bool exact : {true, false}) {
    std::printf("%s path\n", exact ? "exact" : "fast");
    PrintHeader();
    settings.ExactReads = exact;
    std::unique_ptr<phonesim::PtyPhone> phone = StartPhone(options);
    if (!phone) return 1;
    QuietUi ui;
    kavlor::SteadyClock clock;
    kavlor::PhoneLink link(kavlor::MakeSystemSerialPort(), ui, clock);
    link.Device = phone->DevicePath();
    link.Speed = options.baud;
    Print("connect", Measure(*phone, [&] { ok = link.EnsureConnected() && ok; }), options);
    Row& total = totals[exact ? 0 : 1];
    kavlor::BackupObserver observer;
    for (int k = 0; k < kavlor::kBackupKindCount && ok; ++k) {
      const BackupKind kind = kavlor::KindAt(k);
      kavlor::BackupReport report;
      const Row row = Measure(*phone, [&] {
        report = kavlor::RunBackup(link, kavlor::KindBit(kind),
                                   kavlor::FolderPlace(settings, folder.string()), observer,
                                   settings, kavlor::SystemDateTime());
      });
      ok = report.Complete() && ok;
      Print(std::string(kavlor::BackupKindName(kind)), row, options);
      total.seconds += row.seconds;
      total.stats = {total.stats.BytesReceived + row.stats.BytesReceived,
                     total.stats.BytesSent + row.stats.BytesSent,
                     total.stats.CommandLines + row.stats.CommandLines};
    }
    Print("all kinds", total, options);
    link.Disconnect();
    phone->Stop();
  }
  {
    // The program as the user runs it, connection included.
    std::unique_ptr<phonesim::PtyPhone> phone = StartPhone(options);
    if (!phone) return 1;
    const std::string command = "KAVLOR_HOME=" + folder.string() + " " + options.kavlor +
                                " --device " + phone->DevicePath() + " --speed " +
                                std::to_string(options.baud) + " backup --to " + folder.string() +
                                "/program > /dev/null";
    int status = 0;
    const Row row = Measure(*phone, [&] { status = std::system(command.c_str()); });
    if (status != 0) {
      std::cerr << "kavlor backup failed: " << command << '\n';
      ok = false;
    }
    Print("kavlor backup", row, options);
    phone->Stop();
  }
  for (const bool exact : {true, false}) {
    const Row& total = totals[exact ? 0 : 1];
    std::printf("%s: %.2f s %llu commands\n", exact ? "exact" : "fast", total.seconds,
                static_cast<unsigned long long>(total.stats.CommandLines));
  }
  fs::remove_all(folder);
  return ok ? 0 : 1;
}

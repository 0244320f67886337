// Reading a long message list over an emulated serial line: the CPU time
// the program spends while the answer trickles in, chunk by chunk, beside
// the same read at full speed. The answer is judged as it arrives; its cost
// must grow with its length, not with its length times its chunks. A
// benchmark, not a test: it prints figures and fails only when the read
// does.
//
//   build/bench/read_messages [--messages 1000] [--baud 115200]
//
// One line per run:
//   <baud> baud: <n> messages, <wall> s wall, <cpu> s CPU
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "link/clock.h"
#include "link/link_ui.h"
#include "link/phone_link.h"
#include "link/serial_port.h"
#include "services/sms.h"
#include "sim/messages.h"
#include "sim/phone_sim.h"

namespace {

class QuietUi final : public kavlor::LinkUi {
 public:
  void ShowError(const kavlor::Text& text) override { std::cerr << "error: " << text << '\n'; }
  void ShowNotice(const kavlor::Text&) override {}
  void ShowProgress(const kavlor::Text&) override {}
};

// CPU time of the calling thread: the program's side of the line, not the
// simulator's thread.
double ThreadCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);  // user and system time: the reads count
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The phone's message store holds `count` messages, the demo's repeated.
void FillMessages(phonesim::Phone& phone, int count) {
  auto* messages = phone.Get<phonesim::MessagesArea>();
  std::vector<std::string> pdus;
  for (auto* store : {&messages->Sm, &messages->Me})
    for (const auto& [index, message] : store->Messages) pdus.push_back(message.Pdu);
  messages->Sm.Messages.clear();
  messages->Me.Messages.clear();
  messages->Me.Capacity = static_cast<size_t>(count);
  for (int i = 1; i <= count; ++i)
    messages->Me.Messages[i] = {phonesim::kRecRead, pdus[static_cast<size_t>(i) % pdus.size()]};
}

bool Run(int count, int baud) {
  phonesim::Options options;
  options.InitialSwitches.Baud = baud;
  phonesim::PtyPhone phone(options);
  if (!phone.Start()) {
    std::cerr << "simulator: " << phone.Error() << '\n';
    return false;
  }
  phone.WithPhone([&](phonesim::Phone& p) { FillMessages(p, count); });
  QuietUi ui;
  kavlor::SteadyClock clock;
  kavlor::PhoneLink link(kavlor::MakeSystemSerialPort(), ui, clock);
  link.Device = phone.DevicePath();
  if (!link.EnsureConnected()) {
    std::cerr << "no connection\n";
    return false;
  }
  kavlor::SmsList list;
  const auto start = std::chrono::steady_clock::now();
  const double cpu = ThreadCpuSeconds();
  const kavlor::ReadOutcome outcome = kavlor::ListSmsMemory(link, list, kavlor::kSmsMemoryME);
  const double cpuUsed = ThreadCpuSeconds() - cpu;
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%6d baud: %zu messages, %.2f s wall, %.3f s CPU\n", baud, list.Size(), wall,
              cpuUsed);
  if (outcome != kavlor::ReadOutcome::Done || list.Size() != static_cast<size_t>(count)) {
    std::cerr << "read failed: " << kavlor::ReadOutcomeName(outcome) << '\n';
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int count = 1000;
  int baud = 115200;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view option = argv[i];
    if (option == "--messages") {
      count = std::atoi(argv[i + 1]);
    } else if (option == "--baud") {
      baud = std::atoi(argv[i + 1]);
    } else {
      std::cerr << "usage: read_messages [--messages N] [--baud N]\n";
      return 2;
    }
  }
  // Paced as the line would, then unpaced: the CPU time should be alike.
  const bool ok = Run(count, baud) && Run(count, 0);
  return ok ? 0 : 1;
}

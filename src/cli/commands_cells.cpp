// kavlor cells: the serving-cell watcher of the desktop program's log window,
// on the terminal.
#include <chrono>
#include <ostream>
#include <thread>

#include "cli/cli.h"
#include "cli/cli_ui.h"
#include "cli/json.h"
#include "encoding/code_page_1250.h"
#include "services/cell_log.h"
#include "storage/settings.h"
#include "storage/utilities.h"
#include "texts/message_texts.h"

namespace kavlor::cli {
namespace {

// Waits `ms`, in short steps so that Ctrl-C ends the wait at once; false
// when it did.
bool WaitUnlessInterrupted(int ms) {
  using namespace std::chrono;
  // The steady clock does not jump when the system time is set, so the wait keeps its length.
  const auto until = steady_clock::now() + milliseconds(ms);
  while (steady_clock::now() < until) {
    if (TakeInterrupt()) return false;
    // Sleeps 50 ms or what is left, whichever is shorter: a wait of 120 ms takes steps of about
    // 50, 50 and 20. If the deadline passes in between, the duration is not positive and the sleep
    // returns at once.
    std::this_thread::sleep_for(
        std::min(milliseconds(50), duration_cast<milliseconds>(until - steady_clock::now())));
  }
  // Catches a press made during the last step, or during a wait of no length, where the loop body
  // does not run.
  return !TakeInterrupt();
}

// Each change as it comes: a line, or with --json a JSON object a line.
void Print(Context& context, const CellReport& report) {
  if (!context.Options().json) {
    context.LiveOut() << Cp1250ToUtf8(report.Line) << std::endl;
    return;
  }
  JsonWriter json(context.LiveOut());
  json.BeginObject()
      .Key("operator")
      .Value(Cp1250ToUtf8(report.Operator))
      .Key("signal")
      .Value(Cp1250ToUtf8(report.Signal))
      .Key("state")
      .Value(Cp1250ToUtf8(report.State))
      .Key("cell")
      .Value(Cp1250ToUtf8(report.Cell))
      .Key("description")
      .Value(Cp1250ToUtf8(report.Description))
      .EndObject()
      .Finish();
  // Sends each object out at once, so a program reading a pipe sees a change when it happens; the
  // text form gets this from std::endl.
  context.LiveOut().flush();
}

int Cells(Context& context, std::vector<std::string>& args) {
  const std::string intervalText = TakeValue(args, "--interval");
  const std::string countText = TakeValue(args, "--count");
  if (const int usage = Leftovers(context, args)) return usage;
  int32_t interval = context.Settings().LogBtsUpdate;
  if (!intervalText.empty()) {
    const auto given = TextToInt(intervalText);
    if (!given) return context.Usage("--interval má být počet sekund, ne " + intervalText);
    interval = *given;
  }
  // An empty count means no limit, and the loop then runs until Ctrl-C.
  std::optional<int32_t> count;
  if (!countText.empty()) {
    count = TextToInt(countText);
    if (!count || *count < 1) return context.Usage("--count má být číslo od 1, ne " + countText);
  }
  PhoneLink* link = context.Link();
  if (!link) return kExitFailed;

  CellLog log(context.Settings().ProgramDir);
  for (int32_t polls = 0; !count || polls < *count; ++polls) {
    // The first poll comes without a wait, so --count 3 polls three times and waits twice.
    if (polls > 0 && !WaitUnlessInterrupted(CellLogPeriodMs(interval))) break;
    if (std::optional<CellReport> changed = log.Update(*link, SystemDateTime().Now())) {
      Print(context, *changed);
    }
    // A log that cannot be written is reported, but the watching goes on.
    if (log.TakeWriteFailure()) {
      context.Err() << Cp1250ToUtf8(MessageText(33)) << ": " << log.LogPath() << '\n';
    }
    // The link may have taken the press during Update, which resets the counter that the wait
    // looks at. The lasting flag still shows it.
    if (InterruptSeen()) break;
  }
  return kExitOk;
}

const Registration cells{{"cells", "cells [--interval S] [--count N]",
                          "sleduje buňku sítě, řádek při každé změně (Ctrl-C skončí)", Cells,
                          "--interval S  sekundy mezi dotazy (jinak podle nastavení LogBtsUpdate)\n"
                          "--count N     skončí po N dotazech\n"
                          "--json        při každé změně jeden řádek {operator, signal, state, "
                          "cell, description}"}};

}  // namespace
}  // namespace kavlor::cli

// kavlor-phonesim: the simulated phone on a pseudo-terminal. Prints the
// device path on its first line and runs until SIGINT or SIGTERM.
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "kavlor_version.h"
#include "sim/area.h"
#include "sim/phone_sim.h"

namespace {

// Turns the command line into phonesim::Options, runs one PtyPhone with them and waits for a
// signal to end it. Options are read left to right into one structure, whose InitialSwitches hold
// the phone's faults and timings; the state file to save and the leftover command stay in main,
// because they are calls on the phone once it has started. After the signal the state is saved if
// asked for, and then the phone is stopped. The exit status is 0 on success, 1 when starting or
// saving fails and 2 for a wrong command line.
constexpr std::string_view kUsage =
    "usage: kavlor-phonesim [--profile maker|generic] [--state FILE | --empty]\n"
    "                       [--latency MS] [--baud N] [--link PATH] [--log FILE]\n"
    "                       [--replay TRACE] [--save-state FILE]\n"
    "                       [--silent-after N] [--error-for COMMAND]\n"
    "                       [--sim-pin] [--leftover COMMAND] [--atz-resets-memory]\n"
    "                       [--empty-not-found] [--ussd-before-ok] [--ranges-refused]\n"
    "                       [--half-ranges] [--no-concatenation] [--commands-per-line N]\n"
    "                       [--noise-before COMMAND] [--stale-before COMMAND] [--damage-times N]\n"
    "                       [--garbage N] [--echo doubled|lower|other] [--lf-only]\n"
    "                       [--unsolicited-between] [--unsolicited-inside]\n"
    "                       [--ipr-refused] [--fixed-rate] [--atz-restores-rate]\n"
    "                       [--rate-pause MS]\n"
    "  --baud N             the line rate the phone starts at (0: no limit); AT+IPR changes it,\n"
    "                       and a client at another rate is not understood\n"
    "  --sim-pin            the SIM waits for its PIN (1234) at start\n"
    "  --leftover COMMAND   the answer of COMMAND arrives after the first command line,\n"
    "                       as from a client killed while it came\n"
    "  --atz-resets-memory  ATZ selects the SIM phonebook and message memories again\n"
    "  --empty-not-found    an empty phonebook position or object slot answers\n"
    "                       +CME ERROR: not found\n"
    "  --ussd-before-ok     the network's +CUSD answer comes before the OK\n"
    "  --ranges-refused     AT+CPBR=<first>,<last> answers ERROR\n"
    "  --half-ranges        ... answers OK after the first half of its entries\n"
    "  --no-concatenation   a line of more than one extended command answers ERROR\n"
    "  --commands-per-line N  a line's commands after the first N are left out\n"
    "  --noise-before COMMAND  a line of noise comes before the answer of COMMAND\n"
    "  --stale-before COMMAND  another command's whole answer comes before the answer of COMMAND\n"
    "  --damage-times N     --noise-before and --stale-before damage N answers (default 1; 0: "
    "all)\n"
    "  --garbage N          N random bytes come before every answer\n"
    "  --echo doubled|lower|other  every command line is echoed twice, in lower case, or as\n"
    "                       the line before it, whatever ATE says\n"
    "  --lf-only            lines end with LF alone\n"
    "  --unsolicited-between  an unsolicited result code comes before every answer\n"
    "  --unsolicited-inside   ... and after the first line of every longer answer\n"
    "  --ipr-refused        AT+IPR answers ERROR\n"
    "  --fixed-rate         AT+IPR takes the --baud rate alone\n"
    "  --atz-restores-rate  ATZ goes back to the --baud rate (otherwise the rate is kept)\n"
    "  --rate-pause MS      after AT+IPR's OK the phone hears nothing for MS milliseconds\n"
    "Codes: PIN 1234, PIN2 4321, PUK 12345678, PUK2 87654321, phone and network\n"
    "passwords 0000.\n";

// Returns the exit status, so that main can report a problem and leave in one statement. The text
// goes to stderr; --help prints the same usage to stdout and succeeds.
int Usage(std::string_view problem) {
  std::cerr << "kavlor-phonesim: " << problem << "\n" << kUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  phonesim::Options options;
  std::string saveState;
  std::string leftover;
  bool empty = false;
  // Arguments take effect in order: a repeated option with a value keeps the last one, and --help
  // or --version ends the program as soon as it is reached, before later arguments are checked.
  for (int i = 1; i < argc; ++i) {
    std::string_view option = argv[i];
    if (option == "--help" || option == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (option == "--version") {
      std::cout << "kavlor-phonesim " << kavlor::kVersion << "\n";
      return 0;
    }
    // A reference into options, so what is set here reaches the phone with the rest of them.
    phonesim::Switches& switches = options.InitialSwitches;
    // Options without a value. A new one needs a place both in this condition and among the
    // assignments below: without the first it is reported as unknown, without the second it is
    // accepted and does nothing.
    if (option == "--empty" || option == "--sim-pin" || option == "--atz-resets-memory" ||
        option == "--empty-not-found" || option == "--ussd-before-ok" ||
        option == "--ranges-refused" || option == "--half-ranges" ||
        option == "--no-concatenation" || option == "--lf-only" ||
        option == "--unsolicited-between" || option == "--unsolicited-inside" ||
        option == "--ipr-refused" || option == "--fixed-rate" ||
        option == "--atz-restores-rate") {
      // Each assignment keeps the old value or sets it for its own option. Without the "or" with
      // the old value, --lf-only after --empty would clear empty again.
      empty = empty || option == "--empty";
      options.SimPinWanted = options.SimPinWanted || option == "--sim-pin";
      switches.AtzResetsMemories = switches.AtzResetsMemories || option == "--atz-resets-memory";
      switches.NotFoundForEmpty = switches.NotFoundForEmpty || option == "--empty-not-found";
      switches.UssdBeforeOk = switches.UssdBeforeOk || option == "--ussd-before-ok";
      switches.RangesRefused = switches.RangesRefused || option == "--ranges-refused";
      switches.HalfRanges = switches.HalfRanges || option == "--half-ranges";
      switches.NoConcatenation = switches.NoConcatenation || option == "--no-concatenation";
      switches.LfOnly = switches.LfOnly || option == "--lf-only";
      switches.UnsolicitedBetween =
          switches.UnsolicitedBetween || option == "--unsolicited-between";
      switches.UnsolicitedInside = switches.UnsolicitedInside || option == "--unsolicited-inside";
      switches.IprRefused = switches.IprRefused || option == "--ipr-refused";
      switches.FixedRate = switches.FixedRate || option == "--fixed-rate";
      switches.AtzRestoresRate = switches.AtzRestoresRate || option == "--atz-restores-rate";
      continue;
    }
    // Options that take the next argument as their value. A name added here needs its own branch
    // below as well, since one without a branch is read as a number and ends up in SilentAfter.
    static constexpr std::string_view kValued[] = {
        "--profile",      "--state",        "--link",         "--log",
        "--replay",       "--save-state",   "--error-for",    "--latency",
        "--baud",         "--silent-after", "--leftover",     "--commands-per-line",
        "--noise-before", "--stale-before", "--damage-times", "--garbage",
        "--echo",         "--rate-pause"};
    if (std::find(std::begin(kValued), std::end(kValued), option) == std::end(kValued))
      return Usage("unknown option " + std::string(option));
    // Checked after the name, so an unknown last argument is reported as unknown and not as
    // lacking a value.
    if (i + 1 >= argc) return Usage(std::string(option) + " needs a value");
    // The next argument is taken whatever it looks like: "--log --empty" logs to a file named
    // "--empty" and does not empty the phone. The increment keeps the loop from reading the value
    // as an option.
    std::string value = argv[++i];
    // Tried for every value but demanded only in the last branch, so paths, commands and names
    // need not be numbers.
    std::optional<int> number = phonesim::DecimalWord(value);
    if (option == "--profile") {
      if (value == "maker")
        options.PhoneProfile = phonesim::Profile::kMaker;
      else if (value == "generic")
        options.PhoneProfile = phonesim::Profile::kGeneric;
      else
        return Usage("unknown profile " + value);
    } else if (option == "--state") {
      options.StatePath = value;
    } else if (option == "--link") {
      options.LinkPath = value;
    } else if (option == "--log") {
      options.LogPath = value;
    } else if (option == "--replay") {
      options.ReplayPath = value;
    } else if (option == "--save-state") {
      // Only remembered here; the file is written after the signal, when the state is final.
      saveState = value;
    } else if (option == "--error-for") {
      switches.ErrorFor = value;
    } else if (option == "--leftover") {
      // Kept out of options because it is handed to the phone by a call after Start.
      leftover = value;
    } else if (option == "--noise-before") {
      switches.NoiseBefore = value;
    } else if (option == "--stale-before") {
      switches.StaleBefore = value;
    } else if (option == "--echo") {
      using Damage = phonesim::Switches::EchoDamage;
      // Exactly one echo fault can be active: a later --echo replaces an earlier one, and an
      // unknown word ends the program with the usage.
      if (value == "doubled")
        switches.EchoFault = Damage::kDoubled;
      else if (value == "lower")
        switches.EchoFault = Damage::kLowerCase;
      else if (value == "other")
        switches.EchoFault = Damage::kOther;
      else
        return Usage("unknown echo damage " + value);
    } else {
      // All the options left take a number, so one check serves them; the final else is
      // --silent-after.
      if (!number) return Usage(std::string(option) + " needs a number");
      if (option == "--latency")
        switches.LatencyMs = *number;
      else if (option == "--baud")
        switches.Baud = *number;
      else if (option == "--commands-per-line")
        switches.CommandsPerLine = *number;
      else if (option == "--damage-times")
        switches.DamageTimes = *number;
      else if (option == "--rate-pause")
        switches.RatePauseMs = *number;
      else if (option == "--garbage")
        switches.GarbageBytes = static_cast<size_t>(*number);
      else
        switches.SilentAfter = *number;
    }
  }
  // Tested after the loop, so the two options conflict in either order.
  if (empty && !options.StatePath.empty()) return Usage("--state and --empty exclude each other");
  if (empty) options.Seeding = phonesim::Seed::kEmpty;

  // Blocked before the phone's thread starts, so only sigwait sees them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // Threads started later inherit this mask. A signal that arrives while the phone is still
  // starting stays pending and is taken by sigwait, so an early SIGTERM still leads to the orderly
  // end below.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  phonesim::PtyPhone phone(options);
  // On failure there is no device to announce, so nothing goes to stdout and a script waiting for
  // the path sees the end of output instead.
  if (!phone.Start()) {
    std::cerr << "kavlor-phonesim: " << phone.Error() << "\n";
    return 1;
  }
  // Comes before the path is printed, so a client that waits for the path finds the leftover
  // already set up.
  if (!leftover.empty()) phone.LeaveAnswerOf(leftover);
  // The flush matters: when stdout is a pipe the line would otherwise stay in the buffer while
  // main sleeps in sigwait.
  std::cout << phone.DevicePath() << std::endl;

  int received = 0;
  // Either signal ends the wait, and both lead to the same shutdown; which one came is not looked
  // at.
  sigwait(&signals, &received);

  int status = 0;
  // Saved while the phone has not yet been stopped. A failure is reported and changes the exit
  // status, but does not return, so that Stop still runs.
  if (!saveState.empty()) {
    std::string error;
    if (!phone.SaveState(saveState, error)) {
      std::cerr << "kavlor-phonesim: " << error << "\n";
      status = 1;
    }
  }
  phone.Stop();
  return status;
}

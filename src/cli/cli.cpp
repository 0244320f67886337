/*
 * Keeps the table of commands and gives them shared helpers for help texts, errors and arguments.
 * Commands enter the table through Registration objects and are found by name. A command first
 * takes its known flags and values out of args, then passes the rest to Leftovers or
 * ExpectArguments, which turn whatever does not belong into a usage error. A value flag without
 * its value is remembered between these calls in a static string, so the order matters.
 */
#include "cli/cli.h"

#include <algorithm>
#include <ostream>

namespace kavlor::cli {
namespace {

// A static inside a function is created on first use, so commands can register during static
// initialisation whatever the order of the source files.
std::vector<Command>& Registry() {
  static std::vector<Command> commands;
  return commands;
}

// A value flag that came last, without its value (TakeValue found it).
std::string& MissingValue() {
  static std::string flag;
  return flag;
}

void PrintLines(std::ostream& out, std::string_view lines, std::string_view first,
                std::string_view next) {
  std::string_view lead = first;
  while (!lines.empty()) {
    // Without a line break find gives npos, and min turns that into the rest of the text. A break
    // at the very end adds no empty line.
    const size_t end = std::min(lines.find('\n'), lines.size());
    out << lead << lines.substr(0, end) << '\n';
    lines.remove_prefix(std::min(end + 1, lines.size()));
    lead = next;
  }
}

}  // namespace

int Context::Usage(std::string_view problem) {
  Err() << "kavlor: " << problem << '\n';
  usageReported_ = true;
  failureCode_ = "usage";
  failureMessage_ = problem;
  return kExitUsage;
}

int Context::Fail(std::string_view code, std::string_view message) {
  Err() << message << '\n';
  failureCode_ = code;
  failureMessage_ = message;
  return kExitFailed;
}

Registration::Registration(Command command) {
  auto& commands = Registry();
  commands.push_back(std::move(command));
  // Sorted after each addition, which moves elements: a pointer from FindCommand does not survive
  // a later registration.
  std::sort(commands.begin(), commands.end(),
            [](const Command& a, const Command& b) { return a.name < b.name; });
}

const std::vector<Command>& Commands() {
  return Registry();
}

const Command* FindCommand(std::string_view name) {
  for (const Command& command : Registry()) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

void PrintCommandUsage(std::ostream& out, const Command& command) {
  // Both leads are equally wide, so the forms line up under each other.
  PrintLines(out, command.synopsis, "Použití: kavlor ", "         kavlor ");
}

void PrintCommandHelp(std::ostream& out, const Command& command) {
  PrintCommandUsage(out, command);
  out << '\n' << command.summary << '\n';
  if (!command.options.empty()) {
    out << "\nPřepínače a argumenty:\n";
    PrintLines(out, command.options, "  ", "  ");
  }
  out << "\nSpolečné přepínače (před příkazem): viz kavlor --help\n";
}

// Removes the first occurrence only; a repeated flag stays and Leftovers reports it.
bool TakeFlag(std::vector<std::string>& args, const std::string& flag) {
  auto it = std::find(args.begin(), args.end(), flag);
  if (it == args.end()) return false;
  args.erase(it);
  return true;
}

std::string TakeValue(std::vector<std::string>& args, const std::string& flag) {
  for (size_t i = 0; i < args.size(); ++i) {
    // The next word is taken whatever it looks like, so "--trace -" works.
    if (args[i] == flag && i + 1 < args.size()) {
      std::string value = args[i + 1];
      args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
      return value;
    }
    if (args[i] == flag) {
      MissingValue() = flag;
      args.erase(args.begin() + static_cast<long>(i));
      return {};
    }
    if (args[i].rfind(flag + "=", 0) == 0) {
      std::string value = args[i].substr(flag.size() + 1);
      args.erase(args.begin() + static_cast<long>(i));
      return value;
    }
  }
  return {};
}

int Leftovers(Context& context, const std::vector<std::string>& args) {
  // Comes before the check for empty args, because TakeValue has already removed the flag and
  // nothing else would show the error.
  if (!MissingValue().empty()) {
    return context.Usage("přepínač " + MissingValue() + " potřebuje hodnotu");
  }
  if (args.empty()) return kExitOk;
  const std::string& first = args.front();
  // A lone "-" is treated as an argument, not an option.
  if (first.size() > 1 && first[0] == '-') return context.Usage("neznámý přepínač " + first);
  return context.Usage("nadbytečný argument " + first);
}

int ExpectArguments(Context& context, const std::vector<std::string>& args,
                    std::initializer_list<std::string_view> names) {
  for (const std::string& arg : args) {
    // An unknown option is reported before a missing argument, which it might otherwise be counted
    // as.
    if (arg.size() > 1 && arg[0] == '-') return Leftovers(context, {arg});
  }
  if (!MissingValue().empty()) return Leftovers(context, {});
  if (args.size() < names.size()) {
    // With two names and one argument given, the index is 1, so the second name is reported.
    return context.Usage("chybí " + std::string(*(names.begin() + args.size())));
  }
  return Leftovers(context, {args.begin() + static_cast<long>(names.size()), args.end()});
}

}  // namespace kavlor::cli

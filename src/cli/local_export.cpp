#include "cli/local_export.h"

#include <ostream>
#include <string>
#include <vector>

#include "cli/commands_phone.h"
#include "cli/json.h"
#include "desk/app_state.h"
#include "desk/view_export.h"
#include "encoding/code_page_1250.h"
#include "link/phone_link.h"
#include "services/cards_calendar.h"
#include "services/networks.h"
#include "services/objects.h"
#include "services/phonebook.h"
#include "services/sms.h"
#include "storage/local_phonebook.h"
#include "storage/settings.h"
#include "texts/message_texts.h"

namespace kavlor::cli {
namespace {

struct NamedView {
  const char* name;
  ViewKind view;
};
// The views that have lines to export (the device information has none).
constexpr NamedView kViews[] = {
    {"local", ViewKind::LocalPhonebook}, {"phone", ViewKind::PhonePhonebook},
    {"calls", ViewKind::CallLists},      {"sms", ViewKind::Messages},
    {"operators", ViewKind::Networks},   {"calendar", ViewKind::Appointments}};

// Reads the memories the phone has, each whole; false (said why) when one
// was not.
bool ReadMemories(Context& context, PhoneLink& link, AppState& state,
                  const std::vector<int>& memories, EntryList& list) {
  PhoneObjects objects(link);
  state.Memories.SupportedMemories = QuerySupportedMemories(link);
  if (!ReadDone(context, link, link.Outcome(), "Seznam pamětí")) return false;
  AddCardsMemory(objects, state.Memories);
  for (int memory : memories) {
    if (!MemoryInSet(state.Memories.SupportedMemories, memory)) continue;
    const std::string what = "Paměť " + std::string(MemoryCode(memory));
    const ReadOutcome read =
        memory == kMemoryAD
            ? ReadCardsMemory(objects, state.PhoneCards.emplace(), list, state.Memories)
            : ReadPhonebookMemory(link, list, memory, state.Memories,
                                  ConnectionRangeBlock(link));
    if (!ReadDone(context, link, read, what)) return false;
    const MemoryStatus& status = state.Memories.Status[static_cast<size_t>(memory)];
    if (memory != kMemoryAD && status.SeenUpTo < status.Total) {
      context.Err() << what << " nebyla načtena celá (pozice 1.." << status.SeenUpTo << " z "
                    << status.Total << ").\n";
      return false;
    }
  }
  return true;
}

// Fills the view's lists from the phone, as the desktop program's view
// shows them; false (said why) when a list was not read whole.
bool ReadView(Context& context, ViewKind view, AppState& state) {
  // Returns before a link is asked for, so the local phonebook can be exported with no phone
  // connected.
  if (view == ViewKind::LocalPhonebook) return true;
  // Appointments and networks make do with the plain link; the other views go through
  // UnlockedLink. A null from either ends the export.
  PhoneLink* link = view == ViewKind::Appointments || view == ViewKind::Networks
                        ? context.Link()
                        : UnlockedLink(context);
  if (!link) return false;
  const Settings& settings = context.Settings();
  switch (view) {
    case ViewKind::PhonePhonebook: {
      std::vector<int> memories = PhonebookViewMemories(settings.NoLoadON, settings.NoLoadFD);
      // Appended last, so the cards are read after the phonebook memories and into the same list.
      memories.push_back(kMemoryAD);
      return ReadMemories(context, *link, state, memories,
                          state.PhonePhonebook.emplace(EntryOrder::ByMemory));
    }
    case ViewKind::CallLists:
      return ReadMemories(context, *link, state,
                          {kCallListMemories.begin(), kCallListMemories.end()},
                          state.CallLists.emplace(EntryOrder::ByMemoryIndex));
    case ViewKind::Messages:
      return ReadDone(context, *link, ReadAllSms(*link, state.Messages.emplace()), "Zprávy SMS");
    case ViewKind::Networks: {
      // Both reads fill the same Networks state; the outcome of the second decides whether the
      // view counts as read.
      ReadKnownNetworks(*link, state.Networks);
      const ReadOutcome read = ReadPreferredOperators(*link, state.Networks);
      return ReadDone(context, *link, read, "Preferovaní operátoři");
    }
    case ViewKind::Appointments: {
      PhoneObjects objects(*link);
      return ReadDone(context, *link, ReadAllCalendar(objects, state.Appointments), "Kalendář");
    }
    default:
      return true;
  }
}

// Lines of the view as its export writes them: one per CR LF outside quotes.
size_t CountLines(const std::string& text) {
  size_t lines = 0;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    // A doubled quote inside a quoted field flips the flag twice and so changes nothing. A field
    // with a line break inside its quotes still counts as part of one line.
    if (text[i] == '"') quoted = !quoted;
    if (!quoted && text[i] == '\n') ++lines;
  }
  return lines;
}

}  // namespace

int LocalExport(Context& context, std::vector<std::string>& args) {
  // Taken out first, so that ExpectArguments judges only what is left, the file name.
  const std::string viewName = TakeValue(args, "--view");
  if (const int usage = ExpectArguments(context, args, {"SOUBOR"})) return usage;
  const std::string& path = args[0];
  // Without --view the first row of kViews applies, so the local phonebook must stay first in the
  // table.
  const NamedView* named = &kViews[0];
  if (!viewName.empty()) {
    named = nullptr;
    std::string names;
    for (const NamedView& candidate : kViews) {
      if (viewName == candidate.name) named = &candidate;
      // The loop runs on after a match because the names are gathered for the message about an
      // unknown view.
      names += std::string(names.empty() ? "" : ", ") + candidate.name;
    }
    if (!named) return context.Usage("neznámý pohled " + viewName + " (" + names + ")");
  }
  AppState state;
  state.CurrentView = named->view;
  // Every view names numbers after the local phonebook's entries.
  state.Local = LoadLocalPhonebook(context.Settings().LocalPhoneDir);
  // Fatal only when the local phonebook is itself the view; for the other views this is a warning
  // and the export continues.
  if (state.Local->LoadFailed) {
    context.Err() << "Soubor nelze číst: " << state.Local->FileName << '\n';
    if (named->view == ViewKind::LocalPhonebook) return kExitFailed;
  }
  if (!ReadView(context, named->view, state)) return kExitFailed;
  // An empty export would only replace the file with nothing.
  if (!HasExportLines(named->view, state)) {
    return context.Fail(
        "empty", std::string("Pohled ") + named->name + " nemá žádné řádky; nic se nezapsalo");
  }
  if (!WriteViewExport(named->view, state, path)) {
    return context.Fail("file", Cp1250ToUtf8(MessageText(33)) + ": " + path);
  }
  // Counts the lines of this export's text, so after an append the number leaves out what the file
  // already held.
  const size_t lines = CountLines(ExportViewText(named->view, state));
  if (context.Options().json) {
    JsonWriter json(context.Out());
    json.BeginObject()
        .Key("file")
        .Value(path)
        .Key("view")
        .Value(std::string(named->name))
        .Key("lines")
        .Value(static_cast<int64_t>(lines))
        .Key("appended")
        .Value(ExportAppends(named->view))
        .EndObject()
        .Finish();
  } else {
    context.Out() << (ExportAppends(named->view) ? "Připojeno řádků: " : "Uloženo řádků: ") << lines
                  << " (" << path << ")\n";
  }
  return kExitOk;
}

}  // namespace kavlor::cli

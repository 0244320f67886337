// Reads arbitrary bytes as the files a restore reads back: the list of the
// backup's files, the stored parts of messages, the preferred operators and
// the calendar.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "backup/backup.h"
#include "backup/backup_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kavlor;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto list = ParseManifest(text)) {
    // The digests and the phone survive a rewrite of the list.
    const auto again = ParseManifest(RenderManifest(*list));
    if (!again || again->Phone.Imei != list->Phone.Imei) __builtin_trap();
    for (const auto& [name, kind] : list->Kinds) {
      const auto found = again->Kinds.find(name);
      if (found == again->Kinds.end()) __builtin_trap();
      for (const auto& [slot, path] : kind.Files) {
        const auto digest = kind.Digests.find(path);
        if (digest == kind.Digests.end()) continue;
        const auto kept = found->second.Digests.find(path);
        if (kept == found->second.Digests.end() || !(kept->second == digest->second))
          __builtin_trap();
      }
    }
  }
  SmsList parts;
  if (ParseSmsPdus(text, parts)) {
    // What was taken is written and taken again alike.
    SmsList again;
    if (!ParseSmsPdus(RenderSmsPdus(parts), again) || again.Size() != parts.Size())
      __builtin_trap();
  }
  NetworkList operators(NetworkList::Order::ByPosition);
  if (ParseOperatorsExport(text, operators)) {
    NetworkList again(NetworkList::Order::ByPosition);
    if (!ParseOperatorsExport(RenderOperatorsExport(operators), again)) __builtin_trap();
  }
  CalendarList calendar = NewCalendarList();
  ParseCalendar(text, {1, 2, 3}, calendar);
  RenderCalendar(calendar);
  return 0;
}

// Reads arbitrary bytes as the files a restore reads back: the stored parts
// of messages, the preferred operators and the calendar.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "backup/backup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kavlor;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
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

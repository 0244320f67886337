// Reads arbitrary bytes as a vCalendar object and writes the entry found.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "storage/vcalendar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kavlor;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  CalendarList list;
  if (!CalendarEntryFromVCal(list, 1, ReadVCalendar(text, list))) return 0;
  std::string written;
  WriteVCalendar(1, written, list);
  if (list.size() != 1 || list[0].Description.size() > 128) __builtin_trap();
  CalendarList again;
  ReadVCalendar(written, again);
  return 0;
}

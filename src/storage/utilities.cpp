/*
 * Turns numbers, dates and times into the texts that files and dialogs use, reads them back, and
 * checks what was typed into edit fields. Stamps pass through StampParse, which splits by position
 * and leaves range checks to the caller. The date and time checks build on ThreeNumbers, which
 * never fails and gives 0 for a missing number, so they judge ranges rather than syntax.
 */
#include "storage/utilities.h"

#include <array>
#include <ctime>
#include <limits>

#include "encoding/code_page_1250.h"

namespace kavlor {
namespace {

// A stamp part: a decimal number, or 0.
int StampPart(std::string_view part) {
  // A part with '$' counts as 0 before TextToInt sees it, so no hexadecimal spelling can pass as a
  // stamp number.
  for (char ch : part) {
    if (ch == '$') return 0;
  }
  return TextToInt(part).value_or(0);
}

Text PadLeft(Text text, size_t width, char fill) {
  if (text.size() < width) text.insert(0, width - text.size(), fill);
  return text;
}

class SystemClock final : public DateTimeSource {
 public:
  DateTime Now() const override {
    std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    // tm_year counts from 1900 and tm_mon from 0, hence the two corrections.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec};
  }
};

}  // namespace

Text SpreadsheetText(std::string_view text) {
  // Apostrophes already there are skipped for the test, so a guarded-looking text gets one more:
  // "=1" becomes "'=1" and "'=1" becomes "''=1". That keeps the guard reversible.
  const size_t first = text.find_first_not_of('\'');
  const bool formula = first != std::string_view::npos &&
                       std::string_view("=+-@").find(text[first]) != std::string_view::npos;
  return formula ? "'" + std::string(text) : std::string(text);
}

Text FromSpreadsheetText(std::string_view text) {
  // Only a guarded text starts with an apostrophe that guards the rest.
  if (text.starts_with('\'') && SpreadsheetText(text.substr(1)) == text) text.remove_prefix(1);
  return std::string(text);
}

void AppendQuotedField(std::string& line, std::string_view text) {
  line += '"';
  for (const char c : text) {
    if (c == '"') line += '"';
    line += c;
  }
  line += '"';
}

void AppendSpreadsheetField(std::string& line, std::string_view text) {
  AppendQuotedField(line, SpreadsheetText(text));
}

Text ZeroPad(int32_t value, int width) {
  // A negative width must not reach the cast, where it would become a huge size.
  return PadLeft(IntToText(value), width > 0 ? static_cast<size_t>(width) : 0, '0');
}

Text WeekdayName(int weekday) {
  static const std::array<Text, 8> kNames = {
      Utf8ToCp1250("Ne"), Utf8ToCp1250("Po"), Utf8ToCp1250("Út"), Utf8ToCp1250("St"),
      Utf8ToCp1250("Čt"), Utf8ToCp1250("Pá"), Utf8ToCp1250("So"), Utf8ToCp1250("Ne"),
  };
  return weekday >= 0 && weekday <= 7 ? kNames[static_cast<size_t>(weekday)] : Text("?");
}

int DayOfWeek(int day, int month, int year) {
  // January and February count as months 13 and 14 of the year before, which puts the leap day at
  // the end of the counted year. 5.3.2003 gives m = 4, y = 2003 and n = 731595 + 122 + 5 - 2 =
  // 731720, remainder 3, a Wednesday. Every fourth year is taken as a leap year, which holds from
  // March 1900 to February 2100.
  int64_t m = month + 1;
  int64_t y = year;
  if (m < 4) {
    m += 12;
    y -= 1;
  }
  // trunc(365.25 * y) + trunc(30.6 * m) in integers.
  int64_t n = (1461 * y) / 4 + (306 * m) / 10 + day - 2;
  int64_t weekday = ((n % 7) + 7) % 7;
  return weekday == 0 ? 7 : static_cast<int>(weekday);
}

int DaysInMonth(int month, int year) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || year < 1901 || year > 2099) return 0;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

Text DateText(int day, int month, int year) {
  return IntToText(day) + "." + IntToText(month) + "." + IntToText(year);
}

Text DateTextPadded(int day, int month, int year) {
  return PadLeft(DateText(day, month, year), 10, ' ');
}

Text TimeText(int hour, int minute, int second) {
  auto part = [](int value, char fill) {
    return value >= 0 && value <= 59 ? PadLeft(IntToText(value), 2, fill) : Text("--");
  };
  return part(hour, ' ') + ":" + part(minute, '0') + ":" + part(second, '0');
}

std::optional<DateTime> StampParse(std::string_view stamp) {
  // Fifteen characters are needed for the last substr. The separator at offset 8 is skipped
  // unchecked and text after the seconds is ignored, so "20021015T090500Z" parses as well.
  if (stamp.size() <= 14) return std::nullopt;
  return DateTime{StampPart(stamp.substr(0, 4)),  StampPart(stamp.substr(4, 2)),
                  StampPart(stamp.substr(6, 2)),  StampPart(stamp.substr(9, 2)),
                  StampPart(stamp.substr(11, 2)), StampPart(stamp.substr(13, 2))};
}

Text StampFormat(int year, int month, int day, int hour, int minute, int second) {
  return ZeroPad(year, 4) + ZeroPad(month, 2) + ZeroPad(day, 2) + "T" + ZeroPad(hour, 2) +
         ZeroPad(minute, 2) + ZeroPad(second, 2);
}

Text StampFormat(const DateTime& stamp) {
  return StampFormat(stamp.year, stamp.month, stamp.day, stamp.hour, stamp.minute, stamp.second);
}

Text StampDisplay(std::string_view stamp) {
  std::optional<DateTime> t = StampParse(stamp);
  if (!t) return {};
  return DateText(t->day, t->month, t->year) + " " + IntToText(t->hour) + ":" +
         ZeroPad(t->minute, 2) + ":" + ZeroPad(t->second, 2);
}

const DateTimeSource& SystemDateTime() {
  static const SystemClock kClock;
  return kClock;
}

bool CheckCount(std::string_view text) {
  std::optional<int32_t> value = TextToInt(text);
  return value && *value >= 0;
}

bool CheckDigits(std::string_view text) {
  for (char ch : text) {
    if (!IsDigit(ch)) return false;
  }
  return true;
}

bool CheckPhoneChars(std::string_view text) {
  constexpr std::string_view kAllowed = " #*+-?0123456789";
  for (char ch : text) {
    if (kAllowed.find(ch) == std::string_view::npos) return false;
  }
  return true;
}

bool CheckTime(std::string_view text) {
  // Missing numbers arrive as 0, so "9:05" passes as 9:05:00 and a blank text as midnight.
  auto [hour, minute, second] = ThreeNumbers(text);
  return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

bool CheckDate(std::string_view text) {
  // Blank is accepted before parsing, because its three zeros would fail the month test. After
  // that 29.2.2004 passes and 29.2.2003 does not.
  if (TrimRight(text).empty()) return true;
  auto [day, month, year] = ThreeNumbers(text);
  if (month < 1 || month > 12 || year < 2000 || year > 2050) return false;
  return day >= 1 && day <= DaysInMonth(month, year);
}

std::array<int32_t, 3> ThreeNumbers(std::string_view text) {
  // Twelve digits fit easily into the 64-bit value, so the clamp below sees the true number. A
  // thirteenth digit starts the next number: "1234567890123" gives INT32_MAX, 3, 0.
  constexpr int kMaxDigits = 12;
  std::array<int32_t, 3> numbers{};
  size_t i = 0;
  for (int32_t& number : numbers) {
    while (i < text.size() && !IsDigit(text[i])) ++i;
    int64_t value = 0;
    for (int digits = 0; digits < kMaxDigits && i < text.size() && IsDigit(text[i]);
         ++digits, ++i) {
      value = value * 10 + (text[i] - '0');
    }
    number = value > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                         : static_cast<int32_t>(value);
  }
  return numbers;
}

}  // namespace kavlor

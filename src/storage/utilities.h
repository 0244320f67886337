#pragma once
// Small routines on texts, numbers, dates and times shared by every area.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "encoding/text.h"

namespace kavlor {

// --- numbers ---
// IntToText with "0" put in front up to `width` characters.
Text ZeroPad(int32_t value, int width);

// --- calendar ---
// Weekdays are numbered 1 Monday .. 7 Sunday.
// "Po".."Ne" (0 is Sunday too), "?" for other numbers.
Text WeekdayName(int weekday);
int DayOfWeek(int day, int month, int year);
// 28..31; 0 for a month outside 1..12 or a year outside 1901..2099.
int DaysInMonth(int month, int year);

// --- date and time texts ---
Text DateText(int day, int month, int year);        // "5.3.2003"
Text DateTextPadded(int day, int month, int year);  // "  5.3.2003" (10 characters)
Text TimeText(int hour, int minute, int second);    // " 9:05:00"; "--" outside 0..59

// A local date and time; also the parts of a stamp "20021015T090500".
struct DateTime {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  bool operator==(const DateTime&) const = default;
};
// Succeeds for texts of 15 characters or more; a part that is not a number
// reads as 0.
std::optional<DateTime> StampParse(std::string_view stamp);
Text StampFormat(int year, int month, int day, int hour, int minute, int second);
Text StampFormat(const DateTime& stamp);
// "15.10.2002 9:05:00"; empty when the stamp does not parse.
Text StampDisplay(std::string_view stamp);

// Where "today" and "now" come from: the computer's clock, or a fixed
// moment in tests.
class DateTimeSource {
 public:
  virtual ~DateTimeSource() = default;
  virtual DateTime Now() const = 0;
};
// The computer's local time.
const DateTimeSource& SystemDateTime();
class FixedDateTime final : public DateTimeSource {
 public:
  explicit FixedDateTime(const DateTime& moment) : moment_(moment) {}
  DateTime Now() const override { return moment_; }
  void Set(const DateTime& moment) { moment_ = moment; }

 private:
  DateTime moment_;
};

// --- field checks of dialog edit fields ---
bool CheckCount(std::string_view text);       // a value >= 0
bool CheckDigits(std::string_view text);      // 0..9 only, empty allowed
bool CheckPhoneChars(std::string_view text);  // space # * + - ? and 0..9
bool CheckTime(std::string_view text);        // hour 0..23, minute and second 0..59
bool CheckDate(std::string_view text);        // a day of 2000..2050, or blank

// Three numbers separated by anything that is not a digit ("15.10.2002",
// "9:05" gives 9, 5, 0). Each takes at most 12 digits; a number beyond the
// 32-bit range reads as INT32_MAX.
std::array<int32_t, 3> ThreeNumbers(std::string_view text);

// --- comma-separated files meant for spreadsheets ---
// A text that starts with "=", "+", "-" or "@" (after any apostrophes) goes
// behind one more apostrophe, so that a spreadsheet shows it as the text it
// is and never runs it as a formula; FromSpreadsheetText takes it off again.
Text SpreadsheetText(std::string_view text);
Text FromSpreadsheetText(std::string_view text);
// One field of such a file: the text in quotes, quotes doubled; the
// spreadsheet field guarded as above (a phone number goes unguarded behind
// the apostrophe that keeps it a text).
void AppendQuotedField(std::string& line, std::string_view text);
void AppendSpreadsheetField(std::string& line, std::string_view text);

}  // namespace kavlor

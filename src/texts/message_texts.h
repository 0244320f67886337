#pragma once
// The numbered texts of the program and its small code-to-text tables.
#include <cstdint>
#include <vector>

#include "encoding/text.h"

namespace kavlor {

// The numbered text (code page 1250); empty for a number not in the table.
Text MessageText(int number);

// The caption of every question the program asks: "Dotaz".
inline constexpr int kQuestionCaption = 34;

// Month 1..12; "?" otherwise.
Text MonthName(int month);
// Weekday 1 (Monday) .. 7 (Sunday), 0 also Sunday; "?" otherwise.
Text WeekdayFullName(int day);
// 1 "SIM PIN" .. 6 "SIM PUK2"; empty otherwise.
Text PinKindName(int kind);
// Phonebook memory index 0..8 ("FD", "SM", "ME", "AD", "ON", "DC", "LD",
// "MC", "RC"); empty otherwise.
Text MemoryName(int memoryIndex);
// +CREG <stat> 0..5 (3GPP TS 27.007); empty otherwise.
Text RegistrationStateName(int state);
// +COPS <mode> 0 automatic, 1 manual; empty otherwise.
Text SelectionModeName(int mode);
// 0 voice, 1 data, 2 fax; "??" otherwise.
Text CallClassName(int callClass);
Text ConnectionStateName(bool connected);

// Weekday values of a calendar entry's weekly repetition: 13 Monday .. 19
// Sunday. A WeekdayMask holds bit v for value v.
using WeekdayMask = std::uint32_t;
constexpr int kFirstWeekdayValue = 13;
constexpr int kLastWeekdayValue = 19;
constexpr WeekdayMask WeekdayBit(int value) {
  return WeekdayMask{1} << value;
}

struct WeekdaySetName {
  Text text;
  int weekday = 0;  // 1..7, or the default when the set is empty
};
// The first weekday of the set (or the default), with ",..." appended when
// the set has two or more members. Bits outside 13..19 are ignored.
WeekdaySetName WeekdaySetText(WeekdayMask weekdays, int defaultWeekday);

// The words of the list views' pop-up menu.
enum class ListMenuWord {
  Call,
  NewItem,
  EditItem,
  DeleteItem,
  LocalToPhone,
  PhoneToLocal,
  SendPhonebook,
  SendSms,
  ExportList,
  DeleteDialled,
  ExportMessages,
  SendOperators,
  SendCalendar,
  ExportCalendar,
};
Text ListMenuText(ListMenuWord word);

}  // namespace kavlor

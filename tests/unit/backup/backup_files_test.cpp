// The backup's own files: what a restore reads back from them.
#include <gtest/gtest.h>

#include "backup/backup.h"
#include "encoding/code_page_1250.h"
#include "unit/exact_bytes.h"

namespace kavlor {
namespace {

// Round trips and refusals for the text files of a backup: SMS PDUs, preferred operators and the
// calendar, with checks of the phone's identity and of the list of kinds beside them. A round trip
// fills a list out of order, renders it, parses the text into a second list and compares the two.
// The refusal cases feed one damaged line or word to a parser and expect a false result.
struct BadPduLine {
  // Becomes the end of the test's name, so it must be unique and hold only letters, digits or
  // underscores.
  const char* name;
  // Without a line end: the test appends it.
  const char* line;
};

class SmsPduFile : public ::testing::TestWithParam<BadPduLine> {};

// A damaged line makes the whole file unusable: a restore must not delete
// or store messages from half a file.
TEST_P(SmsPduFile, RefusesAMalformedLine) {
  // A valid first line, so a refusal can only come from the second one.
  const std::string good =
      "\"SM\",1,1,\"0011000C912460103254760000A915CB771D9EA683DAECF2FA0D0A83C66876591C06\"\r\n";
  const ExactBytes content(good + GetParam().line + "\r\n");
  SmsList parts;
  EXPECT_FALSE(ParseSmsPdus(content.View(), parts));
}

INSTANTIATE_TEST_SUITE_P(Lines, SmsPduFile,
                         ::testing::Values(BadPduLine{"UnknownMemory", "\"MT\",1,1,\"0011AA\""},
                                           BadPduLine{"IndexNotANumber", "\"SM\",x,1,\"0011AA\""},
                                           BadPduLine{"StatusOutOfRange", "\"SM\",2,4,\"0011AA\""},
                                           BadPduLine{"OddDigits", "\"SM\",2,1,\"0011A\""},
                                           BadPduLine{"NoPdu", "\"SM\",2,1"},
                                           BadPduLine{"Unquoted", "SM"}),
                         [](const auto& param) { return std::string(param.param.name); });

// A plain TEST may share the name: the parameterised suite is registered as Lines/SmsPduFile.
TEST(SmsPduFile, ReadsBackWhatItWrote) {
  SmsList parts;
  const std::string pdu = "0011000C912460103254760000A915CB771D9EA683DAECF2FA0D0A83C66876591C06";
  for (int index : {3, 1}) {
    ReceivedMessage m = NewReceived(2, index, kSmsMemoryME, pdu, static_cast<int>(pdu.size()) - 2);
    m.Pdu = pdu;
    parts.Insert(std::move(m));
  }
  SmsList read;
  ASSERT_TRUE(ParseSmsPdus(RenderSmsPdus(parts), read));
  // Stops the test here on a wrong count, before the loop indexes past the end.
  ASSERT_EQ(read.Size(), 2u);
  for (size_t i = 0; i < read.Size(); ++i) {
    EXPECT_EQ(read[i].Memory, kSmsMemoryME);
    EXPECT_EQ(read[i].Index, parts[i].Index);
    EXPECT_EQ(read[i].Status, 2);
    EXPECT_EQ(read[i].Pdu, pdu);
    // The line has no field for the text, so an equal body must come from the PDU.
    EXPECT_EQ(read[i].Body, parts[i].Body);
  }
}

TEST(OperatorsFile, ReadsBackPositionCodeAndName) {
  NetworkList operators(NetworkList::Order::ByPosition);
  operators.Insert({2, 0, "A1, Telekom", 23201});
  operators.Insert({1, 0, Utf8ToCp1250("Vodafone Česko"), 23003});
  operators.Insert({3, 0, "+Net", 23002});  // a spreadsheet would run it
  const std::string text = RenderOperatorsExport(operators);
  // The country is not in the entries: it follows from the code, 23003 giving Česká republika and
  // 23201 Rakousko.
  EXPECT_EQ(Cp1250ToUtf8(text),
            "1,\"Vodafone Česko\",\"Česká republika\",23003\r\n2,\"A1, Telekom\",\"Rakousko\","
            "23201\r\n3,\"'+Net\",\"Česká republika\",23002\r\n");
  NetworkList read(NetworkList::Order::ByPosition);
  ASSERT_TRUE(ParseOperatorsExport(ExactBytes(text).View(), read));
  ASSERT_EQ(read.size(), 3u);
  // Equal entries also mean that the apostrophe before +Net is gone again.
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(read[i], operators[i]);
  NetworkList bad(NetworkList::Order::ByPosition);
  EXPECT_FALSE(ParseOperatorsExport("x,\"A1\",\"Rakousko\",23201\r\n", bad));
  EXPECT_FALSE(ParseOperatorsExport("1,\"A1\",\"Rakousko\",0\r\n", bad));
}

TEST(CalendarFile, EachObjectTakesItsSlotFromTheList) {
  CalendarList calendar = NewCalendarList();
  for (int index : {5, 2}) {
    CalendarEntry e;
    e.Index = static_cast<int16_t>(index);
    e.Kind = kValueVevent;
    e.Category = kValueMeeting;
    // The index is the second digit of the hour, 5 giving 20240521T150000, so it must stay one
    // digit.
    e.Start = "20240521T1" + std::to_string(index) + "0000";
    e.Description = "Porada " + std::to_string(index);
    calendar.Insert(e);
  }
  const std::string text = RenderCalendar(calendar);
  CalendarList read = NewCalendarList();
  // Slots go out in file order: Porada 2 has to be rendered first to get slot 2.
  ParseCalendar(ExactBytes(text).View(), {2, 5}, read);
  ASSERT_EQ(read.size(), 2u);
  for (const CalendarEntry& e : read) EXPECT_EQ(e.Description, "Porada " + std::to_string(e.Index));
  // Without the list, the objects take the first free slots.
  CalendarList unlisted = NewCalendarList();
  ParseCalendar(text, {}, unlisted);
  ASSERT_EQ(unlisted.size(), 2u);
  // Free slots count from 1, so the old numbers 2 and 5 become 1 and 2.
  EXPECT_GE(FindCalendarEntry(unlisted, 1), 0);
  EXPECT_GE(FindCalendarEntry(unlisted, 2), 0);
}

// Another phone is told by what both sides know: a backup read without the
// information has no IMEI and is not another phone for that.
TEST(PhoneIdentity, AnotherPhoneDiffersInWhatBothKnow) {
  const PhoneIdentity phone{"MOBILIX", "MX35", "350123456789012"};
  EXPECT_FALSE(phone.OtherThan(phone));
  EXPECT_FALSE(phone.OtherThan({"MOBILIX", "MX35", ""}));
  EXPECT_FALSE(phone.OtherThan({}));
  EXPECT_TRUE(phone.OtherThan({"MOBILIX", "MX35", "350123456789013"}));
  EXPECT_TRUE(phone.OtherThan({"MOBILIX", "MX36", ""}));
  // An equal IMEI does not outweigh a different maker.
  EXPECT_TRUE(phone.OtherThan({"GENERIC", "MX35", "350123456789012"}));
}

TEST(BackupKinds, ParsesTheOnlyList) {
  EXPECT_EQ(ParseKinds("phonebook,sms"), KindBit(BackupKind::Phonebook) | KindBit(BackupKind::Sms));
  EXPECT_EQ(ParseKinds("info"), KindBit(BackupKind::Info));
  EXPECT_FALSE(ParseKinds(""));
  // One empty item refuses the whole list, the valid phonebook before it included.
  EXPECT_FALSE(ParseKinds("phonebook,"));
  EXPECT_FALSE(ParseKinds("Phonebook"));
}

}  // namespace
}  // namespace kavlor

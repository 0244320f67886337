// What the program writes, an independent reader (python3-vobject, installed
// by scripts/setup) reads with the same values.
#include <gtest/gtest.h>

#include <string>

#include "encoding/code_page_1250.h"
#include "storage/vcalendar.h"
#include "storage/vcard.h"
#include "unit/shell_output.h"
#include "unit/storage/contact_samples.h"
#include "unit/storage/temp_folder.h"

namespace kavlor {
namespace {

// Writes the bytes to a temporary file, lets the Python script dump them and returns what it
// printed. The folder object must live until the command has finished. Error output is merged into
// the result, so a failed run shows its reason in the test message.
std::string ReadWithVobject(const std::string& bytes) {
  testing::TempFolder folder;
  const std::string path = folder / "objects.txt";
  testing::WriteFile(path, bytes);
  int status = 0;
  std::string output = testing::ShellOutput(
      "/usr/bin/python3 '" KAVLOR_TEST_DATA "/interop/vobject_dump.py' '" + path + "' 2>&1",
      status);
  EXPECT_EQ(status, 0) << output;
  return output;
}

TEST(VobjectInterop, ReadsOurVCardsWithTheSameValues) {
  // An '=' and a line break to escape, a dial string, no work number.
  Contact c = testing::FullContact();
  // The dump shows the line break as a backslash and n, and the '=' must come back as a plain
  // character.
  c.Company = Utf8ToCp1250("Kůň=Vůz\r\ns.r.o.");
  c.TelCell = "*31#+420000000001";
  // An empty number must give no line, so the first card has no TEL;WORK in the dump.
  c.TelWork.clear();
  Contact second;
  second.Name = Utf8ToCp1250("Novák;Jan");
  second.TelWork = "+420000000003";
  std::string file;
  WriteVCard(c, file);
  // Goes into the same buffer, so the reader must find two complete cards one after the other.
  WriteVCard(second, file);
  EXPECT_EQ(ReadWithVobject(file),
            "BEGIN=VCARD\n"
            "VERSION=1.0\n"
            "REV=20021015T090000\n"
            "CATEGORIES=VIP\n"
            "N=Šťastný;Jiří\n"
            "ADR=;;Hlavní 12;Brno;;60200;Česká republika\n"
            "ORG=Kůň=Vůz\\ns.r.o.\n"
            "TEL;HOME=+420000000002\n"
            "TEL;CELL=*31#+420000000001\n"
            "TEL;FAX=+420000000004\n"
            "EMAIL;INTERNET=jiri@example.cz\n"
            "URL=http://example.cz/\n"
            "BDAY=19800512\n"
            "END=VCARD\n"
            "BEGIN=VCARD\n"
            "VERSION=1.0\n"
            "REV=\n"
            "N=Novák;Jan\n"
            "TEL;WORK=+420000000003\n"
            "END=VCARD\n");
}

TEST(VobjectInterop, ReadsOurVCalendarWithTheSameValues) {
  CalendarList list;
  CalendarEntry e;
  e.Kind = kValueVevent;
  e.Category = kValueMeeting;
  e.Start = "20021015T090000";
  e.End = "20021015T100000";
  e.Repetition = kValueWeekly;
  // Monday and Friday, written in the rule as MO FR.
  e.Weekdays = WeekdayBit(13) | WeekdayBit(17);
  e.Alarm = true;
  e.Description = Utf8ToCp1250("Porada v Brně\r\n2. patro");
  e.Index = 1;
  // Keeps the start on Tuesday the 15th. Without it the write would move the start to Friday the
  // 18th, the first chosen weekday after it, and the dump would differ.
  list.PhoneHasRichRules = true;
  list.Insert(e);
  std::string file;
  WriteVCalendar(1, file, list);
  // Both alarm lines repeat the start, and the line break in the description arrives as a
  // backslash and n within one value.
  EXPECT_EQ(ReadWithVobject(file),
            "BEGIN=VCALENDAR\n"
            "VERSION=1.0\n"
            "BEGIN=VEVENT\n"
            "CATEGORIES=MEETING\n"
            "DALARM=20021015T090000\n"
            "AALARM=20021015T090000\n"
            "DTSTART=20021015T090000\n"
            "DTEND=20021015T100000\n"
            "RRULE=W1 MO FR\n"
            "DESCRIPTION=Porada v Brně\\n2. patro\n"
            "END=VEVENT\n"
            "END=VCALENDAR\n");
}

}  // namespace
}  // namespace kavlor

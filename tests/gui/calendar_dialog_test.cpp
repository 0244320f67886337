// "Schůzky" as a user works it: fields typed, a day clicked in the month
// window beside it, OK; the calendar sent by `Command::SendCalendar` and read
// back from the simulated phone.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include "controls/month_window.h"
#include "dialog_driver.h"
#include "gui_helpers.h"
#include "services/cards_calendar.h"
#include "unit/texts/named_case.h"
#include "views_fixture.h"

namespace kavlor {
namespace {

class CalendarDialogTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    window->Dispatch(Command::ShowAppointments);
    ASSERT_TRUE(window->State().Appointments);
  }
  CalendarList& List() { return *window->State().Appointments; }

  static std::string Field(QDialog& dialog, const char* name) {
    return Find<QLineEdit>(dialog, name)->text().toStdString();
  }
  static void Retype(QDialog& dialog, const char* name, const QString& text) {
    auto* field = Find<QLineEdit>(dialog, name);
    field->clear();
    Type(field, text);
  }
  // Clicks day `day` in the month window and lets the dialog take it.
  static void ClickDay(QDialog& dialog, int day) {
    auto* month = dialog.findChild<MonthWindow*>();
    ASSERT_NE(month, nullptr);
    ASSERT_TRUE(month->isVisible());
    for (const DayCell& cell : month->Cells()) {
      if (cell.id != day) continue;
      const QPoint centre(cell.x + cell.width / 2, cell.y + cell.height / 2);
      Press(month, centre);
      Release(month, centre);
    }
    QCoreApplication::sendPostedEvents(&dialog);
  }

  // `Command::SendCalendar` writes the changed entries and empties removed slots; then
  // the calendar as the phone now holds it.
  CalendarList SendAndReadBack() {
    window->Dispatch(Command::SendCalendar);
    for (const CalendarEntry& entry : List()) EXPECT_FALSE(entry.Changed) << entry.Index;
    PhoneObjects objects(link);
    std::optional<CalendarList> back;
    EXPECT_EQ(ReadAllCalendar(objects, back), ReadOutcome::Done);
    return back ? *back : CalendarList{};
  }
  static const CalendarEntry* ByIndex(const CalendarList& list, int index) {
    const int position = FindCalendarEntry(list, index);
    return position < 0 ? nullptr : &list[static_cast<size_t>(position)];
  }
};

// New (in the appointment view): today and now proposed, a day
// clicked in the month window goes into both dates, the lowest free index.
TEST_F(CalendarDialogTest, NewEntryWithADayFromTheMonthWindowReachesThePhone) {
  const int index = FirstFreeCalendarIndex(List());
  std::string proposed;
  WhenOpen("CalendarDialog", [&](QDialog& dialog) {
    proposed = Field(dialog, "startDate") + "|" + Field(dialog, "startTime") + "|" +
               Field(dialog, "endDate") + "|" + Field(dialog, "endTime") + "|" +
               Find<QComboBox>(dialog, "typeChoice")->currentText().toStdString() + "|" +
               Find<QComboBox>(dialog, "kindChoice")->currentText().toStdString();
    ClickDay(dialog, 17);
    Find<QComboBox>(dialog, "typeChoice")->setCurrentIndex(0);
    Type(Find<QLineEdit>(dialog, "description"), QString::fromUtf8("Porada s Řehořem"));
    ClickButton(dialog, QDialogButtonBox::Ok);
  });
  window->Dispatch(Command::NewItem);
  EXPECT_EQ(proposed, " 5.3.2004| 9:07:42| 5.3.2004| 9:37:42|Poznámka|Událost");
  const CalendarEntry* made = ByIndex(List(), index);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Start, "20040317T090742");
  EXPECT_EQ(made->End, "20040317T093742");
  EXPECT_EQ(made->Category, kValueMeeting);
  EXPECT_TRUE(made->Changed);
  EXPECT_EQ(window->State().SelectionY, kNoSelection);

  const CalendarList back = SendAndReadBack();
  const CalendarEntry* read = ByIndex(back, index);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Start, "20040317T090742");
  EXPECT_EQ(read->End, "20040317T093742");
  EXPECT_EQ(Cp1250ToUtf8(read->Description), "Porada s Řehořem");
  EXPECT_EQ(read->Category, kValueMeeting);
  EXPECT_EQ(read->Kind, kValueVevent);
  EXPECT_TRUE(read->Alarm);
  EXPECT_EQ(back.size(), List().size());
}

TEST_F(CalendarDialogTest, AnEndPastMidnightIsOnTheNextDay) {
  today.Set({2004, 2, 29, 23, 45, 0});
  const int index = FirstFreeCalendarIndex(List());
  std::string proposed;
  WhenOpen("CalendarDialog", [&](QDialog& dialog) {
    proposed = Field(dialog, "startDate") + "|" + Field(dialog, "endDate") + "|" +
               Field(dialog, "endTime");
    ClickButton(dialog, QDialogButtonBox::Ok);
  });
  window->Dispatch(Command::NewItem);
  EXPECT_EQ(proposed, " 29.2.2004| 1.3.2004| 0:15:00");
  const CalendarEntry* made = ByIndex(List(), index);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->End, "20040301T001500");
}

struct RefusedCase {
  const char* name;
  const char* field;
  const char* text;
};

const RefusedCase kRefusedCases[] = {
    {"ThirtyFirstOfApril", "startDate", "31.4.2005"},
    {"YearAfter2050", "endDate", "1.1.2051"},
    {"Minute60", "startTime", "9:60"},
    {"EndBeforeStart", "endTime", "9:00"},
};

class RefusedFieldTest : public CalendarDialogTest,
                         public testing::WithParamInterface<RefusedCase> {};

// OK keeps the dialog open with the field as typed and says why; nothing
// is saved until it is right.
TEST_P(RefusedFieldTest, KeepsTheDialogOpen) {
  const size_t before = List().size();
  bool stillOpen = false;
  std::string kept;
  WhenOpen("CalendarDialog", [&](QDialog& dialog) {
    Retype(dialog, GetParam().field, QString::fromLatin1(GetParam().text));
    ClickButton(dialog, QDialogButtonBox::Ok);
    stillOpen = dialog.isVisible();
    kept = Field(dialog, GetParam().field);
    dialog.reject();
  });
  window->Dispatch(Command::NewItem);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(kept, GetParam().text);
  ASSERT_EQ(dialogs.Boxes.size(), 1u);
  EXPECT_EQ(dialogs.Boxes[0].icon, BoxIcon::Stop);
  EXPECT_EQ(List().size(), before);
}

INSTANTIATE_TEST_SUITE_P(Fields, RefusedFieldTest, testing::ValuesIn(kRefusedCases), CaseName());

// Edit of a weekly task: the alarm box is its status, weekly comes
// back as 10, and its new index leaves no copy in the old slot.
TEST_F(CalendarDialogTest, EditedEntryMovedToAnotherIndexLeavesNoOldCopy) {
  const int old = 6;  // the task "Poznámka (Úkol)"
  const size_t position = static_cast<size_t>(FindCalendarEntry(List(), old));
  CalendarEntry weekly = List()[position];
  ASSERT_EQ(weekly.Kind, kValueVtodo);
  weekly.Repetition = kValueEvery7Days;
  weekly.Status = kValueNeedsAction;
  List().Replace(position, weekly);
  window->List()->Refresh();
  window->State().SelectItem(
      {ItemList::Appointments, static_cast<size_t>(FindCalendarEntry(List(), old))});

  bool alarmShown = false, weeklyShown = false;
  WhenOpen("CalendarDialog", [&](QDialog& dialog) {
    alarmShown = Find<QCheckBox>(dialog, "alarm")->isChecked();
    weeklyShown = Find<QRadioButton>(dialog, "weekly")->isChecked();
    QTest::keyClick(Find<QCheckBox>(dialog, "alarm"), Qt::Key_Space);
    Retype(dialog, "index", "9");
    ClickButton(dialog, QDialogButtonBox::Ok);
  });
  window->Dispatch(Command::EditItem);
  EXPECT_TRUE(alarmShown);
  EXPECT_TRUE(weeklyShown);
  EXPECT_EQ(ByIndex(List(), old), nullptr);
  const CalendarEntry* moved = ByIndex(List(), 9);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->Status, kValueCompleted);
  EXPECT_EQ(moved->Repetition, kValueWeekly);

  const CalendarList back = SendAndReadBack();
  EXPECT_EQ(ByIndex(back, old), nullptr);
  ASSERT_NE(ByIndex(back, 9), nullptr);
  EXPECT_EQ(ByIndex(back, 9)->Status, kValueCompleted);
  EXPECT_EQ(back.size(), List().size());
}

// A typed index that another entry holds is taken only after the question;
// Cancel keeps both entries and the dialog open.
TEST_F(CalendarDialogTest, TakingAnotherEntrysIndexAsksFirst) {
  const size_t before = List().size();
  dialogs.NextButton = kButtonCancel;
  bool stillOpen = false;
  WhenOpen("CalendarDialog", [&](QDialog& dialog) {
    Retype(dialog, "index", "5");
    ClickButton(dialog, QDialogButtonBox::Ok);
    stillOpen = dialog.isVisible();
    dialogs.NextButton = kButtonOk;
    ClickButton(dialog, QDialogButtonBox::Ok);
  });
  window->Dispatch(Command::NewItem);
  EXPECT_TRUE(stillOpen);
  ASSERT_EQ(dialogs.Boxes.size(), 2u);
  EXPECT_EQ(dialogs.Boxes[0].text.toStdString(), "Chcete přepsat existující položku?");
  EXPECT_EQ(List().size(), before);  // one replaced, none added
  EXPECT_TRUE(List().EntriesRemoved);
  ASSERT_NE(ByIndex(List(), 5), nullptr);
  EXPECT_EQ(ByIndex(List(), 5)->Category, kValueMiscellaneous);
}

}  // namespace
}  // namespace kavlor

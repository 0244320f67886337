/*
 * Shows one appointment for editing, or a new one with default values, and writes it to the
 * appointment list when the user confirms. RunCalendarDialog opens it modally over the window's
 * list. The dialog fills its fields from a copy, and Save checks them, settles the index and
 * replaces the entry in the list. A month window opens beside it and shares date_ with it: a
 * clicked day comes back as a command event and goes into both date fields. Until Save has passed
 * its checks and its question the list is untouched, so leaving the dialog changes nothing.
 */
#include "dialogs/calendar_dialog.h"

#include <QDialog>
#include <QRegularExpressionValidator>
#include <array>

#include "controls/command_event.h"
#include "controls/month_window.h"
#include "controls/qt_text.h"
#include "dialogs/dialog_buttons.h"
#include "encoding/code_page_1250.h"
#include "shell/main_window.h"
#include "shell/user_dialogs.h"
#include "storage/calendar_entry.h"
#include "storage/settings.h"
#include "storage/utilities.h"
#include "texts/message_texts.h"
#include "ui_dl_calendar.h"

namespace kavlor {
namespace {

constexpr int kEndAfterMinutes = 30;
constexpr size_t kDescriptionLength = 128;
// The highest value that fits the 16 bits to which Save narrows the index.
constexpr int kMaxIndex = 32767;
constexpr int kOverwriteQuestion = 39;

Text DateField(int day, int month, int year) {
  return " " + DateText(day, month, year);
}
// The text is trimmed before the blank is added, so exactly one blank leads the field.
Text TimeField(int hour, int minute, int second) {
  return " " + Trim(TimeText(hour, minute, second));
}

// The day after, across the end of a month and a year.
DateTime NextDay(DateTime date) {
  if (++date.day > DaysInMonth(date.month, date.year)) {
    date.day = 1;
    if (++date.month > 12) {
      date.month = 1;
      ++date.year;
    }
  }
  return date;
}

// The stamp of a date and a time field; empty when the date is.
Text StampOf(const QLineEdit* date, const QLineEdit* time) {
  const Text dateText = Trim(ToText(date->text()));
  // Blanks alone count as no date. ShowStamp writes a blank for a missing stamp, so a missing
  // stamp comes back as a missing one.
  if (dateText.empty()) return {};
  const auto [day, month, year] = ThreeNumbers(dateText);
  const auto [hour, minute, second] = ThreeNumbers(ToText(time->text()));
  return StampFormat(year, month, day, hour, minute, second);
}

class CalendarDialog final : public QDialog {
 public:
  CalendarDialog(MainWindow& window, CalendarList& list, std::optional<size_t> position)
      : QDialog(&window), window_(window), list_(list), position_(position) {
    form_.setupUi(this);
    CzechButtons(form_.buttons);
    // The order of these buttons is a contract: ShowEntry computes an index into it, and
    // Repetition() pairs it with its table of codes. The weekday boxes must likewise run from
    // Monday to Sunday, since the place in the array gives the weekday bit.
    repetitions_ = {form_.once, form_.daily, form_.weekly, form_.monthly, form_.yearly};
    weekdays_ = {form_.monday, form_.tuesday,  form_.wednesday, form_.thursday,
                 form_.friday, form_.saturday, form_.sunday};
    for (int kind : {kValueVevent, kValueVtodo}) {
      form_.kindChoice->addItem(ToQString(CalendarKindName(kind)), kind);
    }
    for (int category : {kValueMeeting, kValuePhoneCall, kValueMiscellaneous, kValueAnniversary}) {
      form_.typeChoice->addItem(ToQString(CategoryName(category)), category);
    }
    // Lets through digits with blanks around them, and also an empty field, which asks for a free
    // index. The upper limit is checked in Save.
    form_.index->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral(" *[0-9]* *")), this));
    connect(form_.buttons, &QDialogButtonBox::accepted, this, [this] {
      // The dialog closes only when Save succeeds; after a refused field or a declined question it
      // stays open with what was typed.
      if (Save()) accept();
    });
    if (position_) {
      entry_ = list_[*position_];
      ShowEntry();
    } else {
      ShowNewEntry();
    }
    month_ = new MonthWindow(this, date_, window_.Parts().settings, window_.Parts().clock);
  }

  MonthWindow* Month() const { return month_; }

 protected:
  void showEvent(QShowEvent* event) override {
    QDialog::showEvent(event);
    // A dialog can get more than one show event, so the month window is opened and placed only
    // when it is not visible yet.
    if (!month_->isVisible()) OpenMonthWindow();
  }

  bool event(QEvent* event) override {
    // The event type is tested first because the cast holds only for a CommandEvent.
    if (event->type() == CommandEvent::EventType() &&
        static_cast<CommandEvent*>(event)->Command() == Command::DayChosen) {
      const QString date = ToQString(DateField(date_.chosenDay, date_.month, date_.year));
      form_.startDate->setText(date);
      // The end date follows the start and the times stay as they are. For an appointment over
      // several days the end date has to be set after the click.
      form_.endDate->setText(date);
      return true;
    }
    return QDialog::event(event);
  }

 private:
  // The month window stands beside the dialog, without taking the focus;
  // where the user last put it, or at the dialog's right.
  void OpenMonthWindow() {
    const Settings& settings = window_.Parts().settings;
    // Settled before the window is shown, because `settings` is a reference to the live settings.
    // A saved position of 0, 0 counts as none.
    const bool neverPlaced = settings.OrgCX == 0 && settings.OrgCY == 0;
    month_->show();
    if (neverPlaced) month_->move(frameGeometry().right() + 8, frameGeometry().top());
  }

  void ShowNewEntry() {
    entry_.Category = kValueMiscellaneous;
    entry_.Kind = kValueVevent;
    entry_.Status = kValueNeedsAction;
    entry_.Repetition = kValueOnce;
    entry_.Alarm = true;
    const DateTime now = window_.Parts().clock.Now();
    // At 23:45:10 the minute sum is 75, so the end is hour 24, minute 15. The next day is chosen
    // while the hour is still 24; only then is it reduced to 0, giving 00:15:10.
    int endMinute = now.minute + kEndAfterMinutes;
    int endHour = now.hour + endMinute / 60;
    endMinute %= 60;
    // An end past midnight is on the next day.
    const DateTime endDay = endHour > 23 ? NextDay(now) : now;
    endHour %= 24;
    form_.typeChoice->setCurrentIndex(form_.typeChoice->findData(entry_.Category));
    form_.kindChoice->setCurrentIndex(form_.kindChoice->findData(entry_.Kind));
    form_.startDate->setText(ToQString(DateField(now.day, now.month, now.year)));
    form_.endDate->setText(ToQString(DateField(endDay.day, endDay.month, endDay.year)));
    form_.startTime->setText(ToQString(TimeField(now.hour, now.minute, now.second)));
    form_.endTime->setText(ToQString(TimeField(endHour, endMinute, now.second)));
    form_.once->setChecked(true);
    form_.alarm->setChecked(true);
  }

  static void ShowStamp(const Text& stamp, QLineEdit* date, QLineEdit* time) {
    const std::optional<DateTime> parts = StampParse(stamp);
    // A stamp may parse and still have day 0. It is shown as blank, like one that does not parse.
    if (!parts || parts->day == 0) {
      date->setText(QStringLiteral(" "));
      time->setText(QStringLiteral(" "));
      return;
    }
    date->setText(ToQString(DateField(parts->day, parts->month, parts->year)));
    time->setText(ToQString(TimeField(parts->hour, parts->minute, parts->second)));
  }

  void ShowEntry() {
    // A category or kind that is not among the choices gives index -1 and so no current item. Save
    // recognises this and keeps the entry's own value.
    form_.typeChoice->setCurrentIndex(form_.typeChoice->findData(entry_.Category));
    form_.kindChoice->setCurrentIndex(form_.kindChoice->findData(entry_.Kind));
    ShowStamp(entry_.Start, form_.startDate, form_.startTime);
    ShowStamp(entry_.End, form_.endDate, form_.endTime);
    form_.description->setText(ToQString(entry_.Description));
    form_.index->setText(QString::number(entry_.Index));
    switch (entry_.Repetition) {
      case kValueOnce:
      case kValueDaily:
        // The index arithmetic relies on the codes being consecutive: once and daily give 0 and 1,
        // and below, monthly and yearly lie 1 and 2 above weekly, which gives 3 and 4.
        repetitions_[static_cast<size_t>(entry_.Repetition - kValueOnce)]->setChecked(true);
        break;
      // Both codes share the weekly button, so saving with it checked stores the weekly code.
      case kValueEvery7Days:
      case kValueWeekly:
        form_.weekly->setChecked(true);
        break;
      case kValueMonthly:
      case kValueYearly:
        repetitions_[static_cast<size_t>(entry_.Repetition - kValueWeekly + 2)]->setChecked(true);
        break;
      default:
        break;  // a rule the buttons cannot show
    }
    const bool task = entry_.Kind == kValueVtodo;
    form_.alarm->setChecked(task ? entry_.Status == kValueNeedsAction : entry_.Alarm);
    WeekdayMask shown = entry_.Weekdays;
    const std::optional<DateTime> start = StampParse(entry_.Start);
    // An entry without weekdays gets the weekday of its start ticked, Monday being 1. Save
    // collects the ticked boxes, so this day is stored with the entry even if the user does not
    // touch them.
    if (shown == 0 && start && start->day != 0) {
      shown = WeekdayBit(kValueMonday - 1 + DayOfWeek(start->day, start->month, start->year));
    }
    for (size_t i = 0; i < weekdays_.size(); ++i) {
      weekdays_[i]->setChecked((shown & WeekdayBit(kValueMonday + static_cast<int>(i))) != 0);
    }
  }

  // The repetition code of the checked button; the entry's own when none is
  // (a rule the buttons cannot show stays as it was).
  int Repetition() const {
    static constexpr int kCodes[] = {kValueOnce, kValueDaily, kValueWeekly, kValueMonthly,
                                     kValueYearly};
    for (size_t i = 0; i < repetitions_.size(); ++i) {
      if (repetitions_[i]->isChecked()) return kCodes[i];
    }
    return entry_.Repetition;
  }

  // Returns false so that a check can show the message, put the focus on the field and fail in one
  // statement.
  bool Refuse(QLineEdit* field, const char* utf8) {
    field->setFocus();
    window_.AskUser(ToText(windowTitle()), Utf8ToCp1250(utf8));
    return false;
  }

  // Dates and times are checked one by one before stamps are built from them, so the comparison
  // works on fields that passed.
  bool FieldsValid() {
    for (QLineEdit* date : {form_.startDate, form_.endDate}) {
      if (!CheckDate(ToText(date->text()))) {
        return Refuse(date, "Zadejte datum ve tvaru den.měsíc.rok (roky 2000 až 2050)!");
      }
    }
    for (QLineEdit* time : {form_.startTime, form_.endTime}) {
      if (!CheckTime(ToText(time->text()))) {
        return Refuse(time, "Zadejte čas ve tvaru hodiny:minuty:sekundy!");
      }
    }
    const Text start = StampOf(form_.startDate, form_.startTime);
    const Text end = StampOf(form_.endDate, form_.endTime);
    // Stamps are compared as text, which follows time only as long as StampFormat writes
    // fixed-width fields from the year down. Equal times are accepted, and a missing start or end
    // skips the test.
    if (!start.empty() && !end.empty() && end < start) {
      return Refuse(form_.endTime, "Konec nemůže být před začátkem!");
    }
    return true;
  }

  bool Save() {
    if (!FieldsValid()) return false;
    const QString indexText = form_.index->text().trimmed();
    const bool typed = !indexText.isEmpty();
    const int typedIndex = indexText.toInt();
    if (typed && typedIndex > kMaxIndex)
      return Refuse(form_.index, "Index může být nejvýše 32767!");
    // An entry that keeps its index would otherwise find itself in the list and ask about
    // overwriting itself.
    const bool own = position_ && typedIndex == entry_.Index;
    const bool taken =
        typed && !own &&
        (FindCalendarEntry(list_, typedIndex) >= 0 || list_.ForeignSlots.contains(typedIndex));
    if (taken && window_.AskUser(MessageText(kQuestionCaption), MessageText(kOverwriteQuestion)) !=
                     kButtonOk) {
      return false;
    }

    // Starts from the loaded entry, so values without a field in the dialog survive the edit. From
    // here on the list changes, so anything that can refuse or ask must stand above.
    CalendarEntry saved = entry_;
    if (position_) list_.Remove(*position_);
    if (taken) {
      // The other entry is looked up again because removing the edited one may have shifted the
      // positions.
      if (const int other = FindCalendarEntry(list_, typedIndex); other >= 0) {
        list_.Remove(static_cast<size_t>(other));
      }
      list_.ForeignSlots.erase(typedIndex);
      list_.EntriesRemoved = true;
    }
    saved.Category = form_.typeChoice->currentData().isValid()
                         ? form_.typeChoice->currentData().toInt()
                         : entry_.Category;
    saved.Kind = form_.kindChoice->currentData().isValid() ? form_.kindChoice->currentData().toInt()
                                                           : entry_.Kind;
    saved.Weekdays = 0;
    for (size_t i = 0; i < weekdays_.size(); ++i) {
      if (weekdays_[i]->isChecked())
        saved.Weekdays |= WeekdayBit(kValueMonday + static_cast<int>(i));
    }
    saved.Description = ToText(form_.description->text()).substr(0, kDescriptionLength);
    saved.Repetition = Repetition();
    saved.Start = StampOf(form_.startDate, form_.startTime);
    saved.End = StampOf(form_.endDate, form_.endTime);
    saved.Alarm = form_.alarm->isChecked();
    // For a task the alarm box also sets the status. An event keeps the status it was loaded with.
    if (saved.Kind == kValueVtodo) {
      saved.Status = form_.alarm->isChecked() ? kValueNeedsAction : kValueCompleted;
    }
    saved.Changed = true;
    // With no index typed, a free one is sought after the edited entry was taken out, so its own
    // old index counts as free too.
    saved.Index = static_cast<int16_t>(typed ? typedIndex : FirstFreeCalendarIndex(list_));
    // The old slot is emptied at the next send.
    if (position_ && saved.Index != entry_.Index) list_.EntriesRemoved = true;
    list_.Insert(std::move(saved));

    AppState& state = window_.State();
    // Removing and inserting can shift positions, so an old selection might point at a different
    // appointment. It is cleared instead.
    state.SelectionY = kNoSelection;
    state.SelectionRow = kNoSelection;
    state.SelectedAppointment = {};
    return true;
  }

  MainWindow& window_;
  CalendarList& list_;
  std::optional<size_t> position_;
  CalendarEntry entry_;
  MonthDate date_;
  MonthWindow* month_ = nullptr;
  Ui::CalendarDialog form_;
  std::array<QRadioButton*, 5> repetitions_{};
  std::array<QCheckBox*, 7> weekdays_{};
};

}  // namespace

bool RunCalendarDialog(MainWindow& window, std::optional<size_t> position) {
  std::optional<CalendarList>& list = window.State().Appointments;
  // The dialog keeps a reference to this list while it runs, so the list must exist and the
  // position must lie inside it before the dialog is built.
  if (!list || (position && *position >= list->size())) return false;
  CalendarDialog dialog(window, *list, position);
  const bool saved = dialog.exec() == QDialog::Accepted;
  if (saved) window.List()->Refresh();
  return saved;
}

}  // namespace kavlor

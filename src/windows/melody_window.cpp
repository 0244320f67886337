/*
 * Extends the logo window with MIDI playback and with controls for the phone's ringing. Its
 * constructor adds the commands and builds the controls before it fills the file list, opens the
 * window and reads the ring state into them. A change by the user goes from the control's signal
 * through the session together with ring_, the state held here; changes made by the code block the
 * signals, so that they are not sent back. Selecting a file loads it into the player, which sounds
 * through the output and the one-shot timer owned by the window.
 */
#include "windows/melody_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QTimer>

#include "controls/pictures.h"
#include "controls/qt_text.h"
#include "link/phone_link.h"
#include "shell/main_window.h"
#include "texts/message_texts.h"

namespace kavlor {

QtOneShotTimer::QtOneShotTimer() : timer_(std::make_unique<QTimer>()) {
  timer_->setSingleShot(true);
  // Qt's default coarse timer may be off by about 5 percent, which would be heard in a melody.
  timer_->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer_.get(), &QTimer::timeout, [this] {
    // The callback is taken out before it runs, so it may call Start again: the new one is neither
    // overwritten nor cleared afterwards.
    std::function<void()> fire = std::move(fire_);
    fire_ = nullptr;
    if (fire) fire();
  });
}

QtOneShotTimer::~QtOneShotTimer() = default;

void QtOneShotTimer::Start(uint32_t ms, std::function<void()> fire) {
  // A start while another is pending replaces its callback and restarts the time; the earlier one
  // never fires.
  fire_ = std::move(fire);
  timer_->start(static_cast<int>(ms));
}

void QtOneShotTimer::Cancel() {
  timer_->stop();
  fire_ = nullptr;
}

bool QtOneShotTimer::Pending() const {
  // Goes by the callback and not by the QTimer, so it is already false while the callback runs.
  return fire_ != nullptr;
}

MelodyWindow::MelodyWindow(MainWindow& window)
    : MelodyWindow(window, MakeSystemMidiOutput(), std::make_unique<QtOneShotTimer>()) {}

// The player is built on *output_ and *timer_, so both must be initialised before it.
MelodyWindow::MelodyWindow(MainWindow& window, std::unique_ptr<MidiOutput> output,
                           std::unique_ptr<OneShotTimer> timer)
    : LogoWindow(window, MediaKind::Melody),
      output_(std::move(output)),
      timer_(std::move(timer)),
      player_(std::make_unique<MidiPlayer>(*output_, *timer_)) {
  commands_[Command::RingTest] = [this] { window_.Session().RingTest(); };
  commands_[Command::PlayMelody] = [this] { Play(); };
  commands_[Command::StopMelody] = [this] { player_->Stop(); };
  BuildRingControls();
  FillList();
  Open();
  ReadRing();
}

MelodyWindow::~MelodyWindow() {
  // The player goes first, while the output and timer it was given still exist.
  player_.reset();
}

namespace {

QComboBox* NumberList(QWidget* owner, const char* name, QRect place) {
  auto* list = new QComboBox(owner);
  list->setObjectName(QString::fromLatin1(name));
  list->setEditable(true);
  list->lineEdit()->setMaxLength(3);
  list->setGeometry(place);
  return list;
}

QCheckBox* Box(QWidget* owner, const char* name, QPoint at) {
  auto* box = new QCheckBox(owner);
  box->setObjectName(QString::fromLatin1(name));
  box->setGeometry(at.x(), at.y(), 20, 20);
  return box;
}

void FillNumbers(QComboBox* list, int low, int high, int selected) {
  // Clearing and filling change the current text; unblocked, each step would reach RingChosen as
  // if the user had chosen it.
  const QSignalBlocker quiet(list);
  list->clear();
  // At most 1000 entries, however wide the range: 0 to 5000 is listed as 0 to 999.
  for (int number = low; number <= high && number - low < 1000; ++number) {
    list->addItem(QStringLiteral("%1").arg(number, 3));
  }
  // Padded like the entries, since the whole text must match: 5 is sought as "  5". A number
  // outside the list, such as 12 in 1 to 9, is shown as typed text instead.
  const int index = list->findText(QStringLiteral("%1").arg(selected, 3));
  if (index >= 0) {
    list->setCurrentIndex(index);
  } else {
    list->setEditText(QString::number(selected));
  }
}

}  // namespace

void MelodyWindow::BuildRingControls() {
  typeList_ = NumberList(this, "typeList", {205, 88, 45, 24});
  volumeList_ = NumberList(this, "volumeList", {205, 116, 45, 24});
  vibration_ = Box(this, "vibration", {275, 88});
  mute_ = Box(this, "mute", {275, 118});
  auto* group = new QGroupBox(this);
  group->setGeometry(180, 75, 160, 70);
  // Created after the lists and boxes, the group would lie over them; lowering it keeps them
  // visible and clickable.
  group->lower();
  const int tops[3] = {85, 103, 120};
  for (int mode = 0; mode < 3; ++mode) {
    alert_[mode] = new QRadioButton(this);
    alert_[mode]->setObjectName(QStringLiteral("alert%1").arg(mode));
    alert_[mode]->setGeometry(315, tops[mode], 20, 20);
    connect(alert_[mode], &QRadioButton::toggled, this, [this, mode](bool on) {
      // A change of mode toggles two buttons, one off and one on; just the latter sends.
      if (on) AlertChosen(mode);
    });
  }
  connect(typeList_, &QComboBox::currentTextChanged, this,
          [this](const QString& text) { RingChosen(text, false); });
  connect(volumeList_, &QComboBox::currentTextChanged, this,
          [this](const QString& text) { RingChosen(text, true); });
  connect(vibration_, &QCheckBox::toggled, this,
          [this] { Toggled(vibration_, RingSwitch::Vibration); });
  connect(mute_, &QCheckBox::toggled, this, [this] { Toggled(mute_, RingSwitch::Mute); });
}

void MelodyWindow::ReadRing() {
  RingRanges ranges;
  ring_ = window_.Session().ReadRing(ranges);
  // A mode other than 1 or 2 is shown as the first button.
  const int mode = ring_.AlertMode == 1 || ring_.AlertMode == 2 ? ring_.AlertMode : 0;
  {
    // Checking one button unchecks another, so all three are silenced.
    const QSignalBlocker quiet0(alert_[0]), quiet1(alert_[1]), quiet2(alert_[2]);
    alert_[mode]->setChecked(true);
  }
  FillNumbers(typeList_, ranges.TypeLow, ranges.TypeHigh, ring_.Type);
  FillNumbers(volumeList_, ranges.VolumeLow, ranges.VolumeHigh, ring_.Volume);
  const QSignalBlocker quietVibration(vibration_), quietMute(mute_);
  vibration_->setChecked(ring_.Vibration == 1);
  mute_->setChecked(ring_.Mute == 1);
}

// A text that is not a number is ignored, in the volume list as in the type
// list.
void MelodyWindow::RingChosen(const QString& text, bool volume) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  if (!ok) return;
  // Type and volume are set together: the one not being changed is passed as ring_ holds it.
  window_.Session().SetRingTone(ring_, volume ? ring_.Type : value, volume ? value : ring_.Volume);
}

void MelodyWindow::Toggled(QCheckBox* box, RingSwitch which) {
  const int value = box->isChecked() ? 1 : 0;
  window_.Session().SetRingSwitch(ring_, which, value);
  // The box follows ring_ and not the click. If mute was ticked but ring_.Mute is still 0 after
  // the call, the tick is taken away, with signals blocked so that this sends nothing.
  const int held = which == RingSwitch::Vibration ? ring_.Vibration : ring_.Mute;
  if (held == value) return;
  const QSignalBlocker quiet(box);
  box->setChecked(held == 1);
}

void MelodyWindow::AlertChosen(int mode) {
  window_.Session().SetAlertMode(ring_, mode);
}

void MelodyWindow::Play() {
  if (!Current()) return;
  // A negative device means there is no MIDI output; the user is told and nothing is read.
  if (player_->ChosenDevice() < 0) {
    Say(QStringLiteral("Na počítači není výstup MIDI (syntezátor); melodii nelze přehrát."));
    return;
  }
  player_->Read(Current()->Path, false);
  player_->Play();
}

// Also runs with no file, after a new folder is chosen. Then, or when the track has no name, the
// title is text 27.
void MelodyWindow::CurrentChanged() {
  Text title;
  if (Current()) {
    player_->Read(Current()->Path, false);
    title = player_->File().TrackName;
  }
  setWindowTitle(ToQString(title.empty() ? MessageText(27) : title));
}

void MelodyWindow::PaintDecorations(QPainter& painter) {
  static const struct {
    const char* name;
    int x, y;
  } kDecorations[] = {{"dlButtWall", 180, 85},      {"dlMusicMelodie", 186, 92},
                      {"dlMusicVolume", 188, 117},  {"dlMusicVibr", 256, 87},
                      {"dlMusicMute", 256, 120},    {"dlMusicSound", 296, 87},
                      {"dlMusicNoSound", 296, 104}, {"dlMusicPulse", 296, 122}};
  // Drawn in the order of the table, so a later picture covers an earlier one where they meet.
  for (const auto& decoration : kDecorations) {
    painter.drawPixmap(decoration.x, decoration.y, Picture(decoration.name));
  }
}

void MelodyWindow::DrawEntry(QPainter& painter, const MediaFile& entry, QPoint corner) {
  DrawLabel(painter, ToQString(EntryLabel(entry.Path)), corner);
  // The note picture shows whether the file is playable, at the place where a logo would be drawn.
  painter.drawPixmap(corner.x() + 4, corner.y() + 26,
                     Picture(entry.Playable ? "dlMusicNoty" : "dlMusicNotyDis"));
}

void MelodyWindow::DrawEmptyDisplay(QPainter& painter, QPoint corner) {
  DrawLabel(painter, ToQString(MessageText(202)), corner);
  painter.drawPixmap(corner.x() + 4, corner.y() + 26, Picture("dlMusicNotyDis"));
}

void MelodyWindow::closeEvent(QCloseEvent* event) {
  // Playing stops before the base stores the position and accepts the close, which destroys the
  // window.
  player_->Stop();
  LogoWindow::closeEvent(event);
}

}  // namespace kavlor

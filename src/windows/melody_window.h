#pragma once
// "Melodie" (`Command::Melodies`): the logo window with the melody kind. Melodies
// pass through the MIDI cleaning copy on their way to and from the phone,
// play on the computer, and the phone's ring settings are set here.
#include <memory>

#include "desk/desk_session.h"
#include "media/midi_output.h"
#include "media/midi_player.h"
#include "media/one_shot_timer.h"
#include "services/phone_settings.h"
#include "windows/logo_window.h"

class QCheckBox;
class QRadioButton;

namespace kavlor {

// Fires from Qt's event loop.
class QtOneShotTimer final : public OneShotTimer {
 public:
  QtOneShotTimer();
  ~QtOneShotTimer() override;
  void Start(uint32_t ms, std::function<void()> fire) override;
  void Cancel() override;
  bool Pending() const override;

 private:
  std::unique_ptr<class QTimer> timer_;
  std::function<void()> fire_;
};

class MelodyWindow final : public LogoWindow {
  Q_OBJECT
 public:
  // The system's MIDI output and Qt's timer.
  explicit MelodyWindow(MainWindow& window);
  MelodyWindow(MainWindow& window, std::unique_ptr<MidiOutput> output,
               std::unique_ptr<OneShotTimer> timer);
  ~MelodyWindow() override;

  const MidiPlayer& Player() const { return *player_; }
  const RingSettings& Ring() const { return ring_; }

 protected:
  void PaintDecorations(QPainter& painter) override;
  void DrawEntry(QPainter& painter, const MediaFile& entry, QPoint corner) override;
  void DrawEmptyDisplay(QPainter& painter, QPoint corner) override;
  void CurrentChanged() override;
  int PhoneSlot() const override { return SelectedSlot() - 1; }
  void closeEvent(QCloseEvent* event) override;

 private:
  void Play();
  void BuildRingControls();
  void ReadRing();
  // The type or volume list's text; a change is written with the other.
  void RingChosen(const QString& text, bool volume);
  void Toggled(QCheckBox* box, RingSwitch which);
  void AlertChosen(int mode);

  std::unique_ptr<MidiOutput> output_;
  std::unique_ptr<OneShotTimer> timer_;
  std::unique_ptr<MidiPlayer> player_;
  RingSettings ring_;
  QComboBox* typeList_ = nullptr;
  QComboBox* volumeList_ = nullptr;
  QCheckBox* vibration_ = nullptr;
  QCheckBox* mute_ = nullptr;
  QRadioButton* alert_[3] = {};
};

}  // namespace kavlor

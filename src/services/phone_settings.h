#pragma once
// Small settings of the phone: its clock, the language of its menus,
// switching it off, and the ring settings (melody, volume, test, vibration,
// mute, alert mode). With the maker's extension commands the ring melody and
// its test are available; a plain GSM phone offers only the volume.
#include <optional>
#include <string_view>

#include "encoding/text.h"
#include "storage/utilities.h"

namespace kavlor {

class PhoneLink;

// AT+CCLK="yy/MM/dd,hh:mm:ss"; each value is taken modulo 100.
bool SetClock(PhoneLink& link, int year, int month, int day, int hour, int minute, int second);
// The clock text of SetClock: "04/03/07,09:05:00".
Text ClockText(int year, int month, int day, int hour, int minute, int second);

// The phone's clock by AT+CCLK?; nullopt when the phone refused it or the
// answer is no clock. Two-digit years are of 2000..2099.
std::optional<DateTime> QueryClock(PhoneLink& link);
// "yy/MM/dd,hh:mm:ss" with an optional zone ("+04", quarters of an hour, TS
// 27.007) into a date and time; nullopt for any other text.
std::optional<DateTime> ParseClockText(std::string_view text);

// 0 without the extension commands.
int QueryLanguage(PhoneLink& link);
// Shows "Jazyk není podporován" when the phone refuses; false then.
bool SetLanguage(PhoneLink& link, int code);

// The phone switches itself off on request (the maker's AT^SMSO).
bool SwitchesOff(const PhoneLink& link);
bool SwitchOff(PhoneLink& link);

struct RingRanges {
  int TypeLow = 0;
  int TypeHigh = 0;
  int VolumeLow = 0;
  int VolumeHigh = 0;
};
RingRanges QueryRingRanges(PhoneLink& link);

struct RingSetting {
  int Type = 0;
  int Volume = 0;
  bool Ringing = false;
};
RingSetting QueryRing(PhoneLink& link);
// The ring melody can be chosen and tried (the maker's AT^SRTC); a plain
// phone sets the volume only.
bool ChoosesRingMelody(const PhoneLink& link);
// Without the extension commands only the volume is sent.
bool SetRing(PhoneLink& link, int type, int volume);
bool RingTest(PhoneLink& link);

int QueryVibration(PhoneLink& link);
bool SetVibration(PhoneLink& link, int value);
int QueryMute(PhoneLink& link);
bool SetMute(PhoneLink& link, int value);
int QueryAlertMode(PhoneLink& link);
bool SetAlertMode(PhoneLink& link, int value);

}  // namespace kavlor

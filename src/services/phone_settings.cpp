#include "services/phone_settings.h"

#include <string>
#include <tuple>

#include "encoding/answer_parser.h"
#include "link/phone_link.h"
#include "services/phone_answers.h"
#include "texts/message_texts.h"

namespace kavlor {

namespace {

// Two digits with a leading zero for any int: 2004 gives "04". A negative remainder is lifted into
// 0..99, so -3 gives "97". Starting from a one-character Text makes the + join characters; two
// plain chars would add up as integers.
Text TwoDigits(int value) {
  value %= 100;
  if (value < 0) value += 100;
  return Text(1, static_cast<char>('0' + value / 10)) + static_cast<char>('0' + value % 10);
}

// The first field of the first answer line as a number; 0 when absent.
int FirstNumber(PhoneLink& link, std::string_view command) {
  const Text line = link.QueryLine(command);
  int position = 1;
  return NextNumber(line, position);
}

// The setters report whether the phone accepted the value.
bool SetValue(PhoneLink& link, std::string_view command, int value) {
  // The returned line is not needed, since AnswerHasOk looks at the whole answer kept in the link.
  link.QueryLine(std::string(command) + std::to_string(value));
  return AnswerHasOk(link);
}

}  // namespace

Text ClockText(int year, int month, int day, int hour, int minute, int second) {
  return TwoDigits(year) + "/" + TwoDigits(month) + "/" + TwoDigits(day) + "," + TwoDigits(hour) +
         ":" + TwoDigits(minute) + ":" + TwoDigits(second);
}

bool SetClock(PhoneLink& link, int year, int month, int day, int hour, int minute, int second) {
  // AT+CCLK="yy/MM/dd,hh:mm:ss"
  link.QueryLine("AT+CCLK=\"" + ClockText(year, month, day, hour, minute, second) + "\"");
  return AnswerHasOk(link);
}

std::optional<DateTime> ParseClockText(std::string_view text) {
  // yy/MM/dd,hh:mm:ss, then nothing or a zone of a sign and digits.
  if (text.size() < 17) return std::nullopt;
  // A '0' in the shape stands for any digit; every other character must match exactly. The length
  // check above keeps text[i] in bounds.
  constexpr std::string_view kShape = "00/00/00,00:00:00";
  for (size_t i = 0; i < kShape.size(); ++i) {
    if (kShape[i] == '0' ? !IsDigit(text[i]) : text[i] != kShape[i]) return std::nullopt;
  }
  // The zone must be a sign with one or two digits. It is only checked, not applied:
  // "04/03/07,09:05:00+04" gives 9:05:00 on 7 March 2004.
  const std::string_view zone = text.substr(17);
  if (!zone.empty()) {
    if ((zone[0] != '+' && zone[0] != '-') || zone.size() > 3 || zone.size() < 2)
      return std::nullopt;
    for (char c : zone.substr(1)) {
      if (!IsDigit(c)) return std::nullopt;
    }
  }
  auto two = [&](size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
  DateTime clock{2000 + two(0), two(3), two(6), two(9), two(12), two(15)};
  // The month is tested before DaysInMonth is called with it. Hours, minutes and seconds need no
  // lower bound, as two digits cannot be negative. "03/02/29" fails here, while "04/02/29" passes.
  if (clock.month < 1 || clock.month > 12 || clock.day < 1 ||
      clock.day > DaysInMonth(clock.month, clock.year) || clock.hour > 23 || clock.minute > 59 ||
      clock.second > 59) {
    return std::nullopt;
  }
  return clock;
}

std::optional<DateTime> QueryClock(PhoneLink& link) {
  // AT+CCLK? -> +CCLK: "yy/MM/dd,hh:mm:ss[+zz]"
  const Text line = link.QueryLine("AT+CCLK?");
  if (!link.LastOk) return std::nullopt;
  int position = 1;
  return ParseClockText(NextField(line, position));
}

int QueryLanguage(PhoneLink& link) {
  if (!link.ExtensionsAvailable) return 0;
  // AT^SLNG? -> ^SLNG: <code>
  return FirstNumber(link, "AT^SLNG?");
}

bool SetLanguage(PhoneLink& link, int code) {
  // AT^SLNG=<code>: sent whatever the extension flag says, as the language
  // dialog does; a phone without it refuses.
  link.QueryLine("AT^SLNG=" + std::to_string(code));
  // AnswerHasOk is also false when no phone is ready, so the error is shown then too.
  if (AnswerHasOk(link)) return true;
  link.ShowError(MessageText(11));
  return false;
}

bool SwitchesOff(const PhoneLink& link) {
  return link.ExtensionsAvailable;
}

bool SwitchOff(PhoneLink& link) {
  if (!SwitchesOff(link)) return false;
  link.QueryLine("AT^SMSO");
  return AnswerHasOk(link);
}

bool ChoosesRingMelody(const PhoneLink& link) {
  return link.ExtensionsAvailable;
}

RingRanges QueryRingRanges(PhoneLink& link) {
  RingRanges ranges;
  int position = 0;
  if (ChoosesRingMelody(link)) {
    // AT^SRTC=? -> ^SRTC: (<type range>),(<volume range>)
    link.RunCommand("AT^SRTC=?");
    const auto [typeLow, typeHigh] = ParseRange(NextGroup(link, position));
    const auto [volumeLow, volumeHigh] = ParseRange(NextGroup(link, position));
    ranges = {typeLow, typeHigh, volumeLow, volumeHigh};
  } else {
    // AT+CRSL=? -> +CRSL: (<volume range>)
    link.RunCommand("AT+CRSL=?");
    std::tie(ranges.VolumeLow, ranges.VolumeHigh) = ParseRange(NextGroup(link, position));
  }
  return ranges;
}

RingSetting QueryRing(PhoneLink& link) {
  RingSetting ring;
  if (ChoosesRingMelody(link)) {
    // AT^SRTC? -> ^SRTC: <type>,<volume>,<ringing>
    const Text line = link.QueryLine("AT^SRTC?");
    int position = 1;
    ring.Type = NextNumber(line, position);
    ring.Volume = NextNumber(line, position);
    ring.Ringing = NextNumber(line, position) != 0;
  } else {
    // AT+CRSL? -> +CRSL: <volume>
    ring.Volume = FirstNumber(link, "AT+CRSL?");
  }
  return ring;
}

bool SetRing(PhoneLink& link, int type, int volume) {
  // AT^SRTC=<type>,<volume>; a plain phone sets only AT+CRSL=<volume>.
  if (!ChoosesRingMelody(link)) return SetValue(link, "AT+CRSL=", volume);
  return SetValue(link, "AT^SRTC=" + std::to_string(type) + ",", volume);
}

bool RingTest(PhoneLink& link) {
  if (!ChoosesRingMelody(link)) return false;
  // AT^SRTC without parameters plays the ring melody.
  link.QueryLine("AT^SRTC");
  return AnswerHasOk(link);
}

int QueryVibration(PhoneLink& link) {
  return FirstNumber(link, "AT+CVIB?");
}
bool SetVibration(PhoneLink& link, int value) {
  return SetValue(link, "AT+CVIB=", value);
}
int QueryMute(PhoneLink& link) {
  return FirstNumber(link, "AT+CMUT?");
}
bool SetMute(PhoneLink& link, int value) {
  return SetValue(link, "AT+CMUT=", value);
}
int QueryAlertMode(PhoneLink& link) {
  return FirstNumber(link, "AT+CALM?");
}
bool SetAlertMode(PhoneLink& link, int value) {
  return SetValue(link, "AT+CALM=", value);
}

}  // namespace kavlor

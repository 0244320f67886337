// Settings of the simulated phone (AT+CCLK, AT^SLNG, AT^SMSO, AT^SRTC,
// AT+CRSL, AT+CVIB, AT+CMUT, AT+CALM).
#include "sim/phone_settings.h"

#include <memory>

#include "sim/phone.h"

namespace phonesim {
namespace {

// The menu languages of the maker's phone.
constexpr int kLanguages[] = {0,  1,  2,  3,  4,  5,  6,   7,   8,   9,
                              10, 11, 12, 13, 14, 32, 104, 105, 107, 108};
// Both limits are inclusive and used three times: in the ranges AT^SRTC=? prints, in its set check
// and in Load. The volume limit also bounds AT+CRSL.
constexpr int kRingTypes = 7;    // melodies 0..7
constexpr int kRingVolumes = 5;  // volumes 0..5

// True when the two characters at this position are digits and their value lies in low..high. The
// length test comes first, so that nothing is read past the end of the text.
bool TwoDigits(std::string_view text, size_t at, int low, int high) {
  if (at + 2 > text.size() || text[at] < '0' || text[at] > '9' || text[at + 1] < '0' ||
      text[at + 1] > '9')
    return false;
  const int value = (text[at] - '0') * 10 + (text[at + 1] - '0');
  return value >= low && value <= high;
}

// "yy/MM/dd,hh:mm:ss", optionally followed by a time zone "+zz" or "-zz"
// (TS 27.007 8.15).
bool ValidClock(std::string_view text) {
  // The length must be settled before the fixed positions below are read: 17 characters without a
  // zone, 20 with one.
  if (text.size() != 17 && text.size() != 20) return false;
  if (text[2] != '/' || text[5] != '/' || text[8] != ',' || text[11] != ':' || text[14] != ':')
    return false;
  if (!TwoDigits(text, 0, 0, 99) || !TwoDigits(text, 3, 1, 12) || !TwoDigits(text, 6, 1, 31) ||
      !TwoDigits(text, 9, 0, 23) || !TwoDigits(text, 12, 0, 59) || !TwoDigits(text, 15, 0, 59))
    return false;
  // The zone counts quarters of an hour, so "+08" is two hours and 96 a whole day.
  return text.size() == 17 || ((text[17] == '+' || text[17] == '-') && TwoDigits(text, 18, 0, 96));
}

// A setting of one number low..high: "=?" gives the range, "?" the value,
// "=<n>" sets it.
Handler NumberSetting(std::string name, int& value, int low, int high) {
  // The name is moved into the handler, but the value is held by reference: the setting must
  // outlive the handler and stay at its address.
  return [name = std::move(name), &value, low, high](Exchange& x) {
    switch (x.Cmd().Form) {
      case CommandForm::kTest:
        x.Line(name + ": (" + std::to_string(low) + "-" + std::to_string(high) + ")");
        return Final::Ok();
      case CommandForm::kQuery:
        x.Line(name + ": " + std::to_string(value));
        return Final::Ok();
      case CommandForm::kSet: {
        Params params = x.Parameters();
        const std::optional<int64_t> n = params.Number(0);
        // Malformed input, such as AT+CALM=1,2, answers ERROR, while a well-formed number out of
        // range, such as AT+CALM=3, gets the CME error. The range is checked on the 64-bit number,
        // so the cast below cannot cut a huge one down to a valid value.
        if (!params.Valid() || params.Count() != 1 || !n) return Final::Error();
        if (*n < low || *n > high) return Final::Cme(kCmeOperationNotSupported);
        value = static_cast<int>(*n);
        return Final::Ok();
      }
      default:
        return Final::Error();
    }
  };
}

}  // namespace

void PhoneSettingsArea::SeedState(Seed) {
  // Assigns into the existing object, because the registered handlers keep references to it. The
  // seed makes no difference here.
  state_ = SettingsState();
}

void PhoneSettingsArea::Register(CommandTable& commands) {
  SettingsState& s = state_;
  commands.Add("+CCLK", [&s](Exchange& x) {
    switch (x.Cmd().Form) {
      case CommandForm::kTest:
        return Final::Ok();
      case CommandForm::kQuery:
        x.Line("+CCLK: \"" + s.Clock + "\"");
        return Final::Ok();
      case CommandForm::kSet: {
        Params params = x.Parameters();
        // Unlike the number settings, each refusal here is the same CME error, also for a wrong
        // parameter count or an unquoted value.
        if (!params.Valid() || params.Count() != 1 || !params.IsString(0) ||
            !ValidClock(params.Text(0)))
          return Final::Cme(kCmeOperationNotAllowed);
        // A zone is accepted but not kept: "04/05/06,07:08:09+08" is stored and read back as
        // "04/05/06,07:08:09".
        s.Clock = params.Text(0).substr(0, 17);
        return Final::Ok();
      }
      default:
        return Final::Error();
    }
  });
  commands.Add("^SLNG", [&s](Exchange& x) {
    switch (x.Cmd().Form) {
      case CommandForm::kTest: {
        std::string list;
        for (int code : kLanguages) list += (list.empty() ? "" : ",") + std::to_string(code);
        x.Line("^SLNG: (" + list + ")");
        return Final::Ok();
      }
      case CommandForm::kQuery:
        x.Line("^SLNG: " + std::to_string(s.Language));
        return Final::Ok();
      case CommandForm::kSet: {
        Params params = x.Parameters();
        const std::optional<int64_t> code = params.Number(0);
        if (!params.Valid() || params.Count() != 1 || !code) return Final::Error();
        // The codes have gaps, so the list is searched instead of comparing with a range: 14 and
        // 32 are accepted, 15 is not.
        for (int known : kLanguages)
          if (known == *code) {
            s.Language = known;
            return Final::Ok();
          }
        return Final::Cme(kCmeOperationNotSupported);
      }
      default:
        return Final::Error();
    }
  });
  commands.Add("^SMSO", CommandForm::kAction, [&s](Exchange& x) {
    // The handler only counts the request and reports it; the count is not part of the saved
    // state.
    ++s.SwitchOffs;
    x.Line("^SMSO: MS OFF");
    return Final::Ok();
  });
  // AT^SRTC=? ranges, AT^SRTC? type,volume,ringing, AT^SRTC=<type>,<volume>,
  // and AT^SRTC starts or stops the ring test.
  commands.Add("^SRTC", [&s](Exchange& x) {
    switch (x.Cmd().Form) {
      case CommandForm::kTest:
        x.Line("^SRTC: (0-" + std::to_string(kRingTypes) + "),(0-" + std::to_string(kRingVolumes) +
               ")");
        return Final::Ok();
      case CommandForm::kQuery:
        x.Line("^SRTC: " + std::to_string(s.RingType) + "," + std::to_string(s.RingVolume) + "," +
               (s.Ringing ? "1" : "0"));
        return Final::Ok();
      case CommandForm::kAction:
        s.Ringing = !s.Ringing;
        return Final::Ok();
      case CommandForm::kSet: {
        Params params = x.Parameters();
        const std::optional<int64_t> type = params.Number(0);
        const std::optional<int64_t> volume = params.Number(1);
        if (!params.Valid() || params.Count() != 2 || !type || !volume) return Final::Error();
        // Both numbers are checked before either is stored, so AT^SRTC=3,6 leaves the melody
        // unchanged too.
        if (*type < 0 || *type > kRingTypes || *volume < 0 || *volume > kRingVolumes)
          return Final::Cme(kCmeOperationNotSupported);
        s.RingType = static_cast<int>(*type);
        s.RingVolume = static_cast<int>(*volume);
        return Final::Ok();
      }
    }
    return Final::Error();
  });
  // Shares its field with AT^SRTC: after AT+CRSL=2, AT^SRTC? reports volume 2.
  commands.Add("+CRSL", NumberSetting("+CRSL", s.RingVolume, 0, kRingVolumes));
  commands.Add("+CVIB", NumberSetting("+CVIB", s.Vibration, 0, 1));
  commands.Add("+CMUT", NumberSetting("+CMUT", s.Mute, 0, 1));
  commands.Add("+CALM", NumberSetting("+CALM", s.AlertMode, 0, 2));
}

// Lines: "clock "<yy/MM/dd,hh:mm:ss>"", "language <code>",
// "ring <type> <volume>", "vibration <n>", "mute <n>", "alert <n>".
void PhoneSettingsArea::Save(std::vector<std::string>& lines) const {
  // Load must recognise each keyword and word count written here. The ring test and the switch-off
  // count are left out, so a load puts them back to their defaults.
  const SettingsState& s = state_;
  lines.push_back("clock " + Quoted(s.Clock));
  lines.push_back("language " + std::to_string(s.Language));
  lines.push_back("ring " + std::to_string(s.RingType) + " " + std::to_string(s.RingVolume));
  lines.push_back("vibration " + std::to_string(s.Vibration));
  lines.push_back("mute " + std::to_string(s.Mute));
  lines.push_back("alert " + std::to_string(s.AlertMode));
}

bool PhoneSettingsArea::Load(const std::vector<std::string>& lines) {
  // Filled apart from the live state, so a refused line changes nothing. A setting without a line
  // gets its default, and of repeated lines the last one wins.
  SettingsState s;
  for (const std::string& line : lines) {
    const auto words = SplitWords(line);
    // Each line needs a keyword and a value, since the second word is read before the keyword is
    // known.
    if (!words || words->size() < 2) return false;
    const std::vector<std::string>& w = *words;
    const std::optional<int> n = DecimalWord(w[1]);
    if (w[0] == "clock" && w.size() == 2 && ValidClock(w[1])) {
      s.Clock = w[1].substr(0, 17);
    } else if (w[0] == "language" && w.size() == 2 && n) {
      s.Language = *n;
    } else if (w[0] == "ring" && w.size() == 3 && n && DecimalWord(w[2]) && *n <= kRingTypes &&
               *DecimalWord(w[2]) <= kRingVolumes) {
      s.RingType = *n;
      s.RingVolume = *DecimalWord(w[2]);
    } else if (w[0] == "vibration" && w.size() == 2 && n && *n <= 1) {
      s.Vibration = *n;
    } else if (w[0] == "mute" && w.size() == 2 && n && *n <= 1) {
      s.Mute = *n;
    } else if (w[0] == "alert" && w.size() == 2 && n && *n <= 2) {
      s.AlertMode = *n;
    } else {
      // An unknown keyword, a wrong word count or a refused value rejects the whole load, not just
      // its line.
      return false;
    }
  }
  // Reached only when every line was accepted; the handlers see the new values through their
  // references.
  state_ = std::move(s);
  return true;
}

std::unique_ptr<Area> MakePhoneSettingsArea(Phone& phone) {
  return std::make_unique<PhoneSettingsArea>(phone);
}

}  // namespace phonesim

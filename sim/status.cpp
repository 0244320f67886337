// Identity and status of the simulated phone (AT+CGMI, AT+CGSN, AT+CBC, AT+CSQ, ...).
#include "sim/status.h"

#include <memory>

#include "sim/charsets.h"
#include "sim/phone.h"
#include "sim/security.h"

namespace phonesim {
namespace {}  // namespace

// Answers the identity, battery, signal and service-centre commands from one StatusState, which
// seeding fills and the state file saves and restores. Seeding picks the identity by the phone's
// profile and ignores the kind of seed, so a state file without this section still yields a full
// identity. The handlers capture the area itself and read the state when a command runs, so
// changes made by a load or by +CSCA show at once, and the area must outlive the command table.
void StatusArea::SeedState(Seed) {
  state_ = StatusState();
  if (phone_.GetProfile() == Profile::kGeneric) {
    state_.Manufacturer = "GENERIC";
    state_.Model = "GSM MODEM 900/1800";
    state_.Firmware = "REVISION 1.07";
    state_.Imei = "351234567890128";
    state_.Imsi = "230029876543210";
    state_.SimNumber = "89420029876543210987";
    state_.Signal = 21;
  } else {
    state_.Manufacturer = "MOBILIX";
    state_.Model = "MX35";
    state_.Firmware = "21";
    state_.Imei = "350123456789012";
    state_.Imsi = "230011234567890";
    state_.SimNumber = "89420011234567890123";
  }
}

void StatusArea::Register(CommandTable& commands) {
  // The identity answers its action and query forms alike; the test form
  // just says OK (TS 27.007 5).
  auto identity = [this](std::string field, bool needsSim) {
    // The outer lambda runs at registration and returns the real handler, which owns its copy of
    // the field name; holding a reference to the parameter would leave it dangling.
    return [this, field = std::move(field), needsSim](Exchange& x) {
      if (x.Cmd().Form == CommandForm::kTest) return Final::Ok();
      if (x.Cmd().Form == CommandForm::kSet) return Final::Error();
      if (needsSim) {
        const auto* security = phone_.Get<SecurityArea>();
        // A phone without a security area counts as open, the same as a refusal code of 0.
        if (const int refusal = security ? security->SimRefusal() : 0) return Final::Cme(refusal);
      }
      const StatusState& s = state_;
      // The last branch catches whatever is not named above, here +CIMI. Another command
      // registered through this helper needs its own branch, or it would answer the IMSI.
      const std::string& value = field == "+CGMI"   ? s.Manufacturer
                                 : field == "+CGMM" ? s.Model
                                 : field == "+CGMR" ? s.Firmware
                                 : field == "+CGSN" ? s.Imei
                                                    : s.Imsi;
      x.Line(value);
      return Final::Ok();
    };
  };
  for (const char* name : {"+CGMI", "+CGMM", "+CGMR", "+CGSN"})
    commands.Add(name, identity(name, false));
  commands.Add("+CIMI", identity("+CIMI", true));
  // AT^SCID: the SIM card's number, readable without its PIN.
  commands.Add("^SCID", CommandForm::kAction, [this](Exchange& x) {
    x.Line("^SCID: " + state_.SimNumber);
    return Final::Ok();
  });
  // Registered without a form, so one handler gets them all: the test form lists the ranges, the
  // action form reports, and query and set end in an error.
  commands.Add("+CBC", [this](Exchange& x) {
    if (x.Cmd().Form == CommandForm::kTest) {
      x.Line("+CBC: (0-3),(0-100)");
      return Final::Ok();
    }
    if (x.Cmd().Form != CommandForm::kAction) return Final::Error();
    x.Line("+CBC: " + std::to_string(state_.BatteryConnection) + "," +
           std::to_string(state_.BatteryLevel));
    return Final::Ok();
  });
  // AT+CSCA? -> +CSCA: "<number>",<type>; AT+CSCA="<number>"[,<type>]
  // (TS 27.005 3.3.1).
  commands.Add("+CSCA", [this](Exchange& x) {
    switch (x.Cmd().Form) {
      case CommandForm::kTest:
        return Final::Ok();
      case CommandForm::kQuery: {
        // The type is worked out from the number rather than stored: "+420603052000" gives 145,
        // and the same digits without the plus give 129.
        const std::string& number = state_.ServiceCentre;
        x.Line("+CSCA: " + Quoted(PlainToTe(number, x.TeCharset())) + "," +
               (number.starts_with("+") ? "145" : "129"));
        return Final::Ok();
      }
      case CommandForm::kSet: {
        Params params = x.Parameters();
        const std::string number = TeToPlain(params.Text(0), x.TeCharset()).value_or("");
        // Text that cannot be converted has become "" above, so the empty check covers it together
        // with a missing number. The limit of 20 characters includes a leading plus.
        if (!params.Valid() || params.Count() > 2 || number.empty() || number.size() > 20)
          return Final::Cms(kCmsOperationNotAllowed);
        for (char c : number.substr(number.starts_with("+") ? 1 : 0))
          if (c < '0' || c > '9') return Final::Cms(kCmsOperationNotAllowed);
        state_.ServiceCentre = number;
        return Final::Ok();
      }
      default:
        return Final::Error();
    }
  });
  commands.Add("+CSQ", [this](Exchange& x) {
    if (x.Cmd().Form == CommandForm::kTest) {
      x.Line("+CSQ: (0-31,99),(0-7,99)");
      return Final::Ok();
    }
    if (x.Cmd().Form != CommandForm::kAction) return Final::Error();
    x.Line("+CSQ: " + std::to_string(state_.Signal) + "," + std::to_string(state_.BitErrors));
    return Final::Ok();
  });
}

// Lines: "identity "<maker>" "<model>" "<firmware>" "<imei>" "<imsi>" "<iccid>"",
// "battery <connection> <level>", "signal <rssi> <ber>", "centre "<number>"".
void StatusArea::Save(std::vector<std::string>& lines) const {
  const StatusState& s = state_;
  // Quoting keeps a value with blanks as one word. Unquoted, "REVISION 1.07" would split in two
  // and Load would count eight words instead of seven.
  lines.push_back("identity " + Quoted(s.Manufacturer) + " " + Quoted(s.Model) + " " +
                  Quoted(s.Firmware) + " " + Quoted(s.Imei) + " " + Quoted(s.Imsi) + " " +
                  Quoted(s.SimNumber));
  lines.push_back("battery " + std::to_string(s.BatteryConnection) + " " +
                  std::to_string(s.BatteryLevel));
  lines.push_back("signal " + std::to_string(s.Signal) + " " + std::to_string(s.BitErrors));
  lines.push_back("centre " + Quoted(s.ServiceCentre));
}

// Works on a copy that replaces state_ only after the last line has passed, so a refused section
// changes nothing. Kinds of line that are absent keep their present values.
bool StatusArea::Load(const std::vector<std::string>& lines) {
  StatusState s = state_;
  for (const std::string& line : lines) {
    const auto words = SplitWords(line);
    if (!words || words->empty()) return false;
    const std::vector<std::string>& w = *words;
    if (w[0] == "identity" && w.size() == 7) {
      s.Manufacturer = w[1];
      s.Model = w[2];
      s.Firmware = w[3];
      s.Imei = w[4];
      s.Imsi = w[5];
      s.SimNumber = w[6];
    } else if (w[0] == "centre" && w.size() == 2) {
      s.ServiceCentre = w[1];
    } else if ((w[0] == "battery" || w[0] == "signal") && w.size() == 3) {
      const auto first = DecimalWord(w[1]);
      const auto second = DecimalWord(w[2]);
      // One check serves both kinds of line: 99 lets through an unknown signal, 100 a full
      // battery. DecimalWord takes no sign, so no lower bound is needed.
      if (!first || !second || *first > 99 || *second > 100) return false;
      if (w[0] == "battery") {
        s.BatteryConnection = *first;
        s.BatteryLevel = *second;
      } else {
        s.Signal = *first;
        s.BitErrors = *second;
      }
    } else {
      return false;
    }
  }
  state_ = std::move(s);
  return true;
}

// The area keeps a reference to the phone, which must therefore outlive it.
std::unique_ptr<Area> MakeStatusArea(Phone& phone) {
  return std::make_unique<StatusArea>(phone);
}

}  // namespace phonesim

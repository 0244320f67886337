// USSD of the simulated network (AT+CUSD).
#include "sim/ussd.h"

#include <memory>

#include "sim/charsets.h"
#include "sim/phone.h"

namespace phonesim {
namespace {

// TS 23.038 5: the GSM 7-bit alphabet (language unspecified), UCS2, 8-bit.
constexpr int kDcsGsm = 15;
// Requests are taken in kDcsGsm alone; this value and the next serve only for answers.
constexpr int kDcsUcs2 = 72;
constexpr int kDcsData = 68;

}  // namespace

void UssdArea::Register(CommandTable& commands) {
  commands.Add("+CUSD", CommandForm::kTest, Answering([] { return "+CUSD: (0-2)"; }));
  commands.Add("+CUSD", CommandForm::kQuery,
               Answering([this] { return std::string("+CUSD: ") + (presentation_ ? "1" : "0"); }));
  commands.Add("+CUSD", CommandForm::kSet, [this](Exchange& x) {
    const Params params = x.Parameters();
    // An omitted first parameter means 0, while a malformed one becomes -1 and is refused below.
    const int64_t n = params.Has(0) ? params.NumberOr(0, -1) : 0;
    const int64_t dcs = params.NumberOr(2, kDcsGsm);
    if (!params.Valid() || params.Count() > 3 || n < 0 || n > 2 || (params.Has(1) && n == 2))
      return Final::Error();
    // Returns before the assignment below, so cancelling leaves presentation_ as it was.
    if (n == 2) return Final::Ok();  // the session is cancelled
    presentation_ = n == 1;
    if (!params.Has(1)) return Final::Ok();
    const Profile profile = x.GetProfile();
    const std::optional<std::string> code = TeToGsm(params.Text(1), x.TeCharset(), profile);
    if (!code || dcs != kDcsGsm) return Final::Cme(kCmeInvalidCharacters);
    // Goes from the terminal's character set through GSM to UTF-8, so the comparisons below hold
    // whichever set is chosen.
    const std::string request = UnicodeToUtf8(GsmToUnicode(*code, profile));
    // Recorded even when presentation is off and no answer follows.
    Requests.push_back(request);
    if (!presentation_) return Final::Ok();
    std::string answer = "+CUSD: 4";
    auto text = [](std::string_view value, int scheme) {
      return "+CUSD: 0," + Quoted(value) + "," + std::to_string(scheme);
    };
    // The GSM answer is dereferenced unchecked, so kGsmAnswer must stay within the GSM alphabet. A
    // code that matches no branch keeps the +CUSD: 4 set above.
    if (request == "*100#")
      answer =
          text(GsmToTe(*UnicodeToGsm(Utf8ToUnicode(kGsmAnswer), profile), x.TeCharset(), profile),
               kDcsGsm);
    else if (request == "*101#")
      answer = text(UnicodeToUcs2Hex(Utf8ToUnicode(kUcs2Answer)), kDcsUcs2);
    else if (request == "*102#")
      answer = text(ToHex(kDataAnswer), kDcsData);
    // The switch decides whether the answer comes ahead of the final OK or follows it.
    if (x.GetPhone().GetSwitches().UssdBeforeOk)
      x.Line(answer);
    else
      x.After(answer);
    return Final::Ok();
  });
}

// The area keeps no phone; its handlers reach it through the Exchange.
std::unique_ptr<Area> MakeUssdArea(Phone&) {
  return std::make_unique<UssdArea>();
}

}  // namespace phonesim

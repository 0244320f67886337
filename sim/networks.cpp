// Networks and preferred operators of the simulated phone (AT+COPS, AT+COPN,
// AT^SPLR, AT^SPLW; AT+CGREG, AT+CGATT on the generic modem).
#include "sim/networks.h"

#include <memory>

#include "sim/charsets.h"
#include "sim/phone.h"

namespace phonesim {

namespace {

// Takes unsigned decimals of one to nine digits. The length limit keeps the value at 999999999 or
// less, so std::stoi on an accepted text stays within a 32-bit int and does not throw. A sign or a
// space is refused.
bool IsNumber(const std::string& text) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string Range(int first, int last) {
  return "(" + std::to_string(first) + "-" + std::to_string(last) + ")";
}

}  // namespace

// Gives the first network with Status 2, or null when there is none, as after seeding with
// Seed::kEmpty. The pointer leads into Available, so it must not be kept across a change of that
// list.
const SimNetwork* NetworksArea::Current() const {
  for (const SimNetwork& network : Available)
    if (network.Status == 2) return &network;
  return nullptr;
}

void NetworksArea::Register(CommandTable& commands) {
  // TS 27.007 7.3: the search result, then the supported modes and formats.
  // Each network is (<stat>,long,short,numeric[,<AcT>]); the generic modem
  // gives the access technology, 0 (GSM), as current modems do, the maker's
  // older phone leaves it out.
  commands.Add("+COPS", CommandForm::kTest, [this](Exchange& x) {
    const std::string technology = x.GetProfile() == Profile::kGeneric ? ",0" : "";
    std::string line = "+COPS: ";
    for (const SimNetwork& n : Available)
      line += "(" + std::to_string(n.Status) + "," + Quoted(PlainToTe(n.LongName, x.TeCharset())) +
              "," + Quoted(PlainToTe(n.ShortName, x.TeCharset())) + ",\"" + std::to_string(n.Code) +
              "\"" + technology + "),";
    // The entries built above each end in a comma, so the one added here leaves an empty field
    // between the networks and the two lists, as in "23102",0),,(0,1,3,4),(0,1,2).
    x.Line(line + ",(0,1,3,4),(0,1,2)");
    return Final::Ok();
  });
  commands.Add("+COPS", CommandForm::kQuery, [this](Exchange& x) {
    const SimNetwork* current = Current();
    // Without a current network the answer is the mode alone, since there is no name to show in
    // the chosen format.
    if (current == nullptr) {
      x.Line("+COPS: " + std::to_string(Mode));
      return Final::Ok();
    }
    // With the first seeded network current, format 2 gives its code "23001" as it stands, while
    // formats 1 and 0 pass the short or long name through the terminal's character set.
    std::string name = Format == 2   ? "\"" + std::to_string(current->Code) + "\""
                       : Format == 1 ? Quoted(PlainToTe(current->ShortName, x.TeCharset()))
                                     : Quoted(PlainToTe(current->LongName, x.TeCharset()));
    x.Line("+COPS: " + std::to_string(Mode) + "," + std::to_string(Format) + "," + name);
    return Final::Ok();
  });
  commands.Add("+COPS", CommandForm::kSet, [this](Exchange& x) {
    Params p = x.Parameters();
    auto mode = p.Number(0);
    // An omitted format keeps the one in force, so AT+COPS=0 changes the mode but not the form of
    // later answers. Mode and format are both checked before either is stored.
    auto format = p.Has(1) ? p.Number(1) : std::optional<int64_t>(Format);
    if (!p.Valid() || !mode || *mode < 0 || *mode > 4 || *mode == 2 || !format || *format < 0 ||
        *format > 2)
      return Final::Cme(kCmeOperationNotAllowed);
    if (*mode == 1 || *mode == 4) {
      std::string wanted = TeToPlain(p.Text(2), x.TeCharset()).value_or("");
      SimNetwork* chosen = nullptr;
      // The wanted text may be the long name, the short name or the code in digits, compared
      // exactly. The loop has no break, so of several matches the last one is taken.
      for (SimNetwork& n : Available)
        if (wanted == n.LongName || wanted == n.ShortName || wanted == std::to_string(n.Code))
          chosen = &n;
      // Refused before any Status is touched, so a failed selection leaves the current network as
      // it was.
      if (chosen == nullptr || chosen->Status == 3) return Final::Cme(kCmeNotFound);
      // The old current network goes back to available before the chosen one becomes current. In
      // the other order this loop would demote the new one too, and Current() would find nothing.
      for (SimNetwork& n : Available)
        if (n.Status == 2) n.Status = 1;
      chosen->Status = 2;
    }
    // Mode 4 (manual, else automatic) is kept as 1, as the selection has succeeded by now; mode 3
    // sets the format and leaves Mode alone. Mode therefore ends up 0 or 1, the range Load
    // accepts.
    if (*mode != 3) Mode = *mode == 4 ? 1 : static_cast<int>(*mode);
    Format = static_cast<int>(*format);
    return Final::Ok();
  });
  // AT+CGREG=<n> and AT+CGATT=<state> (TS 27.007 10.1.20, 10.1.9): the
  // packet domain of a current modem; the maker's phone has none.
  auto generic = [](Handler handler) {
    // The profile is checked when the command runs, not when it is registered. The maker's phone
    // thus has an entry for these commands and answers plain ERROR, without Dispatch noting them
    // as unknown.
    return [handler = std::move(handler)](Exchange& x) {
      return x.GetProfile() == Profile::kGeneric ? handler(x) : Final::Error();
    };
  };
  commands.Add("+CGREG", CommandForm::kTest, generic(Answering([] { return "+CGREG: (0-2)"; })));
  commands.Add("+CGREG", CommandForm::kQuery, generic([this](Exchange& x) {
                 const CoreState& core = x.GetPhone().Core();
                 // The packet status follows the circuit registration, but drops to 0 while
                 // detached or without full functionality. After AT+CGATT=0 the query reports 0
                 // even though core.Registration is still 1.
                 const int stat = Attached && core.Functionality == 1 ? core.Registration : 0;
                 std::string line =
                     "+CGREG: " + std::to_string(CgregMode) + "," + std::to_string(stat);
                 // The area and cell are added in mode 2 and when registered at home (1) or
                 // roaming (5), the same condition as for +CREG.
                 if (CgregMode == 2 && (stat == 1 || stat == 5))
                   line += "," + x.GetPhone().LocationText();
                 x.Line(line);
                 return Final::Ok();
               }));
  commands.Add("+CGREG", CommandForm::kSet, generic([this](Exchange& x) {
                 const Params p = x.Parameters();
                 // The default -1 lies outside 0..2, so a missing number is refused by the same
                 // range check as a wrong one.
                 const int64_t n = p.NumberOr(0, -1);
                 if (!p.Valid() || p.Count() != 1 || n < 0 || n > 2)
                   return Final::Cme(kCmeOperationNotSupported);
                 CgregMode = static_cast<int>(n);
                 return Final::Ok();
               }));
  commands.Add("+CGATT", CommandForm::kTest, generic(Answering([] { return "+CGATT: (0,1)"; })));
  commands.Add(
      "+CGATT", CommandForm::kQuery,
      generic(Answering([this] { return std::string("+CGATT: ") + (Attached ? "1" : "0"); })));
  commands.Add("+CGATT", CommandForm::kSet, generic([this](Exchange& x) {
                 const Params p = x.Parameters();
                 const int64_t state = p.NumberOr(0, -1);
                 if (!p.Valid() || p.Count() != 1 || (state != 0 && state != 1))
                   return Final::Cme(kCmeOperationNotSupported);
                 Attached = state == 1;
                 return Final::Ok();
               }));
  // TS 27.007 7.21: the operator names the phone knows.
  commands.Add("+COPN", CommandForm::kAction, [this](Exchange& x) {
    for (const auto& [code, name] : Known)
      x.Line("+COPN: \"" + std::to_string(code) + "\"," + Quoted(PlainToTe(name, x.TeCharset())));
    return Final::Ok();
  });
  commands.Add("+COPN", CommandForm::kTest, [](Exchange&) { return Final::Ok(); });
  // The maker's preferred-operator list: AT^SPLR=<first>,<last> reads,
  // AT^SPLW=<pos>[,"<code>"] writes or empties one position.
  commands.Add("^SPLR", CommandForm::kTest, [this](Exchange& x) {
    x.Line("^SPLR: " + Range(PreferredFirst, PreferredLast));
    return Final::Ok();
  });
  commands.Add("^SPLR", CommandForm::kSet, [this](Exchange& x) {
    Params p = x.Parameters();
    auto first = p.Number(0);
    // A single number reads one position: AT^SPLR=2 is taken as 2,2.
    auto last = p.Has(1) ? p.Number(1) : first;
    if (!p.Valid() || !first || !last || *first < PreferredFirst || *last > PreferredLast ||
        *first > *last)
      return Final::Cme(kCmeInvalidIndex);
    // The map gives the positions in rising order, and empty ones are left out. With the seeded
    // list AT^SPLR=2,8 prints positions 2 and 3 and then OK.
    for (const auto& [position, code] : Preferred)
      if (position >= *first && position <= *last)
        x.Line("^SPLR: " + std::to_string(position) + ",\"" + std::to_string(code) + "\"");
    return Final::Ok();
  });
  commands.Add("^SPLW", CommandForm::kTest, [this](Exchange& x) {
    x.Line("^SPLW: " + Range(PreferredFirst, PreferredLast));
    return Final::Ok();
  });
  commands.Add("^SPLW", CommandForm::kSet, [this](Exchange& x) {
    Params p = x.Parameters();
    auto position = p.Number(0);
    if (!p.Valid() || !position || *position < PreferredFirst || *position > PreferredLast)
      return Final::Cme(kCmeInvalidIndex);
    // Without a code the position is emptied; one that is empty already still answers OK.
    if (!p.Has(1)) {
      Preferred.erase(static_cast<int>(*position));
      return Final::Ok();
    }
    std::string code = p.Text(1);
    // Five digits are required, three for the country and two for the network, as in
    // SimNetwork::Code. The digit check also has to come before std::stoi, which throws on text
    // that does not start with a number.
    if (!IsNumber(code) || code.size() != 5) return Final::Cme(kCmeInvalidCharacters);
    Preferred[static_cast<int>(*position)] = std::stoi(code);
    return Final::Ok();
  });
}

// Fills the operator table for either seed; with Seed::kEmpty the search result and the preferred
// list stay empty. The lists are cleared first, so seeding again does not add to them.
void NetworksArea::SeedState(Seed seed) {
  Available.clear();
  Known.clear();
  Preferred.clear();
  Mode = 0;
  Format = 0;
  // The operator table a phone of its time carries, abridged.
  Known = {{20201, "GR COSMOTE"},   {20408, "NL KPN"},        {20601, "BEL PROXIMUS"},
           {20801, "F ORANGE"},     {21401, "E VODAFONE"},    {21670, "H VODAFONE"},
           {21901, "HR CRONET"},    {22201, "I TIM"},         {22801, "SWISS GSM"},
           {23001, "T-Mobile CZ"},  {23002, "EUROTEL PRAHA"}, {23003, "OSKAR"},
           {23101, "ORANGE SK"},    {23102, "EUROTEL SK"},    {23201, "A1"},
           {23203, "T-Mobile A"},   {23410, "O2 - UK"},       {23801, "DK TDC MOBIL"},
           {24001, "S TELIA"},      {24201, "N TELENOR"},     {24405, "FI ELISA"},
           {25001, "MTS-RUS"},      {26001, "PLUS GSM"},      {26002, "ERA"},
           {26201, "T-Mobile D"},   {26202, "Vodafone D2"},   {26801, "P VODAFONE"},
           {27201, "IRL VODAFONE"}, {28601, "TR TURKCELL"},   {29340, "SI.MOBIL"},
           {31026, "T-Mobile USA"}};
  if (seed == Seed::kEmpty) return;
  Available = {{2, "T-Mobile CZ", "TMO CZ", 23001},
               {1, "EUROTEL PRAHA", "EUROTEL", 23002},
               {1, "OSKAR", "OSKAR", 23003},
               {3, "EUROTEL SK", "ET SK", 23102}};
  Preferred = {{1, 23001}, {2, 26201}, {3, 23201}};
}

// Writes one item a line, its kind first. Names are quoted because they may hold spaces: available
// 2 23001 "T-Mobile CZ" "TMO CZ" has to come back from SplitWords as five words. Format, CgregMode
// and Attached are not saved.
void NetworksArea::Save(std::vector<std::string>& lines) const {
  lines.push_back("mode " + std::to_string(Mode));
  lines.push_back("range " + std::to_string(PreferredFirst) + " " + std::to_string(PreferredLast));
  for (const SimNetwork& n : Available)
    lines.push_back("available " + std::to_string(n.Status) + " " + std::to_string(n.Code) + " " +
                    Quoted(n.LongName) + " " + Quoted(n.ShortName));
  for (const auto& [code, name] : Known)
    lines.push_back("known " + std::to_string(code) + " " + Quoted(name));
  for (const auto& [position, code] : Preferred)
    lines.push_back("preferred " + std::to_string(position) + " " + std::to_string(code));
}

bool NetworksArea::Load(const std::vector<std::string>& lines) {
  // Everything is read into a separate area and moved over at the end, so a bad line returns false
  // with this area unchanged.
  NetworksArea loaded;
  for (const std::string& line : lines) {
    auto words = SplitWords(line);
    if (!words || words->empty()) return false;
    const auto& w = *words;
    // Gives -1 for a word that is no number, which the range checks below refuse. It indexes w
    // directly, so each condition must test w.size() before calling it.
    auto number = [&](size_t i) { return IsNumber(w[i]) ? std::stoi(w[i]) : -1; };
    if (w[0] == "mode" && w.size() == 2 && number(1) >= 0 && number(1) <= 1) {
      loaded.Mode = number(1);
    } else if (w[0] == "range" && w.size() == 3 && number(1) >= 0 && number(2) >= number(1)) {
      loaded.PreferredFirst = number(1);
      loaded.PreferredLast = number(2);
    } else if (w[0] == "available" && w.size() == 5 && number(1) >= 0 && number(1) <= 3 &&
               number(2) >= 0) {
      // The saved line has the code before the names, while SimNetwork has it last, hence the
      // changed order of the words.
      loaded.Available.push_back({number(1), w[3], w[4], number(2)});
    } else if (w[0] == "known" && w.size() == 3 && number(1) >= 0) {
      loaded.Known.emplace_back(number(1), w[2]);
    } else if (w[0] == "preferred" && w.size() == 3 && number(1) >= 0 && number(2) >= 0) {
      loaded.Preferred[number(1)] = number(2);
    } else {
      return false;
    }
  }
  Available = std::move(loaded.Available);
  Known = std::move(loaded.Known);
  Preferred = std::move(loaded.Preferred);
  PreferredFirst = loaded.PreferredFirst;
  PreferredLast = loaded.PreferredLast;
  Mode = loaded.Mode;
  return true;
}

// The phone is not needed here, as the handlers reach it through the Exchange they are given.
std::unique_ptr<Area> MakeNetworksArea(Phone& phone) {
  (void)phone;
  return std::make_unique<NetworksArea>();
}

}  // namespace phonesim

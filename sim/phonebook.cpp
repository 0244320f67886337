// The phonebook memories of the simulated phone (AT+CPBS, AT+CPBR, AT+CPBW).
#include "sim/phonebook.h"

#include <iterator>
#include <memory>

#include "sim/charsets.h"
#include "sim/phone.h"
#include "sim/security.h"

namespace phonesim {
namespace {

// Answers the phonebook commands from a list of memories, each a sparse map from position to
// number, type and name. SeedState or Load fills that list for the phone's profile, and Register
// ties the three handlers to the command table. The current memory is kept by its code, and each
// handler looks it up again instead of holding a pointer, because seeding and loading replace the
// whole list. Whether a SIM memory opens depends on state kept in SecurityArea. Names are stored
// in UTF-8 and converted from and to the terminal's character set as commands arrive and answers
// leave.
struct DemoEntry {
  const char* code;
  // Must lie within 1 to Size of its memory: SeedState stores it without a check.
  int index;
  const char* number;
  const char* name;
};

// SIM and phone memories of the demo phone: gaps, VIP marks ("!" after the
// name), Czech letters the alphabet has, and the codes that go escaped.
constexpr DemoEntry kMakerDemo[] = {
    {"SM", 1, "+420603123456", "Jana Horáková"},
    {"SM", 2, "+420602987654", "Tomás Marek"},
    {"SM", 3, "0223456789", "Kino Svetozor"},
    {"SM", 5, "+420731555666", "Jan !"},
    {"SM", 6, "+420777000111", "Maminka!"},
    {"SM", 7, "+421905123456", "Ondrej Kovác"},
    {"SM", 9, "*100#", "Kredit"},
    {"SM", 10, "+420608111222", "Servis_Auto"},
    {"SM", 12, "+420604333444", "Hotel \"Praha\""},
    {"SM", 13, "+420605444555", "@Firma s.r.o."},
    {"SM", 15, "+420606555666", "Pizza $"},
    {"SM", 16, "+420607666777", "Öko Servis"},
    {"SM", 20, "+420720123123", "Iveta Nováková"},
    {"SM", 21, "+420721456456", "Zdenek Dvorák"},
    {"SM", 22, "+420722789789", "Lenka Ondrácková"},
    {"SM", 25, "112", "Tísnové volání"},
    {"ME", 1, "+420241414141", "Kancelár"},
    {"ME", 2, "+420602111333", "Pavel Novotny"},
    {"ME", 3, "+420737222444", "Lékar MUDr. Bílá"},
    {"ME", 5, "+420739888999", "Babicka!"},
    {"ME", 6, "+49301234567", "Günter Müller"},
    {"ME", 8, "+36123456789", "Éva Kovács"},
    {"ME", 9, "+420603123456", "Jana - práce"},
    {"ON", 1, "+420603999888", "Vlastní"},
    {"FD", 1, "+420603123456", "Jana"},
    {"FD", 2, "112", "Tísnová linka"},
};

// Position 3 of "SM" is free here, so a write without an index has a gap to find before the end of
// the list.
constexpr DemoEntry kGenericDemo[] = {
    {"SM", 1, "+420603123456", "Jana Horakova"}, {"SM", 2, "+420602987654", "Tomas Marek"},
    {"SM", 4, "+420731555666", "Jan !"},         {"SM", 5, "*100#", "Kredit"},
    {"ON", 1, "+420603999888", "Modem"},
};

// Calls, oldest first: each goes to the top of its list.
struct DemoCall {
  const char* code;
  const char* number;
};
// The order decides the positions. The three "RC" calls end up as 1 = +420602987654, 2 =
// +420721456456, 3 = +420603123456. "DC" rows vanish on the generic profile, which has no such
// memory.
constexpr DemoCall kDemoCalls[] = {
    {"RC", "+420603123456"}, {"MC", "+420777000111"}, {"DC", "0223456789"},
    {"RC", "+420721456456"}, {"DC", "+420602987654"}, {"LD", "+420602987654"},
    {"MC", "+420608765432"}, {"RC", "+420602987654"}, {"DC", "+420603123456"},
};

// Builds the empty memories of a profile. Their order here is the order in which AT+CPBS=? lists
// them. NumberLength is not set, so each keeps the default of 40. Both profiles must have "SM",
// since SeedState and ResetMemories select it without looking it up.
std::vector<PhonebookMemory> MemoriesOf(Profile profile) {
  auto memory = [](const char* code, int size, int nameLength, bool onSim, bool writable) {
    PhonebookMemory m;
    m.Code = code;
    m.Size = size;
    m.NameLength = nameLength;
    m.OnSim = onSim;
    m.Writable = writable;
    return m;
  };
  if (profile == Profile::kGeneric) {
    return {memory("SM", 100, 16, true, true),  memory("FD", 10, 14, true, true),
            memory("ON", 4, 14, true, true),    memory("LD", 10, 16, true, false),
            memory("MC", 10, 16, false, false), memory("RC", 10, 16, false, false)};
  }
  return {memory("FD", 10, 14, true, true),   memory("SM", 250, 18, true, true),
          memory("ON", 2, 14, true, true),    memory("ME", 100, 30, false, true),
          memory("LD", 10, 18, true, false),  memory("MC", 10, 30, false, false),
          memory("RC", 10, 30, false, false), memory("DC", 10, 30, false, false)};
}

// An empty string passes, so a caller that needs at least one digit must test for that itself.
bool DialChars(std::string_view number) {
  for (char c : number)
    if (!((c >= '0' && c <= '9') || c == '+' || c == '*' || c == '#' || c == 'p' || c == 'P' ||
          c == 'w' || c == 'W'))
      return false;
  return true;
}

// "(1-<size>),<number length>,[<types>,]<name length>" of the test forms.
std::string Limits(const PhonebookMemory& memory, std::string_view types) {
  // The caller passes its own trailing comma in types. For "SM" on the maker profile, reading
  // gives "(1-250),40,18" and writing gives "(1-250),40,(129,145,161),18".
  return "(1-" + std::to_string(memory.Size) + ")," + std::to_string(memory.NumberLength) + "," +
         std::string(types) + std::to_string(memory.NameLength);
}

}  // namespace

// Case does not matter in the code asked for, but the stored codes must be upper case to match.
// The pointer leads into memories_ and dangles once SeedState or Load replaces the vector.
PhonebookMemory* PhonebookArea::Find(std::string_view code) {
  const std::string upper = UpperAscii(code);
  for (PhonebookMemory& memory : memories_)
    if (memory.Code == upper) return &memory;
  return nullptr;
}

void PhonebookArea::SeedState(Seed seed) {
  memories_ = MemoriesOf(phone_.GetProfile());
  selected_ = "SM";
  // The memories have been rebuilt by now, so an empty seed still leaves them all present, just
  // without entries.
  if (seed == Seed::kEmpty) return;
  const bool generic = phone_.GetProfile() == Profile::kGeneric;
  auto add = [this](const DemoEntry& e) {
    // An entry whose memory the profile lacks is dropped silently.
    if (PhonebookMemory* memory = Find(e.code)) {
      const std::string number = e.number;
      memory->Slots[e.index] = {number, number.starts_with("+") ? 145 : 129, e.name};
    }
  };
  if (generic) {
    for (const DemoEntry& e : kGenericDemo) add(e);
  } else {
    for (const DemoEntry& e : kMakerDemo) add(e);
  }
  // Calls come after the entries because AddCall copies the name from "ME" or "SM" at the moment
  // of the call.
  for (const DemoCall& call : kDemoCalls) AddCall(call.code, call.number);
}

// Writes to the memory whatever its Writable flag says, since that flag concerns AT+CPBW only. A
// repeated number is not merged: each call takes a position of its own.
void PhonebookArea::AddCall(std::string_view code, std::string_view number) {
  PhonebookMemory* memory = Find(code);
  if (memory == nullptr || memory->Size <= 0) return;
  // The name the phone knows for the number, from its own memories.
  std::string name;
  // "ME" is searched first and the first name that is not empty wins. On the maker profile
  // +420603123456 therefore shows as "Jana - práce" from "ME", not as the "SM" name. A number
  // found in neither keeps an empty name.
  for (const char* book : {"ME", "SM"}) {
    if (PhonebookMemory* known = Find(book)) {
      for (const auto& [index, slot] : known->Slots)
        if (slot.Number == number && name.empty()) name = slot.Name;
    }
  }
  // A second map takes the moved entries, as shifting keys in place would overwrite neighbours.
  // Each goes down by one and the one at Size falls off: in a list of 10, position 9 becomes 10
  // and the old 10 is dropped.
  std::map<int, PhonebookSlot> shifted;
  for (auto& [index, slot] : memory->Slots)
    if (index + 1 <= memory->Size) shifted[index + 1] = std::move(slot);
  const std::string text(number);
  shifted[1] = {text, text.starts_with("+") ? 145 : 129, name};
  memory->Slots = std::move(shifted);
}

void PhonebookArea::ClearDialled() {
  for (const char* code : {"DC", "LD"})
    if (PhonebookMemory* memory = Find(code)) memory->Slots.clear();
}

// Compares the text exactly, so a number stored with its +420 prefix does not match the same
// number dialled without it.
bool PhonebookArea::InFixedDialling(std::string_view number) const {
  for (const PhonebookMemory& memory : memories_) {
    if (memory.Code != "FD") continue;
    for (const auto& [index, slot] : memory.Slots)
      if (slot.Number == number) return true;
  }
  return false;
}

// Sets cme only for a SIM memory, so callers start it at 0. Without a security area the SIM counts
// as open.
bool PhonebookArea::Locked(const PhonebookMemory& memory, int& cme) const {
  if (!memory.OnSim) return false;
  const auto* security = phone_.Get<SecurityArea>();
  cme = security ? security->SimRefusal() : 0;
  return cme != 0;
}

std::string PhonebookArea::Entry(int index, const PhonebookSlot& slot, Charset charset) const {
  const Profile profile = phone_.GetProfile();
  // Only the generic profile hex-encodes the number under UCS2; the maker profile sends it plain
  // while the name is still encoded.
  const bool hexNumber = charset == Charset::kUcs2 && profile == Profile::kGeneric;
  return "+CPBR: " + std::to_string(index) + "," +
         Quoted(hexNumber ? PlainToTe(slot.Number, charset) : slot.Number) + "," +
         std::to_string(slot.Type) + "," +
         Quoted(UnicodeToTe(Utf8ToUnicode(slot.Name), charset, profile));
}

void PhonebookArea::Register(CommandTable& commands) {
  // The handlers capture this, so they must not run after the area is destroyed.
  commands.Add("+CPBS", [this](Exchange& x) { return SelectOrReport(x); });
  commands.Add("+CPBR", [this](Exchange& x) { return ReadPositions(x); });
  commands.Add("+CPBW", [this](Exchange& x) { return WritePosition(x); });
}

// AT+CPBS=? lists the memories, AT+CPBS? reports the selected one with its
// used and total positions, AT+CPBS="<code>" selects.
Final PhonebookArea::SelectOrReport(Exchange& x) {
  switch (x.Cmd().Form) {
    case CommandForm::kTest: {
      std::string list;
      for (const PhonebookMemory& memory : memories_)
        list += (list.empty() ? "" : ",") + Quoted(memory.Code);
      x.Line("+CPBS: (" + list + ")");
      return Final::Ok();
    }
    case CommandForm::kQuery: {
      PhonebookMemory* memory = Find(selected_);
      if (memory == nullptr) return Final::Cme(kCmeOperationNotSupported);
      int cme = 0;
      // A locked SIM cannot be read, so none of its positions count as used.
      const size_t used = Locked(*memory, cme) ? 0 : memory->Slots.size();
      x.Line("+CPBS: " + Quoted(memory->Code) + "," + std::to_string(used) + "," +
             std::to_string(memory->Size));
      return Final::Ok();
    }
    case CommandForm::kSet: {
      Params params = x.Parameters();
      if (!params.Valid() || params.Count() != 1) return Final::Error();
      PhonebookMemory* memory = Find(params.Text(0));
      if (memory == nullptr) return Final::Cme(kCmeOperationNotSupported);
      // Takes the memory's own spelling, so "me" is reported back as "ME". A locked SIM memory can
      // be selected; the refusal comes when it is read or written. An unknown code has returned
      // above and leaves the selection alone.
      selected_ = memory->Code;
      return Final::Ok();
    }
    default:
      return Final::Error();
  }
}

// AT+CPBR=?, AT+CPBR=<index>, AT+CPBR=<first>,<last>; empty positions give
// no line. Names go in the TE character set (AT+CSCS).
Final PhonebookArea::ReadPositions(Exchange& x) {
  PhonebookMemory* memory = Find(selected_);
  if (memory == nullptr) return Final::Cme(kCmeOperationNotSupported);
  if (x.Cmd().Form == CommandForm::kTest) {
    x.Line("+CPBR: " + Limits(*memory, ""));
    return Final::Ok();
  }
  if (x.Cmd().Form != CommandForm::kSet) return Final::Error();
  Params params = x.Parameters();
  if (!params.Valid() || params.Count() > 2) return Final::Error();
  const std::optional<int64_t> first = params.Number(0);
  // A single index is treated as a range of one, so both forms share the lookup below.
  const std::optional<int64_t> last = params.Count() == 2 ? params.Number(1) : first;
  if (!first || !last) return Final::Error();
  int cme = 0;
  // Tested before the range, so a locked SIM gives its own error even for an index that does not
  // exist.
  if (Locked(*memory, cme)) return Final::Cme(cme);
  // Keeps both values within int for the casts below, and first no greater than last, without
  // which begin could lie past end and the distance would be meaningless.
  if (*first < 1 || *last < *first || *last > memory->Size) return Final::Cme(kCmeInvalidIndex);
  const Switches& switches = phone_.GetSwitches();
  // Only the form with two parameters is refused, even when both are equal; a client can still
  // read positions one by one.
  if (params.Count() == 2 && switches.RangesRefused) return Final::Error();
  // The bounds skip gaps: on the maker demo "SM", 3 to 6 finds positions 3, 5 and 6, three lines
  // for four positions.
  const auto begin = memory->Slots.lower_bound(static_cast<int>(*first));
  const auto end = memory->Slots.upper_bound(static_cast<int>(*last));
  auto count = std::distance(begin, end);
  // Rounds up, so three entries give two lines and a single one is still sent. The answer still
  // ends in OK, so the client gets no sign that entries are left out.
  if (params.Count() == 2 && switches.HalfRanges) count = (count + 1) / 2;
  bool any = false;
  for (auto it = begin; count-- > 0; ++it) {
    x.Line(Entry(it->first, it->second, x.TeCharset()));
    any = true;
  }
  // TS 27.007 allows "not found" for a location that holds nothing.
  if (!any && phone_.GetSwitches().NotFoundForEmpty) return Final::Cme(kCmeNotFound);
  return Final::Ok();
}

// AT+CPBW=<index>[,"<number>"[,<type>[,"<name>"]]]; the index alone, or no
// number and no name, empties the position; no index takes the first free
// one.
Final PhonebookArea::WritePosition(Exchange& x) {
  PhonebookMemory* memory = Find(selected_);
  if (memory == nullptr) return Final::Cme(kCmeOperationNotSupported);
  if (x.Cmd().Form == CommandForm::kTest) {
    x.Line("+CPBW: " + Limits(*memory, "(129,145,161),"));
    return Final::Ok();
  }
  if (x.Cmd().Form != CommandForm::kSet) return Final::Error();
  Params params = x.Parameters();
  if (!params.Valid()) return Final::Cme(kCmeInvalidCharacters);
  if (params.Count() > 4) return Final::Error();
  int cme = 0;
  // Comes after the test form, which therefore answers even while the SIM is locked.
  if (Locked(*memory, cme)) return Final::Cme(cme);
  if (memory->Code == "FD") {
    auto* security = phone_.Get<SecurityArea>();
    // Pin2Refusal also marks PIN2 as wanted, so it is called for "FD" alone and only once the SIM
    // itself is open. Erasing needs PIN2 too, as this precedes the erase.
    if (const int refusal = security ? security->Pin2Refusal() : 0) return Final::Cme(refusal);
  }
  // A name without a number is still an entry, not an erase; it is stored with an empty number.
  const bool erase = !params.Has(1) && !params.Has(3);
  int index = 0;
  if (params.Has(0)) {
    const std::optional<int64_t> given = params.Number(0);
    if (!given) return Final::Error();
    if (*given < 1 || *given > memory->Size) return Final::Cme(kCmeInvalidIndex);
    index = static_cast<int>(*given);
  } else if (!erase) {
    // Stops at the first gap: with 1, 2, 3 and 5 taken, index becomes 4. It stays 0 when every
    // position is used.
    for (int i = 1; i <= memory->Size && index == 0; ++i)
      if (!memory->Slots.contains(i)) index = i;
    if (index == 0) return Final::Cme(kCmeMemoryFull);
  } else {
    return Final::Error();
  }
  if (erase) {
    // Emptying a position that is already empty also succeeds. Writable is tested only further
    // down, so entries of the call lists can be erased though not written.
    memory->Slots.erase(index);
    return Final::Ok();
  }
  if (!memory->Writable) return Final::Cme(kCmeOperationNotAllowed);
  PhonebookSlot slot;
  // The number as it stands or, under UCS2, hex-encoded (digits only are
  // taken as hex when they read as a dial string).
  slot.Number = params.Text(1);
  if (x.TeCharset() == Charset::kUcs2) {
    const std::optional<std::string> decoded = TeToPlain(slot.Number, Charset::kUcs2);
    // The text is replaced only when it decodes to a dial string: "002B0034" becomes "+4", and
    // "0031" is read as "1". The test for empty is needed because DialChars accepts an empty
    // string.
    if (decoded && !decoded->empty() && DialChars(*decoded)) slot.Number = *decoded;
  }
  if (!DialChars(slot.Number)) return Final::Cme(27);  // invalid characters in dial string
  // Measured after decoding, so the limit of 40 counts dialled characters, not hex digits.
  if (static_cast<int>(slot.Number.size()) > memory->NumberLength)
    return Final::Cme(kCmeDialStringTooLong);
  // The default when no type is given: 145 with a leading plus, else 129. A type in the command
  // replaces it without being compared with the number.
  slot.Type = slot.Number.starts_with("+") ? 145 : 129;
  if (params.Has(2)) {
    const std::optional<int64_t> type = params.Number(2);
    if (!type || *type < 128 || *type > 255) return Final::Error();
    slot.Type = static_cast<int>(*type);
  }
  std::optional<std::u32string> name =
      TeToUnicode(params.Text(3), x.TeCharset(), phone_.GetProfile());
  if (!name) return Final::Cme(kCmeInvalidCharacters);
  // Keeps the low byte of each character: U+0159 becomes U+0059, "Y", while "á" (U+00E1) is
  // unchanged. It runs before the size test, which therefore measures the mangled name.
  if (x.TeCharset() == Charset::kUcs2 && phone_.GetSwitches().Ucs2NamesMangled)
    for (char32_t& c : *name) c &= 0xFF;
  // The limit is on the encoded size, not on letters: in the 0x80 coding nine letters take 1 + 2 *
  // 9 = 19 bytes, over the 18 of the maker's "SM".
  if (AlphaIdSize(*name, phone_.GetProfile()) > static_cast<size_t>(memory->NameLength))
    return Final::Cme(kCmeTextTooLong);
  slot.Name = UnicodeToUtf8(*name);
  // The only store, after every check, so a refused command leaves the old entry as it was. The
  // whole slot is replaced, so a name left out of the command is cleared.
  memory->Slots[index] = std::move(slot);
  return Final::Ok();
}

// Lines "<code> <index> "<number>" <type> "<name>"", the name in UTF-8
// with \xx escapes for quotes, backslashes and control codes.
void PhonebookArea::Save(std::vector<std::string>& lines) const {
  for (const PhonebookMemory& memory : memories_)
    for (const auto& [index, slot] : memory.Slots)
      lines.push_back(memory.Code + " " + std::to_string(index) + " " + Quoted(slot.Number) + " " +
                      std::to_string(slot.Type) + " " + Quoted(slot.Name));
}

// Builds a fresh set and swaps it in only when every line is good, so a false return leaves the
// current memories untouched. No lines at all gives empty memories. When a position occurs twice,
// the later line wins. The selection is neither saved nor changed here.
bool PhonebookArea::Load(const std::vector<std::string>& lines) {
  std::vector<PhonebookMemory> memories = MemoriesOf(phone_.GetProfile());
  for (const std::string& line : lines) {
    const auto words = SplitWords(line);
    // Save quotes number and name, so each stays one word even when empty or with spaces, and a
    // good line has exactly five.
    if (!words || words->size() != 5) return false;
    const std::vector<std::string>& w = *words;
    PhonebookMemory* memory = nullptr;
    // Find cannot be used here, as it searches memories_ and not the set being built. The code
    // must match exactly, in upper case.
    for (PhonebookMemory& m : memories)
      if (m.Code == w[0]) memory = &m;
    const std::optional<int> index = DecimalWord(w[1]);
    const std::optional<int> type = DecimalWord(w[3]);
    if (memory == nullptr || !index || *index < 1 || *index > memory->Size || !type) return false;
    memory->Slots[*index] = {w[2], *type, w[4]};
  }
  memories_ = std::move(memories);
  return true;
}

std::unique_ptr<Area> MakePhonebookArea(Phone& phone) {
  return std::make_unique<PhonebookArea>(phone);
}

}  // namespace phonesim

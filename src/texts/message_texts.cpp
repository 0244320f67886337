/*
 * Supplies the Czech texts of the program, converted from UTF-8 literals to code page 1250. Most
 * lookups map a code to a text number through a small table and end in MessageText, which reads an
 * array that NumberedTexts converts once and keeps. Month and PIN names have converted arrays of
 * their own, and the menu texts are converted at each call. Codes outside a table give an empty
 * text or question marks instead of an error, so callers may pass values unchecked.
 */
#include "texts/message_texts.h"

#include <array>
#include <bit>
#include <span>

#include "encoding/code_page_1250.h"

namespace kavlor {
namespace {

// One row of the table. The text must reach the program as UTF-8 bytes, since Utf8ToCp1250 reads
// it as such.
struct NumberedText {
  int number;
  const char* utf8;
};

// Numbers 68, 69, 70, 99 and 113 are present with an empty text.
constexpr NumberedText kNumberedTexts[] = {
    {0, "Verze"},
    {1, "Modem nebyl nalezen"},
    {2, "Timeout"},
    {3, "Málo místa pro příjem dat"},
    {4, "Chyba při provádění příkazu"},
    {5, "Nelze zapsat položku:"},
    {11, "Jazyk není podporován"},
    {12, "Požadovaný seznam není podporován"},
    {13, "Nový "},
    {14, " 8b"},
    {15, " disp"},
    {16, " potv"},
    {20, "Ukládání SMS"},
    {21, "Odeslání SMS"},
    {22, "Zpráva byla úspěšně uložena"},
    {23, "Zpráva byla úspěšně odeslána"},
    {24, "Chyba při ukládání zprávy!"},
    {25, "Chyba při odesílání zprávy!"},
    {26, "Požadavek nelze nastavit"},
    {27, "Melodie"},
    {28, "Dostupné sítě"},
    {29, "Preferovaní operátoři"},
    {30, "Známé sítě"},
    {31, "Chybný PIN"},
    {32, "Chybný PUK"},
    {33, "Soubor nelze vytvořit"},
    {34, "Dotaz"},
    {35, "Chcete smazat vybranou položku?"},
    {36, "Chcete smazat vybranou zprávu?"},
    {37, "Chyba"},
    {38, "Název musí obsahovat pětimístné číslo sítě!"},
    {39, "Chcete přepsat existující položku?"},
    {41, "Připojit / odpojit"},
    {42, "Znovu načítat data"},
    {43, "Zavolat"},
    {44, "Položit"},
    {45, "Nová položka"},
    {46, "Upravit"},
    {47, "Smazat"},
    {48, "Lokální seznam"},
    {49, "Seznam z telefonu"},
    {50, "Hovory"},
    {51, "Základní informace"},
    {52, "Sítě a operátoři"},
    {53, "Zprávy SMS"},
    {54, "Plánovač"},
    {55, "Odeslat SMS"},
    {56, "Zámky a blokace"},
    {57, "Přesměrování"},
    {58, "Výběr loga"},
    {59, "Výběr vyzvánění"},
    {60, "Komunikační parametry"},
    {61, "Logo *.BMP"},
    {62, "Adresář s logy"},
    {63, "Melodie *.MID"},
    {64, "Adresář s melodiemi"},
    {65, "Tel. seznam *.csv"},
    {66, "Adresář s tel. seznamy"},
    {67, "Kontakty"},
    {68, ""},
    {69, ""},
    {70, ""},
    {71, "Hovory"},
    {72, "Data"},
    {73, "Faxy"},
    {74, "neznámý formát"},
    {75, "mezinárodní formát"},
    {76, "národní formát"},
    {77, "specifický formát"},
    {78, "vyhrazený formát"},
    {79, "rezervovaný formát"},
    {80, "SIM pevná čísla"},
    {81, "SIM adresář"},
    {82, "MT  adresář"},
    {83, "MT volaná čísla"},
    {84, "SIM/MT vlastní čísla"},
    {85, "SIM volaná čísla"},
    {86, "MT ztracená volání"},
    {87, "MT přijatá volání"},
    {88, "Neregistrován"},
    {89, "Registrován"},
    {90, "Hledá síť"},
    {91, "Odmítnuto"},
    {92, "Neznámý"},
    {93, "Roaming"},
    {94, "Automatická"},
    {95, "Ruční"},
    {96, "Připojeno"},
    {97, "Odpojeno"},
    {98, "Upozornění"},
    {99, ""},
    {101, "Žádné číslo"},
    {102, "Jednou"},
    {103, "Denně"},
    {104, "Týdně"},
    {105, "Měsíčně"},
    {106, "Ročně"},
    {107, "Poznámka"},
    {108, "Volání"},
    {109, "Narozeniny"},
    {110, "Setkání"},
    {111, "Heslo"},
    {112, "Zadejte kód"},
    {113, ""},
    {114, "Výrobce"},
    {115, "Model"},
    {116, "Verze firmware"},
    {117, "Kapacita baterie"},
    {118, "Intenzita signálu"},
    {119, "Registrovaná síť"},
    {120, "Registrace"},
    {121, "Operátor"},
    {122, "Volba sítě"},
    {123, "Sériové číslo IMEI"},
    {124, "Mezinár. číslo IMSI"},
    {125, "Číslo SIM karty"},
    {126, "Číslo"},
    {127, "Zadejte číslo"},
    {128, "CSV (čárky) *.CSV"},
    {129, "Adresář pro export"},
    {130, "Zadej jméno profilu"},
    {131, "Adresář s vizitkama"},
    {132, "Vizitky *.VCF"},
    {133, "Zobrazované jméno"},
    {134, "Příjmení"},
    {135, "Křestní jméno"},
    {136, "Firma"},
    {137, "Skupina"},
    {138, "Mobil"},
    {139, "Telefon domů"},
    {140, "Telefon práce"},
    {141, "Fax"},
    {142, "E-mail"},
    {143, "URL"},
    {144, "Ulice"},
    {145, "Město"},
    {146, "PSČ"},
    {147, "Země"},
    {148, "Datum a čas revize"},
    {201, "Logo"},
    {202, "Melodie"},
    {204, "pondělí"},
    {205, "úterý"},
    {206, "středa"},
    {207, "čtvrtek"},
    {208, "pátek"},
    {209, "sobota"},
    {210, "neděle"},
    {211, "Port není k dispozici"},
    {212, "Port používá jiný program"},
    {213, "Port je již otevřen"},
    {217, "Událost"},
    {218, "Úkol"},
};
// Must be no less than the highest number in the table: NumberedTexts writes by number without a
// check, and MessageText uses this value as its limit. A new text 219 needs this raised to 219.
constexpr int kLastNumber = 218;

// The array is built at the first call and then shared; C++ makes the initialisation of a local
// static happen once even with several threads. It has 219 slots, 0 to 218, and numbers missing
// from the table, such as 6 or 100, keep the empty text of a fresh slot. A lookup is thus a plain
// index and needs no search.
const std::array<Text, kLastNumber + 1>& NumberedTexts() {
  static const auto texts = [] {
    std::array<Text, kLastNumber + 1> converted;
    for (const auto& [number, utf8] : kNumberedTexts) converted[number] = Utf8ToCp1250(utf8);
    return converted;
  }();
  return texts;
}

// N is deduced from the braced list at the call, so the array follows the list when a name is
// added. Callers keep the result in a static, which limits the conversion to the first call.
template <std::size_t N>
std::array<Text, N> ConvertAll(const char* const (&utf8)[N]) {
  std::array<Text, N> converted;
  for (std::size_t i = 0; i < N; ++i) converted[i] = Utf8ToCp1250(utf8[i]);
  return converted;
}

// The index counts from 0, so callers whose codes start at 1 subtract one first. `outside` is
// returned without conversion and should therefore be plain ASCII, as "?" is.
Text NameAt(std::span<const Text> names, int index, const char* outside) {
  if (index < 0 || index >= static_cast<int>(names.size())) return outside;
  return names[index];
}

// The numbered text that a code maps to.
Text NumberedNameAt(std::span<const int> numbers, int code, const char* outside) {
  // A code is checked against the table of numbers here, and MessageText then checks the number
  // itself. `outside` is not converted, as in NameAt.
  if (code < 0 || code >= static_cast<int>(numbers.size())) return outside;
  return MessageText(numbers[code]);
}

}  // namespace

Text MessageText(int number) {
  // The numbers 0 and 218 are both valid. Beyond them the result is empty, the same as for an
  // unused number, so a caller cannot tell the two apart.
  if (number < 0 || number > kLastNumber) return {};
  return NumberedTexts()[number];
}

Text MonthName(int month) {
  static const auto names =
      ConvertAll({"Leden", "Únor", "Březen", "Duben", "Květen", "Červen", "Červenec", "Srpen",
                  "Září", "Říjen", "Listopad", "Prosinec"});
  // Months count from 1: 1 gives index 0, "Leden". Month 0 becomes -1 and month 13 becomes 12,
  // both outside the twelve names, and give "?".
  return NameAt(names, month - 1, "?");
}

Text WeekdayFullName(int day) {
  // Sunday stands at both ends, so 0 and 7 name the same day, and 1 is Monday, text 204. From 8 up
  // and below 0 the result is "?".
  static constexpr int kNumbers[] = {210, 204, 205, 206, 207, 208, 209, 210};
  return NumberedNameAt(kNumbers, day, "?");
}

Text PinKindName(int kind) {
  static const auto names =
      ConvertAll({"SIM PIN", "SIM PUK", "PH-SIM PIN", "PH-SIM PUK", "SIM PIN2", "SIM PUK2"});
  // Kinds count from 1 to 6. Other values give an empty text, so kind 0 shows nothing.
  return NameAt(names, kind - 1, "");
}

Text MemoryName(int memoryIndex) {
  // FD, SM, ME, AD, ON, DC, LD, MC, RC
  static constexpr int kNumbers[] = {80, 81, 82, 67, 84, 83, 85, 86, 87};
  return NumberedNameAt(kNumbers, memoryIndex, "");
}

Text RegistrationStateName(int state) {
  // States 0 to 5 map to consecutive texts. A state outside them gives an empty text, not the
  // "Neznámý" that state 4 gives.
  static constexpr int kNumbers[] = {88, 89, 90, 91, 92, 93};
  return NumberedNameAt(kNumbers, state, "");
}

Text SelectionModeName(int mode) {
  static constexpr int kNumbers[] = {94, 95};
  return NumberedNameAt(kNumbers, mode, "");
}

Text CallClassName(int callClass) {
  static constexpr int kNumbers[] = {71, 72, 73};
  return NumberedNameAt(kNumbers, callClass, "??");
}

Text ConnectionStateName(bool connected) {
  return MessageText(connected ? 96 : 97);
}

WeekdaySetName WeekdaySetText(WeekdayMask weekdays, int defaultWeekday) {
  // A run of ones from the first to the last weekday value: the left half sets the bits up to the
  // last one, the right half clears those below the first. ANDing with it drops foreign bits,
  // which would otherwise be counted as days or taken for the first day.
  constexpr WeekdayMask kAllWeekdays =
      ((WeekdayMask{1} << (kLastWeekdayValue + 1)) - 1) & ~(WeekdayBit(kFirstWeekdayValue) - 1);
  const WeekdayMask members = weekdays & kAllWeekdays;
  WeekdaySetName result;
  // The lowest set bit is the first selected day, and 12 is the distance between bit numbers and
  // the day numbers of WeekdayFullName: bit 13 gives 1, Monday. The empty mask has to be handled
  // apart, because countr_zero of zero returns the width of the type and not a day.
  result.weekday = members == 0 ? defaultWeekday : std::countr_zero(members) - 12;
  result.text = WeekdayFullName(result.weekday);
  // Only the first day is named. Bits 13 and 15 together give "pondělí,...", a single day has no
  // suffix, and neither has an empty mask with its default day.
  if (std::popcount(members) >= 2) result.text += ",...";
  return result;
}

// The switch has no default, so a compiler can warn when a new ListMenuWord has no case here.
Text ListMenuText(ListMenuWord word) {
  switch (word) {
    case ListMenuWord::Call:
      return Utf8ToCp1250("Zavolat na vybrané číslo");
    case ListMenuWord::NewItem:
      return Utf8ToCp1250("Nová položka");
    case ListMenuWord::EditItem:
      return Utf8ToCp1250("Upravit položku");
    case ListMenuWord::DeleteItem:
      return Utf8ToCp1250("Smazat položku");
    case ListMenuWord::LocalToPhone:
      return Utf8ToCp1250("Lokální seznam -> Seznamy mobilu");
    case ListMenuWord::PhoneToLocal:
      return Utf8ToCp1250("Seznamy mobilu -> Lokální seznam");
    case ListMenuWord::SendPhonebook:
      return Utf8ToCp1250("Odeslat telefonní seznam ...");
    case ListMenuWord::SendSms:
      return Utf8ToCp1250("Odeslat zprávu SMS");
    case ListMenuWord::ExportList:
      return Utf8ToCp1250("Exportovat seznam ...");
    case ListMenuWord::DeleteDialled:
      return Utf8ToCp1250("Smazat volaná čísla");
    case ListMenuWord::ExportMessages:
      return Utf8ToCp1250("Exportovat zprávy ...");
    case ListMenuWord::SendOperators:
      return Utf8ToCp1250("Odeslat preferované operátory");
    case ListMenuWord::SendCalendar:
      return Utf8ToCp1250("Odeslat kalendář");
    case ListMenuWord::ExportCalendar:
      return Utf8ToCp1250("Exportovat kalendář ...");
  }
  // Reached only with a value that has no case above, for instance a number cast to the enum; the
  // menu text is then empty.
  return {};
}

}  // namespace kavlor

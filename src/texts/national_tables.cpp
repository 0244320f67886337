/*
 * Looks up Czech country and language names by numeric code and orders networks by country name.
 * Each table pairs a code with a UTF-8 literal; on first use its names are converted to code page
 * 1250 into an array in the same order, so a position found in the table also picks the converted
 * name. The comparison builds on the country lookup and converts both names once more, to the
 * encoding in which Czech order is defined.
 */
#include "texts/national_tables.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "encoding/code_page_1250.h"
#include "encoding/conversion.h"

namespace kavlor {
namespace {

// Shared by the country and the language table, so that one lookup template serves both.
struct CodeName {
  int code;
  const char* utf8;
};

// Mobile country codes (ITU-T E.212), ascending. 220 is split further by
// network code.
constexpr CodeName kCountries[] = {
    {202, "Řecko"},
    {204, "Nizozemsko"},
    {206, "Belgie"},
    {208, "Francie"},
    {213, "Andora"},
    {214, "Španělsko"},
    {216, "Maďarsko"},
    {218, "Bosna a Hercegovina"},
    {219, "Chorvatsko"},
    {220, "Jugoslávie"},
    {222, "Itálie"},
    {226, "Rumunsko"},
    {228, "Švýcarsko"},
    {230, "Česká republika"},
    {231, "Slovensko"},
    {232, "Rakousko"},
    {234, "Velká Británie"},
    {238, "Dánsko"},
    {240, "Švédsko"},
    {242, "Norsko"},
    {244, "Finsko"},
    {246, "Litva"},
    {247, "Lotyšsko"},
    {248, "Estonsko"},
    {250, "Rusko"},
    {255, "Ukrajina"},
    {259, "Moldavsko"},
    {260, "Polsko"},
    {262, "Německo"},
    {266, "Gibraltar"},
    {268, "Portugalsko"},
    {270, "Lucembursko"},
    {272, "Irsko"},
    {274, "Island"},
    {276, "Albánie"},
    {278, "Malta"},
    {280, "Kypr"},
    {282, "Gruzie"},
    {283, "Arménie"},
    {284, "Bulharsko"},
    {286, "Turecko"},
    {293, "Slovinsko"},
    {294, "Makedonie"},
    {302, "Kanada"},
    {310, "USA"},
    {340, "fr. Západní Indie"},
    {400, "Ázerbájdžán"},
    {401, "Kazachstán"},
    {404, "Indie"},
    {413, "Srí Lanka"},
    {415, "Libanon"},
    {416, "Jordánsko"},
    {417, "Sýrie"},
    {419, "Kuvajt"},
    {420, "Saúdská Arábie"},
    {422, "Omán"},
    {424, "Spojené arabské emiráty"},
    {425, "Izrael"},
    {426, "Bahrajn"},
    {427, "Qatar"},
    {434, "Uzbekistán"},
    {437, "Kyrgyzstán"},
    {452, "Vietnam"},
    {454, "HongKong"},
    {455, "Macao"},
    {456, "Kambodža"},
    {457, "Laos"},
    {460, "Čína"},
    {466, "Tchaj-wan"},
    {470, "Bangladesh"},
    {502, "Malajsie"},
    {505, "Austrálie"},
    {510, "Indonésie"},
    {515, "Filipíny"},
    {520, "Thajsko"},
    {525, "Singapur"},
    {528, "Brunei"},
    {530, "Nový Zéland"},
    {542, "Fidži"},
    {546, "Nová Kaledonie"},
    {547, "Polynésie"},
    {602, "Egypt"},
    {604, "Maroko"},
    {605, "Tunisko"},
    {608, "Senegal"},
    {611, "Guinea"},
    {612, "Pobřeží slonoviny"},
    {615, "Kongo"},
    {617, "Mauritius"},
    {618, "Libérie"},
    {620, "Ghana"},
    {633, "Seychelské ostrovy"},
    {636, "Etiopie"},
    {640, "Tanzanie"},
    {641, "Uganda"},
    {643, "Mosambik"},
    {648, "Zimbabwe"},
    {650, "Malawi"},
    {651, "Lesotho"},
    {655, "Jihoafrická republika"},
    {730, "Chile"},
    {901, "Iridium"},
};
// The country whose first two network codes have names of their own in CountryName; its row in the
// table serves the other network codes.
constexpr int kYugoslavia = 220;

// The codes have gaps (15 to 31, for example), so a code is not a position: code 32, "Čeština", is
// the 16th row.
constexpr CodeName kLanguages[] = {
    {0, "Němčina"},       {1, "Angličtina"},    {2, "Italština"},     {3, "Francouzština"},
    {4, "Španělština"},   {5, "Holandština"},   {6, "Švédština"},     {7, "Dánština"},
    {8, "Portugalština"}, {9, "Finština"},      {10, "Norština"},     {11, "Řečtina"},
    {12, "Turečtina"},    {13, "Maďarština"},   {14, "Polština"},     {32, "Čeština"},
    {104, "Ruština"},     {105, "Bulharština"}, {107, "Slovenština"}, {108, "Slovinština"},
};

// Keeps the table's order, which FindName relies on when it uses a table position as an index into
// the result.
template <std::size_t N>
std::array<Text, N> ConvertNames(const CodeName (&table)[N]) {
  std::array<Text, N> converted;
  for (std::size_t i = 0; i < N; ++i) converted[i] = Utf8ToCp1250(table[i].utf8);
  return converted;
}

// The converted name of a code, or nullptr.
template <std::size_t N>
const Text* FindName(const CodeName (&table)[N], const std::array<Text, N>& names, int code) {
  // A linear search, so the result does not depend on the rows being sorted. If a code stood
  // twice, the first row would win.
  const auto* found = std::find_if(std::begin(table), std::end(table),
                                   [code](const CodeName& entry) { return entry.code == code; });
  // The pointer leads into the caller's `names`, which therefore has to outlive its use; both
  // callers pass a static array.
  return found == std::end(table) ? nullptr : &names[found - std::begin(table)];
}

}  // namespace

// Splits the code into country and network: 23002 gives 230 and 2, "Česká republika". The network
// part has to stay below 100, or it would carry into the country number.
Text CountryName(int networkCode) {
  static const auto names = ConvertNames(kCountries);
  static const Text serbia = Utf8ToCp1250("Jugoslávie - Srbsko");
  static const Text montenegro = Utf8ToCp1250("Jugoslávie - Černá hora");
  static const Text unknown = Utf8ToCp1250("Neznámá země");
  const int country = networkCode / 100;
  const int network = networkCode % 100;
  // The split names are tried before the table, since the table would answer 220 with the general
  // name. 22001 gives the Serbian name and 22002 the Montenegrin one, while 22003 falls through to
  // "Jugoslávie".
  if (country == kYugoslavia && network == 1) return serbia;
  if (country == kYugoslavia && network == 2) return montenegro;
  const Text* name = FindName(kCountries, names, country);
  // Negative and too small codes end here as well, as their quotient matches no row.
  return name ? *name : unknown;
}

// Suits a sort as its three-way comparison. Unknown countries share one name, so they stand
// together where "Neznámá země" sorts, ordered among themselves by code.
int CompareNetworksByCountry(int a, int b) {
  // Czech order is defined on Kamenicky text. Names it holds equal fall back
  // to the codes as well, which keeps the order strict for sorting.
  const int byCountry =
      CompareCzech(AnsiToKamenicky(CountryName(a)), AnsiToKamenicky(CountryName(b)));
  if (byCountry != 0) return byCountry;
  // Compares instead of subtracting, which could overflow for codes far apart. Zero comes out only
  // for equal codes.
  return a < b ? -1 : (a > b ? 1 : 0);
}

Text LanguageName(int code) {
  static const auto names = ConvertNames(kLanguages);
  const Text* name = FindName(kLanguages, names, code);
  // Unlike an unknown country, an unknown language gives an empty text, so a caller can test for
  // it.
  return name ? *name : Text();
}

}  // namespace kavlor

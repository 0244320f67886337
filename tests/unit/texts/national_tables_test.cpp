/*
 * Checks three lookups against fixed expectations: the CP1250 country name for a network code, the
 * order of two network codes, and the CP1250 language name for a language code. Tables of rows
 * feed the parameterized tests, one generated test per row. The plain tests sweep whole code
 * ranges for what single rows can't show: counts, distinct names and a usable sort order. The
 * tests share only the text for an unknown country, and none depends on another having run.
 */
#include "texts/national_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "unit/texts/named_case.h"

namespace kavlor {
namespace {

const char kUnknownCountry[] = "Nezn\xE1m\xE1 zem\xEC";

// gtest accepts only letters, digits and underscores in a generated test name, and a name may
// occur only once per instantiation, so new rows need a fresh, plain `name`.
struct CountryCase {
  const char* name;
  int networkCode;
  // Expected bytes in CP1250, not UTF-8. A hex escape swallows all hex digits after it, so a
  // literal is split where the next letter is one of a-f: "\xC8" "esk" keeps the "e" out of the
  // escape.
  const char* cp1250;
};

class CountryNameTest : public testing::TestWithParam<CountryCase> {};

TEST_P(CountryNameTest, NamesCountry) {
  EXPECT_EQ(CountryName(GetParam().networkCode), GetParam().cp1250);
}

// A code is country * 100 + network: 23003 is country 230, network 3. Country 220 is the case
// where the network matters: 1 and 2 have their own names, while 0 and 5 give the plain one. The
// malformed codes catch loose matching: 2300 and 230001 merely start like 230, and -22001 would
// match if the sign were dropped.
INSTANTIATE_TEST_SUITE_P(
    Codes, CountryNameTest,
    testing::Values(CountryCase{"Czechia", 23003,
                                "\xC8"
                                "esk\xE1 republika"},
                    CountryCase{"CzechiaAnyNetwork", 23099,
                                "\xC8"
                                "esk\xE1 republika"},
                    CountryCase{"First", 20201,
                                "\xD8"
                                "ecko"},
                    CountryCase{"Last", 90100, "Iridium"},
                    CountryCase{"Lowercase", 34001, "fr. Z\xE1padn\xED Indie"},
                    CountryCase{"ManyAccents", 40001, "\xC1zerb\xE1jd\x9E\xE1n"},
                    CountryCase{"Serbia", 22001, "Jugosl\xE1vie - Srbsko"},
                    CountryCase{"Montenegro", 22002,
                                "Jugosl\xE1vie - \xC8"
                                "ern\xE1 hora"},
                    CountryCase{"YugoslaviaOtherNetwork", 22005, "Jugosl\xE1vie"},
                    CountryCase{"YugoslaviaNetworkZero", 22000, "Jugosl\xE1vie"},
                    CountryCase{"FourDigitCode", 2300, kUnknownCountry},
                    CountryCase{"SixDigitCode", 230001, kUnknownCountry},
                    CountryCase{"GapBetweenCountries", 23301, kUnknownCountry},
                    CountryCase{"AllNines", 99999, kUnknownCountry},
                    CountryCase{"Zero", 0, kUnknownCountry},
                    CountryCase{"NegativeCzechia", -23003, kUnknownCountry},
                    CountryCase{"NegativeSerbia", -22001, kUnknownCountry}),
    CaseName());

TEST(CountryTable, HoldsEveryCountryOnce) {
  std::set<Text> names;
  int known = 0;
  for (int country = 0; country < 1000; ++country) {
    // Network 50 avoids the split names of country 220, so a country contributes one name.
    const Text name = CountryName(country * 100 + 50);
    // Has to come before the insert: the unknown text repeats for the gaps and would be reported
    // as a duplicate.
    if (name == kUnknownCountry) continue;
    ++known;
    EXPECT_TRUE(names.insert(name).second) << country;
  }
  EXPECT_EQ(known, 102);
}

struct CompareCase {
  const char* name;
  int a;
  int b;
  // Exactly -1, 0 or 1, since the test compares for equality and not just by sign.
  int expected;
};

class CompareNetworksTest : public testing::TestWithParam<CompareCase> {};

TEST_P(CompareNetworksTest, OrdersBothWays) {
  EXPECT_EQ(CompareNetworksByCountry(GetParam().a, GetParam().b), GetParam().expected);
  // Swapped arguments must negate the result; 0 stays 0.
  EXPECT_EQ(CompareNetworksByCountry(GetParam().b, GetParam().a), -GetParam().expected);
}

// Names decide first and codes break ties: 22001 comes after 22002 because "Srbsko" follows "Černá
// hora", but 22003 comes before 22007 as both are plain "Jugoslávie". Unknown codes take part
// under their shared text, so 99999 against 11111 falls back to the code and gives 1.
INSTANTIATE_TEST_SUITE_P(
    Pairs, CompareNetworksTest,
    testing::Values(
        CompareCase{"SameCountryByCode", 23001, 23003, -1},
        CompareCase{"SameCode", 23003, 23003, 0},
        // "Č" sorts before "S" and before CH ("Čína" before "Chile").
        CompareCase{"CaronBeforeLaterLetter", 23001, 23101, -1},
        CompareCase{"CaronBeforeCh", 46001, 73001, -1},
        // CH follows H: "Chile" after "HongKong", before "Indie".
        CompareCase{"ChAfterH", 73001, 45401, 1}, CompareCase{"ChBeforeI", 73001, 40401, -1},
        // "Řecko" after "Rusko"; "Španělsko" after "Srí Lanka".
        CompareCase{"RCaronAfterR", 20201, 25001, 1}, CompareCase{"SCaronAfterS", 21401, 41301, 1},
        // "Jugoslávie" sorts before its split names.
        CompareCase{"PrefixFirst", 22005, 22001, -1},
        CompareCase{"SerbiaAfterMontenegro", 22001, 22002, 1},
        CompareCase{"YugoslaviaNetworksByCode", 22003, 22007, -1},
        CompareCase{"UnknownAmongCountries", 99999, 24201, -1},
        CompareCase{"UnknownByCode", 99999, 11111, 1}, CompareCase{"NegativeCodes", -5, 3, -1}),
    CaseName());

// Sorting the networks needs a strict order: no two different countries may
// compare equal.
TEST(CompareNetworksByCountry, SortsAllCountriesStrictly) {
  std::vector<int> codes;
  for (int country = 200; country < 1000; ++country) {
    if (CountryName(country * 100 + 50) != kUnknownCountry) codes.push_back(country * 100 + 50);
  }
  // The loop adds country 220 only as 22050, so its two split names are added by hand.
  codes.push_back(22001);
  codes.push_back(22002);
  for (int a : codes) {
    for (int b : codes) {
      if (a != b) {
        EXPECT_NE(CompareNetworksByCountry(a, b), 0) << a << " " << b;
      }
    }
  }
  // std::sort needs a strict less-than, so the three-way result is reduced to "below zero"; with
  // <= equal elements would break its contract.
  std::sort(codes.begin(), codes.end(),
            [](int a, int b) { return CompareNetworksByCountry(a, b) < 0; });
  EXPECT_EQ(CountryName(codes.front()), "Alb\xE1nie");
  EXPECT_EQ(CountryName(codes.back()), "Zimbabwe");
}

struct LanguageCase {
  const char* name;
  int code;
  const char* cp1250;
};

class LanguageNameTest : public testing::TestWithParam<LanguageCase> {};

TEST_P(LanguageNameTest, NamesLanguage) {
  EXPECT_EQ(LanguageName(GetParam().code), GetParam().cp1250);
}

// Codes without a language give an empty text. 256 guards against narrowing to a byte, which would
// turn it into 0 and return the German name.
INSTANTIATE_TEST_SUITE_P(
    Codes, LanguageNameTest,
    testing::Values(LanguageCase{"German", 0, "N\xECm\xE8ina"},
                    LanguageCase{"Polish", 14, "Pol\x9Atina"}, LanguageCase{"After14", 15, ""},
                    LanguageCase{"Czech", 32,
                                 "\xC8"
                                 "e\x9Atina"},
                    LanguageCase{"After32", 33, ""}, LanguageCase{"Russian", 104, "Ru\x9Atina"},
                    LanguageCase{"Gap106", 106, ""}, LanguageCase{"Slovene", 108, "Slovin\x9Atina"},
                    LanguageCase{"Top", 255, ""}, LanguageCase{"BeyondByte", 256, ""},
                    LanguageCase{"Negative", -1, ""}),
    CaseName());

// The language dialog finds a code by its name, so names must be distinct.
TEST(LanguageTable, TwentyDistinctNames) {
  std::set<Text> names;
  for (int code = 0; code <= 255; ++code) {
    // Gaps are skipped, as their empty texts would collide in the set and also add one to the
    // count.
    if (!LanguageName(code).empty()) {
      EXPECT_TRUE(names.insert(LanguageName(code)).second) << code;
    }
  }
  EXPECT_EQ(names.size(), 20u);
}

}  // namespace
}  // namespace kavlor

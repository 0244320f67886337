#pragma once
// Czech names of the countries of mobile networks and of the phone's menu
// languages.
#include "encoding/text.h"

namespace kavlor {

// The country of a network code (MCC * 100 + MNC, e.g. 23002); "Neznámá
// země" for an unknown country code.
Text CountryName(int networkCode);

// -1, 0 or 1: networks in Czech order of their country names, networks of
// one country by code.
int CompareNetworksByCountry(int a, int b);

// The language of the phone's language code (0..255); empty for a code
// without a name.
Text LanguageName(int code);

}  // namespace kavlor

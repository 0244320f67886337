#pragma once
// SHA-256 (FIPS 180-4) through libcrypto: what proves that a file is the
// one a backup wrote.
#include <string>
#include <string_view>

namespace kavlor {

// The digest as 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::string_view bytes);

}  // namespace kavlor

/*
 * Hashes the bytes in one pass through an OpenSSL digest context and spells the result in
 * hexadecimal; a failure at any step gives an empty string.
 */
#include "storage/digest.h"

#include <openssl/evp.h>

#include <array>
#include <memory>

namespace kavlor {

std::string Sha256Hex(std::string_view bytes) {
  const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                        &EVP_MD_CTX_free);
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int size = 0;
  // The chain stops at the first failure, so no call receives a null or uninitialised context.
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1 ||
      EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) != 1 ||
      EVP_DigestFinal_ex(context.get(), digest.data(), &size) != 1) {
    return {};  // never equal to a recorded digest
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  // Stops at the size the final call reported, since the buffer has room for longer digests; byte
  // 0xA7 becomes "a7", high half first.
  for (unsigned int i = 0; i < size; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 0x0f];
  }
  return out;
}

}  // namespace kavlor

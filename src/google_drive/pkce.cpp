/*
 * Encodes bytes as unpadded base64url and draws the sign-in's random values from OpenSSL's
 * generator; the challenge is SHA-256 of the verifier text, encoded the same way.
 */
#include "google_drive/pkce.hpp"

#include <openssl/rand.h>
#include <openssl/sha.h>

#include <array>

namespace quorlane::google_drive {

std::string base64url(std::span<const unsigned char> bytes) {
  constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  // Four characters per three bytes, rounded up: 32 bytes reserve (128+2)/3 = 43.
  out.reserve((bytes.size() * 4 + 2) / 3);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const unsigned n = (bytes[i] << 16U) | (bytes[i + 1] << 8U) | bytes[i + 2];
    out.push_back(kAlphabet[(n >> 18U) & 63U]);
    out.push_back(kAlphabet[(n >> 12U) & 63U]);
    out.push_back(kAlphabet[(n >> 6U) & 63U]);
    out.push_back(kAlphabet[n & 63U]);
  }
  const std::size_t rest = bytes.size() - i;
  // A one-byte tail gives two characters and a two-byte tail three, with no padding; e.g. the
  // single byte 0xFF gives indices 63 and 48, "_w".
  if (rest > 0) {
    unsigned n = bytes[i] << 16U;
    if (rest == 2) n |= bytes[i + 1] << 8U;
    out.push_back(kAlphabet[(n >> 18U) & 63U]);
    out.push_back(kAlphabet[(n >> 12U) & 63U]);
    if (rest == 2) out.push_back(kAlphabet[(n >> 6U) & 63U]);
  }
  return out;
}

Result<std::string> random_token() {
  std::array<unsigned char, 32> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    return fail("no secure random numbers available");
  }
  return base64url(bytes);
}

std::string code_challenge(std::string_view verifier) {
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest.data());
  return base64url(digest);
}

}  // namespace quorlane::google_drive

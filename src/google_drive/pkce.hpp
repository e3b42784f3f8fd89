#pragma once
// The random values of one sign-in: the PKCE code verifier and its S256 challenge, and the
// `state` that ties the browser's callback to this sign-in. All come from the operating system's
// cryptographic random source and are never stored.
// Thread: any.
#include <span>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace quorlane::google_drive {

// Base64url without padding (RFC 4648 section 5).
[[nodiscard]] std::string base64url(std::span<const unsigned char> bytes);

// 32 random bytes in base64url: 43 characters. Fails only when the random source does.
[[nodiscard]] Result<std::string> random_token();

// base64url(SHA-256(verifier)): 43 characters.
[[nodiscard]] std::string code_challenge(std::string_view verifier);

}  // namespace quorlane::google_drive

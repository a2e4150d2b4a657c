// Masking of credentials in log text: fields that carry tokens, PINs and one-time codes.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// The text that stands in for a masked value.
inline constexpr std::string_view kMasked = "***";

// No side effects. Masks the values of credential fields wherever they appear in JSON
// ("token": "..."), form or query text (pin=1234&...) and bearer headers ("Bearer ..."):
// the field names are token, firebaseToken, idToken, pin, otp, code, password, Authorization.
std::string MaskCredentialFields(std::string_view text);

// No side effects. Replaces every occurrence of secret in text by kMasked.
std::string MaskValue(std::string_view text, std::string_view secret);

}  // namespace engine

// Sign-in input checks.
#include "lobby/LoginChecks.h"

#include <array>

namespace lobby {

// Turns typed sign-in input into the text shown to the player, and matches a state code against a
// fixed list. Where the result is optional, no value means the input passed. Only length is
// tested, in bytes, so letters pass as well.
std::optional<std::string> MobileNextMessage(bool termsTicked, std::string_view typed) {
  if (!termsTicked) return "Please agree terms";
  if (typed.size() < 10) return "Invalid mobile number";
  return std::nullopt;
}

std::optional<std::string> LookupMessage(std::string_view typed) {
  if (typed.empty()) return "Enter mobile number";
  // Nine characters fail and ten pass, the same limit as in MobileNextMessage.
  if (typed.size() <= 9) return "Invalid mobile number";
  return std::nullopt;
}

std::string OtpNextMessage(std::string_view typed) {
  return typed.size() == 4 ? "Please wait otp checking..." : "Please enter OTP";
}

std::optional<std::string> PinMessage(std::string_view typed) {
  if (typed.size() < 4) return "Invalid Pin Number";
  return std::nullopt;
}

bool IsRestrictedState(std::string_view code) {
  static constexpr std::array<std::string_view, 8> kRestricted = {"IN-AS", "IN-TG", "IN-OR", "IN-NL",
                                                                   "IN-AP", "IN-ML", "IN-SK", "IN-TN"};
  for (auto c : kRestricted)
    if (c == code) return true;
  return false;
}

}  // namespace lobby

// The sign-in screen's input checks, as plain rules.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lobby {

// No side effects. The message of Next on the phone screen, nullopt when the lookup may go.
std::optional<std::string> MobileNextMessage(bool termsTicked, std::string_view typed);
// No side effects. The lookup step's own check of the typed number.
std::optional<std::string> LookupMessage(std::string_view typed);
// No side effects. The message of Next on the code screen without an accepted code.
std::string OtpNextMessage(std::string_view typed);
// No side effects. The passcode dialog's check; nullopt when the request may go.
std::optional<std::string> PinMessage(std::string_view typed);

// The state codes where the service may not be offered.
bool IsRestrictedState(std::string_view code);

}  // namespace lobby

// Checks and text rules of the profile and notice pages, free of any screen.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace social {

// No side effects. "DD-MM-YYYY", a real calendar day (leap years counted), not after `today`.
bool IsValidDOB(std::string_view text, const std::tm& today);

// No side effects. "male" 0, "female" 1, "other" 2, anything else 0.
int GenderIndex(std::string_view gender);
// No side effects. The gender of a drop-down value (out of range: "male").
std::string GenderName(int index);

// No side effects. The text without its double quotes, cut to its first `limit` characters
// followed by "..." when longer (characters, not bytes).
std::string CutText(std::string_view text, std::size_t limit);

}  // namespace social

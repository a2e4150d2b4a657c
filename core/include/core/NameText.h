// Display form of player names: long names are cut, counted in characters of any script.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace core {

// No side effects. A name of more than `longerThan` characters (UTF-8 code points) becomes
// its first `keep` characters followed by "..."; shorter names come back whole.
std::string ShortName(std::string_view name, std::size_t longerThan, std::size_t keep);

}  // namespace core

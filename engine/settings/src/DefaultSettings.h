// The shipped default settings, compiled in so the program runs from any folder.
#pragma once

#include <string_view>

namespace engine::detail {

std::string_view DefaultSettingsJson();

}  // namespace engine::detail

// Fuzz entry: texts read back from preferences and answers (history, date-times).
#include <cstdint>
#include <string_view>

#include "core/DateTime.h"
#include "core/RecentGames.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto when = core::ParseDateTime(text)) (void)core::FormatDateTime(*when);
  (void)core::RecentGamesFromHistory(text);
  return 0;
}

// Default display name: made once per device, kept until the preferences are erased.
#include "core/DefaultName.h"

#include <random>

#include "core/PrefKeys.h"

namespace core {

// Builds a fallback name from a random number and up to five leading characters of the phone, and
// stores it only if the record has no first name and no name was stored before.
std::string MakeDefaultName(int number, std::string_view phone) {
  return "user" + std::to_string(number) + std::string(phone.substr(0, 5));
}

bool EnsureDefaultName(engine::PreferenceStore& prefs, const PlayerData& record,
                       const RandomRange& random) {
  if (!record.firstName.empty()) return false;
  if (!prefs.GetString(prefkey::kDefaultUserName).empty()) return false;
  prefs.SetString(prefkey::kDefaultUserName,
                  MakeDefaultName(random(kDefaultNameMin, kDefaultNameMax), record.phone));
  return true;
}

RandomRange DeviceRandom() {
  return [](int lo, int hi) {
    // Seeded on the first call, then shared by later calls; both lo and hi can be drawn.
    static std::mt19937 engine{std::random_device{}()};
    return std::uniform_int_distribution<int>(lo, hi)(engine);
  };
}

}  // namespace core

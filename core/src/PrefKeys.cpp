// The preference key table and the default lookup.
#include "core/PrefKeys.h"

#include <array>
#include <charconv>
#include <climits>
#include <cmath>

namespace core {

namespace {
using namespace prefkey;
// Describes the known preference keys with their types and defaults, and reads values from the
// store as JSON. FindPrefKey searches the fixed table first and then the numbered day keys, which
// share one description. DefaultFor and ReadPref both build on it: a known key is read by its
// declared type, while an unknown one has its type worked out by probing the store.
constexpr PrefType I = PrefType::Int;
constexpr PrefType F = PrefType::Float;
constexpr PrefType T = PrefType::Text;
constexpr std::string_view kEmpty = "";

// Each fallback must hold the type named beside it: 0 for I, 0.0f for F, a string_view for T.
// ReadPref fetches it with std::get, which throws on a mismatch.
const std::array kKeys = {
    PrefKey{kToken, T, kEmpty},
    PrefKey{kPlayerId, T, kEmpty},
    PrefKey{kLoginValue, T, std::string_view("N")},
    PrefKey{kLoginEmailCheck, I, 0},
    PrefKey{kMobileNumber, T, kEmpty},
    PrefKey{kOpenReffer, I, 0},
    PrefKey{kProfileURL, T, kEmpty},
    PrefKey{kPrincipalSubdivision, T, kEmpty},
    PrefKey{kPrincipalSubdivisionCode, T, kEmpty},
    PrefKey{kLatitude, T, kEmpty},
    PrefKey{kLongitude, T, kEmpty},
    PrefKey{kSoundValue, I, 0},
    PrefKey{kVibrationValue, I, 0},
    PrefKey{kTouchValue, I, 0},
    PrefKey{kAvatarValue, I, 0},
    PrefKey{kSelectedAvatarIndex, I, -1},
    PrefKey{kDefaultUserName, T, kEmpty},
    PrefKey{kAddedBankValue, I, 0},
    PrefKey{kPlayedGame, I, 0},
    PrefKey{kWonPlayedGame, F, 0.0f},
    PrefKey{kGameGetLinkData, T, kNone},
    PrefKey{kGameNameRecent1, T, kNone},
    PrefKey{kGameNameRecent2, T, kNone},
    PrefKey{kGameNameRecent3, T, kNone},
    PrefKey{kGameNameRecent4, T, kNone},
    PrefKey{kPolldId, T, kNone},
    PrefKey{kOrderId, T, kEmpty},
    PrefKey{kAadharNumber, T, kEmpty},
    PrefKey{kAadharName, T, kEmpty},
    PrefKey{kPANNumber, T, kEmpty},
    PrefKey{kPANName, T, kEmpty},
    PrefKey{kAadharVerificationStatus, I, 0},
    PrefKey{kPANVerificationStatus, I, 0},
    PrefKey{kSelectedLanguage, T, kBuildLanguage},
    PrefKey{kDailyRewardValue, I, 0},
    PrefKey{kSystemTimeStore, T, kEmpty},
    PrefKey{kLastTimeDate, T, kEmpty},
    PrefKey{kGameTimeStore, T, kEmpty},
    PrefKey{kAudio, I, 1},
    PrefKey{kStriker, I, 0},
    PrefKey{kMasterStiker, I, 0},
    PrefKey{kChance, I, 0},
};

// Stands for the whole family of day keys, so its name is only the prefix, not the key that was
// asked for.
constexpr PrefKey kDayKey{kDatePrefix, I, 0};

// Plain decimal day 0..29: no sign, no leading zero, nothing after it.
bool IsCalendarDay(std::string_view digits) {
  if (digits.empty() || digits.size() > 2) return false;
  // Refuses "07", so each day has a single spelling, the one DayKey produces.
  if (digits.size() == 2 && digits.front() == '0') return false;
  int day = -1;
  auto res = std::from_chars(digits.data(), digits.data() + digits.size(), day);
  // The pointer check demands that the number uses up the whole text: "1x" parses as 1 but stops
  // early and is refused.
  return res.ec == std::errc{} && res.ptr == digits.data() + digits.size() && day >= 0 &&
         day < kCalendarDays;
}
}  // namespace

std::span<const PrefKey> AllPrefKeys() { return kKeys; }

// The result points to static data and stays valid; null means the key is neither in the table nor
// a day key.
const PrefKey* FindPrefKey(std::string_view key) {
  for (const PrefKey& k : kKeys) {
    if (k.name == key) return &k;
  }
  if (key.starts_with(kDatePrefix) && IsCalendarDay(key.substr(kDatePrefix.size()))) {
    return &kDayKey;
  }
  return nullptr;
}

// Does not check the range: a day of kCalendarDays or more gives a key that the day rule in
// FindPrefKey refuses.
std::string DayKey(int day) { return std::string(kDatePrefix) + std::to_string(day); }

// An unknown key gives JSON null, which differs from the empty string that many text keys have as
// default.
nlohmann::json DefaultFor(std::string_view key) {
  const PrefKey* k = FindPrefKey(key);
  if (k == nullptr) return nullptr;
  return std::visit(
      [](auto v) -> nlohmann::json {
        if constexpr (std::is_same_v<decltype(v), std::string_view>) {
          return std::string(v);
        } else {
          return v;
        }
      },
      k->fallback);
}

nlohmann::json ReadPref(const engine::PreferenceStore& store, std::string_view key) {
  if (const PrefKey* k = FindPrefKey(key)) {
    switch (k->type) {
      case PrefType::Int: return store.GetInt(key, std::get<int>(k->fallback));
      case PrefType::Float: return store.GetFloat(key, std::get<float>(k->fallback));
      case PrefType::Text: return store.GetString(key, std::get<std::string_view>(k->fallback));
    }
  }
  if (!store.HasKey(key)) return nullptr;
  // The store reads a key of another type as the default, so two different defaults
  // tell which type it holds.
  constexpr std::string_view kProbeA = "\x01a", kProbeB = "\x01b";
  std::string text = store.GetString(key, kProbeA);
  // A stored text that happens to equal the first probe is still recognised, because the second
  // read then returns it instead of the second probe.
  if (text != kProbeA || store.GetString(key, kProbeB) != kProbeB) return text;
  int i = store.GetInt(key, INT_MIN);
  // The same double read lets a stored INT_MIN through as a real value.
  if (i != INT_MIN || store.GetInt(key, INT_MAX) != INT_MAX) return i;
  // One read is enough here, as NaN serves as the default; a stored NaN would therefore come back
  // as null.
  float f = store.GetFloat(key, NAN);
  if (!std::isnan(f)) return f;
  return nullptr;
}

}  // namespace core

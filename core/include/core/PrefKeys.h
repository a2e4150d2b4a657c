// Every device preference key of the application, with its type and its absent default.
#pragma once

#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "engine/store/PreferenceStore.h"

namespace core {

enum class PrefType { Int, Float, Text };

// The value a key reads back as when it is absent.
using PrefDefault = std::variant<int, float, std::string_view>;

struct PrefKey {
  std::string_view name;
  PrefType type;
  PrefDefault fallback;
};

namespace prefkey {
inline constexpr std::string_view kToken = "token";
inline constexpr std::string_view kPlayerId = "playerId";
inline constexpr std::string_view kLoginValue = "LoginValue";
inline constexpr std::string_view kLoginEmailCheck = "LoginEmailCheck";
inline constexpr std::string_view kMobileNumber = "mobilenumber";
inline constexpr std::string_view kOpenReffer = "OpenReffer";
inline constexpr std::string_view kProfileURL = "ProfileURL";
inline constexpr std::string_view kPrincipalSubdivision = "principalSubdivision";
inline constexpr std::string_view kPrincipalSubdivisionCode = "principalSubdivisionCode";
inline constexpr std::string_view kLatitude = "latitude";
inline constexpr std::string_view kLongitude = "longitude";
inline constexpr std::string_view kSoundValue = "SoundValue";
inline constexpr std::string_view kVibrationValue = "VibrationValue";
inline constexpr std::string_view kTouchValue = "TouchValue";
inline constexpr std::string_view kAvatarValue = "AvatarValue";
inline constexpr std::string_view kSelectedAvatarIndex = "SelectedAvatarIndex";
inline constexpr std::string_view kDefaultUserName = "Default_User_Name";
inline constexpr std::string_view kAddedBankValue = "AddedBankValue";
inline constexpr std::string_view kPlayedGame = "PlayedGame";
inline constexpr std::string_view kWonPlayedGame = "WonPlayedGame";
inline constexpr std::string_view kGameGetLinkData = "GameGetLinkData";
inline constexpr std::string_view kGameNameRecent1 = "GameNameRecent1";
inline constexpr std::string_view kGameNameRecent2 = "GameNameRecent2";
inline constexpr std::string_view kGameNameRecent3 = "GameNameRecent3";
inline constexpr std::string_view kGameNameRecent4 = "GameNameRecent4";
inline constexpr std::string_view kPolldId = "PolldId";
inline constexpr std::string_view kDatePrefix = "Date";  // followed by the day number
inline constexpr std::string_view kOrderId = "orderid";
inline constexpr std::string_view kAadharNumber = "AadharNumber";
inline constexpr std::string_view kAadharName = "AadharName";
inline constexpr std::string_view kPANNumber = "PANNumber";
inline constexpr std::string_view kPANName = "PANName";
inline constexpr std::string_view kAadharVerificationStatus = "AadharVerificationStatus";
inline constexpr std::string_view kPANVerificationStatus = "PANVerificationStatus";
inline constexpr std::string_view kSelectedLanguage = "SelectedLanguage";
inline constexpr std::string_view kDailyRewardValue = "DailyRewardValue";
inline constexpr std::string_view kSystemTimeStore = "SystemTimeStore";
inline constexpr std::string_view kLastTimeDate = "LastTimeDate";
inline constexpr std::string_view kGameTimeStore = "GameTimeStore";
inline constexpr std::string_view kAudio = "audio";
inline constexpr std::string_view kStriker = "striker";
inline constexpr std::string_view kMasterStiker = "master_stiker";
inline constexpr std::string_view kChance = "chance";

// The "none" marker of the recent-games keys, the poll id and the history.
inline constexpr std::string_view kNone = "none";
// The language the build ships with.
inline constexpr std::string_view kBuildLanguage = "English";
}  // namespace prefkey

// Days of the reward calendar: keys "Date0" .. "Date29".
inline constexpr int kCalendarDays = 30;

// No side effects. Every fixed key (the calendar keys are not listed; see FindPrefKey).
std::span<const PrefKey> AllPrefKeys();

// No side effects. The key's entry, or nullptr for a key the application does not use.
// "Date" followed by a day number 0..29 in plain decimal is an int key with default 0.
const PrefKey* FindPrefKey(std::string_view key);

// No side effects. "Date" + day in decimal.
std::string DayKey(int day);

// No side effects. The default of a known key as JSON (number or string); null for an
// unknown key. This is what a fresh profile reads.
nlohmann::json DefaultFor(std::string_view key);

// No side effects. What a key reads back as: for a known key its typed value or its
// default; for any other key the stored value of whatever type, or null when absent.
nlohmann::json ReadPref(const engine::PreferenceStore& store, std::string_view key);

}  // namespace core

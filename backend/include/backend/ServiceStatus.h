// Reading the service's status answers: maintenance settings, the version list, the comparison.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace backend {

// What a maintenance answer sets, with the defaults a refused or partial answer leaves.
struct MaintenanceSettings {
  std::vector<std::string> botProfiles;  // "data"."bot_profile", double quotes removed, in order
  float minimumWithdrawAmount = 10;      // "data"."minwithdraw" when "success" is true
  float adminPercentage = 0;             // "data"."adminCommision" when "success" is true
};

// No side effects. The settings an answer envelope carries; anything missing or of the
// wrong type takes its default (pictures are read whatever "success" says).
MaintenanceSettings ReadMaintenance(const nlohmann::json& envelope);

// The first entry of the version list.
struct PublishedVersion {
  bool found = false;  // false: the "data" array is empty (or not an array)
  std::string version; // "versionControle"
  std::string link;    // "appLink"
};

// No side effects. The first element of the answer's "data" array.
PublishedVersion ReadVersionList(const nlohmann::json& envelope);

// No side effects. Whether the update panel is due: both versions known and the texts
// differ. Plain text inequality, so an older published version counts as well.
bool VersionUpdateDue(const std::string& published, const std::string& installed);

}  // namespace backend

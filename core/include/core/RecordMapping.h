// Mapping of the backend's profile answer into the player record.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "core/PlayerData.h"

namespace core {

// No side effects. The text of a JSON value as the record keeps it: a string as is, a
// number in its shortest decimal form ("100", "12.5"), true/false, empty for null or
// a missing member, compact JSON for objects and arrays.
std::string ValueText(const nlohmann::json& value);
// No side effects. ValueText of object[member], empty when absent or not an object.
std::string MemberText(const nlohmann::json& object, const char* member);

// The full mapping, after a profile fetch. data must be the answer's "data" object;
// avatarValue is the preference "AvatarValue". A non-object changes nothing.
void ApplyFullMapping(PlayerData& record, const nlohmann::json& data, int avatarValue);

// The save mapping, after a profile save: only the fields the save form sends back, and
// only those the answer carries (a refused save answers with an empty "data").
void ApplySaveMapping(PlayerData& record, const nlohmann::json& data, int avatarValue);

}  // namespace core

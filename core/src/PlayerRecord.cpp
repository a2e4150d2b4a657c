// Player record requests of the lobby.
#include "core/PlayerRecord.h"

#include "core/DataManager.h"
#include "core/PrefKeys.h"
#include "core/RecordMapping.h"
#include "engine/log/DebugLog.h"

namespace core {

namespace {
// Loads and saves the player's profile through the backend and copies the answers into
// DataManager's playerData. Both requests use this path and end in Setplayerdata, which applies
// the mapping for the request kind and then runs CommonTail.
constexpr const char* kProfilePath = "/api/v1/players/profile";

}  // namespace

void PlayerRecord::GetPlayerdata() {
  DataManager* dm = DataManager::Instance;
  if (dm == nullptr || !dm->hasBackend()) return;
  dm->backend().Send(BackendRequest::Get(kProfilePath), owner_, [this](const BackendAnswer& answer) {
    if (answer.transportError) {
      engine::Log().Line(answer.errorText);
      return;
    }
    // Reached only after the transport check; the Full mapping asks for nothing further, so the
    // chain ends here.
    Setplayerdata(answer.data(), Mapping::Full);
  });
}

void PlayerRecord::Profiledatasave() {
  DataManager* dm = DataManager::Instance;
  if (dm == nullptr || !dm->hasBackend()) return;
  const PlayerData& r = dm->playerData;
  engine::FormFields fields;
  fields.Add("firstName", r.firstName)
      .Add("lastName", r.lastName)
      .Add("gender", r.gender)
      .Add("email", r.email)
      .Add("state", r.state)
      .Add("panNumber", r.panNumber)
      .Add("aadharNumber", r.aadharNumber)
      .Add("dob", r.dob)
      .Add("country", r.country)
      .Add("phone", r.phone);
  dm->backend().Send(BackendRequest::Form(kProfilePath, std::move(fields)).WithOverlay(), owner_,
                     [this](const BackendAnswer& answer) {
                       if (answer.transportError) {
                         engine::Log().Line(answer.errorText);
                         return;
                       }
                       Setplayerdata(answer.data(), Mapping::Save);
                     });
}

void PlayerRecord::Setplayerdata(const nlohmann::json& data, Mapping mapping) {
  DataManager* dm = DataManager::Instance;
  if (dm == nullptr) return;
  // An answer without an object leaves the record untouched and skips the tail.
  if (!data.is_object()) {
    engine::Log().Line("Player data answer without a data object");
    return;
  }
  const int avatar = dm->prefs().GetInt(prefkey::kAvatarValue, 0);
  if (mapping == Mapping::Full) {
    ApplyFullMapping(dm->playerData, data, avatar);
  } else {
    ApplySaveMapping(dm->playerData, data, avatar);
    // A save is followed by a fresh full load, so CommonTail runs now and again when that load
    // succeeds.
    GetPlayerdata();
  }
  CommonTail();
}

// Uses the DataManager without a null check, relying on Setplayerdata having made it.
void PlayerRecord::CommonTail() {
  DataManager* dm = DataManager::Instance;
  dm->EnsureDefaultName();
  if (hooks_.topBarDataSet) hooks_.topBarDataSet();
  // Must come before the profileRing hook, which is handed the resulting isPremiumMember.
  dm->UpdateMembershipStatus();
  if (hooks_.profileRing) hooks_.profileRing(dm->isPremiumMember);
}

}  // namespace core

// Premium membership state derived from the player record.
#pragma once

#include <string>

#include "core/DateTime.h"
#include "core/PlayerData.h"

namespace core {

struct MembershipStatus {
  bool isPremiumMember = false;
  std::string membershipType;
  DateTime membershipExpireDate = MinDateTime();
};

// No side effects. Premium exactly when membership is "vip"; the expiry date is not
// compared with today (the backend sends "free" once a membership has ended).
MembershipStatus MembershipOf(const PlayerData& record);

}  // namespace core

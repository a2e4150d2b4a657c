// Membership status from the record's membership fields.
#include "core/Membership.h"

namespace core {

MembershipStatus MembershipOf(const PlayerData& record) {
  MembershipStatus status;
  status.isPremiumMember = record.membership == "vip";
  if (status.isPremiumMember) {
    status.membershipType = record.membership_type;
    status.membershipExpireDate = ParseDateTime(record.membership_expire).value_or(MinDateTime());
  }
  return status;
}

}  // namespace core

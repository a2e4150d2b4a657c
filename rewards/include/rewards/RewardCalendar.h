// The 30-day calendar of claimed spins, as the preference store keeps it ("Date0" .. "Date29").
#pragma once

#include <optional>

namespace rewards {

class DateBox;

// No side effects. The reward of a wheel segment: nullopt for the losing segments 0 and 4,
// which record nothing; 0 for an index the table does not know.
std::optional<int> RewardOf(int segment);

// No side effects. The last claimed day (claims run on from day 0), or -1 when none.
int LastClaimedDay();

// Writes a claim of `reward` to the day after the last claimed one; after day 30 every day is
// cleared and this claim is written to none.
void RecordClaim(int reward);

}  // namespace rewards

// Calendar keys of the claimed days.
#include "rewards/RewardCalendar.h"

#include "core/DataManager.h"

namespace rewards {

// Maps wheel segments to rewards and keeps claims as a day mark plus a separate amount, so a
// reward of 0 still counts as claimed; RecordClaim appends after LastClaimedDay and saves.
std::optional<int> RewardOf(int segment) {
  switch (segment) {
    case 0:
    case 4: return std::nullopt;
    case 1:
    case 6: return 1;
    case 2: return 2;
    case 3: return 3;
    case 5: return 4;
    case 7: return 5;
    default: return 0;
  }
}

int LastClaimedDay() {
  auto* dm = core::DataManager::Instance;
  if (dm == nullptr) return -1;
  int last = -1;
  for (int day = 0; day < dm->thisMonthDays; ++day) {
    if (dm->GetDayValue(day) != 0) last = day;
    else if (last == 0) break;
  }
  return last;
}

void RecordClaim(int reward) {
  auto* dm = core::DataManager::Instance;
  if (dm == nullptr) return;
  const int next = LastClaimedDay() + 1;
  if (next != dm->thisMonthDays) {
    dm->SetDayValue(next, 1);
    dm->SetDayRewardValue(next, reward);
  } else {
    // Just the marks are cleared; old amounts stay stored until a new claim overwrites them.
    for (int day = 0; day < dm->thisMonthDays; ++day) dm->SetDayValue(day, 0);
  }
  dm->prefs().Save();
}

}  // namespace rewards

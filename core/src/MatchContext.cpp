// The match context of one room.
#include "core/MatchContext.h"

#include <cmath>

namespace core {

// Holds a room's money as whole paise, converted from rupees on entry. Rounding matters because
// 19.99 * 100 falls just below 1999; non-finite amounts become 0.
std::int64_t PaiseOf(double rupees) {
  if (!std::isfinite(rupees)) return 0;
  return static_cast<std::int64_t>(std::llround(rupees * 100.0));
}

void MatchContext::Enter(const std::string& tournament, double entryRupees, double prizeRupees, double bonusCutRupees) {
  tournamentId = tournament;
  entryPaise = PaiseOf(entryRupees);
  prizePaise = PaiseOf(prizeRupees);
  bonusCutPaise = PaiseOf(bonusCutRupees);
}

void MatchContext::ForgetEntry() {
  tournamentId.clear();
  entryPaise = prizePaise = bonusCutPaise = 0;
}

// Unlike ForgetEntry, this clears the seats but leaves prizePaise and bonusCutPaise unchanged.
void MatchContext::LeaveTournament() {
  tournamentId.clear();
  entryPaise = 0;
  seats.clear();
}

}  // namespace core

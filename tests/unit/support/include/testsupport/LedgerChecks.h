// Ledger checks the money tests share, as SQL that both store engines read.
#pragma once

namespace testsupport {

// What the store keeps beside its journals and disagrees with them, counted:
// - accounts whose stored running balance is not the sum of their postings (a posted account
//   without its balance row or with another figure, or a balance row no posting explains);
// - entries not refunded missing from the open entries or kept there with other terms, and open
//   entries that are no entry or were refunded.
inline constexpr const char* kKeptFiguresOffTheJournals =
    "SELECT COUNT(*) FROM ("
    " SELECT p.account AS k FROM (SELECT account, SUM(amount) AS total FROM postings GROUP BY account) AS p"
    " LEFT JOIN balances b ON b.account = p.account WHERE b.amount IS NULL OR b.amount != p.total"
    " UNION ALL"
    " SELECT b.account FROM balances b WHERE b.amount != 0"
    " AND NOT EXISTS (SELECT 1 FROM postings q WHERE q.account = b.account)"
    " UNION ALL"
    " SELECT e.note FROM journals e WHERE e.kind IN ('entry', 'entry_bonus')"
    " AND NOT EXISTS (SELECT 1 FROM journals f WHERE f.ref_id = e.id AND f.kind IN ('refund', 'refund_bonus'))"
    " AND NOT EXISTS (SELECT 1 FROM open_entries o WHERE o.journal_id = e.id AND o.room_id = e.game_id"
    " AND o.player_id = e.player_id AND o.kind = e.kind AND o.amount = e.amount)"
    " UNION ALL"
    " SELECT o.room_id FROM open_entries o"
    " WHERE NOT EXISTS (SELECT 1 FROM journals e WHERE e.id = o.journal_id AND e.kind IN ('entry', 'entry_bonus'))"
    " OR EXISTS (SELECT 1 FROM journals f WHERE f.ref_id = o.journal_id AND f.kind IN ('refund', 'refund_bonus'))) AS off";

}  // namespace testsupport

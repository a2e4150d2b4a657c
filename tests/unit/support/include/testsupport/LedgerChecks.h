// Ledger checks the money tests share, as SQL that both store engines read.
#pragma once

namespace testsupport {

// Accounts whose stored running balance is not the sum of their postings: a posted account
// without its balance row or with another figure, or a balance row no posting explains.
inline constexpr const char* kBalancesOffTheirPostings =
    "SELECT COUNT(*) FROM ("
    " SELECT p.account FROM (SELECT account, SUM(amount) AS total FROM postings GROUP BY account) AS p"
    " LEFT JOIN balances b ON b.account = p.account WHERE b.amount IS NULL OR b.amount != p.total"
    " UNION ALL"
    " SELECT b.account FROM balances b WHERE b.amount != 0"
    " AND NOT EXISTS (SELECT 1 FROM postings q WHERE q.account = b.account)) AS off";

}  // namespace testsupport

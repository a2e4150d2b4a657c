// Schema of the service, as numbered migrations; a database only ever moves forward.
#include <vector>

#include "db/Database.h"

namespace server {
namespace {

// Amounts are integer paise; times are milliseconds since the epoch (UTC).
const std::vector<const char*> kMigrations = {
    // 1: accounts, ledger, rooms, content, payments, support.
    R"sql(
CREATE TABLE players (
  id TEXT PRIMARY KEY,
  phone TEXT UNIQUE,
  google_email TEXT UNIQUE,
  email TEXT NOT NULL DEFAULT '',
  first_name TEXT NOT NULL DEFAULT '',
  last_name TEXT NOT NULL DEFAULT '',
  gender TEXT NOT NULL DEFAULT '',
  state TEXT NOT NULL DEFAULT '',
  country TEXT NOT NULL DEFAULT '',
  dob TEXT NOT NULL DEFAULT '',
  picture TEXT NOT NULL DEFAULT '',
  pin_hash TEXT NOT NULL DEFAULT '',
  pin_failures INTEGER NOT NULL DEFAULT 0,
  pin_locked_until INTEGER NOT NULL DEFAULT 0,
  phone_verified INTEGER NOT NULL DEFAULT 0,
  pan_number TEXT NOT NULL DEFAULT '',
  pan_name TEXT NOT NULL DEFAULT '',
  pan_status TEXT NOT NULL DEFAULT 'notsubmitted',
  aadhar_number TEXT NOT NULL DEFAULT '',
  aadhar_name TEXT NOT NULL DEFAULT '',
  aadhar_status TEXT NOT NULL DEFAULT 'notsubmitted',
  refer_code TEXT NOT NULL UNIQUE,
  membership_type TEXT NOT NULL DEFAULT '',
  membership_expire INTEGER NOT NULL DEFAULT 0,
  device_token TEXT NOT NULL DEFAULT '',
  device_type TEXT NOT NULL DEFAULT '',
  country_code TEXT NOT NULL DEFAULT '91',
  role TEXT NOT NULL DEFAULT 'player',
  status TEXT NOT NULL DEFAULT 'active',
  starter_booked INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE TABLE tokens (
  digest TEXT PRIMARY KEY,
  player_id TEXT NOT NULL REFERENCES players(id),
  created_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL
);
CREATE INDEX tokens_player ON tokens(player_id);
CREATE TABLE otps (
  phone TEXT NOT NULL,
  purpose TEXT NOT NULL,
  player_id TEXT NOT NULL DEFAULT '',
  digest TEXT NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0,
  expires_at INTEGER NOT NULL,
  sent_at INTEGER NOT NULL,
  PRIMARY KEY (phone, purpose)
);
CREATE TABLE otp_sends (phone TEXT NOT NULL, sent_at INTEGER NOT NULL);
CREATE INDEX otp_sends_phone ON otp_sends(phone, sent_at);

CREATE TABLE journals (
  id INTEGER PRIMARY KEY,
  player_id TEXT NOT NULL DEFAULT '',
  kind TEXT NOT NULL,
  game_id TEXT NOT NULL DEFAULT '',
  tournament_id TEXT NOT NULL DEFAULT '',
  note TEXT NOT NULL DEFAULT '',
  log_type TEXT NOT NULL DEFAULT '',
  transaction_type TEXT NOT NULL DEFAULT '',
  amount INTEGER NOT NULL,
  payment_status TEXT NOT NULL DEFAULT 'SUCCESS',
  ref_id INTEGER,
  reported_commission TEXT NOT NULL DEFAULT '',
  visible INTEGER NOT NULL DEFAULT 1,
  created_at INTEGER NOT NULL
);
CREATE UNIQUE INDEX journals_refund_once ON journals(ref_id) WHERE kind IN ('refund', 'refund_bonus');
CREATE UNIQUE INDEX journals_win_once ON journals(player_id, game_id) WHERE kind = 'winnings';
CREATE INDEX journals_player ON journals(player_id, id);
CREATE INDEX journals_game ON journals(game_id, kind);
CREATE TABLE postings (
  journal_id INTEGER NOT NULL REFERENCES journals(id),
  account TEXT NOT NULL,
  amount INTEGER NOT NULL
);
CREATE INDEX postings_account ON postings(account, amount);
CREATE INDEX postings_journal ON postings(journal_id);

CREATE TABLE rooms (
  id TEXT PRIMARY KEY,
  tournament_id TEXT NOT NULL,
  max_players INTEGER NOT NULL DEFAULT 2,
  created_at INTEGER NOT NULL,
  settled_at INTEGER NOT NULL DEFAULT 0,
  commission INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE seats (
  room_id TEXT NOT NULL,
  player_id TEXT NOT NULL,
  tournament_id TEXT NOT NULL,
  joined_at INTEGER NOT NULL,
  left_at INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (room_id, player_id)
);

CREATE TABLE tournaments (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  game_type TEXT NOT NULL DEFAULT 'Carrom',
  mode INTEGER NOT NULL,
  bet_amount INTEGER NOT NULL DEFAULT 0,
  bonus_deduction INTEGER NOT NULL DEFAULT 0,
  players INTEGER NOT NULL DEFAULT 2,
  winner INTEGER NOT NULL DEFAULT 1,
  winner_row TEXT NOT NULL DEFAULT '[]',
  time REAL NOT NULL DEFAULT 3,
  complexity INTEGER NOT NULL DEFAULT 1,
  interval_minutes INTEGER NOT NULL DEFAULT 5,
  point_value REAL NOT NULL DEFAULT 0,
  bot INTEGER NOT NULL DEFAULT 1,
  active INTEGER NOT NULL DEFAULT 1,
  sort INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE TABLE banners (
  id TEXT PRIMARY KEY, status TEXT NOT NULL, location TEXT NOT NULL, url TEXT NOT NULL DEFAULT '',
  image_url TEXT NOT NULL DEFAULT '', sort INTEGER NOT NULL DEFAULT 0, created_at INTEGER NOT NULL
);
CREATE TABLE polls (
  id TEXT PRIMARY KEY, poll TEXT NOT NULL, image_url TEXT NOT NULL DEFAULT '', location TEXT NOT NULL DEFAULT 'HOME',
  status TEXT NOT NULL DEFAULT 'active', sort INTEGER NOT NULL DEFAULT 0, created_at INTEGER NOT NULL
);
CREATE TABLE poll_votes (
  poll_id TEXT NOT NULL, player_id TEXT NOT NULL, created_at INTEGER NOT NULL, PRIMARY KEY (poll_id, player_id)
);
CREATE TABLE coupons (
  id TEXT PRIMARY KEY, name TEXT NOT NULL, min_amount INTEGER NOT NULL, max_amount INTEGER NOT NULL,
  coupon_amount INTEGER NOT NULL, active INTEGER NOT NULL DEFAULT 1, show_to_all INTEGER NOT NULL DEFAULT 1,
  coupon_type TEXT NOT NULL DEFAULT 'deposit', calculate_type TEXT NOT NULL DEFAULT 'fixed',
  usage_limit INTEGER NOT NULL DEFAULT 0, use_only_once INTEGER NOT NULL DEFAULT 0,
  image_url TEXT NOT NULL DEFAULT '', expiry_date INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL
);
CREATE TABLE orders (
  id TEXT PRIMARY KEY, player_id TEXT NOT NULL, kind TEXT NOT NULL, mode TEXT NOT NULL, amount INTEGER NOT NULL,
  coupon_id TEXT NOT NULL DEFAULT '', membership_id TEXT NOT NULL DEFAULT '', status TEXT NOT NULL DEFAULT 'PENDING',
  reference TEXT NOT NULL DEFAULT '', token_digest TEXT NOT NULL DEFAULT '', journal_id INTEGER,
  created_at INTEGER NOT NULL, settled_at INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX orders_player ON orders(player_id, created_at);
CREATE TABLE withdrawals (
  id TEXT PRIMARY KEY, player_id TEXT NOT NULL, journal_id INTEGER NOT NULL, amount INTEGER NOT NULL,
  to_kind TEXT NOT NULL, upi_id TEXT NOT NULL DEFAULT '', status TEXT NOT NULL DEFAULT 'PROCESSING',
  created_at INTEGER NOT NULL, settled_at INTEGER NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX withdrawals_one_pending ON withdrawals(player_id) WHERE status = 'PROCESSING';
CREATE TABLE payout_details (
  player_id TEXT PRIMARY KEY, bank_name TEXT NOT NULL DEFAULT '', bank_ifsc TEXT NOT NULL DEFAULT '',
  bank_account TEXT NOT NULL DEFAULT '', bank_holder TEXT NOT NULL DEFAULT '', bank_address TEXT NOT NULL DEFAULT '',
  wallet_name TEXT NOT NULL DEFAULT '', wallet_address TEXT NOT NULL DEFAULT '', updated_at INTEGER NOT NULL
);
CREATE TABLE tickets (
  id TEXT PRIMARY KEY, player_id TEXT NOT NULL, subject TEXT NOT NULL, description TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'pending', file_name TEXT NOT NULL DEFAULT '', created_at INTEGER NOT NULL
);
CREATE TABLE ticket_messages (
  id INTEGER PRIMARY KEY, ticket_id TEXT NOT NULL, sender TEXT NOT NULL, reply TEXT NOT NULL, created_at INTEGER NOT NULL
);
CREATE TABLE notices (
  id INTEGER PRIMARY KEY, player_id TEXT, title TEXT NOT NULL, message TEXT NOT NULL,
  url TEXT NOT NULL DEFAULT '', image_url TEXT NOT NULL DEFAULT '', created_at INTEGER NOT NULL
);
CREATE TABLE notice_clears (player_id TEXT NOT NULL, notice_id INTEGER NOT NULL, PRIMARY KEY (player_id, notice_id));
CREATE TABLE files (name TEXT PRIMARY KEY, content_type TEXT NOT NULL, data BLOB NOT NULL, created_at INTEGER NOT NULL);
CREATE TABLE referrals (
  player_id TEXT PRIMARY KEY, referrer_id TEXT NOT NULL, rewarded INTEGER NOT NULL DEFAULT 0,
  reward_amount INTEGER NOT NULL DEFAULT 0, rewarded_at INTEGER NOT NULL DEFAULT 0, created_at INTEGER NOT NULL
);
CREATE INDEX referrals_referrer ON referrals(referrer_id);
CREATE TABLE leaderboard (
  id INTEGER PRIMARY KEY, reporter_id TEXT NOT NULL, player_id TEXT NOT NULL, amount_won TEXT NOT NULL,
  tournament_id TEXT NOT NULL, game_id TEXT NOT NULL, winner TEXT NOT NULL, note TEXT NOT NULL, players TEXT NOT NULL,
  game_status TEXT NOT NULL, result_status TEXT NOT NULL, created_at INTEGER NOT NULL
);
CREATE TABLE versions (id INTEGER PRIMARY KEY, version TEXT NOT NULL, app_link TEXT NOT NULL, created_at INTEGER NOT NULL);
)sql",
    // 2: coupon uses, for once-only and limited coupons.
    R"sql(
CREATE TABLE coupon_uses (
  coupon_id TEXT NOT NULL, player_id TEXT NOT NULL, order_id TEXT NOT NULL, created_at INTEGER NOT NULL
);
CREATE INDEX coupon_uses_coupon ON coupon_uses(coupon_id, player_id);
)sql",
    // 3: agreed results: when a room's wait ends, what each seat reported, the claims on a prize.
    R"sql(
ALTER TABLE rooms ADD COLUMN starts_at INTEGER NOT NULL DEFAULT 0;
ALTER TABLE seats ADD COLUMN house INTEGER NOT NULL DEFAULT 0;
CREATE TABLE outcomes (
  room_id TEXT NOT NULL, player_id TEXT NOT NULL, outcome TEXT NOT NULL, reported_at INTEGER NOT NULL,
  PRIMARY KEY (room_id, player_id)
);
CREATE TABLE claims (
  id INTEGER PRIMARY KEY, room_id TEXT NOT NULL, player_id TEXT NOT NULL, tournament_id TEXT NOT NULL,
  amount INTEGER NOT NULL, note TEXT NOT NULL, log_type TEXT NOT NULL, reported_commission TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'waiting', reason TEXT NOT NULL DEFAULT '', created_at INTEGER NOT NULL,
  decided_at INTEGER NOT NULL DEFAULT 0, UNIQUE (room_id, player_id)
);
CREATE INDEX claims_status ON claims(status, room_id);
)sql",
    // 4: who uploaded a file (ticket pictures are private to their owner and support).
    R"sql(
ALTER TABLE files ADD COLUMN owner_id TEXT NOT NULL DEFAULT '';
CREATE INDEX files_owner ON files(owner_id, created_at);
)sql",
    // 5: sign-in against guessing: failure counts per account and per address with growing
    // locks, code requests per address and device, tokens that say when a code made them.
    R"sql(
CREATE TABLE guess_counters (
  key TEXT PRIMARY KEY, failures INTEGER NOT NULL DEFAULT 0, locks INTEGER NOT NULL DEFAULT 0,
  locked_until INTEGER NOT NULL DEFAULT 0, updated_at INTEGER NOT NULL
);
ALTER TABLE otp_sends ADD COLUMN address TEXT NOT NULL DEFAULT '';
ALTER TABLE otp_sends ADD COLUMN device TEXT NOT NULL DEFAULT '';
CREATE INDEX otp_sends_address ON otp_sends(address, sent_at);
CREATE INDEX otp_sends_device ON otp_sends(device, sent_at);
ALTER TABLE tokens ADD COLUMN code_verified_at INTEGER NOT NULL DEFAULT 0;
)sql",
    // 6: ticket pictures stored before their owner was recorded get their ticket's player.
    R"sql(
UPDATE files SET owner_id = (SELECT t.player_id FROM tickets t WHERE t.file_name = files.name)
  WHERE owner_id = '' AND EXISTS (SELECT 1 FROM tickets t WHERE t.file_name = files.name);
)sql",
    // 7: rooms still open, found by when they began (every room closes once its result is due).
    R"sql(
CREATE INDEX rooms_open ON rooms(settled_at, starts_at);
)sql",
    // 8: each account's balance kept beside its postings, moved in the same transaction as every
    // posting, so a balance is read without summing the account's history; filled once here.
    R"sql(
CREATE TABLE balances (account TEXT PRIMARY KEY, amount INTEGER NOT NULL);
INSERT INTO balances (account, amount) SELECT account, SUM(amount) FROM postings GROUP BY account;
)sql",
    // 9: entry fees not returned, kept as entries are booked and refunded, so a seat's fee is read
    // without its room's whole journal; filled once here. Seats found by their player.
    R"sql(
CREATE TABLE open_entries (
  journal_id INTEGER NOT NULL PRIMARY KEY, room_id TEXT NOT NULL, player_id TEXT NOT NULL, kind TEXT NOT NULL,
  amount INTEGER NOT NULL
);
CREATE INDEX open_entries_seat ON open_entries(room_id, player_id, kind);
INSERT INTO open_entries (journal_id, room_id, player_id, kind, amount)
  SELECT e.id, e.game_id, e.player_id, e.kind, e.amount FROM journals e WHERE e.kind IN ('entry', 'entry_bonus')
  AND NOT EXISTS (SELECT 1 FROM journals f WHERE f.ref_id = e.id AND f.kind IN ('refund', 'refund_bonus'));
CREATE INDEX seats_player ON seats(player_id);
)sql",
    // 10: fewer pages written per movement: the balances as one tree keyed by account (not a table
    // beside an index of its key), and the postings no longer indexed by account, which only the
    // balance sums read.
    R"sql(
CREATE TABLE balances_by_account (account TEXT PRIMARY KEY, amount INTEGER NOT NULL) WITHOUT ROWID;
INSERT INTO balances_by_account (account, amount) SELECT account, amount FROM balances;
DROP TABLE balances;
ALTER TABLE balances_by_account RENAME TO balances;
DROP INDEX postings_account;
)sql",
    // 11: one page fewer per entry fee and per refund: the open entries as one tree keyed by the
    // seat they were paid for (not a table beside an index of its seat).
    R"sql(
CREATE TABLE open_entries_by_seat (
  room_id TEXT NOT NULL, player_id TEXT NOT NULL, kind TEXT NOT NULL, journal_id INTEGER NOT NULL,
  amount INTEGER NOT NULL, PRIMARY KEY (room_id, player_id, kind, journal_id)
) WITHOUT ROWID;
INSERT INTO open_entries_by_seat (room_id, player_id, kind, journal_id, amount)
  SELECT room_id, player_id, kind, journal_id, amount FROM open_entries;
DROP TABLE open_entries;
ALTER TABLE open_entries_by_seat RENAME TO open_entries;
)sql",
};

}  // namespace

const std::vector<const char*>& SchemaMigrations() { return kMigrations; }

}  // namespace server

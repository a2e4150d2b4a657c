// Lobby content: tournaments, banners, polls, coupons, tickets, pages, notices, files, rankings.
#include "api/Api.h"

#include <contract/Envelope.h>

#include "core/Crypto.h"

namespace server {

using http::HttpError;
using http::Request;
using http::Response;

namespace {
// SQL NULL becomes an empty string, so callers test one value for "nothing there". File below
// relies on it: a file with a NULL owner_id and one with an empty owner_id are both treated as
// having no owner.
std::string Col(Statement& st, int i) { return st.getColumn(i).isNull() ? std::string() : st.getColumn(i).getString(); }

// "12.5" style text of a stored number (minutes, point values).
std::string NumberText(double v) {
  // A whole number takes the short way: 12.0 equals its own integer cast and comes out as "12".
  if (v == static_cast<double>(static_cast<long long>(v))) return std::to_string(static_cast<long long>(v));
  // std::to_string writes six decimals, so 12.5 starts as "12.500000" and the loop trims it to
  // "12.5". The loop stops at the point, so zeros before it stay: 10.0000001 becomes "10.000000",
  // then "10.", never "1".
  std::string s = std::to_string(v);
  while (!s.empty() && s.back() == '0') s.pop_back();
  // The point is last when all six decimals were zeros, as in "10." from a value that rounds to a
  // whole number.
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// Every row of a query, each made into JSON by `row`.
template <class Row>
json Rows(Statement&& st, Row row) {
  // Starting from an explicit array makes an empty result go out as [] rather than null. The row
  // function is called while the statement stands on its row, so it must read the columns there
  // and not step the statement itself.
  json rows = json::array();
  while (st.executeStep()) rows.push_back(row(st));
  return rows;
}

// Used by File on the name taken from the URL. ASCII punctuation other than dot, dash and
// underscore is refused, slashes included, as is a leading dot; a name of 100 characters passes
// and one of 101 does not.
bool SafeFileName(const std::string& name) {
  if (name.empty() || name.size() > 100 || name[0] == '.') return false;
  // The unsigned char matters: std::isalnum has undefined behaviour for a negative value, which a
  // plain char above 127 can be.
  for (unsigned char c : name)
    if (!std::isalnum(c) && c != '.' && c != '-' && c != '_') return false;
  // Reached with at least one character, all of them from the allowed set.
  return true;
}
}  // namespace

namespace {
// One row of the list, read exactly as the answer uses it.
struct TournamentRow {
  // Tournaments fills this struct by position, so the order of the fields is part of the contract:
  // swapping two neighbours of the same type still compiles and mixes up their values. A new field
  // must also go into PackRows, or a change in it alone would keep serving the old answer.
  std::string id, name, winnerRow, gameType;
  int mode = 0, players = 0, winner = 0, complexity = 0, interval = 0;
  bool bot = false, active = false;
  Paise bet = 0, bonus = 0;
  Millis created = 0, updated = 0;
  double time = 0, pointValue = 0;
};

// Copies the raw bytes of the value, so T must be a plain number. A struct with padding could pack
// differently for equal values, and a std::string would add its pointers instead of its text.
// Native byte order is enough, since the key is compared only inside this process.
template <class T>
void PackInto(std::string& key, const T& value) {
  key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Every field of the rows in one string: equal strings, equal answers (numbers by their bytes,
// texts with their lengths, so no two different lists pack alike).
std::string PackRows(const std::vector<TournamentRow>& rows) {
  std::string key;
  for (const auto& t : rows) {
    // The length goes in before the text to keep the borders apart: "ab","c" packs as 2 ab 1 c,
    // while "a","bc" packs as 1 a 2 bc. Without the lengths both would read abc.
    for (const std::string* text : {&t.id, &t.name, &t.winnerRow, &t.gameType}) {
      PackInto(key, text->size());
      key += *text;
    }
    // The two flags are turned into ints because a braced list in a range-for needs one common
    // type.
    for (int n : {t.mode, t.players, t.winner, t.complexity, t.interval, t.bot ? 1 : 0, t.active ? 1 : 0}) PackInto(key, n);
    // This list compiles only while Paise and Millis name the same type; giving either its own
    // type means splitting the loop.
    for (std::int64_t n : {t.bet, t.bonus, t.created, t.updated}) PackInto(key, n);
    PackInto(key, t.time);
    PackInto(key, t.pointValue);
  }
  return key;
}

// Counts and settings such as mode, players and interval go out as text, while bot and active stay
// real booleans. Changing a type here changes what the client receives.
json TournamentJson(const TournamentRow& t) {
  json prizes = json::array();
  // winnerRow is the stored JSON text of a list of prizes in Paise; each one passes through
  // RupeesJson in its stored order, so the place in the list is kept.
  for (const auto& p : json::parse(t.winnerRow, nullptr, false)) prizes.push_back(RupeesJson(p.get<Paise>()));
  return json{{"_id", t.id},
              {"name", t.name},
              {"mode", std::to_string(t.mode)},
              {"betAmount", RupeesJson(t.bet)},
              {"bonusAmountDeduction", RupeesJson(t.bonus)},
              {"players", std::to_string(t.players)},
              {"winner", std::to_string(t.winner)},
              {"winnerRow", prizes},
              {"time", NumberText(t.time)},
              {"complexity", std::to_string(t.complexity)},
              {"interval", std::to_string(t.interval)},
              {"pointValue", NumberText(t.pointValue)},
              {"bot", t.bot},
              {"active", t.active},
              {"__v", 0},
              {"createdAt", IsoTimeMs(t.created)},
              {"updatedAt", IsoTimeMs(t.updated)},
              {"gameType", t.gameType}};
}
}  // namespace

// The rows are read on every request, so a change by any writer (this node, another node, an
// operator's SQL) shows at once; only the answer built from them is kept, while they stay the same.
Response Api::Tournaments(const Request& r) {
  // The rows are collected through ReadSignedIn before the kept answer is looked at, so a cache
  // hit does not skip the sign-in step.
  std::vector<TournamentRow> rows;
  ReadSignedIn(r, [&](Db& d, const std::string&) {
    auto st = Query(d,
                    "SELECT id, name, mode, bet_amount, bonus_deduction, players, winner, winner_row, time, complexity,"
                    " interval_minutes, point_value, bot, active, created_at, updated_at, game_type FROM tournaments"
                    " WHERE active = 1 ORDER BY sort, created_at");
    while (st.executeStep()) {
      // The column numbers follow the SELECT, the argument order follows TournamentRow, and the
      // two differ: winner_row is column 7 but third in the struct. The comparisons with 0 are
      // needed because braces do not allow an int to narrow to bool.
      rows.push_back(TournamentRow{Col(st, 0), Col(st, 1), Col(st, 7), Col(st, 16), st.getColumn(2).getInt(),
                                   st.getColumn(5).getInt(), st.getColumn(6).getInt(), st.getColumn(9).getInt(),
                                   st.getColumn(10).getInt(), st.getColumn(12).getInt() != 0, st.getColumn(13).getInt() != 0,
                                   st.getColumn(3).getInt64(), st.getColumn(4).getInt64(), st.getColumn(14).getInt64(),
                                   st.getColumn(15).getInt64(), st.getColumn(8).getDouble(), st.getColumn(11).getDouble()});
    }
  });
  // Packed from this request's own rows and outside the lock, so the mutex is held just for the
  // comparison.
  std::string key = PackRows(rows);
  {
    std::lock_guard lock(tournamentsMutex_);
    // The first test is not redundant: with no active tournaments the key is an empty string,
    // which could match a key that was never set. The answer is copied out while the lock is still
    // held.
    if (tournamentsAnswer_ && key == tournamentsKey_) return *tournamentsAnswer_;
  }
  // Built without the lock, so a slow build does not hold up other requests. Two requests that
  // miss together both build, which costs time but gives each the answer to its own rows.
  json list = json::array();
  for (const auto& t : rows) list.push_back(TournamentJson(t));
  Response out = Ok(std::move(list));
  // Key and answer change under one lock, so a reader never sees a key beside another list's
  // answer. If a slower request stores an older pair last, the next request finds its key
  // different and rebuilds.
  std::lock_guard lock(tournamentsMutex_);
  tournamentsKey_ = std::move(key);
  tournamentsAnswer_ = out;
  return out;
}

// Banners of every status are sent, with the status as a field; PollList, in contrast, filters on
// 'active' in its query.
Response Api::Banners(const Request& r) {
  return ReadSignedIn(r, [&](Db& d, const std::string&) {
    return Ok(
        Rows(Query(d, "SELECT id, status, location, url, image_url, created_at FROM banners ORDER BY sort, created_at"),
             [&](Statement& st) {
               return json{{"_id", Col(st, 0)},
                           {"status", Col(st, 1)},
                           {"location", Col(st, 2)},
                           {"url", Col(st, 3)},
                           {"imageUrl", PublicUrl(Col(st, 4))},
                           {"createdAt", IsoTimeMs(st.getColumn(5).getInt64())}};
             }));
  });
}

// The list does not say whether the player has already voted; that comes out in the answer of
// Vote.
Response Api::PollList(const Request& r) {
  return ReadSignedIn(r, [&](Db& d, const std::string&) {
    return Ok(Rows(
        Query(d,
              "SELECT id, poll, image_url, location, status, created_at FROM polls WHERE status = 'active'"
              " ORDER BY sort, created_at"),
        [&](Statement& st) {
          return json{
              {"_id", Col(st, 0)},      {"poll", Col(st, 1)},   {"imageUrl", PublicUrl(Col(st, 2))},
              {"location", Col(st, 3)}, {"status", Col(st, 4)}, {"createdAt", IsoTimeMs(st.getColumn(5).getInt64())}};
        }));
  });
}

// Records that a player took part, not what was chosen: the row holds poll, player and time. The
// look for an earlier vote and the insert share one transaction, and refusals are thrown so that
// it does not commit.
Response Api::Vote(const Request& r) {
  const Form form(http::ReadFields(r));
  const std::string pollId = form.Text("id", 64, true);
  return InTransaction(db_, [&](Db& d) {
    const std::string self = Authed(d, r);
    // A poll that exists but is not active gets the same answer as an unknown id.
    auto poll = Query(d, "SELECT 1 FROM polls WHERE id = ? AND status = 'active'", pollId);
    if (!poll.executeStep()) throw Refusal("Poll not found");
    auto voted = Query(d, "SELECT 1 FROM poll_votes WHERE poll_id = ? AND player_id = ?", pollId, self);
    // The client recognises exactly this text (with its trailing space) as "already voted".
    if (voted.executeStep()) throw Refusal("Polled ");
    Exec(d, "INSERT INTO poll_votes (poll_id, player_id, created_at) VALUES (?,?,?)", pollId, self,
         static_cast<long long>(Now()));
    return Ok(json{{"_id", pollId}});
  });
}

// Every coupon is listed, including expired and switched-off ones; the "active" flag carries the
// verdict for this player. It is true only if the stored switch is on, the expiry has not passed
// and CouponSpent says no.
Response Api::Coupons(const Request& r) {
  return ReadSignedIn(r, [&](Db& d, const std::string& self) {
    return Ok(Rows(Query(d,
                         "SELECT id, name, min_amount, max_amount, coupon_amount, active, show_to_all, coupon_type,"
                         " calculate_type, usage_limit, use_only_once, image_url, expiry_date, created_at, updated_at"
                         " FROM coupons ORDER BY created_at"),
                   [&](Statement& st) {
                     // Zero means no end date: the coupon does not expire and expiryDate goes out
                     // as an empty text. Otherwise the expiry must lie strictly after now, so a
                     // coupon is already inactive in the millisecond it names.
                     const Millis expiry = st.getColumn(12).getInt64();
                     // A coupon this player can no longer use reads as inactive, so the app's
                     // own check answers "Invalid Coupon" when its code is typed.
                     const bool spent = CouponSpent(d, Col(st, 0), self, st.getColumn(10).getInt() != 0, st.getColumn(9).getInt());
                     return json{{"_id", Col(st, 0)},
                                 {"name", Col(st, 1)},
                                 {"minAmount", RupeesJson(st.getColumn(2).getInt64())},
                                 {"maxAmount", RupeesJson(st.getColumn(3).getInt64())},
                                 {"couponAmount", RupeesJson(st.getColumn(4).getInt64())},
                                 {"active", st.getColumn(5).getInt() != 0 && (expiry == 0 || expiry > Now()) && !spent},
                                 {"showToAll", st.getColumn(6).getInt() != 0},
                                 {"couponType", Col(st, 7)},
                                 {"calculateType", Col(st, 8)},
                                 {"usageLimit", st.getColumn(9).getInt()},
                                 {"useOnlyOnce", st.getColumn(10).getInt() != 0},
                                 {"imageUrl", PublicUrl(Col(st, 11))},
                                 {"expiryDate", expiry > 0 ? IsoTimeMs(expiry) : ""},
                                 {"createdAt", IsoTimeMs(st.getColumn(13).getInt64())},
                                 {"updatedAt", IsoTimeMs(st.getColumn(14).getInt64())},
                                 {"__v", 0}};
                   }));
  });
}

// The texts and the picture type are checked before the transaction opens, so a malformed request
// does not take up the database. The attachment is optional, and the stored ticket then has an
// empty file name.
Response Api::AddTicket(const Request& r) {
  const Form form(http::ReadFields(r));
  const std::string subject = form.Text("subject", 200, true);
  const std::string description = form.Text("description", 4000, true, true);
  if (subject.find_first_not_of(' ') == std::string::npos) return Refuse("Please fill the your issue");
  // Line breaks count as blank here as well as spaces, so a description of nothing but empty lines
  // is refused.
  if (description.find_first_not_of(" \r\n") == std::string::npos) return Refuse("Please fill the issue details");
  const http::Field* file = form.File("file");
  std::string contentType;
  if (file) {
    // The casts to unsigned char are needed where char is signed: the byte 0xFF would read as -1
    // and never equal 0xFF. After this block a present file has one of two content types, which
    // the choice of file extension below depends on.
    const std::string& b = file->value;
    // Only pictures are kept: the type is taken from the bytes, not from the name.
    if (b.size() >= 3 && static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xD8) contentType = "image/jpeg";
    else if (b.size() >= 8 && b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) contentType = "image/png";
    else return Refuse("The attachment must be a JPEG or PNG picture");
  }
  // Picture and ticket are written in one transaction, so a failure in the second insert does not
  // leave a picture without its ticket.
  return InTransaction(db_, [&](Db& d) {
    const std::string self = Authed(d, r);
    const std::string id = NewId();
    std::string fileName;
    if (file) {
      // The quota looks back one kDay from now rather than to midnight, so room returns gradually
      // as old uploads age out. COALESCE turns the NULL sum of a player without uploads into 0.
      auto used = Query(d, "SELECT COUNT(*), COALESCE(SUM(LENGTH(data)), 0) FROM files WHERE owner_id = ? AND created_at > ?",
                        self, static_cast<long long>(Now() - kDay));
      // An aggregate without GROUP BY yields one row even when nothing matches, so the result of
      // the step needs no test.
      used.executeStep();
      const auto count = used.getColumn(0).getInt64();
      const auto bytes = static_cast<std::size_t>(used.getColumn(1).getInt64());
      // The two limits differ at the edge. With a count limit of 5, four earlier pictures let a
      // fifth in and five refuse the next; the byte total includes the new picture and may reach
      // its limit exactly.
      if (count >= def_.settings.maxUploadsPerDay || bytes + file->value.size() > def_.settings.maxUploadBytesPerDay)
        throw Refusal("Too many pictures sent today, please try again tomorrow");
      fileName = "ticket-" + id + (contentType == "image/png" ? ".png" : ".jpg");
      // Bound by hand because the picture goes in as a pointer with a length, which keeps zero
      // bytes inside it. Parameters count from 1, unlike the columns read elsewhere, which count
      // from 0. The owner_id stored here is what makes File restrict the picture.
      Statement st(d, "INSERT INTO files (name, content_type, data, created_at, owner_id) VALUES (?,?,?,?,?)");
      st.bind(1, fileName);
      st.bind(2, contentType);
      st.bind(3, file->value.data(), static_cast<int>(file->value.size()));
      st.bind(4, static_cast<std::int64_t>(Now()));
      st.bind(5, self);
      st.exec();
    }
    Exec(d, "INSERT INTO tickets (id, player_id, subject, description, status, file_name, created_at) VALUES (?,?,?,?,?,?,?)",
         id, self, subject, description, "pending", fileName, static_cast<long long>(Now()));
    // Built from the values just written instead of reading the ticket back; a new ticket has no
    // messages, hence the empty history.
    return Ok(json{{"_id", id}, {"subject", subject}, {"description", description}, {"status", "pending"},
                   {"file", fileName}, {"history", json::array()}});
  });
}

// Newest tickets come first, and the id settles equal times so that the order stays the same
// between calls.
Response Api::Tickets(const Request& r) {
  return ReadSignedIn(r, [&](Db& d, const std::string& self) {
    return Ok(Rows(
        Query(d,
              "SELECT id, subject, description, status, file_name, created_at FROM tickets WHERE player_id = ?"
              " ORDER BY created_at DESC, id",
              self),
        [&](Statement& st) {
          json history = json::array();
          // A second statement runs for each ticket while the outer one is still open, so ten
          // tickets cost eleven queries. The messages of a ticket come in id order, opposite to
          // the newest-first tickets.
          auto h = Query(d, "SELECT sender, reply, created_at FROM ticket_messages WHERE ticket_id = ? ORDER BY id",
                         Col(st, 0));
          while (h.executeStep())
            history.push_back(
                json{{"from", Col(h, 0)}, {"reply", Col(h, 1)}, {"createdAt", IsoTimeMs(h.getColumn(2).getInt64())}});
          return json{{"_id", Col(st, 0)},
                      {"subject", Col(st, 1)},
                      {"description", Col(st, 2)},
                      {"status", Col(st, 3)},
                      {"file", Col(st, 4)},
                      {"history", history},
                      {"createdAt", IsoTimeMs(st.getColumn(5).getInt64())}};
        }));
  });
}

// Both texts come from the settings; ReadSignedIn is used for its sign-in step, and the database
// handle stays unused.
Response Api::Page(const Request& r) {
  return ReadSignedIn(r, [&](Db&, const std::string&) {
    return Ok(json{{"terms", def_.settings.terms}, {"policy", def_.settings.policy}});
  });
}

// A notice without a player_id is meant for everyone and is hidden by a per-player row in
// notice_clears; a personal one is shown until its row is deleted. ClearNotifications writes both
// kinds of change.
Response Api::Notifications(const Request& r) {
  return ReadSignedIn(r, [&](Db& d, const std::string& self) {
    // This list is a bare array, not an envelope.
    return Response::Json(
        Rows(Query(d,
                   "SELECT n.id, n.title, n.message, n.url, n.image_url, n.created_at FROM notices n"
                   " WHERE (n.player_id IS NULL OR n.player_id = ?)"
                   " AND NOT EXISTS (SELECT 1 FROM notice_clears c WHERE c.player_id = ? AND c.notice_id = n.id)"
                   " ORDER BY n.created_at DESC, n.id DESC",
                   self, self),
             [&](Statement& st) {
               return json{{"_id", std::to_string(st.getColumn(0).getInt64())},
                           {"title", Col(st, 1)},
                           {"message", Col(st, 2)},
                           {"url", Col(st, 3)},
                           {"imageUrl", Col(st, 4)},
                           {"createdAt", IsoTimeMs(st.getColumn(5).getInt64())}};
             }));
  });
}

Response Api::ClearNotifications(const Request& r) {
  return db_.Write([&](Db& d) {
    const std::string self = Authed(d, r);
    // Shared notices must stay for the other players, so clearing adds a marker for this one.
    // Markers already present are skipped, which lets the call be repeated, and a notice added
    // later has no marker and shows up. Keep a WHERE in this SELECT: without it SQLite can take ON
    // for a join condition.
    Exec(d, "INSERT INTO notice_clears (player_id, notice_id) SELECT ?, id FROM notices WHERE player_id IS NULL"
         " ON CONFLICT DO NOTHING",
         self);
    // Personal notices have no other reader in the list, so they are deleted outright instead of
    // marked.
    Exec(d, "DELETE FROM notices WHERE player_id = ?", self);
    return Ok(json::object());
  });
}

Response Api::File(const Request& r) {
  // The path must start with this prefix, which is cut by length and not compared:
  // "/api/v1/files/bot1.png" leaves "bot1.png". A path shorter than the prefix would make substr
  // throw.
  const std::string name = r.path.substr(std::string("/api/v1/files/").size());
  if (!SafeFileName(name)) return Response::Json(contract::ErrorEnvelope("Not found"), 404);
  return db_.Write([&](Db& d) {
    const auto notFound = [] { return Response::Json(contract::ErrorEnvelope("Not found"), 404); };
    // The owner is read together with the data and decides the rest: a file without one is served
    // with no token at all, such as a picture meant for the lobby.
    auto st = Query(d, "SELECT content_type, data, owner_id FROM files WHERE name = ?", name);
    if (!st.executeStep()) return notFound();
    if (const std::string owner = Col(st, 2); !owner.empty()) {
      // A player's upload: only its owner and the support side see it; to anyone else it does
      // not exist.
      std::string viewer;
      // Letting the HttpError through would answer with its own status and so reveal that the name
      // exists. Other exceptions still pass.
      try {
        viewer = Authed(d, r);
      } catch (const HttpError&) {
        return notFound();
      }
      if (viewer != owner) {
        // The role is looked up only when the viewer is not the owner, so owners are served
        // without this query.
        auto role = Query(d, "SELECT role FROM players WHERE id = ?", viewer);
        if (!role.executeStep() || (role.getColumn(0).getString() != "support" && role.getColumn(0).getString() != "admin"))
          return notFound();
      }
    }
    // The string carries its length, so zero bytes in a picture survive; it is a copy of its own
    // and can be moved into the response.
    std::string bytes = st.getColumn(1).getString();
        return Response::Bytes(std::move(bytes), Col(st, 0));
  });
}

// Ranks by total winnings over the whole journal, with no time limit. On equal totals, MIN(j.id)
// puts the player whose first winning entry is older in front.
Response Api::WinnerTop(const Request& r) {
  return ReadSignedIn(r, [&](Db& d, const std::string&) {
    return Ok(Rows(Query(d,
                         "SELECT p.id, p.first_name, p.picture, SUM(j.amount) AS won FROM journals j JOIN players p ON "
                         "p.id = j.player_id"
                         " WHERE j.kind = 'winnings' GROUP BY p.id ORDER BY won DESC, MIN(j.id) LIMIT 20"),
                   [&](Statement& st) {
                     return json{{"_id", Col(st, 0)},
                                 {"firstName", Col(st, 1)},
                                 {"picture", Col(st, 2)},
                                 {"balance", RupeesJson(st.getColumn(3).getInt64())}};
                   }));
  });
}

// Runs through db_.Read without a sign-in step, so it answers without a token; the rows give a
// first name but no player id. Each winnings entry is its own row, so one player can appear
// several times.
Response Api::WinnerFeed(const Request&) {
  return db_.Read([&](Db& d) {
    return Ok(Rows(Query(d,
                         "SELECT p.first_name, j.amount, j.game_id, j.created_at FROM journals j JOIN players p ON "
                         "p.id = j.player_id"
                         " WHERE j.kind = 'winnings' ORDER BY j.id DESC LIMIT 20"),
                   [&](Statement& st) {
                     return json{{"firstName", Col(st, 0)},
                                 {"amount", RupeesJson(st.getColumn(1).getInt64())},
                                 {"gameId", Col(st, 2)},
                                 {"createdAt", IsoTimeMs(st.getColumn(3).getInt64())}};
                   }));
  });
}

// The answer is a list in both cases: empty when no version is configured, otherwise with a single
// entry.
Response Api::Versions(const Request& r) {
  return ReadSignedIn(r, [&](Db&, const std::string&) {
    if (def_.settings.appVersion.empty()) return Ok(json::array());
    return Ok(json::array({json{{"versionControle", def_.settings.appVersion}, {"appLink", def_.settings.appLink}}}));
  });
}

// Counts wins before money: three wins worth 100 in total rank above two worth 900, where
// WinnerTop would order them the other way. The join with rooms also drops winnings whose game_id
// matches no settled room, so the totals here can be lower than in WinnerTop.
Response Api::Ranking(const Request& r) {
  return ReadSignedIn(r, [&](Db& d, const std::string&) {
    // Built from settled rooms: one win per winnings credit the ledger holds.
    return Ok(Rows(Query(d,
                         "SELECT p.id, p.first_name, p.picture, COUNT(*) AS wins, SUM(j.amount) FROM journals j"
                         " JOIN players p ON p.id = j.player_id JOIN rooms r ON r.id = j.game_id"
                         " WHERE j.kind = 'winnings' AND r.settled_at > 0 GROUP BY p.id ORDER BY wins DESC, "
                         "SUM(j.amount) DESC LIMIT 50"),
                   [&](Statement& st) {
                     // Here "_id" is itself an object holding the player's id, name and picture,
                     // unlike the plain text id in WinnerTop.
                     return json{{"_id", json{{"_id", Col(st, 0)}, {"firstName", Col(st, 1)}, {"picture", Col(st, 2)}}},
                                 {"wins", st.getColumn(3).getInt()},
                                 {"amount", RupeesJson(st.getColumn(4).getInt64())}};
                   }));
  });
}

// The place comes from the settings and not from the request, so every caller gets the same one.
// It is sent as a bare object without the Ok wrapper, and no token is asked for.
Response Api::Geo(const Request&) {
  const auto& s = def_.settings;
  return Response::Json(json{{"principalSubdivision", s.geoStateName},
                             {"principalSubdivisionCode", s.geoStateCode},
                             {"latitude", s.geoLatitude},
                             {"longitude", s.geoLongitude},
                             {"countryCode", "IN"}});
}

}  // namespace server

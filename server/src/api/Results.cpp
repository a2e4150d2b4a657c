// Agreed results: a claim on a room's prize is paid only when the other seats' own reports (or a
// walk-over the service saw, or a lone player against the client's computer players) agree.
#include "api/Api.h"

#include <contract/Envelope.h>

#include "api/RoomMoney.h"
#include "core/Log.h"

namespace server {

using http::HttpError;
using http::Request;
using http::Response;
using rooms::Phase;
using rooms::RoomView;
using rooms::SeatView;

namespace {

struct Claim {
  long long id = 0;
  std::string player;
  Paise amount = 0;
  Millis createdAt = 0;
};

enum class Verdict { Wait, Pay, Review, Refuse, Refund };

struct Decision {
  Verdict verdict = Verdict::Wait;
  std::string reason;
};

struct Timing {
  Millis now;
  Millis grace;
  Millis resultWait;
};

// What the other seat says of a claim: it confirms it, contradicts it, or has not spoken yet.
enum class Word { Confirms, Contradicts, Pending };

Word WordOf(const SeatView& other, const RoomView& room, bool claimsTie, const Timing& t) {
  if (!other.outcome.empty()) {
    if (other.outcome == "loss") return Word::Confirms;
    if (other.outcome == "tie") return claimsTie ? Word::Confirms : Word::Contradicts;
    return Word::Contradicts;
  }
  // Gone during the match without a word: a walk-over, once a report on its way had time to land.
  if (other.leftAt > room.beginAt && t.now >= other.leftAt + t.grace) return Word::Confirms;
  return Word::Pending;
}

Decision Decide(const RoomView& room, const Claim& c, Paise credited, Paise roomBalance, const Timing& t) {
  if (room.settled) return {Verdict::Refuse, "Winnings of this match are already paid"};
  const Phase phase = room.PhaseAt(t.now);
  if (phase == Phase::Waiting) return {};
  const SeatView* me = room.Seat(c.player);
  if (me == nullptr || !me->PresentAt(room.beginAt)) return {Verdict::Refuse, "You were not in the room when its match began"};
  if (!me->paid) return {Verdict::Refuse, "Entry fee not paid for this room"};
  if (phase == Phase::NoMatch) return {Verdict::Refund, ""};
  if (credited + c.amount > room.prize) return {Verdict::Review, "More than what is left of the prize"};
  // Alone against the client's computer players: the house's risk, as the tournament allows.
  if (phase == Phase::ComputerMatch) return {Verdict::Pay, ""};

  const auto present = room.Present();
  bool house = false;
  for (const SeatView* s : present) {
    if (!s->paid) return {Verdict::Review, "A seat of this room never paid its entry"};
    house = house || s->house;
  }
  const bool claimsTie = 2 * c.amount <= room.prize;
  bool pending = false;
  for (const SeatView* other : present) {
    if (other == me) continue;
    switch (WordOf(*other, room, claimsTie, t)) {
      case Word::Contradicts:
        return {Verdict::Review, "The other seat reports another result"};
      case Word::Pending:
        pending = true;
        break;
      case Word::Confirms:
        break;
    }
  }
  if (pending) {
    const Millis since = std::max(c.createdAt, room.beginAt);
    if (t.now >= since + t.resultWait) return {Verdict::Review, "No other seat confirmed this result"};
    return {};
  }
  // Among players only, the prize comes out of their fees and never out of the house.
  if (!house && roomBalance < c.amount) return {Verdict::Review, "The room holds less than the claim"};
  return {Verdict::Pay, ""};
}

const char* StatusOf(Verdict v) {
  switch (v) {
    case Verdict::Pay:
      return "paid";
    case Verdict::Review:
      return "review";
    case Verdict::Refuse:
      return "refused";
    case Verdict::Refund:
      return "refunded";
    case Verdict::Wait:
      break;
  }
  return "waiting";
}

const char* OutcomeText(Api::SeatOutcome o) {
  switch (o) {
    case Api::SeatOutcome::Win:
      return "win";
    case Api::SeatOutcome::Loss:
      return "loss";
    case Api::SeatOutcome::Tie:
      break;
  }
  return "tie";
}

}  // namespace

void Api::PayClaim(Db& d, long long claimId) {
  auto st = Query(d, "SELECT room_id, player_id, tournament_id, amount, note, log_type, reported_commission FROM claims"
                     " WHERE id = ?", claimId);
  if (!st.executeStep()) return;
  const std::string room = st.getColumn(0).getString();
  ledger::JournalDef def{st.getColumn(1).getString(), "winnings", room, st.getColumn(2).getString(),
                         st.getColumn(4).getString(), st.getColumn(5).getString(), "credit", st.getColumn(3).getInt64()};
  def.reportedCommission = st.getColumn(6).getString();
  st.reset();
  BookTransfer(d, def, ledger::RoomAccount(room), ledger::PlayerAccount(def.playerId, ledger::Pocket::Winings));
  Exec(d, "UPDATE claims SET status = 'paid', decided_at = ? WHERE id = ?", static_cast<long long>(Now()), claimId);

  const auto view = rooms::LoadRoom(d, room, MatchStartMs());
  if (!view) return;
  const bool computers = view->PhaseAt(Now()) == Phase::ComputerMatch;
  if (!computers && rooms::Credited(d, room) < view->prize) return;
  CloseRoomMoney(d, *view);
}

void Api::CloseRoomMoney(Db& d, const RoomView& room) {
  const Paise credited = rooms::Credited(d, room.id);
  bool houseWon = false;
  for (const SeatView& s : room.seats) houseWon = houseWon || (s.house && s.outcome == "win");
  // A seat outside the match's money always gets back what it paid. A match seat's fee stays
  // for the prize and the commission once the match had a result: winnings paid, its own word
  // that it lost, or the house's computer player winning. Without one the match is void and
  // every fee goes back.
  const bool voidMatch = credited == 0 && !houseWon;
  for (const SeatView& s : room.seats) {
    if (s.house) continue;
    const bool back = !room.InMatch(s) || (voidMatch && s.outcome != "loss");
    if (!back) continue;
    const std::string note = "Refund " + room.id;
    const Paise returned = rooms::ReturnEntries(d, s.player, room.id, "entry", "refund", note, Now()) +
                           rooms::ReturnEntries(d, s.player, room.id, "entry_bonus", "refund_bonus", note, Now());
    if (returned > 0)
      NoticeTo(d, s.player, "Entry fee returned",
               "Your entry fee of ₹" + RupeesText(returned) + " for match " + room.id + " is back in your wallet: " +
                   (room.InMatch(s) ? "the match ended without a result its players agreed on."
                                    : "you were not part of its match."));
  }
  // What the entries hold beyond the prize is the commission (negative when the house paid for
  // computer players).
  const Paise commission = ledger::Balance(d, ledger::RoomAccount(room.id));
  if (commission != 0) {
    ledger::JournalDef c{"", "commission", room.id, room.tournamentId, "Commission " + room.id, "commission", "", commission};
    c.visible = false;
    ledger::Book(d, c, {{ledger::RoomAccount(room.id), -commission}, {ledger::kCommission, commission}}, Now());
  }
  Exec(d, "UPDATE rooms SET settled_at = ?, commission = ? WHERE id = ?", static_cast<long long>(Now()),
       static_cast<long long>(commission), room.id);
}

void Api::FileImpliedClaims(Db& d, const RoomView& room) {
  if (room.prize == 0 || room.settled) return;
  const Paise credited = rooms::Credited(d, room.id);
  const auto present = room.Present();
  for (const SeatView* s : present) {
    if (s->house || !room.InMatch(*s)) continue;
    auto has = Query(d, "SELECT 1 FROM claims WHERE room_id = ? AND player_id = ?", room.id, s->player);
    if (has.executeStep()) continue;
    has.reset();
    // Every opponent lost by its own word, or walked out while this seat stayed on (two seats
    // gone at once, as when a network fails, is no walk-over for either).
    const Millis grace = static_cast<Millis>(def_.settings.walkoverGraceSeconds) * kSecond;
    bool othersLost = present.size() > 1;
    for (const SeatView* o : present) {
      if (o == s) continue;
      const bool walkedOut = o->outcome.empty() && o->leftAt > room.beginAt && (s->leftAt == 0 || s->leftAt > o->leftAt + grace);
      if (o->outcome != "loss" && !walkedOut) othersLost = false;
    }
    // The claim its own report, or its opponents' reports, stand for.
    Paise amount = 0;
    if (s->outcome == "win" || (s->outcome.empty() && othersLost)) amount = room.prize - credited;
    else if (s->outcome == "tie") amount = room.prize / 2;
    if (amount <= 0) continue;
    Exec(d,
         "INSERT INTO claims (room_id, player_id, tournament_id, amount, note, log_type, reported_commission, created_at)"
         " VALUES (?,?,?,?,?,?,?,?)",
         room.id, s->player, room.tournamentId, static_cast<long long>(amount), "Win " + room.id, "won", "",
         static_cast<long long>(Now()));
  }
}

int Api::CloseDue() {
  const Millis now = Now();
  // A claim nobody decided in time is void, like a match without a result.
  db_.Write([&](Db& d) {
    std::vector<std::pair<long long, std::string>> expired;
    auto st = Query(d, "SELECT id, player_id FROM claims WHERE status = 'review' AND decided_at <= ?",
                    static_cast<long long>(now - def_.settings.reviewHoldDays * kDay));
    while (st.executeStep()) expired.emplace_back(st.getColumn(0).getInt64(), st.getColumn(1).getString());
    st.reset();
    for (const auto& [id, player] : expired) {
      Exec(d, "UPDATE claims SET status = 'expired', reason = ?, decided_at = ? WHERE id = ?",
           "Not decided within " + std::to_string(def_.settings.reviewHoldDays) + " days", static_cast<long long>(now), id);
      NoticeTo(d, player, "Winnings claim closed",
               "Your held claim was not decided in time; the match's entry fees follow the rule of a match without a result.");
    }
  });
  // Rooms whose result had every chance to come in: their match's clock and the result wait
  // have run out, and no claim of theirs is waiting or held. The match time counts in whole
  // milliseconds with its fraction dropped, as LoadRoom reads it: start + wait + floor(m) <= now
  // is m < now - wait - start + 1, compared without a cast (engines round a cast differently).
  std::vector<std::string> due;
  db_.Write([&](Db& d) {
    auto st = Query(d,
                    "SELECT r.id FROM rooms r LEFT JOIN tournaments t ON t.id = r.tournament_id"
                    " WHERE r.settled_at = 0"
                    " AND (CASE WHEN t.time > 0 THEN t.time * 60000 ELSE 0 END) < ? - r.starts_at"
                    " AND NOT EXISTS (SELECT 1 FROM claims c WHERE c.room_id = r.id AND c.status IN ('waiting', 'review'))"
                    " ORDER BY r.starts_at LIMIT 100",
                    static_cast<long long>(now - MatchStartMs() - def_.settings.resultWaitSeconds * kSecond + 1));
    while (st.executeStep()) due.push_back(st.getColumn(0).getString());
  });
  int closed = 0;
  for (const auto& id : due) {
    closed += db_.Write([&](Db& d) {
      auto room = rooms::LoadRoom(d, id, MatchStartMs());
      if (!room || room->settled) return 0;
      FileImpliedClaims(d, *room);
      SettleClaims(d, id);
      auto open = Query(d, "SELECT 1 FROM claims WHERE room_id = ? AND status IN ('waiting', 'review')", id);
      if (open.executeStep()) return 0;
      open.reset();
      room = rooms::LoadRoom(d, id, MatchStartMs());
      if (!room || room->settled) return 1;
      CloseRoomMoney(d, *room);
      return 1;
    });
  }
  return closed;
}

int Api::SettleClaims(Db& d, const std::string& roomId) {
  std::vector<Claim> waiting;
  {
    auto st = Query(d, "SELECT id, player_id, amount, created_at FROM claims WHERE room_id = ? AND status = 'waiting'"
                       " ORDER BY id", roomId);
    while (st.executeStep())
      waiting.push_back(Claim{st.getColumn(0).getInt64(), st.getColumn(1).getString(), st.getColumn(2).getInt64(),
                              st.getColumn(3).getInt64()});
  }
  const Timing t{Now(), static_cast<Millis>(def_.settings.walkoverGraceSeconds) * kSecond,
                 static_cast<Millis>(def_.settings.resultWaitSeconds) * kSecond};
  int decided = 0;
  for (const Claim& c : waiting) {
    // Each decision sees the room as the previous one left it (settled, credited).
    const auto room = rooms::LoadRoom(d, roomId, MatchStartMs());
    if (!room) break;
    const Decision dec = Decide(*room, c, rooms::Credited(d, roomId), ledger::Balance(d, ledger::RoomAccount(roomId)), t);
    if (dec.verdict == Verdict::Wait) continue;
    ++decided;
    if (dec.verdict == Verdict::Pay) {
      PayClaim(d, c.id);
      continue;
    }
    if (dec.verdict == Verdict::Refund) {
      // Never a match: the fee goes back, as the waiting room would have given it.
      const std::string note = "Refund " + roomId;
      rooms::ReturnEntries(d, c.player, roomId, "entry", "refund", note, t.now);
      rooms::ReturnEntries(d, c.player, roomId, "entry_bonus", "refund_bonus", note, t.now);
    }
    if (dec.verdict == Verdict::Review) {
      LogInfo("claim " + std::to_string(c.id) + " of room " + roomId + " held: " + dec.reason);
      NoticeTo(d, c.player, "Winnings held for review",
               "Your winnings of ₹" + RupeesText(c.amount) + " from match " + roomId + " are held for review: " + dec.reason +
                   ". A reviewer decides within " + std::to_string(def_.settings.reviewHoldDays) +
                   " days; a claim not decided by then is void.");
    }
    Exec(d, "UPDATE claims SET status = ?, reason = ?, decided_at = ? WHERE id = ?", StatusOf(dec.verdict), dec.reason,
         static_cast<long long>(t.now), c.id);
  }
  return decided;
}

bool Api::RecordOutcomeIn(Db& d, const std::string& roomId, const std::string& playerId, SeatOutcome outcome) {
  auto seat = Query(d, "SELECT 1 FROM seats WHERE room_id = ? AND player_id = ?", roomId, playerId);
  if (!seat.executeStep()) return false;
  seat.reset();
  Exec(d, "INSERT INTO outcomes (room_id, player_id, outcome, reported_at) VALUES (?,?,?,?) ON CONFLICT DO NOTHING", roomId, playerId,
       OutcomeText(outcome), static_cast<long long>(Now()));
  SettleClaims(d, roomId);
  return true;
}

bool Api::RecordOutcome(const std::string& roomId, const std::string& playerId, SeatOutcome outcome) {
  return db_.Write([&](Db& d) { return RecordOutcomeIn(d, roomId, playerId, outcome); });
}

void Api::MarkHouseSeat(const std::string& roomId, const std::string& playerId) {
  db_.Write([&](Db& d) { Exec(d, "UPDATE seats SET house = 1 WHERE room_id = ? AND player_id = ?", roomId, playerId); });
}

int Api::SettleDue() {
  std::vector<std::string> roomsWaiting;
  db_.Write([&](Db& d) {
    auto st = Query(d, "SELECT DISTINCT room_id FROM claims WHERE status = 'waiting'");
    while (st.executeStep()) roomsWaiting.push_back(st.getColumn(0).getString());
  });
  int decided = 0;
  for (const auto& room : roomsWaiting) decided += db_.Write([&](Db& d) { return SettleClaims(d, room); });
  return decided + CloseDue();
}

// ---------------------------------------------------------------- review (sandbox)

Response Api::DevClaims(const Request& r) {
  const std::string status = DevForm(r).Get("status").value_or("review");
  return db_.Write([&](Db& d) {
    json list = json::array();
    auto st = Query(d, "SELECT id, room_id, player_id, amount, status, reason, created_at FROM claims WHERE status = ?"
                       " ORDER BY id", status);
    while (st.executeStep()) {
      const std::string room = st.getColumn(1).getString();
      json reports = json::object();
      auto o = Query(d, "SELECT player_id, outcome FROM outcomes WHERE room_id = ?", room);
      while (o.executeStep()) reports[o.getColumn(0).getString()] = o.getColumn(1).getString();
      list.push_back(json{{"id", st.getColumn(0).getInt64()}, {"room", room}, {"playerId", st.getColumn(2).getString()},
                          {"amount", RupeesJson(st.getColumn(3).getInt64())}, {"status", st.getColumn(4).getString()},
                          {"reason", st.getColumn(5).getString()}, {"reports", reports},
                          {"createdAt", IsoTimeMs(st.getColumn(6).getInt64())}});
    }
    return Ok(list);
  });
}

Response Api::DevSettleClaim(const Request& r) {
  const Form form = DevForm(r);
  const std::string idText = form.Text("id", 20, true);
  const std::string outcome = form.Text("outcome", 10, true);
  if (outcome != "pay" && outcome != "reject") throw HttpError(400, "outcome must be pay or reject");
  long long id = 0;
  try {
    id = std::stoll(idText);
  } catch (const std::exception&) {
    throw HttpError(400, "id must be a number");
  }
  return InTransaction(db_, [&](Db& d) {
    auto st = Query(d, "SELECT room_id, amount, status, player_id FROM claims WHERE id = ?", id);
    if (!st.executeStep()) return Response::Json(contract::ErrorEnvelope("Claim not found"), 404);
    const std::string room = st.getColumn(0).getString();
    const Paise amount = st.getColumn(1).getInt64();
    if (st.getColumn(2).getString() != "review") throw Refusal("Claim is not held for review");
    const std::string player = st.getColumn(3).getString();
    st.reset();
    if (outcome == "reject") {
      // The room's fees then follow the rule of its closing: paid out to whom the result names,
      // or back to every seat when no result stands.
      Exec(d, "UPDATE claims SET status = 'rejected', decided_at = ? WHERE id = ?", static_cast<long long>(Now()), id);
      NoticeTo(d, player, "Winnings claim rejected",
               "Your held claim of ₹" + RupeesText(amount) + " from match " + room + " was rejected after review.");
      return Ok(json{{"id", id}, {"status", "rejected"}});
    }
    const auto view = rooms::LoadRoom(d, room, MatchStartMs());
    if (!view || view->settled) throw Refusal("Winnings of this match are already paid");
    if (rooms::Credited(d, room) + amount > view->prize) throw Refusal("Amount exceeds the prize of this match");
    // A reviewer pays out of the players' fees, as the rules would; only computer players cost the house.
    bool house = view->PhaseAt(Now()) == Phase::ComputerMatch;
    for (const SeatView* seat : view->Present()) house = house || seat->house;
    if (!house && ledger::Balance(d, ledger::RoomAccount(room)) < amount) throw Refusal("The room holds less than the claim");
    PayClaim(d, id);
    NoticeTo(d, player, "Winnings paid", "Your held winnings of ₹" + RupeesText(amount) + " from match " + room +
                                             " were paid after review.");
    return Ok(json{{"id", id}, {"status", "paid"}});
  });
}

}  // namespace server

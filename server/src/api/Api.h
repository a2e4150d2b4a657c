// The backend's HTTP API: every path the client calls, the sandboxes and the dev endpoints.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Money.h"
#include "core/Time.h"
#include "db/Database.h"
#include "http/Message.h"
#include "http/Router.h"
#include "ledger/Ledger.h"
#include "server/RealtimeSeam.h"
#include "server/Service.h"
#include "server/Settings.h"

namespace server {

namespace rooms {
struct RoomView;
}

using nlohmann::json;

struct ApiDef {
  Settings settings;
  bool sandbox = false;
  Clock clock;                 // never empty
  GoogleVerifier google;       // outside sandbox mode; empty refuses the Google path
  SmsSender sms;               // outside sandbox mode; empty refuses phone registration
  std::function<std::string()> baseUrl;  // the address the service is reached at
};

// The named values of one request.
class Form {
 public:
  explicit Form(std::vector<http::Field> fields) : fields_(std::move(fields)) {}
  std::optional<std::string> Get(const std::string& name) const;
  // The value, or HttpError 400 "Missing field: <name>".
  std::string Require(const std::string& name) const;
  // Checked text: at most maxChars bytes, no control characters (newlines only when allowed).
  std::string Text(const std::string& name, std::size_t maxChars, bool required, bool multiline = false) const;
  std::optional<std::string> OptText(const std::string& name, std::size_t maxChars) const;
  // A rupee amount; HttpError 400 "Invalid amount" when it is not one.
  Paise Amount(const std::string& name) const;
  const http::Field* File(const std::string& name) const;
  std::vector<std::string> All(const std::string& name) const;

 private:
  std::vector<http::Field> fields_;
};

class Api : public SeatBook {
 public:
  Api(Database& db, ApiDef def);

  void Register(http::Router& router);
  void SetNotifier(PlayerNotifier notifier);

  // SeatBook (the real-time half).
  bool CheckToken(const std::string& userId, const std::string& token) override;
  int WaitingSeconds(const std::string& lobbyId) override;
  int RoomSize(const std::string& lobbyId) override;
  void OnJoin(const std::string& roomName, const std::string& lobbyId, const std::string& userId, int maxp,
              std::int64_t startsInMs) override;
  void OnLeave(const std::string& roomName, const std::string& userId) override;

  using SeatOutcome = server::SeatOutcome;
  // Records a seat's reported outcome (a seat's first report counts; later ones change nothing)
  // and pays or holds the room's claims it decides. The leaderboard report and the service's own
  // computer player both come through here. False when the player holds no seat in the room.
  // Any thread; one database transaction.
  bool RecordOutcome(const std::string& roomId, const std::string& playerId, SeatOutcome outcome);
  // Marks a seat as a computer player the service plays itself: it needs no fee, and the house
  // stands behind the room's prize. Any thread.
  void MarkHouseSeat(const std::string& roomId, const std::string& playerId);
  // Decides the waiting claims whose time has come (the match began, a walk-over's grace or the
  // result wait ran out); the service runs it every second. Returns how many were decided.
  int SettleDue();
  // A tournament as the service's computer player needs it; nullopt for an unknown id.
  struct ComputerGame {
    std::string gameType;
    bool allowsComputer = false;
    int players = 2;
    int complexity = 1;
    double minutes = 3;
  };
  std::optional<ComputerGame> ComputerGameOf(const std::string& lobbyId);

  // Loads the demo content (idempotent: skipped when tournaments exist).
  void Seed();
  // The dev endpoints, for --help.
  static std::vector<std::string> DevEndpoints();

 private:
  using Db = server::Db;
  Millis Now() const { return def_.clock(); }
  std::string Base() const { return def_.baseUrl(); }
  // Stored picture paths ("/api/v1/files/x.png") as full addresses of the file store.
  std::string PublicUrl(const std::string& stored) const;

  // Shared steps (Api.cpp).
  std::string Authed(Db& d, const http::Request& r);  // player id or HttpError 401
  // The same check without the token's renewal, for a read transaction; RenewAfterRead then
  // writes the renewal in a transaction of its own when it is due (at most once an hour).
  struct Bearer {
    std::string player;
    std::string digest;
    Millis expiresAt = 0;
  };
  Bearer CheckBearer(Db& d, const http::Request& r);
  // A read for the signed-in player: f(Db&, player id) in one read transaction after the bearer
  // check, the token's renewal (when due) written after it. It waits for no writer and holds
  // none up, where a write transaction would queue every lobby read behind the money writes.
  template <class F>
  auto ReadSignedIn(const http::Request& r, F&& f) {
    Bearer bearer;
    auto read = [&](Db& d) {
      bearer = CheckBearer(d, r);
      return f(d, std::as_const(bearer.player));
    };
    if constexpr (std::is_void_v<decltype(read(std::declval<Db&>()))>) {
      db_.Read(read);
      RenewAfterRead(bearer);
    } else {
      auto out = db_.Read(read);
      RenewAfterRead(bearer);
      return out;
    }
  }
  void RenewAfterRead(const Bearer& bearer);
  json ProfileJson(Db& d, const std::string& playerId);
  json WalletJson(Db& d, const std::string& playerId);
  // codeVerified: the token comes from a verified sign-in code (it may set a PIN for a while).
  std::string IssueToken(Db& d, const std::string& playerId, bool codeVerified = false);
  // Moves a live token's end to tokenTtlDays from now (written at most once an hour).
  void RenewToken(Db& d, const std::string& digest, Millis expiresAt);
  // Guess counters ("pin:account:<id>", "pin:address:<ip>"): the lock's end when locked, else 0.
  Millis LockedUntil(Db& d, const std::string& key);
  void CountFailure(Db& d, const std::string& key, int maxFailures);
  void ClearCounter(Db& d, const std::string& key);
  std::string CreatePlayer(Db& d);
  void BookStarterMoney(Db& d, const std::string& playerId);
  // Sends a code; returns an error text for the player, or empty when it went out.
  std::string SendOtp(Db& d, const std::string& phone, const std::string& purpose, const std::string& playerId,
                      const std::string& address, const std::string& device);
  void Notify(const std::string& playerId, const std::string& ev, const json& data);
  // A notice in the player's own list (the lobby's notifications).
  void NoticeTo(Db& d, const std::string& playerId, const std::string& title, const std::string& message);
  Paise BookTransfer(Db& d, const ledger::JournalDef& def, const std::string& from, const std::string& to);

  // Auth and account (Auth.cpp).
  http::Response GetByPhone(const http::Request& r);
  http::Response RegisterPhone(const http::Request& r);
  http::Response VerifyCode(const http::Request& r);
  http::Response RegisterEmail(const http::Request& r);
  http::Response Maintenance(const http::Request& r);
  http::Response SetPin(const http::Request& r);
  http::Response CheckPin(const http::Request& r);
  http::Response SendPhoneCode(const http::Request& r);

  // Profile, KYC, referral (Profile.cpp).
  http::Response GetProfile(const http::Request& r);
  http::Response SaveProfile(const http::Request& r);
  http::Response SubmitPan(const http::Request& r);
  http::Response SubmitAadhaar(const http::Request& r);
  http::Response Refer(const http::Request& r);
  http::Response MyReferrals(const http::Request& r);

  // Game money (Money.cpp).
  http::Response Debit(const http::Request& r, bool bonus);
  http::Response Reverse(const http::Request& r);
  http::Response CreditBonus(const http::Request& r);
  http::Response Credit(const http::Request& r);
  http::Response SaveLeaderboard(const http::Request& r);
  // Agreed results (Results.cpp).
  Millis MatchStartMs() const { return static_cast<Millis>(def_.settings.matchStartSeconds) * kSecond; }
  bool RecordOutcomeIn(Db& d, const std::string& roomId, const std::string& playerId, SeatOutcome outcome);
  // Pays, holds, refuses or refunds each waiting claim of the room as far as it can be decided now.
  int SettleClaims(Db& d, const std::string& roomId);
  // Books a claim's winnings and settles the room when its prize is paid; false when nothing was booked.
  void PayClaim(Db& d, long long claimId);
  // Ends the room's money: refunds by the closing rule, the rest to the commission, settled.
  void CloseRoomMoney(Db& d, const rooms::RoomView& room);
  // Claims the seats' reports stand for when their phones never sent one (a win its opponents
  // agreed to, a tie).
  void FileImpliedClaims(Db& d, const rooms::RoomView& room);
  // Voids reviews held too long and closes the rooms whose results had every chance to come.
  int CloseDue();
  http::Response DevClaims(const http::Request& r);
  http::Response DevSettleClaim(const http::Request& r);
  http::Response GameStatus(const http::Request& r);
  http::Response Online(const http::Request& r);
  http::Response Transactions(const http::Request& r);

  // Deposits, membership, withdrawals (Payments.cpp).
  http::Response PaymentRequest(const http::Request& r, const std::string& mode);
  http::Response ConfirmDeposit(const http::Request& r, bool membership);
  http::Response PaymentReference(const http::Request& r);
  http::Response SaveBank(const http::Request& r);
  http::Response SaveWallet(const http::Request& r);
  http::Response Withdraw(const http::Request& r);
  http::Response GatewayPage(const http::Request& r);
  http::Response GatewayAction(const http::Request& r);
  http::Response GatewaySubmit(const http::Request& r);
  // Settles a pending order; returns false when it was no longer pending.
  bool SettleOrder(Db& d, const std::string& orderId, bool paid, std::string* playerId, json* notice);
  // No side effects. True when the player may not take the coupon's bonus again: a once-only
  // coupon the player has used, or one whose uses have reached its limit.
  static bool CouponSpent(Db& d, const std::string& couponId, const std::string& playerId);
  static bool CouponSpent(Db& d, const std::string& couponId, const std::string& playerId, bool once, int limit);
  void SettleAndNotify(const std::string& orderId, bool paid);

  // Lobby content (Content.cpp).
  http::Response Tournaments(const http::Request& r);
  http::Response Banners(const http::Request& r);
  http::Response PollList(const http::Request& r);
  http::Response Vote(const http::Request& r);
  http::Response Coupons(const http::Request& r);
  http::Response AddTicket(const http::Request& r);
  http::Response Tickets(const http::Request& r);
  http::Response Page(const http::Request& r);
  http::Response Notifications(const http::Request& r);
  http::Response ClearNotifications(const http::Request& r);
  http::Response File(const http::Request& r);
  http::Response WinnerTop(const http::Request& r);
  http::Response WinnerFeed(const http::Request& r);
  http::Response Versions(const http::Request& r);
  http::Response Ranking(const http::Request& r);
  http::Response Geo(const http::Request& r);

  // Dev endpoints (Dev.cpp).
  http::Response DevOtp(const http::Request& r);
  http::Response DevSettleOrder(const http::Request& r);
  http::Response DevApproveManual(const http::Request& r);
  http::Response DevVerifyKyc(const http::Request& r);
  http::Response DevSettleWithdrawal(const http::Request& r);
  http::Response DevReplyTicket(const http::Request& r);
  http::Response DevIndex(const http::Request& r);

  Database& db_;
  ApiDef def_;
  std::mutex notifierMutex_;
  PlayerNotifier notifier_;
  // Codes handed out in sandbox mode, readable through the dev endpoint only.
  std::mutex sandboxMutex_;
  std::map<std::string, std::string> sandboxCodes_;
  // The tournament list's rows, packed, and the answer last built from them (Content.cpp).
  std::mutex tournamentsMutex_;
  std::string tournamentsKey_;
  std::optional<http::Response> tournamentsAnswer_;
};

// Dev endpoints take their values from the query or a form body.
Form DevForm(const http::Request& r);

// Envelope answers.
http::Response Ok(json data);
http::Response Ok(json data, json extra);  // extra members at the top level
http::Response Refuse(const std::string& message);

// Runs f inside one write transaction; a Refusal rolls it back and answers an error envelope.
template <class F>
http::Response InTransaction(Database& db, F&& f) {
  try {
    return db.Write(std::forward<F>(f));
  } catch (const Refusal& e) {
    return Refuse(e.what());
  }
}

}  // namespace server

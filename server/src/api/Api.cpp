// Routes of the API and the steps shared by its handlers.
#include "api/Api.h"

#include <algorithm>
#include <string_view>

#include <contract/Envelope.h>
#include <contract/Paths.h>

#include "core/Crypto.h"
#include "core/Log.h"

namespace server {

using http::HttpError;
using http::Request;
using http::Response;

// ---------------------------------------------------------------- Form

std::optional<std::string> Form::Get(const std::string& name) const {
  // The first text field of that name wins, and a file part with the same name is passed over.
  for (const auto& f : fields_)
    if (f.name == name && !f.isFile) return f.value;
  return std::nullopt;
}

// Only a missing field is refused; one sent empty passes as "".
std::string Form::Require(const std::string& name) const {
  auto v = Get(name);
  if (!v) throw HttpError(400, "Missing field: " + name);
  return *v;
}

namespace {
// The loop variable is unsigned so that the bytes of UTF-8 letters, 0x80 and up, pass. As signed
// chars they would be negative and fall under the 0x20 test. Line breaks and tabs pass only in
// multiline text.
bool CleanText(const std::string& s, bool multiline) {
  for (unsigned char c : s) {
    if (c == '\n' || c == '\r' || c == '\t') {
      if (!multiline) return false;
      continue;
    }
    if (c < 0x20 || c == 0x7f) return false;
  }
  return true;
}
}  // namespace

// The limit counts bytes, not letters: a letter that takes three bytes in UTF-8 uses up three of
// maxChars. An optional field that is missing and one sent empty both come back as ""; OptText
// tells them apart.
std::string Form::Text(const std::string& name, std::size_t maxChars, bool required, bool multiline) const {
  auto v = Get(name);
  if (!v) {
    if (required) throw HttpError(400, "Missing field: " + name);
    return {};
  }
  if (v->size() > maxChars) throw HttpError(400, "Field " + name + " is too long");
  if (!CleanText(*v, multiline)) throw HttpError(400, "Field " + name + " has control characters");
  return *v;
}

// Nullopt means the field was not sent, while an empty string means it was sent empty. A field
// that is present meets the same length and character checks as in Text.
std::optional<std::string> Form::OptText(const std::string& name, std::size_t maxChars) const {
  if (!Get(name)) return std::nullopt;
  return Text(name, maxChars, true);
}

Paise Form::Amount(const std::string& name) const {
  auto v = ParseRupees(Require(name));
  if (!v) throw HttpError(400, "Invalid amount");
  return *v;
}

// The pointer leads into this form's own fields, so it is good only while the form lives; null
// when no file part has the name.
const http::Field* Form::File(const std::string& name) const {
  for (const auto& f : fields_)
    if (f.name == name && f.isFile) return &f;
  return nullptr;
}

// Repeated fields come back in the order they were sent; none at all gives an empty list, not an
// error.
std::vector<std::string> Form::All(const std::string& name) const {
  std::vector<std::string> out;
  for (const auto& f : fields_)
    if (f.name == name && !f.isFile) out.push_back(f.value);
  return out;
}

// ---------------------------------------------------------------- envelopes

Response Ok(json data) { return Response::Json(contract::OkEnvelope(std::move(data))); }

Response Ok(json data, json extra) {
  json env = contract::OkEnvelope(std::move(data));
  // The extra keys land beside the envelope's own at the top level, and one of the same name
  // replaces the envelope's.
  for (auto& [k, v] : extra.items()) env[k] = v;
  return Response::Json(env);
}

// No status is passed, just as in Ok, so both answer with the same one and the envelope alone
// tells a refusal from a success. HttpError is the way to an explicit status such as 400 or 401.
Response Refuse(const std::string& message) { return Response::Json(contract::ErrorEnvelope(message)); }

// ---------------------------------------------------------------- Api

Api::Api(Database& db, ApiDef def) : db_(db), def_(std::move(def)) {
  // Done in the constructor, ahead of the first token, code or digest this object makes.
  InitCrypto();
  if (!def_.clock) def_.clock = SystemNowMs;
}

// The notifier can be replaced while requests run on other threads, hence the lock that Notify
// takes too.
void Api::SetNotifier(PlayerNotifier notifier) {
  std::lock_guard lock(notifierMutex_);
  notifier_ = std::move(notifier);
}

// Written through the caller's database handle, so the notice stands or falls with the rest of the
// caller's transaction. It only stores the notice; Notify is what reaches a connected player.
void Api::NoticeTo(Db& d, const std::string& playerId, const std::string& title, const std::string& message) {
  Exec(d, "INSERT INTO notices (player_id, title, message, created_at) VALUES (?,?,?,?)", playerId, title, message,
       static_cast<long long>(Now()));
}

void Api::Notify(const std::string& playerId, const std::string& ev, const json& data) {
  // The notifier is copied under the lock and called outside it, so a slow one holds up no other
  // thread and one that calls SetNotifier does not deadlock. A call already under way may
  // therefore still use the old notifier after SetNotifier has returned.
  PlayerNotifier n;
  {
    std::lock_guard lock(notifierMutex_);
    n = notifier_;
  }
  if (n) n(playerId, ev, data);
}

namespace {
// Adds routes; those of the bearer groups check the token before anything of the request is
// looked at, so no answer tells a caller without one how its input would have fared.
class Routes {
 public:
  Routes(http::Router& router, std::function<void(const Request&)> gate) : router_(router), gate_(std::move(gate)) {}
  void Add(const std::string& method, const std::string& path, http::Handler h) { router_.Add(method, path, Guard(path, std::move(h))); }
  // Whether the bearer is needed is decided from the prefix, not from the full path of a request.
  void AddPrefix(const std::string& method, const std::string& prefix, http::Handler h) {
    router_.AddPrefix(method, prefix, Guard(prefix, std::move(h)));
  }
  // A handler that checks the bearer itself, first thing in its own transaction (a money
  // write's, or the read of a signed-in page) and before it reads any of the request: the gate's
  // read beside it would be a second check of the same token, in a read transaction of its own.
  void AddCheckingItsOwnBearer(const std::string& method, const std::string& path, http::Handler h) {
    router_.Add(method, path, std::move(h));
  }
  // A money call of a match: it waits for its commit, so it runs off the I/O threads.
  void AddMoneyWrite(const std::string& path, http::Handler h, bool checksItsOwnBearer) {
    // Pass true only for a handler that checks the bearer itself: the route is then added without
    // the gate, and nothing else would check the token.
    if (checksItsOwnBearer) AddCheckingItsOwnBearer("POST", path, std::move(h));
    else Add("POST", path, std::move(h));
    // The mark is what Router::IsWriting reports to the listener, which then picks the writing
    // lane that belongs to the connection's thread.
    router_.MarkWriting("POST", path);
  }

 private:
  // Decided once, when the route is added: a path that needs no bearer gets its handler back
  // unwrapped. For the others the gate refuses by throwing, so the handler does not run.
  http::Handler Guard(const std::string& path, http::Handler h) {
    if (!contract::PathNeedsBearer(path)) return h;
    return [gate = gate_, h = std::move(h)](const Request& r) {
      gate(r);
      return h(r);
    };
  }
  http::Router& router_;
  std::function<void(const Request&)> gate_;
};
}  // namespace

void Api::Register(http::Router& plain) {
  // The read ends before RenewAfterRead starts, so a renewal opens its write with no read
  // transaction of this request still open.
  Routes router(plain, [this](const Request& r) { RenewAfterRead(db_.Read([&](Db& d) { return CheckBearer(d, r); })); });
  // Turns a member function into a handler that holds a bare `this`, so the Api must outlive the
  // router. Service declares its router after its Api, and so destroys it first.
  auto bind = [this](Response (Api::*m)(const Request&)) {
    return [this, m](const Request& r) { return (this->*m)(r); };
  };
  const std::string v1 = "/api/v1/";
  // Sign-in and service status.
  router.Add("GET", v1 + "auth/getbyphone", bind(&Api::GetByPhone));
  router.Add("POST", v1 + "auth/player/register", bind(&Api::RegisterPhone));
  router.Add("POST", v1 + "auth/player/verify", bind(&Api::VerifyCode));
  router.Add("POST", v1 + "auth/player/registeremail", bind(&Api::RegisterEmail));
  router.Add("GET", v1 + "auth/maintanance", bind(&Api::Maintenance));
  router.Add("POST", v1 + "players/pin", bind(&Api::SetPin));
  router.Add("POST", v1 + "players/checkpin", bind(&Api::CheckPin));
  router.Add("POST", v1 + "players/sendotp", bind(&Api::SendPhoneCode));
  // PIN hashes are slow on purpose: they run on the slow-work pool, never on an I/O thread.
  plain.MarkSlow("POST", v1 + "players/pin");
  plain.MarkSlow("POST", v1 + "players/checkpin");
  // Profile, KYC and referrals.
  router.AddCheckingItsOwnBearer("GET", v1 + "players/profile", bind(&Api::GetProfile));
  router.Add("POST", v1 + "players/profile", bind(&Api::SaveProfile));
  router.Add("POST", v1 + "players/profile/pan", bind(&Api::SubmitPan));
  router.Add("POST", v1 + "players/profile/aadhaar", bind(&Api::SubmitAadhaar));
  router.Add("POST", v1 + "players/refer", bind(&Api::Refer));
  router.Add("GET", v1 + "players/myrefrer", bind(&Api::MyReferrals));
  // Game money.
  router.AddMoneyWrite(v1 + "players/debit", [this](const Request& r) { return Debit(r, false); }, true);
  // The same handler serves both debits; the flag tells it which of the two was called.
  router.AddMoneyWrite(v1 + "players/debitBonus", [this](const Request& r) { return Debit(r, true); }, true);
  router.AddMoneyWrite(v1 + "players/reverse", bind(&Api::Reverse), true);
  // The credits go through the gate, unlike the debits and the reversal above, so their token is
  // checked in a separate read before the handler starts.
  router.AddMoneyWrite(v1 + "players/creditBonus", bind(&Api::CreditBonus), false);
  router.AddMoneyWrite(v1 + "players/credit", bind(&Api::Credit), false);
  router.Add("POST", v1 + "players/saveleaderboard", bind(&Api::SaveLeaderboard));
  router.Add("POST", v1 + "players/gamestatus", bind(&Api::GameStatus));
  router.Add("GET", v1 + "players/online", bind(&Api::Online));
  router.Add("GET", v1 + "transactions/player", bind(&Api::Transactions));
  // Deposits, membership and withdrawals.
  router.Add("POST", v1 + "payments/acos/payin", [this](const Request& r) { return PaymentRequest(r, "upi"); });
  // The three deposit routes share one handler and differ only in the method name they pass.
  router.Add("POST", v1 + "payments/cashfree/token", [this](const Request& r) { return PaymentRequest(r, "gateway"); });
  router.Add("POST", v1 + "payments/upiman/getlink", [this](const Request& r) { return PaymentRequest(r, "manual"); });
  router.Add("POST", v1 + "players/addMoney", [this](const Request& r) { return ConfirmDeposit(r, false); });
  // A membership purchase is confirmed by the same handler as a deposit, told apart by the flag.
  router.Add("POST", v1 + "players/membership", [this](const Request& r) { return ConfirmDeposit(r, true); });
  router.Add("POST", v1 + "players/paymentadd", bind(&Api::PaymentReference));
  router.Add("POST", v1 + "players/bank", bind(&Api::SaveBank));
  router.Add("POST", v1 + "players/wallet", bind(&Api::SaveWallet));
  router.Add("POST", v1 + "players/withdraw/request", bind(&Api::Withdraw));
  // Lobby content.
  router.AddCheckingItsOwnBearer("GET", v1 + "players/tournaments", bind(&Api::Tournaments));
  router.AddCheckingItsOwnBearer("GET", v1 + "players/banners", bind(&Api::Banners));
  router.AddCheckingItsOwnBearer("GET", v1 + "players/pollList", bind(&Api::PollList));
  router.Add("POST", v1 + "players/poll", bind(&Api::Vote));
  router.AddCheckingItsOwnBearer("GET", v1 + "players/couponlist/bonus", bind(&Api::Coupons));
  router.Add("POST", v1 + "players/ticket/add", bind(&Api::AddTicket));
  // Added both with and without the closing slash, so either form reaches Tickets.
  router.Add("GET", v1 + "players/ticket/", bind(&Api::Tickets));
  router.Add("GET", v1 + "players/ticket", bind(&Api::Tickets));
  router.Add("GET", v1 + "players/page", bind(&Api::Page));
  router.Add("GET", v1 + "notifications/player", bind(&Api::Notifications));
  router.Add("POST", v1 + "players/notification/clearall", bind(&Api::ClearNotifications));
  router.AddPrefix("GET", v1 + "files/", bind(&Api::File));
  router.Add("GET", v1 + "players/winnertop", bind(&Api::WinnerTop));
  router.Add("GET", v1 + "players/winnerfeed", bind(&Api::WinnerFeed));
  router.Add("GET", v1 + "players/versionlist", bind(&Api::Versions));
  router.Add("GET", v1 + "games/leaderboard", bind(&Api::Ranking));
  // The bare endpoint benchmarks measure the ceiling with.
  plain.Add("GET", "/health", [](const Request&) { return Response::Json(json{{"ok", true}}); });

  // What follows hands out one-time codes and settles payments, KYC and claims on request, so
  // outside the sandbox these routes are not added at all.
  if (!def_.sandbox) return;
  // Sandboxes for what lies outside this machine.
  router.Add("GET", "/sandbox/geo", bind(&Api::Geo));
  router.AddPrefix("GET", "/sandbox/pay/", bind(&Api::GatewayPage));
  router.AddPrefix("POST", "/sandbox/pay/", bind(&Api::GatewayAction));
  router.Add("POST", "/sandbox/gateway/submit", bind(&Api::GatewaySubmit));
  router.Add("GET", "/dev/", bind(&Api::DevIndex));
  router.Add("GET", "/dev/otp", bind(&Api::DevOtp));
  router.Add("POST", "/dev/orders/settle", bind(&Api::DevSettleOrder));
  router.Add("POST", "/dev/payments/approve", bind(&Api::DevApproveManual));
  router.Add("POST", "/dev/kyc/verify", bind(&Api::DevVerifyKyc));
  router.Add("POST", "/dev/withdrawals/settle", bind(&Api::DevSettleWithdrawal));
  router.Add("POST", "/dev/tickets/reply", bind(&Api::DevReplyTicket));
  router.Add("GET", "/dev/claims", bind(&Api::DevClaims));
  router.Add("POST", "/dev/claims/settle", bind(&Api::DevSettleClaim));
}

// Service::Usage prints these lines with or without the sandbox. They are plain text beside
// Register, not derived from it, so a route added there needs its line here.
std::vector<std::string> Api::DevEndpoints() {
  return {
      "GET  /dev/otp?phone=91XXXXXXXXXX            the last one-time code sent to that phone",
      "POST /dev/orders/settle?orderId=ID&outcome=pay|fail   settle a sandbox payment order",
      "POST /dev/payments/approve?orderId=ID        approve a manual (UPI reference) deposit",
      "POST /dev/kyc/verify?playerId=ID&doc=pan|aadhaar|all  mark KYC documents verified",
      "POST /dev/withdrawals/settle?id=ID&outcome=paid|reject  pay out or return a withdrawal",
      "POST /dev/tickets/reply?ticketId=ID&reply=TEXT&status=open|close  answer a support ticket",
      "GET  /dev/claims?status=review|waiting|paid|refused|refunded|rejected  claims on prizes (held ones by default)",
      "POST /dev/claims/settle?id=ID&outcome=pay|reject  pay or reject a claim held for review",
      "GET  /sandbox/pay/ORDER                       the local payment gateway page (pay / fail)",
      "POST /sandbox/gateway/submit                  the gateway's UPI submit endpoint",
      "GET  /sandbox/geo                             reverse geocoding of the configured state",
  };
}

std::string Api::PublicUrl(const std::string& stored) const {
  // Only a stored path that starts with a slash gets an address in front: "/pics/7.png" is
  // appended to the file store's URL, or to Base() when none is set. No slash is added or removed,
  // so that URL should not end in one. Full addresses and empty strings pass unchanged.
  if (stored.empty() || stored.front() != '/') return stored;
  return (def_.settings.fileStoreUrl.empty() ? Base() : def_.settings.fileStoreUrl) + stored;
}

// The one check behind the gate and Authed. It only reads, so it works inside a read transaction;
// the expiry it returns lets the caller decide on a renewal without a second lookup.
Api::Bearer Api::CheckBearer(Db& d, const Request& r) {
  static constexpr std::string_view kBearer = "Bearer ";
  if (r.authorization.compare(0, kBearer.size(), kBearer) != 0) throw HttpError(401, "Unauthorized");
  const std::string token = r.authorization.substr(kBearer.size());
  // A token of the wrong length is refused before any hashing or database work. IssueToken's
  // tokens must keep to 64 characters, or this test and the one in CheckToken turn them away.
  if (token.size() != 64) throw HttpError(401, "Unauthorized");
  // The table holds digests only, so the token from the request is hashed before it can be looked
  // up.
  const std::string digest = Digest(token);
  auto st = Query(d, "SELECT t.digest, t.player_id, t.expires_at, p.status FROM tokens t JOIN players p ON p.id = t.player_id"
                     " WHERE t.digest = ?", digest);
  if (!st.executeStep()) throw HttpError(401, "Unauthorized");
  if (!SameSecret(st.getColumn(0).getString(), digest)) throw HttpError(401, "Unauthorized");
  // A token whose expiry equals the present millisecond still counts as live.
  if (st.getColumn(2).getInt64() < Now()) throw HttpError(401, "Session expired");
  // The token is good but the account is not, hence 403 rather than the 401 of the other refusals.
  if (st.getColumn(3).getString() != "active") throw HttpError(403, "Account blocked");
  return Bearer{st.getColumn(1).getString(), digest, st.getColumn(2).getInt64()};
}

// May update the token through the same handle, so it belongs in a write transaction. Handlers
// that only read use CheckBearer and RenewAfterRead instead.
std::string Api::Authed(Db& d, const Request& r) {
  Bearer bearer = CheckBearer(d, r);
  RenewToken(d, bearer.digest, bearer.expiresAt);
  return std::move(bearer.player);
}

void Api::RenewAfterRead(const Bearer& bearer) {
  // Tested before a write is opened, so that a run of reads does not become a run of writes. With
  // a fixed lifetime the difference is the time since the last renewal: a token renewed at 12:00
  // is not written again before 13:00.
  if (Now() + def_.settings.tokenTtlDays * kDay - bearer.expiresAt < kHour) return;
  // The read stands whatever happens to its renewal: a store that cannot take the write now
  // (another process holding it past the busy wait) leaves the token as it was, and a later
  // request renews it.
  try {
    db_.Write([&](Db& d) { RenewToken(d, bearer.digest, bearer.expiresAt); });
  } catch (const std::exception& e) {
    LogWarn(std::string("token renewal put off: ") + e.what());
  }
}

void Api::RenewToken(Db& d, const std::string& digest, Millis expiresAt) {
  // The client never asks for a new token: a token in use lives on; one left unused runs out.
  const Millis renewed = Now() + def_.settings.tokenTtlDays * kDay;
  // Also true when the new expiry would be earlier than the stored one, as after tokenTtlDays was
  // lowered, so a renewal does not shorten a token's life.
  if (renewed - expiresAt < kHour) return;
  Exec(d, "UPDATE tokens SET expires_at = ? WHERE digest = ?", static_cast<long long>(renewed), digest);
}

// The returned string is the only copy of the token, since the row keeps its digest. A sign-in
// without a one-time code stores 0 as its code_verified_at.
std::string Api::IssueToken(Db& d, const std::string& playerId, bool codeVerified) {
  const std::string token = NewToken();
  Exec(d, "INSERT INTO tokens (digest, player_id, created_at, expires_at, code_verified_at) VALUES (?,?,?,?,?)",
       Digest(token), playerId, static_cast<long long>(Now()),
       static_cast<long long>(Now() + def_.settings.tokenTtlDays * kDay), static_cast<long long>(codeVerified ? Now() : 0));
  return token;
}

// Returns the end of a running lock, or 0 when there is no counter or its lock has already passed,
// so callers need only compare with 0.
Millis Api::LockedUntil(Db& d, const std::string& key) {
  auto st = Query(d, "SELECT locked_until FROM guess_counters WHERE key = ?", key);
  if (!st.executeStep()) return 0;
  const Millis until = st.getColumn(0).getInt64();
  return until > Now() ? until : 0;
}

// Counts one wrong guess for the key and locks it once the limit is reached. With a limit of 5 and
// pinLockMinutes of 15, the fifth failure locks for 15 minutes; the failures then start again at 0
// while `locks` stays, so five more lock for 30.
void Api::CountFailure(Db& d, const std::string& key, int maxFailures) {
  const Millis now = Now();
  int failures = 0;
  int locks = 0;
  {
    auto st = Query(d, "SELECT failures, locks, updated_at FROM guess_counters WHERE key = ?", key);
    // A day without a wrong guess starts the count over.
    if (st.executeStep() && now - st.getColumn(2).getInt64() < kDay) {
      failures = st.getColumn(0).getInt();
      locks = st.getColumn(1).getInt();
    }
  }
  Millis lockedUntil = 0;
  // A limit of 0 or less is treated as 1: the first wrong guess locks.
  if (++failures >= std::max(1, maxFailures)) {
    failures = 0;
    // 15, 30, 60 ... minutes, never more than a day.
    const Millis lock = std::min<Millis>(kDay, static_cast<Millis>(def_.settings.pinLockMinutes) * kMinute << std::min(locks, 10));
    ++locks;
    lockedUntil = now + lock;
  }
  // A failure that sets no lock arrives with locked_until 0, so the CASE keeps whichever end is
  // later; a plain overwrite would lift a lock that is still running.
  Exec(d,
       "INSERT INTO guess_counters (key, failures, locks, locked_until, updated_at) VALUES (?,?,?,?,?)"
       " ON CONFLICT(key) DO UPDATE SET failures = excluded.failures, locks = excluded.locks,"
       " locked_until = CASE WHEN guess_counters.locked_until > excluded.locked_until THEN guess_counters.locked_until"
       " ELSE excluded.locked_until END, updated_at = excluded.updated_at",
       key, failures, locks, static_cast<long long>(lockedUntil), static_cast<long long>(now));
}

// Drops the count of earlier locks along with the failures, so the next lock starts again at the
// shortest length.
void Api::ClearCounter(Db& d, const std::string& key) { Exec(d, "DELETE FROM guess_counters WHERE key = ?", key); }

std::string Api::CreatePlayer(Db& d) {
  const std::string id = NewId();
  // Referral codes are short enough to type; retry on the rare clash.
  for (int attempt = 0;; ++attempt) {
    const std::string code = NewCode(7);
    auto st = Query(d, "SELECT 1 FROM players WHERE refer_code = ?", code);
    // The attempt limit keeps the loop finite: after 20 retries the insert goes ahead with the
    // code drawn last.
    if (st.executeStep() && attempt < 20) continue;
    Exec(d, "INSERT INTO players (id, refer_code, created_at, updated_at) VALUES (?,?,?,?)", id, code,
         static_cast<long long>(Now()), static_cast<long long>(Now()));
    return id;
  }
}

// Books the amount as two entries that cancel out, so money only moves between accounts: 5000
// paise make -5000 on `from` and +5000 on `to`. An amount of 0 or less books nothing and returns
// 0; otherwise the amount booked is returned.
Paise Api::BookTransfer(Db& d, const ledger::JournalDef& def, const std::string& from, const std::string& to) {
  if (def.amount <= 0) return 0;
  ledger::Book(d, def, {{from, -def.amount}, {to, def.amount}}, Now());
  return def.amount;
}

void Api::BookStarterMoney(Db& d, const std::string& playerId) {
  if (!def_.sandbox) return;
  auto st = Query(d, "SELECT starter_booked FROM players WHERE id = ?", playerId);
  // Skips an unknown player and one who has had the money already, so repeated calls pay once.
  if (!st.executeStep() || st.getColumn(0).getInt() != 0) return;
  // The flag and both bookings go through the same handle, so in one transaction they are kept or
  // undone together. It is set even when both amounts are 0.
  Exec(d, "UPDATE players SET starter_booked = 1 WHERE id = ?", playerId);
  // Adding 0.5 before the cast rounds to the nearest paisa. 0.29 * 100 comes out just under 29 in
  // a double, and the cast alone would make it 28.
  auto toPaise = [](double rupees) { return static_cast<Paise>(rupees * 100 + 0.5); };
  ledger::JournalDef dep{playerId, "deposit", "", "", "Demo deposit", "deposit", "credit", toPaise(def_.settings.sandboxDeposit)};
  BookTransfer(d, dep, ledger::kPromotions, ledger::PlayerAccount(playerId, ledger::Pocket::Deposit));
  ledger::JournalDef bonus{playerId, "bonus", "", "", "Welcome bonus", "bonus", "credit", toPaise(def_.settings.sandboxBonus)};
  BookTransfer(d, bonus, ledger::kPromotions, ledger::PlayerAccount(playerId, ledger::Pocket::Bonus));
}

json Api::WalletJson(Db& d, const std::string& playerId) {
  const auto w = ledger::ReadWallet(d, playerId);
  // The keys, "winings" included, are what the response carries; ProfileJson builds on this
  // object, so a change here changes the profile too.
  return json{{"balance", RupeesJson(w.Total())}, {"deposit", RupeesJson(w.deposit)},
              {"winings", RupeesJson(w.winings)}, {"bonus", RupeesJson(w.bonus)}};
}

namespace {
// The order of the tests matters: one document verified and the other not submitted gives
// "notverified", not "processing". Any other mix, such as one verified and one with some further
// status, counts as "processing".
std::string KycStatus(const std::string& pan, const std::string& aadhar) {
  if (pan == "verified" && aadhar == "verified") return "verified";
  if (pan == "notsubmitted" || aadhar == "notsubmitted") return "notverified";
  return "processing";
}
}  // namespace

json Api::ProfileJson(Db& d, const std::string& playerId) {
  auto st = Query(d,
                  "SELECT id, phone, email, first_name, last_name, gender, state, country, dob, picture, pan_number,"
                  " pan_status, aadhar_number, aadhar_status, refer_code, membership_type, membership_expire,"
                  " device_type, country_code, role, status, created_at FROM players WHERE id = ?",
                  playerId);
  if (!st.executeStep()) throw HttpError(401, "Unauthorized");
  // NULL columns become empty strings, so these keys are present in the answer whatever the player
  // has filled in.
  auto col = [&](int i) { return st.getColumn(i).isNull() ? std::string() : st.getColumn(i).getString(); };
  const Millis expire = st.getColumn(16).getInt64();
  // Membership is worked out from its expiry on each call. Once it has run out the player shows as
  // "free" with an empty type, while membership_expire still carries the past date.
  const bool vip = expire > Now();
  json p = WalletJson(d, playerId);
  p["_id"] = col(0);
  p["phone"] = col(1);
  p["email"] = col(2);
  p["firstName"] = col(3);
  p["lastName"] = col(4);
  p["gender"] = col(5);
  p["state"] = col(6);
  p["country"] = col(7);
  p["dob"] = col(8);
  p["picture"] = col(9);
  p["panNumber"] = col(10);
  p["panStatus"] = col(11);
  p["aadharNumber"] = col(12);
  p["aadharStatus"] = col(13);
  p["kycStatus"] = KycStatus(col(11), col(13));
  p["refer_code"] = col(14);
  p["membership"] = vip ? "vip" : "free";
  p["membership_type"] = vip ? col(15) : "";
  p["membership_expire"] = expire > 0 ? IsoTimeMs(expire) : "";
  p["deviceType"] = col(17);
  p["countryCode"] = col(18);
  p["role"] = col(19);
  p["status"] = col(20);
  p["createdAt"] = IsoTimeMs(st.getColumn(21).getInt64());

  // A COUNT gives one row even when nothing matches, so the step's result needs no test. The
  // SQLite form of the wins query names its index, and SQLite refuses the statement if
  // journals_win_once does not exist.
  auto count = [&](const char* sql) {
    auto q = Query(d, sql, playerId);
    q.executeStep();
    return q.getColumn(0).getInt64();
  };
  // SQLite, without statistics, takes the index of all the player's journals and reads every one
  // of them (tens of thousands for a busy player, fetched again after each write); the partial
  // index of wins answers from its own entries.
  p["wonCount"] = count(std::string_view(d.engine()) == "sqlite"
                            ? "SELECT COUNT(*) FROM journals INDEXED BY journals_win_once WHERE player_id = ? AND kind = 'winnings'"
                            : "SELECT COUNT(*) FROM journals WHERE player_id = ? AND kind = 'winnings'");
  p["joinCount"] = count("SELECT COUNT(*) FROM seats WHERE player_id = ?");
  // The referral figures in one pass over the player's referrals.
  auto refs = Query(d,
                    "SELECT COUNT(*), COALESCE(SUM(CASE WHEN r.rewarded = 1 THEN 1 ELSE 0 END), 0),"
                    " COALESCE(SUM(CASE WHEN q.membership_expire > 0 THEN 1 ELSE 0 END), 0), COALESCE(SUM(r.reward_amount), 0)"
                    " FROM referrals r LEFT JOIN players q ON q.id = r.player_id WHERE r.referrer_id = ?",
                    playerId);
  // The aggregates give one row for a player without referrals too; there the sums would be NULL,
  // which COALESCE turns into 0.
  refs.executeStep();
  const auto referred = refs.getColumn(0).getInt64();
  p["refer_count"] = referred;
  p["refer_lvl1_count"] = referred;
  p["refrer_level"] = referred > 0 ? 1 : 0;
  p["refer_deposit_count"] = refs.getColumn(1).getInt64();
  // Counts referred players who have a membership expiry at all, including one already past.
  p["refer_vip_count"] = refs.getColumn(2).getInt64();
  p["refrer_amount_total"] = RupeesJson(refs.getColumn(3).getInt64());
  return p;
}

// Returns an empty string once the code is on its way, otherwise the message to show the player.
// The limits come first, then the delivery, and only then the rows, so a refused request uses up
// none of the limits.
std::string Api::SendOtp(Db& d, const std::string& phone, const std::string& purpose, const std::string& playerId,
                         const std::string& address, const std::string& device) {
  const Millis now = Now();
  // Text messages cost money and reach strangers: bounded per address and device as well.
  const auto sentSince = [&](const char* sql, const std::string& who) {
    // Counts the sends of the last hour, a sliding window that ends now rather than a clock hour.
    auto st = Query(d, sql, who, static_cast<long long>(now - kHour));
    st.executeStep();
    return st.getColumn(0).getInt();
  };
  if (!address.empty() &&
      sentSince("SELECT COUNT(*) FROM otp_sends WHERE address = ? AND sent_at > ?", address) >=
          def_.settings.otpMaxSendsPerAddressPerHour)
    return "Too many codes requested, try again later";
  if (!device.empty() &&
      sentSince("SELECT COUNT(*) FROM otp_sends WHERE device = ? AND sent_at > ?", device) >=
          def_.settings.otpMaxSendsPerDevicePerHour)
    return "Too many codes requested, try again later";
  {
    auto st = Query(d, "SELECT sent_at FROM otps WHERE phone = ? AND purpose = ?", phone, purpose);
    // The wait applies per phone and purpose: with otpResendSeconds at 30, a second request after
    // 29 seconds is refused and one after 30 goes on.
    if (st.executeStep() && now - st.getColumn(0).getInt64() < def_.settings.otpResendSeconds * kSecond)
      return "Please wait a moment before asking for a new code";
  }
  {
    // The hourly limit per phone covers all purposes together, as otp_sends records none.
    auto st = Query(d, "SELECT COUNT(*) FROM otp_sends WHERE phone = ? AND sent_at > ?", phone,
                    static_cast<long long>(now - kHour));
    st.executeStep();
    if (st.getColumn(0).getInt() >= def_.settings.otpMaxSendsPerHour) return "Too many codes requested, try again later";
  }
  if (!def_.sandbox && !def_.sms) return "Text messages are not available, please sign in with Google";
  const std::string code = NewDigits(4);
  if (def_.sandbox) {
    // The sandbox's delivery: the service log and the dev endpoint.
    LogInfo("sandbox OTP for " + phone + ": " + code);
    // The map is shared between request threads. It holds one code per phone, so a newer code
    // replaces the older one whatever its purpose.
    std::lock_guard lock(sandboxMutex_);
    sandboxCodes_[phone] = code;
  } else if (!def_.sms(phone, code)) {
    // Nothing has been written yet, so an earlier code stays as it was and the failed send counts
    // towards no limit.
    return "Could not send the code, try again later";
  }
  // Removes the previous code, leaving the newest as the only one for this phone and purpose.
  Exec(d, "DELETE FROM otps WHERE phone = ? AND purpose = ?", phone, purpose);
  // The digest covers phone and code together, so a code does not match under another phone.
  // Whoever checks it must build the same "phone:code" text.
  Exec(d, "INSERT INTO otps (phone, purpose, player_id, digest, attempts, expires_at, sent_at) VALUES (?,?,?,?,0,?,?)", phone,
       purpose, playerId, Digest(phone + ":" + code), static_cast<long long>(now + def_.settings.otpTtlSeconds * kSecond),
       static_cast<long long>(now));
  // Kept apart from otps, whose row is replaced with each new code; the limits above need the
  // earlier sends as well.
  Exec(d, "INSERT INTO otp_sends (phone, sent_at, address, device) VALUES (?,?,?,?)", phone, static_cast<long long>(now),
       address, device);
  return {};
}

// ---------------------------------------------------------------- real-time seam

bool Api::CheckToken(const std::string& userId, const std::string& token) {
  if (token.size() != 64) return false;
  const std::string digest = Digest(token);
  // The expiry is filled in by the read below, since RenewAfterRead needs it.
  Bearer bearer{userId, digest, 0};
  const bool live = db_.Read([&](Db& d) {
    // A blocked player's tokens open no seat either.
    auto st = Query(d,
                    "SELECT t.digest, t.player_id, t.expires_at, p.status FROM tokens t JOIN players p ON p.id = t.player_id"
                    " WHERE t.digest = ?",
                    digest);
    if (!st.executeStep()) return false;
    bearer.expiresAt = st.getColumn(2).getInt64();
    // Beyond CheckBearer's tests the token must belong to the user named in the call, so one
    // player's valid token cannot take a seat under another's id.
    return SameSecret(st.getColumn(0).getString(), digest) && st.getColumn(1).getString() == userId &&
           st.getColumn(2).getInt64() >= Now() && st.getColumn(3).getString() == "active";
  });
  // Renewed only when accepted, and after the read has ended, so playing keeps a session alive as
  // API requests do.
  if (live) RenewAfterRead(bearer);
  return live;
}

// Seconds until the tournament's next start, from 1 up to the whole period. An unknown tournament,
// or one without a positive interval, gets 60.
int Api::WaitingSeconds(const std::string& lobbyId) {
  return db_.Read([&](Db& d) {
    auto st = Query(d, "SELECT created_at, interval_minutes FROM tournaments WHERE id = ?", lobbyId);
    if (!st.executeStep()) return 60;
    const int interval = st.getColumn(1).getInt();
    if (interval <= 0) return 60;
    // The cards' own schedule: minute and second of the creation time, now as local time of day.
    const std::string created = IsoTimeMs(st.getColumn(0).getInt64());
    // Characters 14 and 17 of the ISO time are where minute and second begin. A creation time
    // ending 07:30 gives 7 * 60 + 30 = 450.
    const int anchor = std::stoi(created.substr(14, 2)) * 60 + std::stoi(created.substr(17, 2));
    const int now = LocalSecondsOfDay(Now());
    const int period = interval * 60;
    const int elapsed = now > anchor ? now - anchor : anchor - now;
    // With anchor 450 and an interval of 10 minutes, at 14:00:00 elapsed is 50400 - 450 = 49950,
    // the remainder by 600 is 150 and the wait 450 seconds, so until 14:07:30. Exactly on a start
    // the remainder is 0 and the wait a full period.
    return period - elapsed % period;
  });
}

// An unknown tournament gives 0, and so does a negative number of players.
int Api::RoomSize(const std::string& lobbyId) {
  return db_.Read([&](Db& d) {
    auto st = Query(d, "SELECT players FROM tournaments WHERE id = ?", lobbyId);
    return st.executeStep() ? std::max(0, st.getColumn(0).getInt()) : 0;
  });
}

// Room and seat are written in one call to Write. The computer's seat comes through here as well,
// with startsInMs 0; the row its room already has keeps its start time.
void Api::OnJoin(const std::string& roomName, const std::string& lobbyId, const std::string& userId, int maxp,
                 std::int64_t startsInMs) {
  db_.Write([&](Db& d) {
    // The first seat makes the room; its wait is the room's and never moves.
    Exec(d, "INSERT INTO rooms (id, tournament_id, max_players, created_at, starts_at) VALUES (?,?,?,?,?)"
         " ON CONFLICT DO NOTHING",
         roomName, lobbyId, maxp, static_cast<long long>(Now()), static_cast<long long>(Now() + std::max<std::int64_t>(0, startsInMs)));
    // A player who comes back gets the old seat row again: left_at is cleared, while joined_at
    // keeps the time of the first join.
    Exec(d,
         "INSERT INTO seats (room_id, player_id, tournament_id, joined_at) VALUES (?,?,?,?)"
         " ON CONFLICT(room_id, player_id) DO UPDATE SET left_at = 0",
         roomName, userId, lobbyId, static_cast<long long>(Now()));
  });
}

// The seat is marked, not deleted, so it still counts in the profile's joinCount and OnJoin can
// reopen it. A seat that does not exist changes nothing.
void Api::OnLeave(const std::string& roomName, const std::string& userId) {
  db_.Write([&](Db& d) {
    Exec(d, "UPDATE seats SET left_at = ? WHERE room_id = ? AND player_id = ?", static_cast<long long>(Now()), roomName,
         userId);
  });
}

// An inactive tournament gives nullopt just like an unknown one, and ComputerRooms::Offer then
// seats no computer.
std::optional<Api::ComputerGame> Api::ComputerGameOf(const std::string& lobbyId) {
  return db_.Read([&](Db& d) -> std::optional<ComputerGame> {
    auto st = Query(d, "SELECT game_type, bot, players, complexity, time FROM tournaments WHERE id = ? AND active = 1",
                    lobbyId);
    if (!st.executeStep()) return std::nullopt;
    // The struct is filled by position, so the column order of the SELECT and the order of
    // ComputerGame's fields have to change together.
    return ComputerGame{st.getColumn(0).getString(), st.getColumn(1).getInt() != 0, st.getColumn(2).getInt(),
                        st.getColumn(3).getInt(), st.getColumn(4).getDouble()};
  });
}

}  // namespace server

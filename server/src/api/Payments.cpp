// Deposits and premium plans through the local gateway, manual references, withdrawals.
#include "api/Api.h"

#include <algorithm>
#include <cctype>

#include <contract/Envelope.h>

#include "core/Crypto.h"
#include "core/Log.h"
#include "core/Validate.h"

namespace server {

using http::HttpError;
using http::Request;
using http::Response;
using ledger::Pocket;

namespace {

// Carries money into and out of the platform. PaymentRequest stores an order, SettleOrder later
// moves it from PENDING to SUCCESS or FAILED exactly once and books the deposit or plan with any
// coupon bonus and referral reward, and ConfirmDeposit just reports the result to the app. The
// gateway pages and the dev endpoints reach SettleOrder through SettleAndNotify, which tells the
// player afterwards. In the other direction, SaveBank and SaveWallet store where to pay, and
// Withdraw parks winnings in the payout account until the withdrawal is settled. Amounts are kept
// in paise, 100 to the rupee.
struct Plan {
  const char* id;
  Paise price;
  int days;
};
// Prices are in paise: 4900 is ₹49 for 28 days, 49900 is ₹499 for 365 days. The ids are stored in
// orders and on players, so renaming one leaves existing rows pointing at a plan FindPlan no
// longer knows.
constexpr Plan kPlans[] = {{"month", 4900, 28}, {"year", 49900, 365}};
constexpr Paise kMinDeposit = 100;
// 10000000 paise, that is ₹100000. The refusal text in PaymentRequest spells out both limits by
// hand and must change together with them.
constexpr Paise kMaxDeposit = 100000 * 100LL;

// The pointer leads into the constant table, so it stays valid for the whole run. An unknown id
// gives nullptr, which callers have to handle.
const Plan* FindPlan(const std::string& id) {
  for (const auto& p : kPlans)
    if (id == p.id) return &p;
  return nullptr;
}

// Accepts 1 to 64 letters, digits, underscores or hyphens, which covers the "order_" ids made in
// PaymentRequest. The gateway handlers apply it to ids taken from the URL, and GatewayPage relies
// on it when it puts the id into markup without escaping. The unsigned char parameter matters
// because isalnum is undefined for negative char values.
bool SafeId(const std::string& id) {
  return !id.empty() && id.size() <= 64 &&
         std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-'; });
}

// The title is escaped but the body is inserted as it stands, because it holds markup. Text from
// outside must be escaped or restricted before it is put into the body.
std::string HtmlPage(const std::string& title, const std::string& body) {
  return "<!doctype html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width\">"
         "<title>" + http::HtmlEscape(title) + "</title><style>body{font-family:sans-serif;max-width:28em;margin:3em auto;"
         "text-align:center}button{font-size:1.2em;margin:.5em;padding:.5em 2em}</style></head><body><h1>" +
         http::HtmlEscape(title) + "</h1>" + body + "</body></html>";
}

}  // namespace

// An amount the player typed: letters, a sign or sub-paisa digits are refused with a message the
// screen shows (a missing field is still a malformed request).
static std::optional<Paise> TypedAmount(const Form& form) { return ParseRupees(form.Text("amount", 20, true)); }

// Opens an order and moves no money. The form is checked before the transaction starts; the
// player, the sandbox switch and the coupon are checked inside it. The mode decides both what is
// stored and the shape of the answer: a UPI link, a page for a manual transfer, or the gateway's
// order with its token.
Response Api::PaymentRequest(const Request& r, const std::string& mode) {
  const Form form(http::ReadFields(r));
  const auto typed = TypedAmount(form);
  if (!typed) return Refuse("Invalid amount");
  const Paise amount = *typed;
  form.Text("note", 100, false);
  std::string coupon = form.Text("coupon_id", 64, false);
  const std::string planId = form.Text("membership_id", 20, false);
  // The app's word for no coupon; left as it is, it would be looked up as a coupon id and refused.
  if (coupon == "none") coupon.clear();
  // From here on a non-null plan is what makes this a membership order: it selects the kind, drops
  // the coupon from the stored row and replaces the deposit limits by an exact price.
  const Plan* plan = nullptr;
  if (!planId.empty()) {
    plan = FindPlan(planId);
    if (!plan) return Refuse("Unknown membership plan");
    // Checked exactly, since SettleOrder grants the plan's days without comparing the price again:
    // "year" takes 49900 paise and nothing else.
    if (amount != plan->price) return Refuse("Amount does not match the plan");
  } else if (amount < kMinDeposit || amount > kMaxDeposit) {
    return Refuse("Deposit must be between ₹1 and ₹100000");
  }
  return InTransaction(db_, [&](Db& d) {
    const std::string self = Authed(d, r);
    if (!def_.sandbox) throw Refusal("Payments are not available right now");
    if (!coupon.empty()) {
      // An expiry_date of 0 means the coupon does not expire.
      auto st = Query(d, "SELECT 1 FROM coupons WHERE id = ? AND active = 1 AND (expiry_date = 0 OR expiry_date > ?)", coupon,
                      static_cast<long long>(Now()));
      if (!st.executeStep()) throw Refusal("Invalid Coupon");
      st.reset();
      // Said before the player pays: settling would book the deposit and quietly leave the bonus out.
      if (CouponSpent(d, coupon, self)) throw Refusal("Coupon already used");
    }
    const std::string orderId = "order_" + NewId();
    // Gateway orders alone get a token. The database keeps its digest, and the token itself leaves
    // in this answer as cftoken, so it cannot be read back later; GatewaySubmit compares digests.
    const std::string gatewayToken = mode == "gateway" ? NewToken() : "";
    // No status is named, so the row starts with the column's default; SettleOrder acts on PENDING
    // rows only.
    Exec(d,
         "INSERT INTO orders (id, player_id, kind, mode, amount, coupon_id, membership_id, token_digest, created_at)"
         " VALUES (?,?,?,?,?,?,?,?,?)",
         orderId, self, plan ? "membership" : "deposit", mode, static_cast<long long>(amount), plan ? "" : coupon, planId,
         gatewayToken.empty() ? "" : Digest(gatewayToken), static_cast<long long>(Now()));
    // GatewayPage and GatewayAction cut this same path prefix off by its length, and GatewaySubmit
    // builds the link again, so the four places must agree.
    const std::string payUrl = Base() + "/sandbox/pay/" + orderId;
    if (mode == "upi") {
      // What a UPI app is handed: the payee, the amount and this order; "url" names the order's page.
      const std::string upi = "upi://pay?pa=vantrelo.sandbox@upi&pn=Vantrelo&tr=" + orderId + "&tn=" +
                              http::PercentEncode(plan ? "Add Premium" : "Add Money") + "&am=" + RupeesText(amount) +
                              "&cu=INR&url=" + http::PercentEncode(payUrl);
      return Ok(json{{"id", orderId}, {"amount", RupeesJson(amount)}, {"data", {{"UPIURL", upi}}}});
    }
    if (mode == "manual") return Ok(json{{"id", orderId}, {"amount", RupeesJson(amount)}, {"url", payUrl}});
    // One answer serves both readers of this path: the order shape and the token shape.
    const std::string notifyUrl = Base() + "/sandbox/gateway/notify";
    return Ok(json{{"order_status", "ACTIVE"},
                   {"cf_order_id", orderId},
                   {"order_id", orderId},
                   {"order_amount", RupeesJson(amount)},
                   {"order_currency", "INR"},
                   {"order_meta", {{"notify_url", notifyUrl}}},
                   {"payment_link", payUrl},
                   {"status", "OK"},
                   {"appId", "vantrelo-sandbox"},
                   {"orderId", orderId},
                   {"orderAmount", RupeesText(amount)},
                   {"notifyUrl", notifyUrl},
                   {"cftoken", gatewayToken}});
  });
}

// Settles nothing; it reports how the player's own order stands. An order of another player is
// answered like an unknown one. A FAILED order is still a successful answer, with the outcome in
// paymentStatus, so the caller has to look at that field. The membership flag adds the profile's
// membership to the wallet data.
Response Api::ConfirmDeposit(const Request& r, bool membership) {
  const Form form(http::ReadFields(r));
  const std::string orderId = form.Text("orderId", 64, true);
  return InTransaction(db_, [&](Db& d) {
    const std::string self = Authed(d, r);
    auto st = Query(d, "SELECT status FROM orders WHERE id = ? AND player_id = ?", orderId, self);
    if (!st.executeStep()) throw Refusal("Order not found");
    const std::string status = st.getColumn(0).getString();
    st.reset();
    // While pending the client keeps asking on every return to the app.
    if (status == "PENDING") throw Refusal("Payment is pending");
    json data = WalletJson(d, self);
    data["paymentStatus"] = status;
    data["orderId"] = orderId;
    if (membership) data["membership"] = ProfileJson(d, self)["membership"];
    return Ok(data);
  });
}

// Attaches the player's transfer reference to a manual order. The order itself stays PENDING until
// it is approved; "PROCESSING" is just the word the app is shown, the same one the history uses
// for pending orders.
Response Api::PaymentReference(const Request& r) {
  const Form form(http::ReadFields(r));
  const std::string orderId = form.Text("id", 64, true);
  std::string reference = form.Text("paymentId", 64, true);
  // For a text of spaces alone find_first_not_of gives npos, and erase(0, npos) empties the
  // string, which the check below then refuses. " 12 " becomes "12".
  reference.erase(0, reference.find_first_not_of(' '));
  while (!reference.empty() && reference.back() == ' ') reference.pop_back();
  if (reference.empty()) return Refuse("Please enter ID.");
  return InTransaction(db_, [&](Db& d) {
    const std::string self = Authed(d, r);
    auto st = Query(d, "SELECT mode, status, reference FROM orders WHERE id = ? AND player_id = ?", orderId, self);
    // The row test comes first because a column can be read only when a row was found. Orders of
    // another mode get the same answer as missing ones.
    if (!st.executeStep() || st.getColumn(0).getString() != "manual") throw Refusal("Order not found");
    if (st.getColumn(1).getString() != "PENDING") throw Refusal("This payment is already settled");
    // A reference can be given once; a later one does not replace it.
    if (!st.getColumn(2).getString().empty()) throw Refusal("The reference is already submitted");
    st.reset();
    Exec(d, "UPDATE orders SET reference = ? WHERE id = ?", reference, orderId);
    return Ok(json{{"id", orderId}, {"paymentStatus", "PROCESSING"}});
  });
}

// Looks up the coupon's limits and leaves the counting to the overload below. A coupon that does
// not exist counts as not spent, so whether it exists must be checked separately, as
// PaymentRequest does.
bool Api::CouponSpent(Db& d, const std::string& couponId, const std::string& playerId) {
  auto c = Query(d, "SELECT use_only_once, usage_limit FROM coupons WHERE id = ?", couponId);
  if (!c.executeStep()) return false;
  const bool once = c.getColumn(0).getInt() != 0;
  const int limit = c.getColumn(1).getInt();
  c.reset();
  return CouponSpent(d, couponId, playerId, once, limit);
}

// Uses are the rows SettleOrder writes when a bonus is booked, so open orders do not count. A
// limit of 0 means no overall limit; with a limit of 100, the hundredth use makes the coupon spent
// for everybody. With once set, a single earlier use by this player is enough, whatever the limit.
bool Api::CouponSpent(Db& d, const std::string& couponId, const std::string& playerId, bool once, int limit) {
  // SUM over no rows is NULL in SQL, and COALESCE turns that into 0 for an unused coupon. The
  // placeholders are filled in order: first the player, then the coupon.
  auto uses = Query(d, "SELECT COUNT(*), COALESCE(SUM(CASE WHEN player_id = ? THEN 1 ELSE 0 END), 0) FROM coupon_uses WHERE coupon_id = ?",
                    playerId, couponId);
  uses.executeStep();
  const bool spent = (limit > 0 && uses.getColumn(0).getInt() >= limit) || (once && uses.getColumn(1).getInt() > 0);
  uses.reset();
  return spent;
}

// Must run inside the caller's transaction, since status, bookings, coupon use and referral belong
// together. False means the order is unknown or already settled: nothing was changed, and playerId
// and notice were not filled. True means it was settled now, also when the payment failed.
bool Api::SettleOrder(Db& d, const std::string& orderId, bool paid, std::string* playerId, json* notice) {
  auto st = Query(d, "SELECT player_id, kind, amount, coupon_id, membership_id, status FROM orders WHERE id = ?", orderId);
  // This check makes settling happen once. A second press on Pay finds SUCCESS and books nothing.
  if (!st.executeStep() || st.getColumn(5).getString() != "PENDING") return false;
  const std::string player = st.getColumn(0).getString();
  const std::string kind = st.getColumn(1).getString();
  const Paise amount = st.getColumn(2).getInt64();
  const std::string coupon = st.getColumn(3).getString();
  const std::string planId = st.getColumn(4).getString();
  st.reset();
  *playerId = player;
  const char* status = paid ? "SUCCESS" : "FAILED";
  Exec(d, "UPDATE orders SET status = ?, settled_at = ? WHERE id = ?", status, static_cast<long long>(Now()), orderId);
  *notice = json{{"transaction", {{"_id", orderId}, {"orderId", orderId}, {"paymentStatus", status},
                                  {"amount", RupeesJson(amount)}, {"logType", kind}}}};
  // A failed payment books no money but still returns true, so that the player is told.
  if (!paid) return true;

  if (kind == "membership") {
    const Plan* plan = FindPlan(planId);
    // The money passes from the gateway to the membership account; the player's pockets are not
    // touched. This branch returns before the coupon and referral steps, so a plan earns neither.
    ledger::JournalDef def{player, "membership", "", "", "Add Premium", "membership", "membership", amount};
    BookTransfer(d, def, ledger::kGateway, ledger::kMembership);
    auto cur = Query(d, "SELECT membership_expire FROM players WHERE id = ?", player);
    cur.executeStep();
    // Counts from the later of the current expiry and now, so renewing early loses no days: with
    // 10 days left, "month" runs 38 days from now; with a lapsed membership it runs 28.
    const Millis from = std::max<Millis>(cur.getColumn(0).getInt64(), Now());
    cur.reset();
    // The fallback of 28 days applies when the stored plan id is no longer in the table: the
    // payment is already booked, so the player still gets a term.
    Exec(d, "UPDATE players SET membership_type = ?, membership_expire = ? WHERE id = ?", planId,
         static_cast<long long>(from + (plan ? plan->days : 28) * kDay), player);
    return true;
  }

  ledger::JournalDef dep{player, "deposit", "", "", "Add Money", "deposit", "credit", amount};
  BookTransfer(d, dep, ledger::kGateway, ledger::PlayerAccount(player, Pocket::Deposit));
  if (!coupon.empty()) {
    // Looked up again because the coupon may have expired or been switched off since the order was
    // opened. In that case, or with an amount outside its limits, the deposit stands without a
    // bonus.
    auto c = Query(d,
                   "SELECT name, min_amount, max_amount, coupon_amount, use_only_once, usage_limit FROM coupons"
                   " WHERE id = ? AND active = 1 AND (expiry_date = 0 OR expiry_date > ?)",
                   coupon, static_cast<long long>(Now()));
    if (c.executeStep() && amount >= c.getColumn(1).getInt64() && amount <= c.getColumn(2).getInt64()) {
      // The values are copied out before the reset below, after which the row can no longer be
      // read.
      const std::string name = c.getColumn(0).getString();
      const Paise bonus = c.getColumn(3).getInt64();
      const bool once = c.getColumn(4).getInt() != 0;
      const int limit = c.getColumn(5).getInt();
      c.reset();
      // Two orders opened with one coupon before either was paid: the first paid gets the bonus.
      if (!CouponSpent(d, coupon, player, once, limit)) {
        ledger::JournalDef def{player, "coupon", "", "", "Coupon " + name, "bonus", "credit", bonus};
        BookTransfer(d, def, ledger::kPromotions, ledger::PlayerAccount(player, Pocket::Bonus));
        // Written together with the bonus, because CouponSpent counts these rows; a bonus without
        // its row could be earned again.
        Exec(d, "INSERT INTO coupon_uses (coupon_id, player_id, order_id, created_at) VALUES (?,?,?,?)", coupon, player,
             orderId, static_cast<long long>(Now()));
      }
    }
  }
  // The friend who referred this player is rewarded at the first deposit, when it is a real one.
  auto earlier = Query(d, "SELECT COUNT(*) FROM orders WHERE player_id = ? AND kind = 'deposit' AND status = 'SUCCESS'"
                          " AND id != ?", player, orderId);
  // This order is already marked SUCCESS above, which is why the query leaves it out by id. Failed
  // deposits and membership orders do not count as earlier ones.
  earlier.executeStep();
  const bool first = earlier.getColumn(0).getInt() == 0;
  earlier.reset();
  // Turns rupees into paise; adding 0.5 before the cut rounds to the nearest paisa. In floating
  // point 0.29 * 100 falls just short of 29 and would otherwise become 28.
  const Paise least = static_cast<Paise>(def_.settings.referralMinDeposit * 100 + 0.5);
  auto ref = Query(d, "SELECT referrer_id FROM referrals WHERE player_id = ? AND rewarded = 0", player);
  // The first deposit alone decides. With a minimum of ₹50, a first deposit of ₹10 gives no
  // reward, and neither does a later one of ₹100, since it is no longer the first.
  if (first && amount >= least && ref.executeStep()) {
    const std::string referrer = ref.getColumn(0).getString();
    ref.reset();
    const Paise reward = static_cast<Paise>(def_.settings.referralReward * 100 + 0.5);
    ledger::JournalDef def{referrer, "referral", "", "", "Referral reward", "referral", "credit", reward};
    BookTransfer(d, def, ledger::kPromotions, ledger::PlayerAccount(referrer, Pocket::Bonus));
    // Setting rewarded takes the row out of the query above, so one referred player brings at most
    // one reward.
    Exec(d, "UPDATE referrals SET rewarded = 1, reward_amount = ?, rewarded_at = ? WHERE player_id = ?",
         static_cast<long long>(reward), static_cast<long long>(Now()), player);
  }
  return true;
}

// The common way to settle an order from a handler. SettleOrder fills playerId and notice inside
// the write, and they are used only when it returns true, so a repeated settlement sends no second
// message. It does its own db_.Write, so handlers call it outside theirs.
void Api::SettleAndNotify(const std::string& orderId, bool paid) {
  std::string playerId;
  json notice;
  const bool settled = db_.Write([&](Db& d) { return SettleOrder(d, orderId, paid, &playerId, &notice); });
  // Told only after the booking is committed.
  if (settled) Notify(playerId, "approved_notify", notice);
}

Response Api::GatewayPage(const Request& r) {
  // Needs a path that starts with this prefix: substr throws when the path is shorter.
  const std::string orderId = r.path.substr(std::string("/sandbox/pay/").size());
  if (!SafeId(orderId)) return Response::Html(HtmlPage("Unknown order", ""), 404);
  return db_.Write([&](Db& d) {
    auto st = Query(d, "SELECT kind, mode, amount, status FROM orders WHERE id = ?", orderId);
    if (!st.executeStep()) return Response::Html(HtmlPage("Unknown order", ""), 404);
    const std::string what = st.getColumn(0).getString() == "membership" ? "Premium membership" : "Add money";
    const std::string amount = "₹" + RupeesText(st.getColumn(2).getInt64());
    const std::string status = st.getColumn(3).getString();
    // A settled order shows its result without buttons, so reloading the page after paying offers
    // no second payment.
    if (status != "PENDING") return Response::Html(HtmlPage("Payment " + status, "<p>" + what + " " + amount + "</p>"));
    if (st.getColumn(1).getString() == "manual")
      return Response::Html(HtmlPage("Pay by UPI transfer",
                                 "<p>Send " + amount + " to <b>vantrelo.sandbox@upi</b>, then enter the transfer reference "
                                 "in the app. The money reaches your wallet once the transfer is approved.</p>"));
    // The two forms post to this path plus /pay or /fail, which GatewayAction takes apart.
    const std::string action = "/sandbox/pay/" + orderId;
    return Response::Html(HtmlPage("Vantrelo sandbox payment",
                               "<p>" + what + " " + amount + "</p><p>Order " + orderId + "</p>"
                               "<form method=\"post\" action=\"" + action + "/pay\"><button>Pay</button></form>"
                               "<form method=\"post\" action=\"" + action + "/fail\"><button>Fail</button></form>"));
  });
}

// Handles the two buttons of the page. "/sandbox/pay/order_ab/pay" leaves "order_ab/pay", which
// splits into the order "order_ab" and the action "pay". Without a slash the action is empty and
// the answer is 404.
Response Api::GatewayAction(const Request& r) {
  const std::string rest = r.path.substr(std::string("/sandbox/pay/").size());
  const auto slash = rest.find('/');
  const std::string orderId = rest.substr(0, slash);
  const std::string action = slash == std::string::npos ? "" : rest.substr(slash + 1);
  if (!SafeId(orderId) || (action != "pay" && action != "fail")) return Response::Html(HtmlPage("Unknown order", ""), 404);
  // An unknown order gives false here and passes on; SettleAndNotify then changes nothing and the
  // last query answers 404.
  const bool manual = db_.Write([&](Db& d) {
    auto st = Query(d, "SELECT mode FROM orders WHERE id = ?", orderId);
    return st.executeStep() && st.getColumn(0).getString() == "manual";
  });
  // A manual transfer is settled by its approval, not by this page.
  if (manual) return Response::Html(HtmlPage("Waiting for approval", ""), 409);
  SettleAndNotify(orderId, action == "pay");
  // The page shows the stored status, not the button pressed: Fail on an order that was already
  // paid still says the payment was successful.
  return db_.Write([&](Db& d) {
    auto st = Query(d, "SELECT status FROM orders WHERE id = ?", orderId);
    if (!st.executeStep()) return Response::Html(HtmlPage("Unknown order", ""), 404);
    const std::string status = st.getColumn(0).getString();
    return Response::Html(HtmlPage(status == "SUCCESS" ? "Payment successful" : "Payment failed",
                               "<p>You can go back to the app now.</p>"));
  });
}

// Exchanges the token from PaymentRequest for the link to the payment page; it settles nothing.
// The token stands in for the player's bearer here, and refusals come as a JSON status of ERROR.
Response Api::GatewaySubmit(const Request& r) {
  const Form form(http::ReadFields(r));
  const std::string orderId = form.Text("orderId", 64, true);
  const std::string token = form.Text("tokenData", 200, true);
  const std::string orderAmount = form.Text("orderAmount", 20, false);
  return db_.Write([&](Db& d) {
    auto st = Query(d, "SELECT token_digest, amount, status FROM orders WHERE id = ? AND mode = 'gateway'", orderId);
    // Orders without a token store an empty digest and are refused before the comparison. A wrong
    // token gets the same answer as an unknown order, so the answer does not tell which ids exist.
    if (!st.executeStep() || st.getColumn(0).getString().empty() ||
        !SameSecret(st.getColumn(0).getString(), Digest(token)))
      return Response::Json(json{{"status", "ERROR"}, {"message", "Unknown order or token"}});
    const auto amount = ParseRupees(orderAmount);
    // An unreadable amount is refused like a wrong one; the comparison is made in paise, not on
    // the text.
    if (!amount || *amount != st.getColumn(1).getInt64())
      return Response::Json(json{{"status", "ERROR"}, {"message", "Amount does not match the order"}});
    if (st.getColumn(2).getString() != "PENDING") return Response::Json(json{{"status", "ERROR"}, {"message", "Order is settled"}});
    return Response::Json(json{{"status", "OK"}, {"payLink", Base() + "/sandbox/pay/" + orderId}});
  });
}

// Stores the account that Withdraw later checks. The IFSC is put in capitals before it is checked,
// so lower-case input passes and the stored form is uniform.
Response Api::SaveBank(const Request& r) {
  const Form form(http::ReadFields(r));
  const std::string address = form.Text("bankAddress", 200, false);
  std::string ifsc = form.Text("bankIfc", 20, true);
  const std::string name = form.Text("bankName", 100, true);
  const std::string account = form.Text("bankAccount", 30, true);
  const std::string holder = form.Text("bankAccountHolder", 100, true);
  std::transform(ifsc.begin(), ifsc.end(), ifsc.begin(), [](unsigned char c) { return std::toupper(c); });
  if (name.find_first_not_of(' ') == std::string::npos) return Refuse("Please Add Bank Name");
  if (holder.find_first_not_of(' ') == std::string::npos) return Refuse("Please Add Account Name");
  if (!ValidIfsc(ifsc)) return Refuse("Invalid IFSC code");
  if (!ValidAccountNumber(account)) return Refuse("Invalid account number");
  return InTransaction(db_, [&](Db& d) {
    const std::string self = Authed(d, r);
    // A player has one row, shared with SaveWallet. On conflict just the bank columns and the time
    // are replaced, so saving a bank account keeps the wallet already stored.
    Exec(d,
         "INSERT INTO payout_details (player_id, bank_name, bank_ifsc, bank_account, bank_holder, bank_address, updated_at)"
         " VALUES (?,?,?,?,?,?,?) ON CONFLICT(player_id) DO UPDATE SET bank_name = excluded.bank_name,"
         " bank_ifsc = excluded.bank_ifsc, bank_account = excluded.bank_account, bank_holder = excluded.bank_holder,"
         " bank_address = excluded.bank_address, updated_at = excluded.updated_at",
         self, name, ifsc, account, holder, address, static_cast<long long>(Now()));
    return Ok(json{{"bankName", name}, {"bankIfc", ifsc}});
  });
}

Response Api::SaveWallet(const Request& r) {
  const Form form(http::ReadFields(r));
  const std::string name = form.Text("walletName", 100, true);
  const std::string address = form.Text("walletAddress", 100, true);
  if (name.find_first_not_of(' ') == std::string::npos) return Refuse("Enter Wallet Name");
  if (address.find_first_not_of(' ') == std::string::npos) return Refuse("Enter wallet number");
  return InTransaction(db_, [&](Db& d) {
    const std::string self = Authed(d, r);
    // The counterpart of the statement in SaveBank: it touches the wallet columns alone, so the
    // bank details survive.
    Exec(d,
         "INSERT INTO payout_details (player_id, wallet_name, wallet_address, updated_at) VALUES (?,?,?,?)"
         " ON CONFLICT(player_id) DO UPDATE SET wallet_name = excluded.wallet_name,"
         " wallet_address = excluded.wallet_address, updated_at = excluded.updated_at",
         self, name, address, static_cast<long long>(Now()));
    return Ok(json{{"walletName", name}});
  });
}

// Opens a withdrawal from the winnings. Inside one transaction it checks KYC, the payout target,
// that no other request is open, the minimum and the balance, then books the move and stores the
// withdrawal. Because check and booking share the transaction, the balance cannot change between
// them.
Response Api::Withdraw(const Request& r) {
  const Form form(http::ReadFields(r));
  const auto typed = TypedAmount(form);
  if (!typed) return Refuse("Invalid amount");
  const Paise amount = *typed;
  const std::string note = form.Text("note", 100, false);
  const std::string to = form.Text("to", 10, true);
  const std::string upiId = form.Text("upiId", 100, false);
  if (to != "upi" && to != "wallet" && to != "bank") throw HttpError(400, "Field to must be upi, wallet or bank");
  if (amount <= 0) return Refuse("Enter amount");
  if (to == "upi" && !ValidUpiId(upiId)) return Refuse("Invalid UPI ID");
  return InTransaction(db_, [&](Db& d) {
    const std::string self = Authed(d, r);
    const json profile = ProfileJson(d, self);
    // Documents under review are not enough: the service pays out only to a verified person.
    if (profile["kycStatus"] == "notverified") throw Refusal("Please complete your KYC before withdrawing");
    if (profile["kycStatus"] != "verified") throw Refusal("Your KYC is being verified, please try again later");
    if (to != "upi") {
      auto st = Query(d, "SELECT bank_account, wallet_address, bank_holder FROM payout_details WHERE player_id = ?", self);
      // Column 0 is the bank account and column 1 the wallet address. A row may exist with just
      // the other kind filled in, so the column itself must be non-empty.
      const bool have = st.executeStep() && !st.getColumn(to == "bank" ? 0 : 1).getString().empty();
      if (!have) throw Refusal(to == "bank" ? "Please add your bank details first" : "Please add your wallet details first");
      if (to == "bank") {
        const std::string holder = st.getColumn(2).getString();
        st.reset();
        auto pan = Query(d, "SELECT pan_name FROM players WHERE id = ?", self);
        pan.executeStep();
        if (!SameHolderName(holder, pan.getColumn(0).getString()))
          throw Refusal("The account holder's name must be the name on your PAN");
      }
    }
    {
      // One open withdrawal per player: the next is possible once this one has left PROCESSING,
      // either paid or rejected.
      auto st = Query(d, "SELECT 1 FROM withdrawals WHERE player_id = ? AND status = 'PROCESSING'", self);
      if (st.executeStep()) throw Refusal("Already withdraw request is pending");
    }
    const Paise minimum = static_cast<Paise>(def_.settings.minWithdraw * 100 + 0.5);
    // A "vip" membership skips the minimum but none of the other checks.
    if (profile["membership"] != "vip" && amount < minimum)
      throw Refusal("Enter amount more then " + RupeesText(minimum));
    // Deposits and bonus do not count: with ₹500 deposited and ₹200 won, at most ₹200 can be
    // withdrawn.
    if (ledger::Balance(d, ledger::PlayerAccount(self, Pocket::Winings)) < amount)
      throw Refusal("Withdraw amount cannot exceed your winnings");
    // The money leaves the winnings at once and waits in the payout account until paid out.
    ledger::JournalDef def{self, "withdraw", "", "", note.empty() ? "Withdraw request" : note, "withdraw", "debit", amount};
    def.paymentStatus = "PROCESSING";
    // The two postings cancel out: for ₹200 the winnings lose 20000 paise and the payout account
    // gains them. The journal id is kept with the withdrawal so that settling can update this
    // entry's status and refer back to it.
    const long long journalId =
        ledger::Book(d, def, {{ledger::PlayerAccount(self, Pocket::Winings), -amount}, {ledger::kPayouts, amount}}, Now());
    const std::string id = "wd_" + NewId();
    Exec(d, "INSERT INTO withdrawals (id, player_id, journal_id, amount, to_kind, upi_id, created_at) VALUES (?,?,?,?,?,?,?)",
         id, self, journalId, static_cast<long long>(amount), to, upiId, static_cast<long long>(Now()));
    json data = WalletJson(d, self);
    data["_id"] = id;
    data["paymentStatus"] = "PROCESSING";
    return Ok(data);
  });
}

}  // namespace server

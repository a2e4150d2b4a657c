// Deposits, premium plans, manual references, KYC and withdrawals through the local sandboxes.
#include <gtest/gtest.h>

#include <mutex>

#include "ServerKit.h"

namespace {

using kit::json;
using kit::Player;
using kit::Reply;

// Gives each test a fresh service with sandbox and seed data switched on, a client for it and one
// signed-up player, and drives the money flows over HTTP. A test opens an order, settles it on the
// gateway's page or by a /dev path, then reads the result from the answer, the wallet and the
// recorded notices. Member order matters: the client comes from the running service, and the
// sign-up needs that service up. The expected figures start from a new wallet of ₹500 deposit and
// ₹50 bonus, a balance of 550.
struct Payments : ::testing::Test {
  kit::Running s{/*sandbox=*/true, /*seed=*/true};
  kit::Client& c = s.client();
  Player a = s.SignUp("919100000001");
  // The notifier appends and the tests read under this lock, as a notice may come from one of the
  // service's own threads.
  std::mutex noticesMutex;
  std::vector<std::pair<std::string, json>> notices;  // player, data of "approved_notify"

  void SetUp() override {
    s.service().SetPlayerNotifier([this](const std::string& user, const std::string& ev, const json& data) {
      std::lock_guard lock(noticesMutex);
      if (ev == "approved_notify") notices.emplace_back(user, data);
    });
  }
  json Wallet(const Player& p) { return c.Get("/api/v1/players/profile", p.token).data(); }
  // An unknown name gives an empty string, so callers assert on the id before using it. The id is
  // looked up with player a's token but serves other players too.
  std::string CouponId(const std::string& name) {
    const Reply list = c.Get("/api/v1/players/couponlist/bonus", a.token);
    for (const auto& row : list.data())
      if (row["name"] == name) return row["_id"];
    return "";
  }
  // Follows the gateway page's form the way a browser would.
  std::string PayOnPage(const std::string& pageUrl, const std::string& button) {
    // The base is cut off by length because the client takes paths; the link must therefore begin
    // with this service's own base.
    const std::string path = pageUrl.substr(c.base().size());
    Reply page = c.Get(path);
    EXPECT_EQ(page.status, 200);
    // A page that no longer offers the button fails here, even if the path behind it still
    // answers. EXPECT is used because ASSERT needs a function that returns void.
    EXPECT_NE(page.body.find("action=\"" + path + "/" + button + "\""), std::string::npos) << page.body;
    return c.PostForm(path + "/" + button, {}).body;
  }
};

TEST_F(Payments, DepositThroughTheGatewayPageWithCouponAndNotice) {
  const std::string coupon = CouponId("WELCOME50");  // ₹100 to ₹500 gives ₹50
  ASSERT_FALSE(coupon.empty());
  s.Advance(1000);
  Reply order = c.PostForm("/api/v1/payments/cashfree/token", {{"amount", "200"}, {"note", "Add Money"}, {"coupon_id", coupon}},
                           a.token);
  ASSERT_TRUE(order.success()) << order.body;
  EXPECT_EQ(order.data()["order_status"], "ACTIVE");
  const std::string orderId = order.data()["order_id"];

  // The refusal must leave the order open, as the same call succeeds after the payment.
  Reply early = c.PostForm("/api/v1/players/addMoney", {{"orderId", orderId}}, a.token);
  EXPECT_FALSE(early.success()) << "pending: the client keeps asking";
  Reply history = c.Get("/api/v1/transactions/player", a.token);
  EXPECT_EQ(history.data()[0]["paymentStatus"], "PROCESSING");
  EXPECT_EQ(history.data()[0]["note"], "Add Money");

  EXPECT_NE(PayOnPage(order.data()["payment_link"], "pay").find("Payment successful"), std::string::npos);
  Reply confirmed = c.PostForm("/api/v1/players/addMoney", {{"orderId", orderId}}, a.token);
  ASSERT_TRUE(confirmed.success()) << confirmed.body;
  // 500 + 200 = 700 deposit and 50 + 50 = 100 bonus; the balance is their sum.
  EXPECT_EQ(confirmed.data()["deposit"], 700);
  EXPECT_EQ(confirmed.data()["bonus"], 100);
  EXPECT_EQ(confirmed.data()["balance"], 800);
  {
    // The inner block releases the lock before the next payment, which could otherwise hold up a
    // notifier waiting for it.
    std::lock_guard lock(noticesMutex);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].first, a.id);
    EXPECT_EQ(notices[0].second["transaction"]["paymentStatus"], "SUCCESS");
  }
  // Paying the same order twice books nothing more.
  c.PostForm(order.data()["payment_link"].get<std::string>().substr(c.base().size()) + "/pay", {});
  // Booked again, the order would bring the balance to 1000, or to 1050 with its bonus.
  EXPECT_EQ(Wallet(a)["balance"], 800);

  // A once-only coupon is refused before a second payment opens; its page would book no bonus.
  for (const char* path : {"/api/v1/payments/acos/payin", "/api/v1/payments/cashfree/token", "/api/v1/payments/upiman/getlink"}) {
    Reply again = c.PostForm(path, {{"amount", "200"}, {"note", "Add Money"}, {"coupon_id", coupon}}, a.token);
    EXPECT_FALSE(again.success()) << path;
    EXPECT_EQ(again.error(), "Coupon already used") << path;
  }
  const Reply list = c.Get("/api/v1/players/couponlist/bonus", a.token);
  for (const auto& row : list.data())
    if (row["name"] == "WELCOME50") EXPECT_EQ(row["active"], false) << "spent for this player";

  // A coupon outside its range gives no bonus.
  const std::string large = CouponId("BIG100");  // ₹500 to ₹5000
  ASSERT_FALSE(large.empty());
  // 400 is below the lower bound of 500. Unlike a spent or unknown coupon, this does not stop the
  // order; it just books no bonus.
  Reply big = c.PostForm("/api/v1/payments/acos/payin", {{"amount", "400"}, {"note", "Add Money"}, {"coupon_id", large}}, a.token);
  ASSERT_TRUE(big.success()) << big.body;
  const std::string upiLink = big.data()["data"]["UPIURL"];
  // A UPI app's link: payee, amount and order, with the order's page in "url".
  ASSERT_EQ(upiLink.rfind("upi://pay?pa=vantrelo.sandbox@upi&", 0), 0u) << upiLink;
  EXPECT_NE(upiLink.find("&am=400&"), std::string::npos) << upiLink;
  const std::string page = c.base() + "/sandbox/pay/" + big.data()["id"].get<std::string>();
  // The page's address is percent-encoded because it is a value inside the link's own query. The
  // port is left out here, and the next line checks the path after it.
  EXPECT_NE(upiLink.find("&url=http%3A%2F%2F127.0.0.1%3A"), std::string::npos) << upiLink;
  EXPECT_NE(upiLink.find("%2Fsandbox%2Fpay%2F" + big.data()["id"].get<std::string>()), std::string::npos) << upiLink;
  PayOnPage(page, "pay");
  EXPECT_EQ(Wallet(a)["bonus"], 100);
  EXPECT_EQ(Wallet(a)["deposit"], 1100);

  // Two payments opened with the once-only coupon before either is paid: the bonus comes once.
  Player twice = s.SignUp("919100000003");
  const json start = Wallet(twice);
  std::vector<std::string> links;
  // Both orders open because the coupon is spent when a payment is booked, not when an order is
  // opened. The check at opening is therefore not enough, and settling has to check again.
  for (int i = 0; i < 2; ++i) {
    Reply open = c.PostForm("/api/v1/payments/cashfree/token", {{"amount", "100"}, {"note", "Add Money"}, {"coupon_id", coupon}},
                            twice.token);
    ASSERT_TRUE(open.success()) << open.body;
    links.push_back(open.data()["payment_link"]);
  }
  for (const auto& link : links) PayOnPage(link, "pay");
  EXPECT_EQ(Wallet(twice)["deposit"].get<double>() - start["deposit"].get<double>(), 200);
  EXPECT_EQ(Wallet(twice)["bonus"].get<double>() - start["bonus"].get<double>(), 50);
}

TEST_F(Payments, FailedPaymentIsConfirmedWithoutMoney) {
  // The id "none" means no coupon and is accepted, unlike an unknown id, which the next test
  // expects to be refused.
  Reply order = c.PostForm("/api/v1/payments/cashfree/token", {{"amount", "100"}, {"note", "Add Money"}, {"coupon_id", "none"}}, a.token);
  ASSERT_TRUE(order.success());
  PayOnPage(order.data()["payment_link"], "fail");
  Reply confirmed = c.PostForm("/api/v1/players/addMoney", {{"orderId", order.data()["order_id"]}}, a.token);
  ASSERT_TRUE(confirmed.success());
  EXPECT_EQ(confirmed.data()["balance"], 550) << "an unchanged balance makes the client say the payment failed";
  std::lock_guard lock(noticesMutex);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].second["transaction"]["paymentStatus"], "FAILED");
}

TEST_F(Payments, PaymentRequestRefusals) {
  struct Case {
    const char* path;
    kit::Fields fields;
  };
  // The month plan costs 49, so 50 for it is refused, and so is 49 for the week.
  const Case cases[] = {
      {"/api/v1/payments/cashfree/token", {{"amount", "0"}, {"note", "Add Money"}}},
      {"/api/v1/payments/acos/payin", {{"amount", "100"}, {"note", "Add Money"}, {"coupon_id", "no-such-coupon"}}},
      {"/api/v1/payments/cashfree/token", {{"amount", "50"}, {"note", "Add Premium"}, {"membership_id", "month"}}},
      {"/api/v1/payments/cashfree/token", {{"amount", "49"}, {"note", "Add Premium"}, {"membership_id", "week"}}},
  };
  for (const auto& cs : cases) EXPECT_FALSE(c.PostForm(cs.path, cs.fields, a.token).success()) << cs.path;
  // The fixture opens no orders, so zero shows that the refused requests stored none.
  EXPECT_EQ(kit::QueryInt(s.dbFile(), "SELECT COUNT(*) FROM orders"), 0);
  Player other = s.SignUp("919100000002");
  Reply order = c.PostForm("/api/v1/payments/acos/payin", {{"amount", "100"}, {"note", "Add Money"}}, a.token);
  EXPECT_FALSE(c.PostForm("/api/v1/players/addMoney", {{"orderId", order.data()["id"]}}, other.token).success())
      << "another player's order";
}

// For a premium order the token path returns a token, which the gateway's submit path exchanges
// for the page link. Once the page is paid, the membership path turns the order into a plan.
TEST_F(Payments, PremiumThroughTheGatewayTokenAndSubmit) {
  Reply token = c.PostForm("/api/v1/payments/cashfree/token", {{"amount", "49"}, {"note", "Add Premium"}, {"membership_id", "month"}},
                           a.token);
  ASSERT_TRUE(token.success()) << token.body;
  const json& t = token.data();
  EXPECT_EQ(t["status"], "OK");
  // The wrong token goes first, on the same order, so the later success also shows that a failed
  // submit does not spoil the order.
  Reply forged = c.PostForm("/sandbox/gateway/submit", {{"appId", t["appId"]}, {"orderId", t["orderId"]}, {"tokenData", "forged"},
                                                         {"orderAmount", t["orderAmount"]}, {"orderCurrency", "INR"}});
  EXPECT_EQ(forged.j["status"], "ERROR");
  Reply submit = c.PostForm("/sandbox/gateway/submit",
                            {{"appId", t["appId"]}, {"orderId", t["orderId"]}, {"source", "app-sdk"}, {"tokenData", t["cftoken"]},
                             {"orderAmount", t["orderAmount"]}, {"orderCurrency", "INR"}, {"notifyUrl", t["notifyUrl"]},
                             {"orderNote", a.id + "_49-purchase"}, {"customerEmail", ""}, {"customerPhone", a.phone}});
  ASSERT_EQ(submit.j["status"], "OK") << submit.body;
  PayOnPage(submit.j["payLink"], "pay");
  Reply m = c.PostForm("/api/v1/players/membership", {{"orderId", t["orderId"]}}, a.token);
  ASSERT_TRUE(m.success()) << m.body;
  EXPECT_EQ(m.data()["membership"], "vip");
  EXPECT_EQ(m.data()["balance"], 550) << "a plan is paid from outside, not from the wallet";
  json profile = Wallet(a);
  EXPECT_EQ(profile["membership_type"], "month");
  // 29 × 86,400,000 ms = 2,505,600,000, more than a 32-bit int holds, so the LL suffix is needed.
  s.Advance(29LL * 24 * 3600 * 1000);
  EXPECT_EQ(Wallet(a)["membership"], "free") << "the plan ends after 28 days";
}

TEST_F(Payments, ManualReferenceWaitsForApproval) {
  Reply link = c.PostForm("/api/v1/payments/upiman/getlink", {{"amount", "150"}, {"note", "Add Money"}, {"coupon_id", "none"}}, a.token);
  ASSERT_TRUE(link.success()) << link.body;
  const std::string orderId = link.data()["id"];
  EXPECT_EQ(c.PostForm(link.data()["url"].get<std::string>().substr(c.base().size()) + "/pay", {}).status, 409)
      << "the page cannot settle a manual transfer";
  // The blank reference must not use up the order's one chance; the real one follows.
  EXPECT_FALSE(c.PostForm("/api/v1/players/paymentadd", {{"id", orderId}, {"paymentId", " "}}, a.token).success());
  ASSERT_TRUE(c.PostForm("/api/v1/players/paymentadd", {{"id", orderId}, {"paymentId", "UTR123456789"}}, a.token).success());
  // A first reference cannot be replaced, even while it waits for approval.
  EXPECT_FALSE(c.PostForm("/api/v1/players/paymentadd", {{"id", orderId}, {"paymentId", "UTR000"}}, a.token).success());
  EXPECT_FALSE(c.PostForm("/api/v1/players/addMoney", {{"orderId", orderId}}, a.token).success());
  ASSERT_TRUE(c.PostForm("/dev/payments/approve?orderId=" + orderId, {}).success());
  // 500 + 150 = 650, booked by the approval without another addMoney call.
  EXPECT_EQ(Wallet(a)["deposit"], 650);
}

TEST_F(Payments, KycThenWithdrawalWithOnePendingAtATime) {
  // The lambda runs on the spot so that the id can be const. Both returns are std::string because
  // the deduced return type must agree.
  const std::string quick = [&] {
    const Reply list = c.Get("/api/v1/players/tournaments", a.token);
    for (const auto& row : list.data())
      if (row["name"] == "Carrom Quick") return row["_id"].get<std::string>();
    return std::string();
  }();
  // Winnings to withdraw: one match against a computer player.
  s.Seat("room-w", quick, a);
  // The debit pays the fee of 10, while the credit of 18 just files a claim that is booked when
  // the match begins. That is why the clock is moved and the due matches are settled before the
  // money can be withdrawn.
  ASSERT_TRUE(c.PostForm("/api/v1/players/debit", {{"amount", "10"}, {"gameId", "room-w"}, {"note", "Play"}, {"logType", "join"}}, a.token).success());
  ASSERT_TRUE(c.PostForm("/api/v1/players/credit", {{"amount", "18"}, {"gameId", "room-w"}, {"note", "Win"}, {"logType", "won"},
                                                     {"gameStatus", "WON"}, {"tournamentId", quick}, {"adminCommision", "2"}}, a.token).success());
  s.Advance(8000);  // the match begins: a lone player where computer players are allowed is paid
  s.service().SettleDue();
  // The same request is sent four times: without documents, with both in review, with the PAN
  // verified, and with both verified. It succeeds the last time, so the earlier refusals rest on
  // the KYC.
  const kit::Fields upi{{"amount", "15"}, {"note", "UPI withdraw"}, {"to", "upi"}, {"upiId", "asha@okbank"}};
  Reply noKyc = c.PostForm("/api/v1/players/withdraw/request", upi, a.token);
  EXPECT_FALSE(noKyc.success());

  // A PAN is five letters, four digits and a letter; this one has four and five. Lower case is
  // accepted and stored in capitals.
  EXPECT_FALSE(c.PostForm("/api/v1/players/profile/pan", {{"panName", "Asha"}, {"panNumber", "ABCD12345E"}}, a.token).success());
  ASSERT_TRUE(c.PostForm("/api/v1/players/profile/pan", {{"panName", "Asha"}, {"panNumber", "abcde1234f"}}, a.token).success());
  EXPECT_FALSE(c.PostForm("/api/v1/players/profile/aadhaar", {{"aadharName", "Asha"}, {"aadharNumber", "12345678901"}}, a.token).success());
  ASSERT_TRUE(c.PostForm("/api/v1/players/profile/aadhaar", {{"aadharName", "Asha"}, {"aadharNumber", "123456789012"}}, a.token).success());
  json p = Wallet(a);
  EXPECT_EQ(p["panStatus"], "processing");
  EXPECT_EQ(p["kycStatus"], "processing");
  // Numbers that merely pass the format check are no verified person.
  EXPECT_EQ(c.PostForm("/api/v1/players/withdraw/request", upi, a.token).error(),
            "Your KYC is being verified, please try again later");
  ASSERT_TRUE(c.PostForm("/dev/kyc/verify?playerId=" + a.id + "&doc=pan", {}).success());
  EXPECT_FALSE(c.PostForm("/api/v1/players/withdraw/request", upi, a.token).success()) << "the Aadhaar is still in review";
  ASSERT_TRUE(c.PostForm("/dev/kyc/verify?playerId=" + a.id + "&doc=all", {}).success());
  p = Wallet(a);
  EXPECT_EQ(p["panStatus"], "verified");
  EXPECT_EQ(p["kycStatus"], "verified");
  EXPECT_EQ(p["panNumber"], "ABCDE1234F");

  Reply small = c.PostForm("/api/v1/players/withdraw/request", {{"amount", "5"}, {"note", "UPI withdraw"}, {"to", "upi"}, {"upiId", "asha@okbank"}}, a.token);
  EXPECT_EQ(small.error(), "Enter amount more then 10");
  // 19 is far below the balance of 558 (550 - 10 + 18) but above the 18 won.
  Reply tooMuch = c.PostForm("/api/v1/players/withdraw/request", {{"amount", "19"}, {"note", "UPI withdraw"}, {"to", "upi"}, {"upiId", "asha@okbank"}}, a.token);
  EXPECT_FALSE(tooMuch.success()) << "only winnings can be withdrawn";
  Reply bank = c.PostForm("/api/v1/players/withdraw/request", {{"amount", "12"}, {"note", "Bank withdraw request"}, {"to", "bank"}}, a.token);
  EXPECT_FALSE(bank.success()) << "no bank details saved";

  Reply ok = c.PostForm("/api/v1/players/withdraw/request", upi, a.token);
  ASSERT_TRUE(ok.success()) << ok.body;
  // 18 - 15 = 3: the amount leaves the winnings with the request, before it is paid out.
  EXPECT_EQ(ok.data()["winings"], 3);
  // 1 is also below the minimum, so the error text shows that a pending request is checked first.
  Reply second = c.PostForm("/api/v1/players/withdraw/request", {{"amount", "1"}, {"note", "x"}, {"to", "upi"}, {"upiId", "asha@okbank"}}, a.token);
  EXPECT_EQ(second.error(), "Already withdraw request is pending");
  Reply history = c.Get("/api/v1/transactions/player", a.token);
  EXPECT_EQ(history.data()[0]["logType"], "withdraw");
  EXPECT_EQ(history.data()[0]["paymentStatus"], "PROCESSING");
  EXPECT_EQ(history.data()[0]["transactionType"], "debit");

  ASSERT_TRUE(c.PostForm("/dev/withdrawals/settle?id=" + ok.data()["_id"].get<std::string>() + "&outcome=paid", {}).success());
  EXPECT_EQ(c.Get("/api/v1/transactions/player", a.token).data()[0]["paymentStatus"], "SUCCESS");
  ASSERT_TRUE(c.PostForm("/api/v1/players/bank", {{"bankAddress", " "}, {"bankIfc", "sbin0001234"}, {"bankName", "SBI"},
                                                  {"bankAccount", "12345678"}, {"bankAccountHolder", "Asha"}}, a.token).success());
  // Nothing is pending, bank details are saved and the 3 left cover the amount, so the minimum is
  // what refuses it.
  Reply next = c.PostForm("/api/v1/players/withdraw/request", {{"amount", "3"}, {"note", "Bank withdraw request"}, {"to", "bank"}}, a.token);
  EXPECT_FALSE(next.success()) << "below the minimum for a free player";
  EXPECT_EQ(kit::QueryInt(s.dbFile(), "SELECT SUM(amount) FROM postings WHERE account = 'house:payouts'"), 0);
}

TEST_F(Payments, ReferralRewardAtTheFriendsFirstDeposit) {
  Player friendPlayer = s.SignUp("919100000003");
  const std::string code = Wallet(a)["refer_code"];
  EXPECT_FALSE(c.PostForm("/api/v1/players/refer", {{"referId", "NOPE123"}}, friendPlayer.token).success());
  EXPECT_FALSE(c.PostForm("/api/v1/players/refer", {{"referId", code}}, a.token).success()) << "own code";
  ASSERT_TRUE(c.PostForm("/api/v1/players/refer", {{"referId", code}}, friendPlayer.token).success());
  EXPECT_FALSE(c.PostForm("/api/v1/players/refer", {{"referId", code}}, friendPlayer.token).success()) << "once";
  EXPECT_EQ(Wallet(a)["refer_count"], 1);
  // Returns nothing because ASSERT needs a void function; a failed ASSERT leaves the lambda, not
  // the test.
  auto deposit = [&](const Player& who, const std::string& amount) {
    Reply order = c.PostForm("/api/v1/payments/acos/payin", {{"amount", amount}, {"note", "Add Money"}}, who.token);
    ASSERT_TRUE(c.PostForm("/dev/orders/settle?orderId=" + order.data()["id"].get<std::string>() + "&outcome=pay", {}).success());
  };
  // A first deposit of ₹1 earns the referrer nothing, and neither does a bigger one after it.
  Player small = s.SignUp("919100000004");
  ASSERT_TRUE(c.PostForm("/api/v1/players/refer", {{"referId", code}}, small.token).success());
  // The deposit of 1 uses up the friend's first, so the 100 after it meets the minimum but comes
  // too late.
  deposit(small, "1");
  deposit(small, "100");
  EXPECT_EQ(Wallet(a)["bonus"], 50);
  // A first deposit of the least amount (₹100) earns it.
  deposit(friendPlayer, "100");
  json w = Wallet(a);
  EXPECT_EQ(w["bonus"], 60);
  EXPECT_EQ(w["refrer_amount_total"], 10);
  // Two friends, one of whom earned the reward; then one of them a member.
  EXPECT_EQ(w["refer_count"], 2);
  // Both friends have deposited by now; the count takes the one whose first deposit earned the
  // reward.
  EXPECT_EQ(w["refer_deposit_count"], 1);
  EXPECT_EQ(w["refer_vip_count"], 0);
  // The friend without a reward is made the member, so the two counts can be told apart. An expiry
  // of 1 is enough to be counted.
  kit::Execute(s.dbFile(), "UPDATE players SET membership_expire = 1 WHERE id = '" + small.id + "'");
  w = Wallet(a);
  EXPECT_EQ(w["refer_vip_count"], 1);
  EXPECT_EQ(w["refer_deposit_count"], 1);
  EXPECT_EQ(w["refrer_amount_total"], 10);
  Reply mine = c.Get("/api/v1/players/myrefrer", a.token);
  ASSERT_EQ(mine.data().size(), 1u);
  EXPECT_EQ(mine.data()[0]["amount"], "10");
  EXPECT_TRUE(mine.data()[0]["referer_playerId"].contains("firstName"));
}

TEST_F(Payments, BankWithdrawalOnlyToAnAccountInThePanHoldersName) {
  const std::string quick = [&] {
    const Reply list = c.Get("/api/v1/players/tournaments", a.token);
    for (const auto& row : list.data())
      if (row["name"] == "Carrom Quick") return row["_id"].get<std::string>();
    return std::string();
  }();
  s.Seat("room-b", quick, a);
  ASSERT_TRUE(c.PostForm("/api/v1/players/debit", {{"amount", "10"}, {"gameId", "room-b"}, {"note", "Play"}, {"logType", "join"}}, a.token).success());
  ASSERT_TRUE(c.PostForm("/api/v1/players/credit", {{"amount", "18"}, {"gameId", "room-b"}, {"note", "Win"}, {"logType", "won"},
                                                     {"gameStatus", "WON"}, {"tournamentId", quick}, {"adminCommision", "2"}}, a.token).success());
  s.Advance(8000);
  s.service().SettleDue();
  ASSERT_TRUE(c.PostForm("/api/v1/players/profile/pan", {{"panName", "Anil Kumar Sharma"}, {"panNumber", "ABCDE1234F"}}, a.token).success());
  ASSERT_TRUE(c.PostForm("/api/v1/players/profile/aadhaar", {{"aadharName", "Anil Kumar Sharma"}, {"aadharNumber", "123456789012"}}, a.token).success());
  ASSERT_TRUE(c.PostForm("/dev/kyc/verify?playerId=" + a.id + "&doc=all", {}).success());
  struct Case {
    const char* holder;
    bool accepted;
  };
  // A holder matches with the same words in the same order, whatever the case and spacing. The
  // words before the last may be initials, with or without a dot, and a dot parts words even
  // without a space. The last must be in full, so three bare initials are refused, as is a missing
  // or added word.
  const Case cases[] = {
      {"Anil Kumar Sharma", true},   {"  anil   KUMAR sharma ", true}, {"A. K. Sharma", true},
      {"Anil K Sharma", true},       {"A.K.Sharma", true},             {"Sharma Anil Kumar", false},
      {"Anil Sharma", false},        {"A K S", false},                 {"Sunil Kumar Sharma", false},
      {"Anil Kumar Sharma Jr", false}, {"Asha", false},
  };
  for (const auto& cs : cases) {
    ASSERT_TRUE(c.PostForm("/api/v1/players/bank", {{"bankAddress", " "}, {"bankIfc", "SBIN0001234"}, {"bankName", "SBI"},
                                                    {"bankAccount", "12345678"}, {"bankAccountHolder", cs.holder}}, a.token).success());
    // 10 is the minimum and within the 18 won. The error text is compared because another refusal,
    // such as a pending request, would also count as a failure.
    Reply r = c.PostForm("/api/v1/players/withdraw/request", {{"amount", "10"}, {"note", "Bank withdraw request"}, {"to", "bank"}}, a.token);
    if (!cs.accepted) {
      EXPECT_EQ(r.error(), "The account holder's name must be the name on your PAN") << cs.holder;
      continue;
    }
    ASSERT_TRUE(r.success()) << cs.holder << " " << r.body;
    // Returned, so the next case finds the winnings and no pending request.
    ASSERT_TRUE(c.PostForm("/dev/withdrawals/settle?id=" + r.data()["_id"].get<std::string>() + "&outcome=reject", {}).success());
  }
  // Five accepted requests took 10 each and were returned. Without that, the second would find 8
  // left.
  EXPECT_EQ(Wallet(a)["winings"], 18);
}

}  // namespace

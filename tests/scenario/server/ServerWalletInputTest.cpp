// What the wallet's screens send, malformed: amounts with letters, negative, zero or beyond the
// limits, UPI ids, IFSC codes, account numbers, PAN and Aadhaar numbers of the wrong form. Each
// is refused with an "error" the player can read (a success status) and books nothing.
#include <gtest/gtest.h>

#include "ServerKit.h"

namespace {

using kit::Fields;

// Each test gets a freshly built fixture, so the table counts start from one newly signed-up
// player and no test sees rows left by another. The members initialise in the order written: the
// client reference and the player both come from the running service, so it has to stay first.
class WalletInput : public ::testing::Test {
 protected:
  kit::Running s{true, true};
  kit::Client& c = s.client();
  kit::Player a = s.SignUp("919811100051");
  // Reads the service's database file directly, so a row booked behind a refusing reply would
  // still be seen.
  std::int64_t Count(const std::string& sql) { return kit::QueryInt(s.dbFile(), sql); }
};

TEST_F(WalletInput, MalformedAmountsOfPaymentsAndWithdrawalsAreRefusedWithAReadableError) {
  struct Case {
    const char* path;
    const char* amount;
  };
  // Several amounts would pass a lenient parser: "12abc" read up to its first letter is 12, and
  // "1e3" as a floating-point number is 1000. "10.005" rupees is 1000.5 paise, which whole paise
  // cannot hold.
  const Case cases[] = {
      {"/api/v1/payments/acos/payin", "12abc"},   {"/api/v1/payments/acos/payin", "-50"},
      {"/api/v1/payments/acos/payin", "0"},       {"/api/v1/payments/acos/payin", "100001"},
      {"/api/v1/payments/cashfree/token", "1e3"}, {"/api/v1/payments/upiman/getlink", " "},
      {"/api/v1/payments/cashfree/token", "10.005"},
      {"/api/v1/players/withdraw/request", "12abc"}, {"/api/v1/players/withdraw/request", "-12"},
      {"/api/v1/players/withdraw/request", "0"},
  };
  // Taken after the sign-up and before the first request, so journals the sign-up itself may have
  // booked do not count against the refusals.
  const std::int64_t journals = Count("SELECT COUNT(*) FROM journals");
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.path) + " '" + k.amount + "'");
    const bool withdraw = std::string(k.path).find("withdraw") != std::string::npos;
    // Every field but the amount is well formed, so the amount is what gets refused.
    Fields f = withdraw ? Fields{{"amount", k.amount}, {"note", "UPI withdraw"}, {"to", "upi"}, {"upiId", "asha@okbank"}}
                        : Fields{{"amount", k.amount}, {"note", "Add Money"}, {"coupon_id", "none"}};
    const kit::Reply r = c.PostForm(k.path, f, a.token);
    // EXPECT rather than ASSERT lets the remaining cases run after a failure, and the trace above
    // names the path and amount that failed.
    EXPECT_EQ(r.status, 200) << r.body;
    EXPECT_FALSE(r.success()) << r.body;
    EXPECT_FALSE(r.error().empty()) << r.body;
  }
  EXPECT_EQ(Count("SELECT COUNT(*) FROM orders"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM withdrawals"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM journals"), journals);
}

TEST_F(WalletInput, MalformedPayoutAndIdentityDetailsAreRefusedWithAReadableError) {
  struct Case {
    const char* path;
    Fields fields;
  };
  // Each entry spoils one field. "HDFC1001234" has an IFSC code's 11 characters but a 1 where the
  // fifth must be 0; "ABCD12345E" has a PAN's ten characters but four leading letters instead of
  // five; "1234 5678 90" is 12 characters long but holds only 10 digits, two short of an Aadhaar
  // number.
  const Case cases[] = {
      {"/api/v1/players/withdraw/request", {{"amount", "12"}, {"note", "UPI withdraw"}, {"to", "upi"}, {"upiId", "asha"}}},
      {"/api/v1/players/withdraw/request", {{"amount", "12"}, {"note", "UPI withdraw"}, {"to", "upi"}, {"upiId", "a@1"}}},
      {"/api/v1/players/withdraw/request", {{"amount", "12"}, {"note", "UPI withdraw"}, {"to", "upi"}, {"upiId", "as ha@okbank"}}},
      {"/api/v1/players/bank", {{"bankAddress", " "}, {"bankIfc", "HDFC123"}, {"bankName", "HDFC"}, {"bankAccount", "123456789"}, {"bankAccountHolder", "Asha"}}},
      {"/api/v1/players/bank", {{"bankAddress", " "}, {"bankIfc", "HDFC1001234"}, {"bankName", "HDFC"}, {"bankAccount", "123456789"}, {"bankAccountHolder", "Asha"}}},
      {"/api/v1/players/bank", {{"bankAddress", " "}, {"bankIfc", "HDFC0001234"}, {"bankName", "HDFC"}, {"bankAccount", "12ab56789"}, {"bankAccountHolder", "Asha"}}},
      {"/api/v1/players/bank", {{"bankAddress", " "}, {"bankIfc", "HDFC0001234"}, {"bankName", "HDFC"}, {"bankAccount", "12345"}, {"bankAccountHolder", "Asha"}}},
      {"/api/v1/players/profile/pan", {{"panName", "Asha"}, {"panNumber", "ABCD12345E"}}},
      {"/api/v1/players/profile/pan", {{"panName", "Asha"}, {"panNumber", "ABCDE1234"}}},
      {"/api/v1/players/profile/aadhaar", {{"aadharName", "Asha"}, {"aadharNumber", "12345678901"}}},
      {"/api/v1/players/profile/aadhaar", {{"aadharName", "Asha"}, {"aadharNumber", "1234 5678 90"}}},
      {"/api/v1/players/profile/aadhaar", {{"aadharName", "Asha"}, {"aadharNumber", "12345678901X"}}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.path) + " " + k.fields.back().second);
    const kit::Reply r = c.PostForm(k.path, k.fields, a.token);
    EXPECT_EQ(r.status, 200) << r.body;
    EXPECT_FALSE(r.success()) << r.body;
    EXPECT_FALSE(r.error().empty()) << r.body;
  }
  // Checked once after the loop, so a single stored row from any of the cases fails the test.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM payout_details"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM withdrawals"), 0);
  // The PAN and Aadhaar cases are checked through the profile the player sees: a refused number
  // must leave its status as if nothing had been sent.
  const kit::Reply p = c.Get("/api/v1/players/profile", a.token);
  EXPECT_EQ(p.data()["panStatus"], "notsubmitted");
  EXPECT_EQ(p.data()["aadharStatus"], "notsubmitted");
}

}  // namespace

// Withdrawals through the panel against the service: every check of the three forms with its
// message, the service's own refusals shown as it words them, a request filed, listed, paid out
// and rejected, the pending-request rule, and the two ways in with their prompts.
#include "WalletKit.h"
#include "lobby/Withdraw.h"
#include "lobby/WithdrawListPanel.h"

namespace wallet {
namespace {

// Drives the withdraw panel through its on-screen nodes and checks the outcome in three places:
// the message line, the client's player data and the service's database. Try submits a form and
// returns the line as it stands right after the press, and Answered then waits for the service's
// reply to replace it. Matches, KYC and settlements are booked on the service side, so a test
// calls Refresh or GetTrans before it expects the client to know of them. The message left on a
// form by one attempt is often the starting point of the next, so the order of attempts matters.
constexpr const char* kWithdrawPanel = "Main/parentObj/Withdraw";
// Ends in a slash, so a form or page name is appended directly.
const std::string kForms = std::string(kWithdrawPanel) + "/rupeeView/";

// One attempt at a form. A field that is not listed is submitted empty, because Try clears the
// whole form before typing.
struct Form {
  int method;  // 1 UPI, 2 wallet, 3 bank
  std::vector<std::pair<const char*, const char*>> fields;
};

// Numbers other than 1 and 2 fall through to the bank form.
const char* FormName(int method) { return method == 1 ? "upiForm" : method == 2 ? "walletForm" : "bankForm"; }
// These are node names looked up by path, so their spelling has to stay equal to the panel's, the
// three l's of wallletMSG included.
const char* MessageName(int method) { return method == 1 ? "UPImsg" : method == 2 ? "wallletMSG" : "Bankmsg"; }

class Withdrawals : public WalletTest {
 protected:
  // Calls the menu directly instead of pressing a button, which gets past the KYC and winnings
  // prompts that guard the normal ways in. A failed ASSERT here leaves only this helper, not the
  // test that called it.
  void OpenPanel() {
    app->Call([&] { menu().OpenWithdrawPanel(); });
    ASSERT_TRUE(Active(kWithdrawPanel));
    ASSERT_TRUE(Active(kForms + "basicPage"));
  }
  // Back to the basic page from whichever form is open.
  void Basic() {
    // Each form has its own close button name. With no form open nothing is pressed and only the
    // check for the basic page remains.
    for (int m = 1; m <= 3; ++m)
      if (Active(kForms + FormName(m))) Press(kForms + FormName(m) + "/" + (m == 1 ? "Close_UPI_Dialog" : m == 2 ? "Close_Wallet_Dialog" : "Close_Bankt_Dialog"));
    ASSERT_TRUE(Active(kForms + "basicPage"));
  }
  // Fills a form from the basic page, presses its request button and returns its message line.
  std::string Try(const Form& f) {
    const std::string form = kForms + FormName(f.method) + "/";
    // A form that is already open is reused without closing it, so its old message is still
    // showing when the next attempt starts.
    if (!Active(form)) {
      Basic();
      // The basic page numbers its buttons 1 to 3, the same as the method numbers.
      Press(kForms + "basicPage/FirstDialogBtn" + std::to_string(f.method));
    }
    // Lists the inputs of all three forms and skips those the open form lacks. Clearing matters
    // because the form is reused: the case with amount 12 and no address must not find the address
    // typed for the case before it.
    for (const char* name : {"upiamount", "address", "walletamount", "walletname", "walletnumber", "bankamount", "accountname",
                             "accoutnumber", "ifsc", "bankname"})
      if (Node(form + name)) Type(form + name, "");
    for (const auto& [name, value] : f.fields) Type(form + name, value);
    Press(form + "requestButton");
    // Read at once, without waiting. It holds a client check's message if one stopped the request,
    // otherwise whatever stood there before the request went out.
    return Shown(form + MessageName(f.method));
  }
  // Waits for the message line of an answered request.
  std::string Answered(int method, const std::string& before) {
    // Pass as `before` the text showing while the request is under way. The wait's result is not
    // checked, so if the line never changes the old text is returned and the caller's comparison
    // has to catch it.
    const std::string line = kForms + FormName(method) + "/" + MessageName(method);
    Until([&] { return Shown(line) != before; });
    return Shown(line);
  }
  // Fits any query that yields a single integer, which is how a stored amount is read as well as
  // row counts.
  std::int64_t Count(const std::string& sql) { return kit::QueryInt(s->dbFile(), sql); }
  // Files both documents first and then has the development endpoint verify them together. The
  // client's own copy of the KYC status stays as it was until Refresh.
  void VerifyKyc() {
    ASSERT_TRUE(service().PostForm("/api/v1/players/profile/pan", {{"panName", "Asha"}, {"panNumber", "ABCDE1234F"}}, player.token).success());
    ASSERT_TRUE(service().PostForm("/api/v1/players/profile/aadhaar", {{"aadharName", "Asha"}, {"aadharNumber", "123456789012"}},
                                   player.token).success());
    ASSERT_TRUE(service().PostForm("/dev/kyc/verify?playerId=" + player.id + "&doc=all", {}).success());
  }
  // Joins three fields into one string, so a change in any of them ends the wait. When nothing
  // changes it gives up without failing, which is why tests that need a certain value follow it
  // with their own Until.
  void Refresh() {
    // Taken before Getdata is called, so that even an immediate answer counts as a change.
    const std::string before = dm().playerData.winings + dm().playerData.kycStatus + dm().playerData.membership;
    app->Call([&] { menu().Getdata(); });
    Until([&] { return dm().playerData.winings + dm().playerData.kycStatus + dm().playerData.membership != before; }, 3);
  }
  std::string PendingWithdrawal() {
    // Only a request still in processing matches, so one that was paid or rejected earlier is
    // never picked up. With none pending the result is an empty id.
    const auto rows = kit::QueryRows(s->dbFile(), "SELECT id FROM withdrawals WHERE status = 'PROCESSING' AND player_id = '" + player.id + "'");
    return rows.empty() ? "" : rows[0][0].get<std::string>();
  }
};

TEST_F(Withdrawals, EveryFormCheckStopsWithItsMessageAndSendsNothing) {
  OpenLobby("9811100021");
  Press("Main/bottomPanel/Wallet");
  // Winnings 0 of a minimum 10: the wallet tab's Withdraw is not usable.
  EXPECT_FALSE(Pressable("Main/accountPanel/Account_Withdraw_ButtonClick"));
  OpenPanel();
  // Complete except for the amount, to show that the bank form asks for the amount after its other
  // four fields.
  const Form bank{3, {{"bankname", "HDFC Bank"}, {"ifsc", "HDFC0001234"}, {"accoutnumber", "123456789"}, {"accountname", "Asha"}}};
  struct Case {
    Form form;
    const char* message;
  };
  // Each form's rows fill in one more field at a time, which pins the order of the checks as well
  // as the wording. An amount of 0 counts as missing on the UPI form but as below the minimum on
  // the wallet form.
  const Case cases[] = {
      {{1, {}}, "Enter amount"},
      {{1, {{"upiamount", "0"}, {"address", "asha@okbank"}}}, "Enter amount"},
      {{1, {{"upiamount", "12"}}}, "Enter UPI ID"},
      {{1, {{"upiamount", "5"}, {"address", "asha@okbank"}}}, "Enter amount more then 10"},
      {{2, {}}, "Enter Wallet Name"},
      {{2, {{"walletname", "Paytm"}}}, "Enter Amount"},
      {{2, {{"walletname", "Paytm"}, {"walletamount", "12"}}}, "Enter wallet number"},
      {{2, {{"walletname", "Paytm"}, {"walletamount", "0"}, {"walletnumber", "9811100021"}}}, "Enter amount must be greater then 10"},
      {{2, {{"walletname", "Paytm"}, {"walletamount", "9"}, {"walletnumber", "9811100021"}}}, "Enter amount must be greater then 10"},
      {{3, {}}, "Please Add Bank Name"},
      {{3, {{"bankname", "HDFC Bank"}}}, "Please Add IFSC Code"},
      {{3, {{"bankname", "HDFC Bank"}, {"ifsc", "HDFC0001234"}}}, "Please Add Account Number"},
      {{3, {{"bankname", "HDFC Bank"}, {"ifsc", "HDFC0001234"}, {"accoutnumber", "123456789"}}}, "Please Add Account Name"},
      {bank, "Enter amount"},
      {{3, {{"bankname", "HDFC Bank"}, {"ifsc", "HDFC0001234"}, {"accoutnumber", "123456789"}, {"accountname", "Asha"},
            {"bankamount", "5"}}}, "Enter amount more then 10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(FormName(c.form.method)) + " " + c.message);
    EXPECT_EQ(Try(c.form), c.message);
    // Lets some frames pass to show that the message does not clear itself.
    Frames(0.1);
    EXPECT_EQ(Shown(kForms + FormName(c.form.method) + "/" + MessageName(c.form.method)), c.message) << "kept until replaced";
  }
  // The UPI form opens emptied.
  Try({1, {{"upiamount", "7"}, {"address", "asha@okbank"}}});
  Press(kForms + "upiForm/Close_UPI_Dialog");
  Press(kForms + "basicPage/FirstDialogBtn1");
  EXPECT_EQ(Typed(kForms + "upiForm/upiamount"), "");
  EXPECT_EQ(Shown(kForms + "upiForm/UPImsg"), "");
  // No attempt so far reached the service, so neither a request nor payout details were stored.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM withdrawals"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM payout_details"), 0);

  // Past the client's checks the service judges: its refusal is shown as it words it and books
  // nothing. Withdrawing without KYC and without winnings:
  const kit::Fields upi{{"amount", "15"}, {"note", "UPI withdraw"}, {"to", "upi"}, {"upiId", "asha@okbank"}};
  // Posts the form's request directly to learn the service's wording, so the test does not have to
  // hard-code it.
  const std::string refusal = service().PostForm("/api/v1/players/withdraw/request", upi, player.token).error();
  ASSERT_FALSE(refusal.empty());
  // Empty because the UPI form was just reopened and nothing on the client stops 15 with an
  // address. The refusal arrives later.
  EXPECT_EQ(Try({1, {{"upiamount", "15"}, {"address", "asha@okbank"}}}), "");
  EXPECT_EQ(Answered(1, ""), refusal);
  // A UPI id the service does not take, and a bank code it does not take.
  VerifyKyc();
  EXPECT_EQ(Try({1, {{"upiamount", "15"}, {"address", "asha at okbank"}}}), refusal) << "until the answer";
  // Winnings are still 0 here, yet the answer is about the id, so the service judges the id before
  // the money.
  EXPECT_EQ(Answered(1, refusal), "Invalid UPI ID");
  // The returned text is left over from the last bank case above. Unlike the UPI form, the bank
  // form keeps its message through being closed and reopened.
  EXPECT_EQ(Try({3, {{"bankname", "HDFC Bank"}, {"ifsc", "HDFC123"}, {"accoutnumber", "123456789"}, {"accountname", "Asha"},
                     {"bankamount", "15"}}}), "Enter amount more then 10");
  EXPECT_EQ(Answered(3, "Enter amount more then 10"), "Invalid IFSC code");
  // A refused bank request must not mark a bank account as added.
  EXPECT_EQ(prefs.GetInt("AddedBankValue"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM withdrawals"), 0);
  EXPECT_EQ(Money("winings"), 0);
  EXPECT_EQ(Money("deposit"), 500);
}

TEST_F(Withdrawals, NoBalanceStopsEveryFormAfterItsFieldChecks) {
  server::Settings settings = kit::Running::QuickSettings();
  settings.sandboxDeposit = 0;
  settings.sandboxBonus = 0;
  // Has to come before OpenLobby, so that the player starts under these settings and the balance
  // is really 0.
  Restart(settings);
  OpenLobby("9811100022");
  // The parsed number is optional, so a balance that cannot be read fails here instead of passing
  // as zero.
  EXPECT_EQ(contract::ParseNumber(dm().playerData.balance), 0.0);
  OpenPanel();
  // The missing address is reported even though the balance is 0, so the field checks run first.
  EXPECT_EQ(Try({1, {{"upiamount", "12"}}}), "Enter UPI ID");
  EXPECT_EQ(Try({1, {{"upiamount", "12"}, {"address", "asha@okbank"}}}), "Your Balance is too low");
  EXPECT_EQ(Try({2, {{"walletname", "Paytm"}, {"walletamount", "12"}, {"walletnumber", "9811100022"}}}), "Your Balance is too low");
  // The amount is left out on purpose. The same four fields give "Enter amount" in the test above,
  // so on the bank form the balance is checked before the amount.
  EXPECT_EQ(Try({3, {{"bankname", "HDFC Bank"}, {"ifsc", "HDFC0001234"}, {"accoutnumber", "123456789"}, {"accountname", "Asha"}}}),
            "Your Balance is too low");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM payout_details"), 0);
}

TEST_F(Withdrawals, PremiumSkipsTheMinimumButNotTheBalance) {
  OpenLobby("9811100023");
  // A month's plan, paid at the gateway.
  const auto order = service().PostForm("/api/v1/payments/cashfree/token",
                                        {{"amount", "49"}, {"note", "Add Premium"}, {"membership_id", "month"}}, player.token);
  ASSERT_TRUE(order.success()) << order.body;
  // Settles the order as paid through the development endpoint, which is what makes the membership
  // active.
  ASSERT_TRUE(service().PostForm("/dev/orders/settle", {{"orderId", order.data()["order_id"]}, {"outcome", "pay"}}).success());
  Refresh();
  ASSERT_TRUE(Until([&] { return dm().isPremiumMember; })) << dm().playerData.membership;
  // The wallet tab's Withdraw is usable for a premium player without winnings.
  Press("Main/bottomPanel/Wallet");
  EXPECT_TRUE(Pressable("Main/accountPanel/Account_Withdraw_ButtonClick"));
  OpenPanel();
  // An unreadable balance becomes -1 and fails the next assertion.
  const double balance = contract::ParseNumber(dm().playerData.balance).value_or(-1);
  // The cases below rely on this figure: 600 is refused because it is more than 550.
  ASSERT_EQ(balance, 550);
  EXPECT_EQ(Try({1, {{"upiamount", "600"}, {"address", "asha@okbank"}}}), "Withdraw amount cannot exceed your balance");
  EXPECT_EQ(Try({2, {{"walletname", "Paytm"}, {"walletamount", "600"}, {"walletnumber", "9811100023"}}}),
            "Withdraw amount cannot exceed your balance");
  EXPECT_EQ(Try({3, {{"bankname", "HDFC Bank"}, {"ifsc", "HDFC0001234"}, {"accoutnumber", "123456789"}, {"accountname", "Asha"},
                     {"bankamount", "600"}}}), "Withdraw amount cannot exceed your balance");
  // Below the minimum passes the client; the service decides (no KYC, no winnings here).
  EXPECT_EQ(Try({1, {{"upiamount", "5"}, {"address", "asha@okbank"}}}), "");
  // Only the presence of a refusal is checked, not its wording.
  EXPECT_NE(Answered(1, ""), "");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM withdrawals"), 0);
}

TEST_F(Withdrawals, RequestFiledListedPaidOutAndRejectedWithOnePendingAtATime) {
  OpenLobby("9811100024");
  VerifyKyc();
  WinMatch("room-wd1");
  Refresh();
  // One won match brings 18, which clears the minimum of 10 and covers the 12 requested below.
  ASSERT_TRUE(Until([&] { return contract::ParseNumber(dm().playerData.winings) == 18.0; })) << dm().playerData.winings;
  Press("Main/bottomPanel/Wallet");
  ASSERT_TRUE(Until([&] { return Pressable("Main/accountPanel/Account_Withdraw_ButtonClick"); }));
  Press("Main/accountPanel/Account_Withdraw_ButtonClick");
  ASSERT_TRUE(Active(kWithdrawPanel)) << "KYC verified: the panel itself";
  EXPECT_EQ(Try({1, {{"upiamount", "12"}, {"address", "asha@okbank"}}}), "");
  // Filed: the panel goes, the lobby's pending check sees it.
  ASSERT_TRUE(Until([&] { return Node(kWithdrawPanel) == nullptr; })) << Shown(kForms + "upiForm/UPImsg");
  ASSERT_TRUE(Until([&] { return menu().isWithdraw; }));
  // The amount leaves the winnings when the request is filed, not when it is paid: 18 - 12 = 6.
  EXPECT_EQ(Money("winings"), 6);
  // Amounts are stored in hundredths, so 12 is kept as 1200.
  EXPECT_EQ(Count("SELECT amount FROM withdrawals WHERE to_kind = 'upi' AND upi_id = 'asha@okbank'"), 1200);

  // Listed as processing; every form now stops at the pending request.
  OpenPanel();
  Press(kForms + "basicPage/WithdrawStatusButtonClick");
  const std::string list = "Main/parentObj/WithdrawListPanel";
  ASSERT_TRUE(Active(list));
  EXPECT_EQ(Shown(list + "/messageTxt"), "Please Wait...");
  ASSERT_TRUE(Until([&] { return Active(list + "/scrollObj"); }));
  const std::string row = list + "/scrollObj/content/row1";
  const auto created = service().Get("/api/v1/transactions/player", player.token).data()[0]["createdAt"].get<std::string>();
  // Turns the leading YYYY-MM-DD of the service's timestamp into DD/MM/YYYY.
  EXPECT_EQ(Shown(row + "/date"), created.substr(8, 2) + "/" + created.substr(5, 2) + "/" + created.substr(0, 4));
  EXPECT_EQ(Shown(row + "/amount"), "\u20B912");
  EXPECT_EQ(Shown(row + "/note"), "UPI withdraw");
  EXPECT_EQ(Shown(row + "/status"), "PROCESSING");
  EXPECT_EQ(Node(list + "/scrollObj/content/row2"), nullptr) << "only withdrawals get rows";
  Press(list + "/BackButtonClick");
  Frames(0.05);
  // The wallet and bank forms are sent empty, and still the pending message comes instead of
  // "Enter Wallet Name" or "Please Add Bank Name". The pending check therefore runs before the
  // field checks.
  for (const Form& f : {Form{1, {{"upiamount", "10"}, {"address", "asha@okbank"}}}, Form{2, {}}, Form{3, {}}})
    EXPECT_EQ(Try(f), "Already withdraw request is pending") << FormName(f.method);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM withdrawals"), 1);
  // The loop ends with the bank form open, while the status button pressed next is on the basic
  // page.
  Basic();

  // Paid out: the next pending check clears the flag; the list shows it paid.
  ASSERT_TRUE(service().PostForm("/dev/withdrawals/settle", {{"id", PendingWithdrawal()}, {"outcome", "paid"}}).success());
  // The client does not learn of the settlement by itself here; this repeats its pending check.
  app->Call([&] { menu().GetTrans(); });
  ASSERT_TRUE(Until([&] { return !menu().isWithdraw; }));
  Press(kForms + "basicPage/WithdrawStatusButtonClick");
  ASSERT_TRUE(Until([&] { return Shown(row + "/status") == "SUCCESS"; })) << Shown(row + "/status");
  Press(list + "/BackButtonClick");
  Press(std::string(kWithdrawPanel) + "/BackButtonClick");
  Frames(0.05);
  EXPECT_TRUE(menu().screenObj.empty());

  // A wallet withdrawal filed and rejected: the money goes back to the winnings.
  WinMatch("room-wd2");
  // Brings in the second win: 6 left over plus 18 makes 24, enough for the 20 requested next.
  Refresh();
  OpenPanel();
  EXPECT_EQ(Try({2, {{"walletname", "Paytm"}, {"walletamount", "20"}, {"walletnumber", "9811100024"}}}), "");
  ASSERT_TRUE(Until([&] { return Node(kWithdrawPanel) == nullptr; })) << Shown(kForms + "walletForm/wallletMSG");
  EXPECT_EQ(Money("winings"), 4);
  ASSERT_TRUE(Until([&] { return menu().isWithdraw; }));
  ASSERT_TRUE(service().PostForm("/dev/withdrawals/settle", {{"id", PendingWithdrawal()}, {"outcome", "reject"}}).success());
  // The rejected 20 is added back to the remaining 4.
  EXPECT_EQ(Money("winings"), 24);
  app->Call([&] { menu().GetTrans(); });
  ASSERT_TRUE(Until([&] { return !menu().isWithdraw; }));
  // A rejected request keeps its row and is marked FAILED, next to the one paid earlier.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM withdrawals WHERE status = 'FAILED'"), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM withdrawals WHERE status = 'SUCCESS'"), 1);
}

TEST_F(Withdrawals, WaysInAskForTheKycOrTheWinningsFirst) {
  OpenLobby("9811100025");
  WinMatch("room-wd3");
  Refresh();
  ASSERT_EQ(dm().playerData.kycStatus, "notverified");
  Press("Main/bottomPanel/Wallet");
  // Winnings of 18 make the button usable. KYC is not part of that condition and is only asked for
  // after the press.
  ASSERT_TRUE(Until([&] { return Pressable("Main/accountPanel/Account_Withdraw_ButtonClick"); }));
  Press("Main/accountPanel/Account_Withdraw_ButtonClick");
  const std::string prompt = "Main/parentObj/WithdrawError";
  ASSERT_TRUE(Active(prompt));
  EXPECT_EQ(Node(kWithdrawPanel), nullptr);
  EXPECT_EQ(Shown(prompt + "/message"), "Please complete your \nKYC.After Redeem a coin.");
  // The button named BackButtonClick does more than close the prompt: it leads on to the KYC
  // panel.
  EXPECT_EQ(Shown(prompt + "/BackButtonClick/label"), "Edit KYC");
  Press(prompt + "/BackButtonClick");
  Frames(0.05);
  EXPECT_EQ(Node(prompt), nullptr);
  EXPECT_TRUE(Active("Main/parentObj/KYCVerification"));
  // Only the KYC panel is left, so the prompt took itself off the list of open screens.
  ASSERT_EQ(menu().screenObj.size(), 1u);
  Press("Main/parentObj/KYCVerification/BackButtonClick");
  Frames(0.05);

  // The settings list's way: winnings of 18 show its notice for 1.75 s; 25 or more open the
  // panel whatever the KYC.
  Press("Main/accountPanel/Account_Setting_ButtonClick");
  Press("Main/settingPanel/Setting_Sub_ButtonClick/3");
  EXPECT_TRUE(Active("Main/settingPanel/settingError"));
  EXPECT_EQ(Node(kWithdrawPanel), nullptr);
  // 1.6 s falls short of the notice's 1.75 s, and the further 0.3 s below makes 1.9 s, just past
  // it.
  Frames(1.6);
  EXPECT_TRUE(Active("Main/settingPanel/settingError"));
  Frames(0.3);
  EXPECT_FALSE(Active("Main/settingPanel/settingError"));
  WinMatch("room-wd4");
  Refresh();
  // Two wins of 18 make 36, over the 25 this way in asks for. KYC is still unverified at this
  // point.
  ASSERT_TRUE(Until([&] { return contract::ParseNumber(dm().playerData.winings) == 36.0; }));
  Press("Main/settingPanel/Setting_Sub_ButtonClick/3");
  EXPECT_TRUE(Active(kWithdrawPanel));
}

}  // namespace
}  // namespace wallet

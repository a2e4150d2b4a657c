// Deposits through the screens against the service: the three ways to pay, the gateway page that
// moves the money, the confirmation when the window comes back and by the payment notice,
// coupons in and out of range, a once-only coupon refused the second time, premium plans; a payment confirmed
// twice books once.
#include "WalletKit.h"
#include "lobby/AddCashPanel.h"
#include "lobby/CashFreeManage.h"
#include "lobby/Tour_Data.h"
#include "realtime/TestSocketIO.h"

namespace wallet {
namespace {

constexpr const char* kTab = "Main/addCashPanel/";
constexpr const char* kAddCashPanel = "Main/parentObj/AddCashPanel/";
constexpr const char* kPopup = "CashFreeManage/popUpObj";

class Deposits : public WalletTest {
 protected:
  lobby::CashFreeManage& pay() { return *lobby::CashFreeManage::Instance; }
  // The address the client last handed to the system, and the order in it.
  std::string Opened() {
    const auto calls = os->CallsNamed("OpenAddress");
    return calls.empty() ? "" : calls.back().argument;
  }
  std::string OrderOf(const std::string& link) { return link.substr(link.rfind('/') + 1); }
  std::size_t OpenedCount() { return os->CallsNamed("OpenAddress").size(); }
  // The gateway page's buttons, as a browser posts them.
  kit::Reply Page(const std::string& link, const char* action) {
    return service().PostRaw(link.substr(url.size()) + "/" + action, "", "application/x-www-form-urlencoded");
  }
  std::int64_t Count(const std::string& sql) { return kit::QueryInt(s->dbFile(), sql); }
  double Balance() { return contract::ParseNumber(dm().playerData.balance).value_or(-1); }
  std::string Header() { return Shown("Main/header/Top_Wallet_ButtonClick/balanceTopTxt"); }
  void Focus() {
    app->NotifyFocus(false);
    app->NotifyFocus(true);
  }
  void OpenTab() {
    Press("Main/bottomPanel/AddCash");
    ASSERT_TRUE(Active(std::string(kTab) + "depositPage/rupeeView"));
  }
  // Lobby tab: a fixed amount, then a payment mode; waits for the link to open.
  std::string PayOnTab(int button, int mode) {
    const std::size_t before = OpenedCount();
    Press(std::string(kTab) + "depositPage/rupeeView/Addcash_Money_ButtonClick" + std::to_string(button));
    EXPECT_TRUE(Active(std::string(kTab) + "paymentModePanel/modeSelection"));
    const int tabAmounts[] = {100, 200, 100, 500, 49, 499};
    EXPECT_EQ(Shown(std::string(kTab) + "paymentModePanel/modeSelection/amountTxt"), "\u20B9 " + std::to_string(tabAmounts[button - 1]));
    Press(std::string(kTab) + "paymentModePanel/modeSelection/SelectPaymentMode" + std::to_string(mode));
    EXPECT_TRUE(Until([&] { return OpenedCount() > before; })) << "no link opened";
    return Opened();
  }
};

TEST_F(Deposits, GatewayPagePaidOnceMovesTheMoneyAndTheNoticeUpdatesTheLobby) {
  OpenLobby("9811100031");
  ASSERT_EQ(Balance(), 550);
  OpenTab();
  EXPECT_EQ(Shown(std::string(kTab) + "balanceTxt"), dm().playerData.balance);
  const std::string link = PayOnTab(2, 2);
  EXPECT_EQ(menu().selectedPaymentMode, lobby::PaymentMode::Cashfree);
  EXPECT_FALSE(Active(std::string(kTab) + "paymentModePanel")) << "the mode panel closes";
  EXPECT_EQ(Shown(std::string(kTab) + "paymentModePanel/modeSelection/amountTxt"), "0");
  ASSERT_EQ(link.rfind(url + "/sandbox/pay/", 0), 0u) << link;
  const std::string order = OrderOf(link);
  EXPECT_EQ(pay().orderid, order);
  EXPECT_TRUE(pay().isRun);
  EXPECT_EQ(Count("SELECT amount FROM orders WHERE status = 'PENDING' AND id = '" + order + "'"), 20000);

  // Back in the window before paying: the service says pending, nothing shows, it asks again later.
  Focus();
  Frames(1);
  EXPECT_FALSE(Active(kPopup));
  EXPECT_TRUE(pay().isRun);

  // Paid on the page, then Pay pressed again and the page posted once more.
  ASSERT_EQ(Page(link, "pay").status, 200);
  ASSERT_TRUE(Until([&] { return Balance() == 750; })) << "the notice never refreshed the record";
  ASSERT_TRUE(Until([&] { return Header() == dm().playerData.balance; }));
  EXPECT_EQ(Money("deposit"), 700);
  Page(link, "pay");
  Page(link, "fail");
  EXPECT_TRUE(service().PostForm("/dev/orders/settle", {{"orderId", order}, {"outcome", "pay"}}).success());
  EXPECT_EQ(Count("SELECT COUNT(*) FROM journals WHERE kind = 'deposit' AND note = 'Add Money'"), 1);
  EXPECT_EQ(Money("deposit"), 700);
  // A repeated notice reloads the same numbers and books nothing.
  const std::string notice = R"({"ev":"approved_notify","data":{"transaction":{"paymentStatus":"SUCCESS","orderId":")" + order + R"("}}})";
  app->Call([&] { realtime::TestSocketIO::Instace->HandelEvents(notice); });
  app->Call([&] { realtime::TestSocketIO::Instace->HandelEvents(notice); });
  Frames(0.5);
  EXPECT_EQ(Money("deposit"), 700);
  EXPECT_EQ(Balance(), 750);
  // A notice of another outcome changes nothing shown.
  app->Call([&] { menu().ShowTransactionProcessingPanel(); });
  app->Call([&] {
    realtime::TestSocketIO::Instace->HandelEvents(R"({"ev":"approved_notify","data":{"transaction":{"paymentStatus":"FAILED"}}})");
  });
  EXPECT_TRUE(Active("Main/transactionProcessingPanel/processingPanel1"));
  app->Call([&] { realtime::TestSocketIO::Instace->HandelEvents(notice); });
  EXPECT_FALSE(Active("Main/transactionProcessingPanel/processingPanel1"));
  EXPECT_FALSE(Active("Main/transactionProcessingPanel/processingPanel2"));
}

TEST_F(Deposits, ConfirmationOnReturnShowsTheOutcomeOfEachPayment) {
  withRealtime = false;  // no notice: the return to the window is what tells
  OpenLobby("9811100032");
  // The add-cash panel from the header pays its fixed amount at once, through the gateway page.
  Press("Main/header/Top_Wallet_ButtonClick");
  ASSERT_TRUE(Active(kAddCashPanel));
  EXPECT_EQ(Shown(std::string(kAddCashPanel) + "balanceTxt"), dm().playerData.balance);
  std::size_t before = OpenedCount();
  Press(std::string(kAddCashPanel) + "depositPage/rupeeView/Addcash_Money_ButtonClick2");
  ASSERT_TRUE(Until([&] { return OpenedCount() > before; }));
  std::string link = Opened();
  EXPECT_EQ(pay().paymentLink, "/api/v1/payments/cashfree/token") << "without a mode chosen: the gateway";
  ASSERT_EQ(Page(link, "pay").status, 200);
  // Focus and restore on one return: both ask; the money shows once.
  app->NotifyPause(true);
  Focus();
  app->NotifyPause(false);
  ASSERT_TRUE(Until([&] { return Active(kPopup); }));
  EXPECT_EQ(Shown(std::string(kPopup) + "/popUpTitleObj"), "Transaction Success");
  EXPECT_EQ(Shown(std::string(kPopup) + "/popUpTxt"), "Transaction Success \n\u20B950\nSucessfully loaded");
  ASSERT_TRUE(Until([&] { return Balance() == 600; }));
  EXPECT_FALSE(pay().isRun);
  ASSERT_TRUE(Until([&] { return Shown(std::string(kAddCashPanel) + "balanceTxt") == dm().playerData.balance; }));
  Press(std::string(kPopup) + "/PopUpOkyButtonClick");
  EXPECT_FALSE(Active(kPopup));

  // A failed payment: the confirmation finds the same balance.
  before = OpenedCount();
  Press(std::string(kAddCashPanel) + "depositPage/rupeeView/Addcash_Money_ButtonClick1");
  ASSERT_TRUE(Until([&] { return OpenedCount() > before; }));
  link = Opened();
  ASSERT_EQ(Page(link, "fail").status, 200);
  Page(link, "pay");
  Focus();
  ASSERT_TRUE(Until([&] { return Active(kPopup); }));
  EXPECT_EQ(Shown(std::string(kPopup) + "/popUpTitleObj"), "Transaction Failed");
  EXPECT_EQ(Shown(std::string(kPopup) + "/popUpTxt"), "Transaction Fail \n\u20B910\nfail to load");
  EXPECT_EQ(Money("deposit"), 550);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM orders WHERE status = 'FAILED'"), 1);

  // UPI app mode: the link opens and the return from the background confirms it.
  app->Call([&] { menu().selectedPaymentMode = lobby::PaymentMode::Upi; });
  Press(std::string(kPopup) + "/PopUpOkyButtonClick");
  Type(std::string(kAddCashPanel) + "depositPage/rupeeView/customAmount", "99.9");
  before = OpenedCount();
  Press(std::string(kAddCashPanel) + "depositPage/rupeeView/AddCash_Custom_ButtonClick");
  EXPECT_EQ(Typed(std::string(kAddCashPanel) + "depositPage/rupeeView/customAmount"), "");
  // A upi: link has nothing to open it on a desktop: its code to scan, the address beside it.
  const std::string code = "Main/parentObj/UpiCodePanel";
  ASSERT_TRUE(Until([&] { return Node(code) != nullptr; }));
  EXPECT_EQ(OpenedCount(), before);
  EXPECT_EQ(pay().lastOpened.rfind("upi://pay?pa=vantrelo.sandbox@upi&", 0), 0u) << pay().lastOpened;
  EXPECT_NE(pay().lastOpened.find("&am=99&"), std::string::npos) << pay().lastOpened;
  EXPECT_EQ(Shown(code + "/addressTxt"), pay().lastOpened);
  ASSERT_TRUE(Active(code + "/qrImage"));
  const auto sprite = Node(code + "/qrImage")->GetComponent<engine::ui::Image>()->sprite;
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->name, "qr:" + pay().lastOpened);
  EXPECT_GT(sprite->width, 200);
  Press(code + "/BackButtonClick");
  EXPECT_TRUE(pay().isTransInProcess);
  const std::string order = pay().transactionId;
  EXPECT_EQ(Count("SELECT amount FROM orders WHERE id = '" + order + "'"), 9900) << "99.9 is sent as 99";
  ASSERT_TRUE(service().PostForm("/dev/orders/settle", {{"orderId", order}, {"outcome", "pay"}}).success());
  app->NotifyPause(true);
  app->NotifyPause(false);
  EXPECT_TRUE(Active("Main/transactionProcessingPanel/processingPanel1"));
  ASSERT_TRUE(Until([&] { return Balance() == 699; }));
  EXPECT_EQ(Shown(std::string(kPopup) + "/popUpTitleObj"), "Transaction Success");
  EXPECT_EQ(Money("deposit"), 649);
}

TEST_F(Deposits, CouponsApplyWithinTheirRangeAndAOnceOnlyCouponBooksOnce) {
  OpenLobby("9811100033");
  ASSERT_TRUE(Until([&] { return !menu().couponDatas.empty(); }));
  Press("Main/bottomPanel/Wallet");
  Press("Main/accountPanel/Account_AddCash_ButtonClick");
  ASSERT_TRUE(Active(kAddCashPanel));
  const std::string rupee = std::string(kAddCashPanel) + "depositPage/rupeeView/";
  const std::string apply = "Main/parentObj/ApplyCouponCodePanel/";
  EXPECT_TRUE(Active(rupee + "ApplyButtonClick/applyText"));
  EXPECT_FALSE(Active(rupee + "ApplyButtonClick/couponText"));
  Press(rupee + "ApplyButtonClick");
  ASSERT_TRUE(Active(apply));
  EXPECT_EQ(Shown(apply + "messageTxt"), "");
  struct Case {
    const char* amount;
    const char* code;
    const char* message;
  };
  const Case refused[] = {
      {"200", "", "Please Enter A Coupon"},
      {"", "WELCOME50", "Please Enter a Amount"},
      {"501", "WELCOME50", "Please Amount \u20B9100 - \u20B9500"},
      {"99", "WELCOME50", "Please Amount \u20B9100 - \u20B9500"},
      {"200", "welcome50", "Invalid Coupon"},
      {"200", "OLD20", "Invalid Coupon"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(std::string(c.amount) + " " + c.code);
    Type(rupee + "customAmount", c.amount);
    Type(apply + "codeInput", c.code);
    Press(apply + "ApplyButtonClick");
    EXPECT_EQ(Shown(apply + "messageTxt"), c.message);
    Frames(3.1);
    EXPECT_EQ(Shown(apply + "messageTxt"), "") << "cleared after 3 s";
  }
  EXPECT_TRUE(pay().couponId.empty());
  // Both ends of the range apply.
  Type(rupee + "customAmount", "500");
  Type(apply + "codeInput", "WELCOME50");
  Press(apply + "ApplyButtonClick");
  Frames(0.05);
  EXPECT_EQ(Node("Main/parentObj/ApplyCouponCodePanel"), nullptr);
  EXPECT_FALSE(pay().couponId.empty());
  EXPECT_EQ(Shown(rupee + "ApplyButtonClick/couponText"), "WELCOME50 Applied");
  EXPECT_TRUE(Active(rupee + "ApplyButtonClick/couponText"));
  // Out of its range the coupon comes off.
  Type(rupee + "customAmount", "501");
  EXPECT_TRUE(pay().couponId.empty());
  EXPECT_TRUE(Active(rupee + "ApplyButtonClick/applyText"));
  Type(rupee + "customAmount", "100");
  Press(rupee + "ApplyButtonClick");
  Type(apply + "codeInput", "WELCOME50");
  Press(apply + "ApplyButtonClick");
  Frames(0.05);
  ASSERT_FALSE(pay().couponId.empty());

  // Paid with the coupon: the deposit and its bonus.
  std::size_t before = OpenedCount();
  Press(rupee + "AddCash_Custom_ButtonClick");
  ASSERT_TRUE(Until([&] { return OpenedCount() > before; }));
  ASSERT_EQ(Page(Opened(), "pay").status, 200);
  ASSERT_TRUE(Until([&] { return Balance() == 700; })) << dm().playerData.balance;
  EXPECT_EQ(Money("deposit"), 600);
  EXPECT_EQ(Money("bonus"), 100);

  // The once-only coupon a second time, still in this lobby's catalogue: the payment is refused
  // with the reason on the panel, before any money moves.
  Type(rupee + "customAmount", "200");
  Press(rupee + "ApplyButtonClick");
  Type(apply + "codeInput", "WELCOME50");
  Press(apply + "ApplyButtonClick");
  Frames(0.05);
  ASSERT_FALSE(pay().couponId.empty());
  const std::int64_t orders = Count("SELECT COUNT(*) FROM orders");
  before = OpenedCount();
  Press(rupee + "AddCash_Custom_ButtonClick");
  ASSERT_TRUE(Until([&] { return Shown(std::string(kAddCashPanel) + "transErrorTxt") == "Coupon already used"; }))
      << Shown(std::string(kAddCashPanel) + "transErrorTxt");
  EXPECT_EQ(OpenedCount(), before) << "no payment page for a refused coupon";
  EXPECT_EQ(Count("SELECT COUNT(*) FROM orders"), orders);
  // A client that sends the spent coupon's id anyway is refused the same way.
  const auto lying = service().PostForm("/api/v1/payments/cashfree/token",
                                        {{"amount", "200"}, {"note", "Add Money"}, {"coupon_id", pay().couponId}}, player.token);
  EXPECT_FALSE(lying.success());
  EXPECT_EQ(lying.error(), "Coupon already used");

  // The next lobby's catalogue leaves the spent coupon out: its code is now "Invalid Coupon",
  // and a deposit without it is booked as usual.
  app->LoadScene("Main");
  ASSERT_TRUE(Until([&] { return !menu().couponDatas.empty(); }));
  OpenTab();  // the add-cash tab forgets the coupon applied before
  Press("Main/bottomPanel/Wallet");
  Press("Main/accountPanel/Account_AddCash_ButtonClick");
  ASSERT_TRUE(Active(kAddCashPanel));
  Type(rupee + "customAmount", "200");
  Press(rupee + "ApplyButtonClick");
  Type(apply + "codeInput", "WELCOME50");
  Press(apply + "ApplyButtonClick");
  EXPECT_EQ(Shown(apply + "messageTxt"), "Invalid Coupon");
  EXPECT_TRUE(pay().couponId.empty());
  Press(apply + "BackButtonClick");
  before = OpenedCount();
  Press(rupee + "AddCash_Custom_ButtonClick");
  ASSERT_TRUE(Until([&] { return OpenedCount() > before; }));
  ASSERT_EQ(Page(Opened(), "pay").status, 200);
  ASSERT_TRUE(Until([&] { return Balance() == 900; })) << dm().playerData.balance;
  EXPECT_EQ(Money("deposit"), 800);
  EXPECT_EQ(Money("bonus"), 100);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM coupon_uses"), 1);
}

TEST_F(Deposits, ManualTransferReferenceWaitsForItsApproval) {
  OpenLobby("9811100034");
  OpenTab();
  const std::string link = PayOnTab(4, 3);
  EXPECT_EQ(menu().selectedPaymentMode, lobby::PaymentMode::Manual);
  const std::string form = std::string(kTab) + "paymentModePanel/referenceForm/";
  ASSERT_TRUE(Active(form));
  EXPECT_FALSE(Active(std::string(kTab) + "paymentModePanel/modeSelection"));
  EXPECT_FALSE(dm().cashFreeId.empty());
  Press(form + "SubmitTransIdButton");
  EXPECT_EQ(Shown(std::string(kTab) + "transErrorTxt"), "Please enter ID.");
  Frames(2.1);
  EXPECT_EQ(Shown(std::string(kTab) + "transErrorTxt"), "");
  Type(form + "transIdInput", "UTR98765");
  Press(form + "SubmitTransIdButton");
  ASSERT_TRUE(Until([&] { return !Shown(std::string(kTab) + "transInfoTxt").empty(); }));
  EXPECT_EQ(Shown(std::string(kTab) + "transInfoTxt"), "Transaction Success Money will be reflected in your wallet soon");
  EXPECT_EQ(Typed(form + "transIdInput"), "");
  EXPECT_TRUE(Active(std::string(kTab) + "paymentModePanel/completionPopup"));
  Frames(1.6);
  EXPECT_FALSE(Active(std::string(kTab) + "paymentModePanel")) << "the mode panel closes after the popup";
  // The page itself cannot settle a transfer; the approval does.
  Page(link, "pay");
  EXPECT_EQ(Money("deposit"), 500);
  const std::string order = OrderOf(link);
  ASSERT_TRUE(service().PostForm("/dev/payments/approve?orderId=" + order, {}).success());
  ASSERT_TRUE(Until([&] { return Balance() == 1050; })) << dm().playerData.balance;
  // Approved twice: booked once.
  service().PostForm("/dev/payments/approve?orderId=" + order, {});
  EXPECT_EQ(Money("deposit"), 1000);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM orders WHERE reference = 'UTR98765' AND status = 'SUCCESS'"), 1);
}

TEST_F(Deposits, PremiumPlansFromTheTabAndThePremiumScreen) {
  OpenLobby("9811100035");
  OpenTab();
  // ₹49 on the tab is the month's plan.
  const std::string link = PayOnTab(5, 2);
  const std::string order = OrderOf(link);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM orders WHERE kind = 'membership' AND membership_id = 'month' AND id = '" + order + "'"), 1);
  ASSERT_EQ(Page(link, "pay").status, 200);
  ASSERT_TRUE(Until([&] { return dm().isPremiumMember; })) << dm().playerData.membership;
  EXPECT_EQ(Profile()["membership"], "vip");
  EXPECT_EQ(Money("deposit"), 500) << "a plan is paid at the gateway, not from the wallet";

  // The premium screen's year plan through the gateway token and its submit.
  Press(std::string(kTab) + "AddCash_Explore_ButtonClick");
  const std::string premium = "Main/parentObj/PremiumPanel/";
  ASSERT_TRUE(Active("Main/parentObj/PremiumPanel"));
  EXPECT_TRUE(Active(premium + "plan1"));
  Press(premium + "TopButtonClick2");
  EXPECT_TRUE(Active(premium + "plan2"));
  EXPECT_FALSE(Active(premium + "plan1"));
  app->Call([&] { pay().SendPremium(2); });
  ASSERT_TRUE(Until([&] { return prefs.GetString("orderid") == pay().orderid && !pay().orderid.empty(); }));
  EXPECT_EQ(Opened(), url + "/sandbox/pay/" + pay().orderid);
  EXPECT_TRUE(pay().isRun1);
  ASSERT_EQ(Page(Opened(), "pay").status, 200);
  app->Call([&] { pay().GetMembershipStatus(); });
  ASSERT_TRUE(Until([&] { return !pay().isRun1; }));
  EXPECT_EQ(Shown(std::string(kPopup) + "/popUpTitleObj"), "Transaction Success");
  EXPECT_EQ(Shown(std::string(kPopup) + "/popUpTxt"), "Transaction Success \n\u20B9499\nSucessfully loaded");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM journals WHERE kind = 'membership'"), 2);
  // The bottom button buys through the payment request and closes the screen.
  const std::size_t before = OpenedCount();
  Press(premium + "BottomButtonClick1");
  Frames(0.05);
  EXPECT_EQ(Node("Main/parentObj/PremiumPanel"), nullptr);
  ASSERT_TRUE(Until([&] { return OpenedCount() > before; }));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM orders WHERE kind = 'membership' AND status = 'PENDING'"), 1);
}

TEST_F(Deposits, LowBalancePromptLeadsToTheAddCashTabAndTheDepositLetsThePlayerIn) {
  server::Settings settings = kit::Running::QuickSettings();
  settings.sandboxDeposit = 0;
  Restart(settings);
  OpenLobby("9811100036");
  ASSERT_TRUE(Until([&] { return !menu().tournamentData.empty(); }));
  Press("Main/homeView/GameButtonClick/Carrom");
  int paid = -1;
  for (std::size_t i = 0; i < menu().tour_Datas.size(); ++i)
    if (menu().tour_Datas[i]->betAmount == 10) paid = static_cast<int>(i);
  ASSERT_GE(paid, 0);
  const std::string card = "Main/tournamentSecondObj/cardRow/card" + std::to_string(paid) + "/Tour_Second_PlayButtonClick";
  // The bonus alone does not cover the fee: the prompt.
  Press(card);
  ASSERT_TRUE(Active("Main/parentObj/LowBalance"));
  Press("Main/parentObj/LowBalance/AddCashButtonClick");
  Frames(0.05);
  EXPECT_EQ(Node("Main/parentObj/LowBalance"), nullptr);
  EXPECT_FALSE(Active("Main/tournamentSecondObj"));
  EXPECT_TRUE(Active("Main/bottomPanel"));
  ASSERT_TRUE(Active(std::string(kTab) + "depositPage/rupeeView"));
  EXPECT_TRUE(menu().screenObj.empty());
  const std::string link = PayOnTab(1, 2);
  ASSERT_EQ(Page(link, "pay").status, 200);
  ASSERT_TRUE(Until([&] { return contract::ParseNumber(dm().playerData.deposit) == 100.0; })) << dm().playerData.deposit;
  // Now the card lets the player in.
  Press("Main/bottomPanel/Home");
  ASSERT_TRUE(Until([&] { return !menu().tournamentData.empty(); }));
  Press("Main/homeView/GameButtonClick/Carrom");
  Press(card);
  EXPECT_EQ(Node("Main/parentObj/LowBalance"), nullptr);
  EXPECT_EQ(dm().tournamentID, menu().tour_Datas[paid]->id);
}

}  // namespace
}  // namespace wallet

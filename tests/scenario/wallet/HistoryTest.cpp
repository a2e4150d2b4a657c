// The transaction history panel against the service's own list and ledger: every movement of a
// player's day (start money, a match's fee and prize, deposits paid, failed and pending, a
// withdrawal) under each of the four filters.
#include <algorithm>
#include <vector>

#include "WalletKit.h"
#include "lobby/TransactionsPanel.h"

namespace wallet {
namespace {

// The scenario makes a player's movements through service calls, turns the service's JSON list
// into the rows the panel should draw, then opens the panel and compares the screen tab by tab.
// Rows reads the screen tree, while the expected rows come from the JSON alone, so the two sides
// meet only in the comparisons. All movements must be made before the list is fetched, because
// that one snapshot serves every filter.
constexpr const char* kHistoryPanel = "Main/parentObj/TransactionsPanel";

struct Row {
  std::string no, amount, status, type, date;
  engine::ui::Color color;
};

class History : public WalletTest {
 protected:
  // A refused order fails the test without stopping it and gives an empty id, so for orders
  // settled later it is the settle call's ASSERT that ends the run.
  std::string OpenOrder(const std::string& amount) {
    const auto r = service().PostForm("/api/v1/payments/acos/payin",
                                      {{"amount", amount}, {"note", "Add Money"}, {"coupon_id", "none"}}, player.token);
    EXPECT_TRUE(r.success()) << r.body;
    return r.success() ? r.data()["id"].get<std::string>() : "";
  }
  // A missing content node gives no rows. Inactive children are skipped, so the result holds only
  // what the current filter shows, in screen order.
  std::vector<Row> Rows() {
    std::vector<Row> out;
    auto* content = Node(std::string(kHistoryPanel) + "/scrollObj/content");
    if (content == nullptr) return out;
    for (std::size_t i = 0; i < content->childCount(); ++i) {
      auto* row = content->GetChild(i);
      if (!row->activeSelf()) continue;
      // Texts are found by child position in the row: 0 to 3 are number, amount, status and type,
      // and 6 is the date. The colour is taken from the amount's text.
      auto text = [&](std::size_t k) { return row->GetChild(k)->GetComponent<engine::ui::Text>(); };
      out.push_back({text(0)->text, text(1)->text, text(2)->text, text(3)->text, text(6)->text, text(1)->color});
    }
    return out;
  }
};

TEST_F(History, EachFilterListsTheLedgersRowsAsTheServiceReportsThem) {
  OpenLobby("9811100001");
  WinMatch("room-history");
  const std::string pending = OpenOrder("100");
  const std::string failed = OpenOrder("20");
  ASSERT_TRUE(service().PostForm("/dev/orders/settle", {{"orderId", failed}, {"outcome", "fail"}}).success());
  const std::string paid = OpenOrder("30");
  ASSERT_TRUE(service().PostForm("/dev/orders/settle", {{"orderId", paid}, {"outcome", "pay"}}).success());
  ASSERT_TRUE(service().PostForm("/api/v1/players/profile/pan", {{"panName", "Asha"}, {"panNumber", "ABCDE1234F"}}, player.token).success());
  ASSERT_TRUE(service().PostForm("/api/v1/players/profile/aadhaar", {{"aadharName", "Asha"}, {"aadharNumber", "123456789012"}},
                                 player.token).success());
  ASSERT_TRUE(service().PostForm("/dev/kyc/verify?playerId=" + player.id + "&doc=all", {}).success());
  const auto w = service().PostForm("/api/v1/players/withdraw/request",
                                    {{"amount", "12"}, {"note", "UPI withdraw"}, {"to", "upi"}, {"upiId", "asha@okbank"}},
                                    player.token);
  ASSERT_TRUE(w.success()) << w.body;

  // What the service lists, and what the panel must make of it.
  const auto list = service().Get("/api/v1/transactions/player", player.token).data();
  ASSERT_TRUE(list.is_array());
  // The flags overlap: a withdrawal can be a debit too, and then belongs under both filters.
  struct Want {
    std::string amount, status, type, date;
    bool credit, debit, withdraw;
  };
  std::vector<Want> want;
  // Shows that the skip below was really exercised; a list without the open order would otherwise
  // go unnoticed.
  bool sawPending = false;
  for (const auto& e : list) {
    const std::string type = e["transactionType"], log = e["logType"], note = e["note"], status = e["paymentStatus"];
    // A deposit counts as a credit by its note even when its type says otherwise, whereas the sign
    // and colour follow the type alone.
    const bool withdraw = log == "withdraw", credit = type == "credit" || note == "Add Money";
    // Only credits are dropped while processing; a withdrawal still in process keeps its row.
    if (credit && !withdraw && status == "PROCESSING") {
      sawPending = true;
      continue;
    }
    const std::string at = e["createdAt"];
    // "2024-03-05T14:07:09" becomes "05-03-2024, 14:07:09". No zone shift is needed because SetUp
    // puts the process in UTC.
    const std::string date = at.substr(8, 2) + "-" + at.substr(5, 2) + "-" + at.substr(0, 4) + ", " + at.substr(11, 8);
    // An amount that is not a number becomes -1 instead of throwing.
    const std::string amount = contract::DoubleText(e["amount"].is_number() ? e["amount"].get<double>() : -1);
    want.push_back({(type == "credit" ? "+ \u20B9" : "- \u20B9") + amount, status, type, date, credit, type == "debit", withdraw});
  }
  EXPECT_TRUE(sawPending) << "the open ₹100 order is listed by the service as processing";
  // The ledger's own rows: every visible journal of the player, and the orders not paid.
  EXPECT_EQ(static_cast<std::int64_t>(list.size()),
            kit::QueryInt(s->dbFile(), "SELECT COUNT(*) FROM journals WHERE visible = 1 AND player_id = '" + player.id + "'") +
                kit::QueryInt(s->dbFile(), "SELECT COUNT(*) FROM orders WHERE status != 'SUCCESS' AND player_id = '" + player.id + "'"));

  Press("Main/bottomPanel/Wallet");
  Press("Main/accountPanel/Account_AllTran_ButtonClick");
  ASSERT_TRUE(Active(kHistoryPanel));
  // Read before Until runs, while the list is still awaited and the rows are hidden.
  EXPECT_EQ(Shown(std::string(kHistoryPanel) + "/messageTxt"), "Please Wait...");
  EXPECT_FALSE(Active(std::string(kHistoryPanel) + "/scrollObj"));
  ASSERT_TRUE(Until([&] { return Active(std::string(kHistoryPanel) + "/scrollObj"); })) << Shown(std::string(kHistoryPanel) + "/messageTxt");
  EXPECT_EQ(Shown(std::string(kHistoryPanel) + "/messageTxt"), "");

  auto* panel = lobby::TransactionsPanel::Instance;
  ASSERT_NE(panel, nullptr);
  // The panel stores the whole list, including the processing deposit it does not draw.
  EXPECT_EQ(panel->transactionListStores.size(), list.size());
  // Indexed by tab number, which is also the button's suffix; entry 0 is never read.
  const char* filters[] = {"", "all", "credits", "debits", "withdrawals"};
  // The panel opens on "all"; then every tab, and from the debits back to all.
  for (int tab : {0, 2, 3, 4, 3, 1}) {
    // Tab 0 presses nothing, so the first pass reads the panel as it opened.
    if (tab != 0) Press(std::string(kHistoryPanel) + "/filterLineObj/AllButtonClick" + std::to_string(tab));
    tab = std::max(tab, 1);
    std::vector<Want> expected;
    for (const auto& e : want)
      if (tab == 1 || (tab == 2 && e.credit) || (tab == 3 && e.debit) || (tab == 4 && e.withdraw)) expected.push_back(e);
    const auto rows = Rows();
    // Stops here on a mismatch, since the loop below indexes both vectors by the same i.
    ASSERT_EQ(rows.size(), expected.size()) << filters[tab] << list.dump();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(std::string(filters[tab]) + " row " + std::to_string(i + 1));
      // Numbers restart at 1 under each filter, and an undrawn deposit leaves no gap.
      EXPECT_EQ(rows[i].no, std::to_string(i + 1));
      EXPECT_EQ(rows[i].amount, expected[i].amount);
      EXPECT_EQ(rows[i].status, expected[i].status);
      EXPECT_EQ(rows[i].type, expected[i].type);
      EXPECT_EQ(rows[i].date, expected[i].date);
      const bool green = expected[i].type == "credit";
      EXPECT_EQ(rows[i].color.g, green ? 1.0f : 0.0f);
      EXPECT_EQ(rows[i].color.r, green ? 0.0f : 1.0f);
    }
    // Exactly one tab is lit; the other three show their off image.
    for (int k = 1; k <= 4; ++k) {
      const std::string t = std::string(kHistoryPanel) + "/filterLineObj/AllButtonClick" + std::to_string(k);
      EXPECT_EQ(Active(t + "/on"), k == tab) << filters[tab];
      EXPECT_EQ(Active(t + "/off"), k != tab) << filters[tab];
    }
  }
  // The withdrawal is a debit and a withdrawal, newest first.
  ASSERT_FALSE(want.empty());
  // The withdrawal was requested last, so it leads the list.
  EXPECT_EQ(want.front().amount, "- \u20B912");
  EXPECT_TRUE(want.front().withdraw && want.front().debit);
  // The paid deposit is a credit; the failed one is listed too, the pending one is not.
  const auto count = [&](const std::string& amount, const std::string& status) {
    return std::count_if(want.begin(), want.end(), [&](const Want& e) { return e.amount == amount && e.status == status; });
  };
  EXPECT_EQ(count("+ \u20B930", "SUCCESS"), 1);
  EXPECT_EQ(count("+ \u20B920", "FAILED"), 1);
  // Zero by the skip above; that the panel leaves the order out too is shown by the row
  // comparisons.
  EXPECT_EQ(count("+ \u20B9100", "PROCESSING"), 0);

  Press(std::string(kHistoryPanel) + "/BackButtonClick");
  Frames(0.05);
  EXPECT_EQ(Node(kHistoryPanel), nullptr);
  EXPECT_TRUE(menu().screenObj.empty());
  (void)pending;
}

}  // namespace
}  // namespace wallet

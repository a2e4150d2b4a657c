// A deposit paid on the sandbox gateway page in a real headless browser: the client opens the
// page's address, the browser presses Pay (twice), and the payment notice updates the lobby.
// Skips with its reason where no browser can run.
#include <filesystem>

#include "WalletKit.h"
#include "lobby/CashFreeManage.h"
#include "testsupport/ChildProcess.h"

namespace wallet {
namespace {

namespace fs = std::filesystem;

class Browser : public WalletTest {};

TEST_F(Browser, DepositPaidOnTheGatewayPageReachesTheLobbyByItsNotice) {
  OpenLobby("9811100041");
  ASSERT_EQ(Shown("Main/header/Top_Wallet_ButtonClick/balanceTopTxt"), "550");
  Press("Main/bottomPanel/AddCash");
  const std::size_t before = os->CallsNamed("OpenAddress").size();
  Press("Main/addCashPanel/depositPage/rupeeView/Addcash_Money_ButtonClick2");
  Press("Main/addCashPanel/paymentModePanel/modeSelection/SelectPaymentMode2");
  ASSERT_TRUE(Until([&] { return os->CallsNamed("OpenAddress").size() > before; }));
  const std::string link = os->CallsNamed("OpenAddress").back().argument;
  ASSERT_EQ(link.rfind(url + "/sandbox/pay/order_", 0), 0u) << link;

  const fs::path profile = fs::temp_directory_path() / ("vantrelo-browser-" + std::to_string(::getpid()));
  fs::remove_all(profile);
  fs::create_directories(profile);
  testsupport::ChildProcess node;
  ASSERT_TRUE(node.Start({"/usr/bin/env", "node", VANTRELO_PAY_SCRIPT, link, profile.string()},
                         {std::string("NODE_PATH=") + VANTRELO_NODE_MODULES}));
  // The lobby keeps running while the browser pays: the notice arrives through its frames.
  std::vector<std::string> lines;
  bool gone = false;
  const bool ended = Until(
      [&] {
        if (auto line = node.ReadLine(std::chrono::milliseconds(5))) lines.push_back(*line);
        else gone = node.Wait(std::chrono::milliseconds(0)) != -1;
        return gone || (!lines.empty() && (lines.back().rfind("paid", 0) == 0 || lines.back().rfind("skip", 0) == 0 ||
                                           lines.back().rfind("error", 0) == 0));
      },
      120);
  node.Wait(std::chrono::seconds(10));
  fs::remove_all(profile);
  ASSERT_TRUE(ended) << "the browser script never finished";
  if (lines.empty()) GTEST_SKIP() << "no browser can run here: node did not start";
  if (lines.back().rfind("skip", 0) == 0) GTEST_SKIP() << "no browser can run here: " << lines.back();
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  ASSERT_EQ(lines.back().rfind("paid", 0), 0u) << all;
  EXPECT_NE(all.find("page: Vantrelo sandbox payment"), std::string::npos) << all;
  EXPECT_NE(all.find("after pay: Payment successful"), std::string::npos) << all;
  EXPECT_EQ(lines.back(), "paid: Payment SUCCESS") << all;

  // The notice: the lobby reloads the record and the header shows the new balance.
  ASSERT_TRUE(Until([&] { return Shown("Main/header/Top_Wallet_ButtonClick/balanceTopTxt") == "750"; }))
      << Shown("Main/header/Top_Wallet_ButtonClick/balanceTopTxt");
  EXPECT_EQ(Money("deposit"), 700);
  // Pay pressed twice and the page reloaded: booked once.
  EXPECT_EQ(kit::QueryInt(s->dbFile(), "SELECT COUNT(*) FROM journals WHERE note = 'Add Money'"), 1);
  EXPECT_EQ(kit::QueryInt(s->dbFile(), "SELECT COUNT(*) FROM orders WHERE status = 'SUCCESS'"), 1);
}

}  // namespace
}  // namespace wallet

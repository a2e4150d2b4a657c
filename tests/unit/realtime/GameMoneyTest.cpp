// Game money: the entry split table, note names and texts, request fields, and what goes out.
#include <gtest/gtest.h>

#include <map>

#include "testsupport/LoopbackServer.h"
#include "RoomFixture.h"
#include "core/GameMoney.h"
#include "core/PrefKeys.h"
#include "core/WaitPanelManager.h"
#include "engine/net/http/HttpClient.h"
#include "engine/net/http/PercentEncoding.h"

namespace roomtest {
namespace {

// Inputs and expected results of one split. An empty optional means that no debit is made from
// that balance, which is different from a debit of 0.
struct SplitCase {
  float fee, deduction;
  const char* bonus;
  std::optional<float> bonusDebit, mainDebit;
  float refundMain, refundBonus;
};

// The bonus is used in full for the deduction or not at all. With fee 10 and deduction 2, a bonus
// of 5 gives 2 from the bonus and 10 - 2 = 8 from the main balance, while a bonus of 1 leaves the
// whole 10 to the main balance. The refund columns repeat the debits, with 0 where there was none.
TEST(EntrySplit, Table) {
  const std::vector<SplitCase> table = {
      {0, 2, "5", {}, {}, 0, 0},          // free entry moves nothing
      {10, 2, "5", 2, 8, 8, 2},           // the bonus covers the deduction
      {10, 2, "1", {}, 10, 10, 0},        // a bonus short of the deduction is not used
      {10, 10, "10", 10, 0, 0, 10},       // zero-difference main debit still sent
      {10, 0, "50", {}, 10, 10, 0},       // no deduction
      {10, 2, "0", {}, 10, 10, 0},        // no bonus
      {10, 2, "abc", {}, 10, 10, 0},      // unreadable bonus counts as none
      {10, 2, "", {}, 10, 10, 0},
      {10, 2.5f, "2.5", 2.5f, 7.5f, 7.5f, 2.5f},
  };
  for (const SplitCase& c : table) {
    const core::EntrySplit s = core::PlanEntry(c.fee, c.deduction, c.bonus);
    SCOPED_TRACE(std::to_string(c.fee) + "/" + std::to_string(c.deduction) + "/" + c.bonus);
    EXPECT_EQ(s.bonusDebit, c.bonusDebit);
    EXPECT_EQ(s.mainDebit, c.mainDebit);
    // Exact comparison of floats works here because the table's amounts, including 2.5 and 7.5,
    // have exact binary forms.
    EXPECT_EQ(s.refundDebitAmount, c.refundMain);
    EXPECT_EQ(s.refundBonusAmount, c.refundBonus);
  }
}

TEST(NoteNames, EntryAndRefundNames) {
  const std::vector<std::tuple<const char*, const char*, const char*>> table = {
      {"Ludo", "Ludo", "Ludo"},
      {"PlayScene", "Candy bust", "Candy bust"},
      {"Snake", "Snake & Ladder", "Snake & Ladder"},
      {"Chess", "Chess", "Chess"},
      {"Pool", "8_BallPool", "8_BallPool"},
      {"Carrom", "Carrom", "Carrom"},
      {"BubbleShooter", "BubbleShooter", "BubbleShooter"},
      {"Rummy", "Rummy", "Rummy"},
      {"Poker", "Poker", "Poker"},
      {"Archery", "Archery", ""},
      {"Quiz", "Quiz", ""},
      {"Fruit", "Fruit", "Fruit"},
      {"Tennis", "", ""},
      {"carrom", "", ""},
  };
  // The two lookups differ for Archery and Quiz, which have an entry name but an empty refund
  // name. Matching is case-sensitive, so carrom yields an empty name just as the unknown Tennis
  // does.
  for (const auto& [game, entry, refund] : table) {
    EXPECT_EQ(core::EntryNoteName(game), entry) << game;
    EXPECT_EQ(core::RefundNoteName(game), refund) << game;
  }
  EXPECT_EQ(core::PlayNote("Carrom", "room1"), "Play Carrom room1");
  EXPECT_EQ(core::RefundNote("Snake & Ladder", "r2"), "Refund Snake & Ladder r2");
  // An empty name still leaves its separator, hence the two spaces in the result.
  EXPECT_EQ(core::RefundNote(core::RefundNoteName("Quiz"), "r3"), "Refund  r3");
  EXPECT_EQ(core::WinNote("Carrom", "room1"), "Win Carrom-room1");
}

// Copies the fields into a plain vector so that they can be compared with ==. Unlike a map, it
// keeps the order and repeated names, and the leaderboard request does repeat one.
std::vector<std::pair<std::string, std::string>> Fields(const core::BackendRequest& r) {
  return {r.fields.Items().begin(), r.fields.Items().end()};
}

TEST(MovementRequests, PathsAndFieldsInOrder) {
  using F = std::vector<std::pair<std::string, std::string>>;
  const auto debit = core::DebitRequest("8", "room1", "Play Carrom room1", "join");
  EXPECT_EQ(debit.path, "/api/v1/players/debit");
  EXPECT_EQ(Fields(debit), (F{{"amount", "8"}, {"gameId", "room1"}, {"note", "Play Carrom room1"}, {"logType", "join"}}));
  const auto bonus = core::BonusDebitRequest("2", "room1", "n", "join");
  EXPECT_EQ(bonus.path, "/api/v1/players/debitBonus");
  EXPECT_EQ(Fields(bonus), (F{{"amount", "2"}, {"gameId", "room1"}, {"note", "n"}, {"logType", "join"}}));
  // A bonus credit carries no gameId, unlike the other five requests in this test.
  const auto credit = core::BonusCreditRequest("2", "n", "refund");
  EXPECT_EQ(credit.path, "/api/v1/players/creditBonus");
  EXPECT_EQ(Fields(credit), (F{{"amount", "2"}, {"note", "n"}, {"logType", "refund"}}));
  // The caller passes three values. The log type refund and the commission of 0 are added by the
  // request builder.
  const auto reverse = core::RefundRequest("8", "room1", "n");
  EXPECT_EQ(reverse.path, "/api/v1/players/reverse");
  EXPECT_EQ(Fields(reverse),
            (F{{"amount", "8"}, {"gameId", "room1"}, {"note", "n"}, {"logType", "refund"}, {"adminCommision", "0"}}));
  // The amount is a number here, not text as in the debits, and it must be written as 9 without
  // decimals.
  const auto win = core::CreditRequest(9, "room1", "Win Carrom-room1", "won", "WON", "t1", 2);
  EXPECT_EQ(win.path, "/api/v1/players/credit");
  EXPECT_EQ(Fields(win), (F{{"amount", "9"}, {"gameId", "room1"}, {"note", "Win Carrom-room1"}, {"logType", "won"},
                             {"gameStatus", "WON"}, {"tournamentId", "t1"}, {"adminCommision", "2"}}));
  // gameStatus goes out twice: first the fixed won, then at the end the value passed by the
  // caller, here win.
  const auto board = core::LeaderboardRequest("p1", 18, "t1", 1, "room1", "Win Carrom-room1", "[]", "win");
  EXPECT_EQ(board.path, "/api/v1/players/saveleaderboard");
  EXPECT_EQ(Fields(board), (F{{"playerId", "p1"}, {"amountWon", "18"}, {"tournamentId", "t1"}, {"winner", "1"},
                              {"gameId", "room1"}, {"gameStatus", "won"}, {"note", "Win Carrom-room1"},
                              {"players", "[]"}, {"gameStatus", "win"}}));
  for (const auto* r : {&debit, &bonus, &credit, &reverse, &win, &board}) EXPECT_TRUE(core::CarriesBearer(*r));
}

// One post as the server saw it: target and its decoded fields in order.
struct Post {
  std::string target;
  std::vector<std::pair<std::string, std::string>> fields;
};

// Undoes form encoding: a plus becomes a space and a percent sign with two hex digits becomes one
// byte, so Snake+%26+Ladder reads Snake & Ladder. A percent sign with fewer than two characters
// after it is copied as it stands.
std::string Decode(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') out += ' ';
    else if (s[i] == '%' && i + 2 < s.size()) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else out += s[i];
  }
  return out;
}

std::vector<Post> Posts(const LoopbackServer& server) {
  std::vector<Post> out;
  for (const auto& seen : server.Seen()) {
    Post p{seen.target, {}};
    std::size_t start = 0;
    // The body is split at & before the parts are decoded, so an encoded & inside a note stays in
    // its field. The last part has no & after it, so end becomes the body's size and start then
    // passes it, which ends the loop.
    while (start < seen.body.size()) {
      std::size_t end = seen.body.find('&', start);
      if (end == std::string::npos) end = seen.body.size();
      const std::string part = seen.body.substr(start, end - start);
      const std::size_t eq = part.find('=');
      // A part without = becomes a name with an empty value.
      p.fields.emplace_back(Decode(part.substr(0, eq)), eq == std::string::npos ? "" : Decode(part.substr(eq + 1)));
      start = end + 1;
    }
    // The check sits in the helper, so a test that reads its posts also verifies the token
    // MoneyRoom stored. A request without the header makes at() throw, which fails the test too.
    EXPECT_EQ(seen.headers.at("authorization"), "Bearer tok-abcdef");
    out.push_back(std::move(p));
  }
  return out;
}

// Returns the first post with that target, or null. The pointer refers into the caller's vector
// and is valid until that vector is changed.
const Post* Find(const std::vector<Post>& posts, const std::string& target) {
  for (const auto& p : posts)
    if (p.target == target) return &p;
  return nullptr;
}

struct MoneyRoom : RoomFixture {
  // The base must be built with a backend, because the loop below uses server, which is null
  // otherwise.
  MoneyRoom() : RoomFixture(true) {
    for (const char* path : {core::money::kDebitPath, core::money::kDebitBonusPath, core::money::kCreditBonusPath,
                             core::money::kReversePath, core::money::kCreditPath, core::money::kLeaderboardPath})
      server->Serve(path, {200, R"({"success":true,"data":{"ok":1}})", "application/json"});
    prefs.SetString(core::prefkey::kToken, "tok-abcdef");
    Enter();
    // A fee of 10, a cut of 2 and a bonus of 5 make the default split: 2 from the bonus and 8 from
    // the main balance. Tests that need another split overwrite these after construction.
    dm().match().entryPaise = core::PaiseOf(10);
    dm().match().bonusCutPaise = core::PaiseOf(2);
    dm().playerData.bonus = "5";
  }
};

TEST(EntryFee, ChargedOnceWhenOurRecordIsSeatedAndRefundedExactly) {
  MoneyRoom f;
  f.Server(RoomFixture::Join("room1", {RoomFixture::User("u1")}));
  f.Frame();
  EXPECT_TRUE(f.server->Seen().empty());  // someone else's record pays nothing
  f.Server(RoomFixture::Join("room1", {RoomFixture::User("u1"), RoomFixture::User("me")}));
  // Delivery is synchronous, so the panel is already open before another frame has run. It closes
  // once both debits have been answered.
  EXPECT_TRUE(core::WaitPanelManager::Instance->IsOpen());
  ASSERT_TRUE(f.Answered(2));
  EXPECT_FALSE(core::WaitPanelManager::Instance->IsOpen());
  // Our record is already seated, so the repeated join must not charge again. The short run gives
  // a stray request time to reach the server before the posts are counted.
  f.Server(RoomFixture::Join("room1", {RoomFixture::User("u1"), RoomFixture::User("me")}));
  f.Run(0.1);
  auto posts = Posts(*f.server);
  ASSERT_EQ(posts.size(), 2u);
  using F = std::vector<std::pair<std::string, std::string>>;
  // The debits are looked up by target because the order in which they reach the server is not
  // part of the check.
  const Post* bonus = Find(posts, "/api/v1/players/debitBonus");
  const Post* main = Find(posts, "/api/v1/players/debit");
  ASSERT_TRUE(bonus && main);
  EXPECT_EQ(bonus->fields, (F{{"amount", "2"}, {"gameId", "room1"}, {"note", "Play Carrom room1"}, {"logType", "join"}}));
  EXPECT_EQ(main->fields, (F{{"amount", "8"}, {"gameId", "room1"}, {"note", "Play Carrom room1"}, {"logType", "join"}}));
  EXPECT_EQ(f.dm().refundDebitAmount, 8);
  EXPECT_EQ(f.dm().refundBonusAmount, 2);

  core::MainMenuUserRefund(f.dm());
  // The server's count is cumulative: two debits and two refunds make four.
  ASSERT_TRUE(f.Answered(4));
  // Reassigning the vector invalidates bonus and main, so they must not be used from here on.
  posts = Posts(*f.server);
  const Post* reverse = Find(posts, "/api/v1/players/reverse");
  const Post* credit = Find(posts, "/api/v1/players/creditBonus");
  ASSERT_TRUE(reverse && credit);
  EXPECT_EQ(reverse->fields, (F{{"amount", "8"}, {"gameId", "room1"}, {"note", "Refund Carrom room1"},
                                {"logType", "refund"}, {"adminCommision", "0"}}));
  EXPECT_EQ(credit->fields, (F{{"amount", "2"}, {"note", "Refund Carrom room1"}, {"logType", "refund"}}));
}

TEST(EntryFee, SplitCasesOnTheWire) {
  struct Case {
    float fee, deduction;
    const char* bonus;
    std::vector<std::pair<std::string, std::string>> sent;  // target, amount
  };
  const std::vector<Case> cases = {
      {0, 2, "5", {}},
      {10, 2, "1", {{"/api/v1/players/debit", "10"}}},
      {10, 10, "10", {{"/api/v1/players/debitBonus", "10"}, {"/api/v1/players/debit", "0"}}},
      {10, 0, "50", {{"/api/v1/players/debit", "10"}}},
  };
  for (const Case& c : cases) {
    MoneyRoom f;
    f.dm().match().entryPaise = core::PaiseOf(c.fee);
    f.dm().match().bonusCutPaise = core::PaiseOf(c.deduction);
    f.dm().playerData.bonus = c.bonus;
    f.Server(RoomFixture::Join("room1", {RoomFixture::User("me")}));
    // For the free entry this waits for zero requests and returns almost at once. The run after it
    // is what would bring an unwanted debit to light.
    ASSERT_TRUE(f.Answered(c.sent.size()));
    f.Run(0.05);
    std::vector<std::pair<std::string, std::string>> got;
    for (const Post& p : Posts(*f.server)) got.emplace_back(p.target, p.fields.at(0).second);
    // Both lists are sorted, so the comparison ignores arrival order but still notices a missing,
    // extra or doubled debit.
    std::sort(got.begin(), got.end());
    auto want = c.sent;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << c.fee << "/" << c.deduction << "/" << c.bonus;
    // The player is seated in all four cases, including the one that costs nothing.
    EXPECT_EQ(f.dm().joinPlayerDatas.size(), 1u);
  }
}

TEST(Winnings, CreditAndLeaderboardAnswersGoToTheLog) {
  MoneyRoom f;
  // Replaces the success answer set up by MoneyRoom for this path, so one call succeeds and the
  // other fails in the same test.
  f.server->Serve(core::money::kLeaderboardPath, {500, "down", "text/plain"});
  const auto mark = RoomFixture::LogMark();
  f.dm().AddAmount(9, "room1", core::WinNote("Carrom", "room1"), "won", 2, "WON");
  f.dm().SendLeaderBoardData("p1", 9, "t1", 1, "room1", core::WinNote("Carrom", "room1"), "[]", "tie");
  ASSERT_TRUE(f.Answered(2));
  EXPECT_TRUE(RoomFixture::Logged(mark, R"({"ok":1})"));
  EXPECT_TRUE(RoomFixture::Logged(mark, "Leader Erro : "));
  const auto posts = Posts(*f.server);
  const Post* credit = Find(posts, "/api/v1/players/credit");
  ASSERT_TRUE(credit);
  EXPECT_EQ(credit->fields.at(0).second, "9");
  // AddAmount is not given a tournament. The t1 here is the one Enter stored in DataManager.
  EXPECT_EQ(credit->fields.at(5), (std::pair<std::string, std::string>{"tournamentId", "t1"}));
  EXPECT_EQ(credit->fields.at(6), (std::pair<std::string, std::string>{"adminCommision", "2"}));
  // The wait panel must not be left open, even though the leaderboard request failed.
  EXPECT_FALSE(core::WaitPanelManager::Instance->IsOpen());
}

}  // namespace
}  // namespace roomtest

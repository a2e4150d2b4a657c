// Computer players: the name pool, difficulty, room completion and the single opponent's coin toss.
#include <gtest/gtest.h>

#include <cctype>

#include "RoomFixture.h"

namespace roomtest {
namespace {

// Checks how computer players get their names, difficulty and seats. Most tests enter a game on a
// RoomFixture and feed it a join message, so that the player's own record exists, then let the bot
// manager add opponents and read the records back from the data manager. CompleteRoom fills the
// room up to a given size, while SeatOneBot adds a single opponent and tosses for the order. Where
// the fixture's random source is scripted, values are used in the order of the draws, so
// reordering the draws changes the results.
TEST(BotNames, PoolHoldsTheSixListsInOrder) {
  RoomFixture f;
  realtime::BotManager& b = f.bots();
  // The sizes 99, 108, 126, 44, 63 and 50 add up to the 490 of the joined pool, whose order must
  // be the order of this table.
  const std::vector<std::pair<const std::vector<std::string>*, std::size_t>> lists = {
      {&b.botUserName_Muslim, 99}, {&b.botUserName_Christian, 108}, {&b.botUserName_hindu, 126},
      {&b.botUserName_Marathi, 44}, {&b.botUserName_Tamil, 63},    {&b.botUserName_Bengali, 50}};
  std::vector<std::string> expected;
  for (const auto& [list, count] : lists) {
    EXPECT_EQ(list->size(), count);
    expected.insert(expected.end(), list->begin(), list->end());
  }
  EXPECT_EQ(b.botUserName.size(), 490u);
  EXPECT_EQ(b.botUserName, expected);
  const std::vector<std::pair<const std::vector<std::string>*, std::vector<std::string>>> starts = {
      {&b.botUserName_Muslim, {"Aaban", "Aabid"}},  {&b.botUserName_Christian, {"Fabian", "Immanuel"}},
      {&b.botUserName_hindu, {"Laabh", "Aabhas"}},  {&b.botUserName_Marathi, {"Eashan", "Vrushik"}},
      {&b.botUserName_Tamil, {"Khair Udeen"}},      {&b.botUserName_Bengali, {"Tusya Udarchis"}}};
  for (const auto& [list, first] : starts)
    EXPECT_EQ(std::vector<std::string>(list->begin(), list->begin() + static_cast<long>(first.size())), first);
  // Generating again must rebuild the pool; appending to it would give 980 names.
  b.GenerateName();
  EXPECT_EQ(b.botUserName.size(), 490u);
}

TEST(BotNames, MissingOrMalformedFileLeavesTheListsAlone) {
  realtime::BotNameLists lists;
  // One list is filled beforehand to show that a failed load does not clear what is already there.
  lists.tamil = {"kept"};
  EXPECT_FALSE(realtime::LoadBotNames("/nonexistent/names.json", lists));
  EXPECT_EQ(lists.tamil, std::vector<std::string>{"kept"});
}

TEST(BotManager, ComplexitySetsTheDifficulty) {
  RoomFixture f;
  realtime::BotManager& b = f.bots();
  const std::vector<std::pair<int, int>> table = {{3, realtime::Hard}, {2, realtime::Medium}, {1, realtime::Easy},
                                                  {0, realtime::Easy}, {4, realtime::Easy}};
  b.botType = realtime::Medium;
  // Complexity 0 leaves the type as it was, so Medium survives here, and the 0 row of the table
  // ends at Easy only because each row starts from Easy.
  b.SetBotTypeFromComplexity(0);
  EXPECT_EQ(b.botType, realtime::Medium);
  for (const auto& [complexity, type] : table) {
    b.botType = realtime::Easy;
    b.SetBotTypeFromComplexity(complexity);
    EXPECT_EQ(b.botType, type) << complexity;
  }
}

// The cast matters because isalnum is undefined for negative values, which a plain char can hold.
bool IsIdChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

TEST(BotRecipeA, FillsTheMissingSeats) {
  RoomFixture f;
  f.Enter("Snake", 4);
  f.bots().botUser_Profile_URL = {"pic/a", "pic/b"};
  f.Server(RoomFixture::Join("r", {RoomFixture::User("me", 4), RoomFixture::User("u1", 4)}));
  ASSERT_EQ(f.Seats(), (std::vector<int>{1, 2}));
  // The letters come from a to z, then A to Z, then 0 to 9: 61 is the last digit, and 35 is 26 +
  // 9, the tenth capital.
  f.random->next = {61, 0, 35};  // first id letters: '9', 'a', 'J'; the rest take the low end
  ASSERT_TRUE(f.bots().CompleteRoom(4));
  ASSERT_EQ(f.dm().joinPlayerDatas.size(), 4u);
  EXPECT_TRUE(f.bots().isConnectBot);
  // The highest taken seat is 2, so index 2 gives 2 + 2 + 1 = 5 and index 3 gives 6.
  EXPECT_EQ(f.Seats(), (std::vector<int>{1, 2, 5, 6}));  // i + highest seat + 1
  const core::JoinPlayerData& bot = f.dm().joinPlayerDatas[2];
  EXPECT_EQ(bot.userId.substr(0, 3), "9aJ");
  for (const auto& r : {f.dm().joinPlayerDatas[2], f.dm().joinPlayerDatas[3]}) {
    // An id is 24 drawn characters followed by the game's name, here five more.
    ASSERT_EQ(r.userId.size(), 24u + 5u);
    EXPECT_TRUE(std::all_of(r.userId.begin(), r.userId.begin() + 24, IsIdChar)) << r.userId;
    EXPECT_EQ(r.userId.substr(24), "Snake");
    EXPECT_EQ(r.lobbyId, "t1");
    EXPECT_EQ(r.avtar, 1);
    const int balance = std::stoi(r.balance);
    EXPECT_GE(balance, 582);
    EXPECT_LE(balance, 9999);
    // The script has run out by now, so each draw takes its low end: the first picture and the
    // first name, the same for both opponents.
    EXPECT_EQ(r.pPicture, "pic/a");
    EXPECT_EQ(r.userName, "Aaban");
  }
}

TEST(BotRecipeA, DeviceRandomStaysInRangeAndLudoPairTakesSeatThree) {
  RoomFixture f;
  f.Enter("Ludo", 2);
  // This manager is separate from the fixture's, yet it fills the same data manager, where the new
  // record is read below.
  realtime::BotManager fresh;  // the device's random source
  fresh.botUserName = {"X"};
  fresh.botUser_Profile_URL = {"p"};
  f.Server(RoomFixture::Join("r", {RoomFixture::User("me")}));
  ASSERT_TRUE(fresh.CompleteRoom(2));
  const core::JoinPlayerData& bot = f.dm().joinPlayerDatas[1];
  // The same seat rule applies: index 1 plus highest seat 1 plus 1 gives 3.
  EXPECT_EQ(bot.playerNo, 3);
  EXPECT_EQ(bot.userId.substr(24), "Ludo");
  EXPECT_GE(std::stoi(bot.balance), 582);
  EXPECT_LE(std::stoi(bot.balance), 9999);
}

TEST(BotRecipeA, EmptyPoolsSeatNobody) {
  RoomFixture f;
  f.Enter();
  f.Server(RoomFixture::Join("r", {RoomFixture::User("me")}));
  // The names are loaded but the picture pool is empty, and that alone makes the call fail before
  // any record is added.
  EXPECT_FALSE(f.bots().CompleteRoom(2));  // no pictures yet
  EXPECT_EQ(f.dm().joinPlayerDatas.size(), 1u);
  EXPECT_FALSE(f.bots().isConnectBot);
}

// One row of the toss table: the game entered, the ending of the opponent's id, the scripted toss,
// whether the opponent's record comes first, and the player number and seats expected afterwards.
struct TossCase {
  const char* game;
  const char* suffix;
  int toss;
  bool swapped;
  int playerNo;
  std::vector<int> seats;
};

class BotRecipeB : public ::testing::TestWithParam<TossCase> {};

TEST_P(BotRecipeB, CoinTossDecidesWhoMovesFirst) {
  const TossCase& c = GetParam();
  RoomFixture f;
  f.Enter(c.game);
  f.bots().botUser_Profile_URL = {"pic/a", "pic/b"};
  f.Server(RoomFixture::Join("r", {RoomFixture::User("me")}));
  ASSERT_EQ(f.dm().playerNo, 1);
  // The second name and picture are drawn, since 1 is an index from zero: "Aabid" and "pic/b".
  f.random->next = {7, 1, 1, c.toss};  // avatar, name, picture, toss
  ASSERT_TRUE(f.bots().SeatOneBot(c.suffix));
  EXPECT_TRUE(f.bots().isConnectBot);
  ASSERT_EQ(f.dm().joinPlayerDatas.size(), 2u);
  // For Carrom this gives "mCarrom".
  const std::string botId = std::string("m") + c.suffix;  // "me" without its last character
  const auto& recs = f.dm().joinPlayerDatas;
  // A swap puts the opponent's record at index 0 and the player's at index 1; the contents of both
  // records stay the same.
  const core::JoinPlayerData& bot = c.swapped ? recs[0] : recs[1];
  const core::JoinPlayerData& me = c.swapped ? recs[1] : recs[0];
  EXPECT_EQ(bot.userId, botId);
  EXPECT_EQ(bot.userName, "Aabid");
  EXPECT_EQ(bot.balance, "10");
  EXPECT_EQ(bot.avtar, 7);
  EXPECT_EQ(bot.pPicture, "pic/b");
  EXPECT_EQ(me.userId, "me");
  EXPECT_EQ(me.balance, "50");
  EXPECT_EQ(recs[0].lobbyId, "t1");
  EXPECT_EQ(recs[1].lobbyId, "t1");
  EXPECT_EQ(f.dm().playerNo, c.playerNo);
  EXPECT_EQ(f.Seats(), c.seats);
  if (c.playerNo == 2) {
    // Player number 2 has to lead back to the player's own record, which the swap moved to index
    // 1.
    EXPECT_EQ(recs[core::LocalPosition(f.dm().playerNo)].userId, "me");
  }
}

// A toss of 0 puts the opponent first in Carrom and Ludo, but in TicTacToe a toss of 1 does. When
// Ludo is not swapped, the opponent sits in seat 3 instead of 2.
INSTANTIATE_TEST_SUITE_P(Toss, BotRecipeB,
                         ::testing::Values(TossCase{"Carrom", "Carrom", 0, true, 2, {1, 2}},
                                           TossCase{"Carrom", "Carrom", 1, false, 1, {1, 2}},
                                           TossCase{"Ludo", "Ludo", 0, true, 3, {1, 2}},
                                           TossCase{"Ludo", "Ludo", 1, false, 1, {1, 3}},
                                           TossCase{"TicTacToe", "TicTacToe", 1, true, 2, {1, 2}}));

}  // namespace
}  // namespace roomtest

// Seating on "join": every room-size branch and game type, skipped entries, repeats, positions.
#include <gtest/gtest.h>

#include "RoomFixture.h"

namespace roomtest {
namespace {

// Sends join messages to a RoomFixture and checks the seats, the local player number and the size
// flags they leave behind. The table covers one join per row: SeatingBranches presets the player
// number, builds the users, delivers the message and compares the results. The tests after it
// cover what a row can't hold, such as an open lobby, malformed entries or a second join. In each
// test Enter comes first, then the join, then the checks.
struct SeatCase {
  const char* what;
  const char* game;
  // JSON rather than int, so a row can send the size as text or as a fraction; both of those rows
  // expect no seats and number 0.
  ordered_json maxp;
  int users;
  // A value other than 0 acts as a seat from an earlier join: the row starting at 1 stays at 1
  // with two users, and its two-player flag stays false.
  int startPlayerNo;
  int playerNo;
  std::vector<int> seats;
  bool two, four;
};

class SeatingBranches : public ::testing::TestWithParam<SeatCase> {};

TEST_P(SeatingBranches, SeatsAndPlayerNumber) {
  const SeatCase& c = GetParam();
  RoomFixture f;
  f.Enter(c.game);
  f.dm().playerNo = c.startPlayerNo;
  std::vector<ordered_json> users;
  // The local user goes last, so with three users the ids are u0, u1 and me, and a number that
  // counts entries comes out as 3.
  for (int i = 0; i < c.users; ++i) users.push_back(RoomFixture::User(i + 1 == c.users ? "me" : "u" + std::to_string(i), c.maxp));
  f.Server(RoomFixture::Join("room1", users));
  EXPECT_EQ(f.dm().playerNo, c.playerNo);
  EXPECT_EQ(f.Seats(), c.seats);
  EXPECT_EQ(f.dm().isTwoPlayer, c.two);
  EXPECT_EQ(f.dm().isFourPlayer, c.four);
  EXPECT_EQ(f.sio().roomid, "room1");
}

INSTANTIATE_TEST_SUITE_P(
    Join, SeatingBranches,
    ::testing::Values(
        SeatCase{"carrom second to join", "Carrom", 2, 2, 0, 2, {1, 2}, true, false},
        SeatCase{"carrom first to join", "Carrom", 2, 1, 0, 1, {1}, true, false},
        SeatCase{"carrom seat kept on a later join", "Carrom", 2, 2, 1, 1, {1, 2}, false, false},
        SeatCase{"pool third entry still seat 2", "Pool", 2, 3, 0, 3, {1, 2, 2}, true, false},
        SeatCase{"chess", "Chess", 2, 2, 0, 2, {1, 2}, true, false},
        SeatCase{"ludo pair takes seats 1 and 3", "Ludo", 2, 2, 0, 3, {1, 3}, true, false},
        SeatCase{"ludo alone", "Ludo", 2, 1, 0, 1, {1}, true, false},
        SeatCase{"other game counts up", "Snake", 2, 3, 0, 3, {1, 2, 3}, true, false},
        SeatCase{"four seats", "Snake", 4, 3, 0, 3, {1, 2, 3}, false, true},
        SeatCase{"four seats ludo pair", "Ludo", 4, 2, 0, 1, {1, 2}, false, true},
        SeatCase{"four seats take at most five entries", "Snake", 4, 7, 0, 7, {1, 2, 3, 4, 5}, false, true},
        SeatCase{"five seats from 0", "Snake", 5, 3, 0, 0, {0, 1, 2}, false, false},
        SeatCase{"six seats need the lobby", "Snake", 6, 3, 0, 0, {}, false, false},
        SeatCase{"unknown size", "Carrom", 3, 2, 0, 0, {}, false, false},
        SeatCase{"size as text seats nobody", "Carrom", "2", 2, 0, 0, {}, false, false},
        SeatCase{"size as a fraction", "Carrom", 2.5, 2, 0, 0, {}, false, false}),
    [](const auto& info) {
      std::string n = info.param.what;
      // Test names may hold only letters, digits and underscores, so "ludo alone" becomes
      // ludo_alone; two rows differing only in punctuation would clash.
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(Seating, FiveSeatRoomStopsAtSixRecordsAndLogsTheRest) {
  RoomFixture f;
  f.Enter("Snake");
  std::vector<ordered_json> users;
  for (int i = 0; i < 8; ++i) users.push_back(RoomFixture::User("u" + std::to_string(i), 5));
  const auto mark = RoomFixture::LogMark();
  f.Server(RoomFixture::Join("room5", users));
  EXPECT_EQ(f.dm().joinPlayerDatas.size(), 6u);
  EXPECT_TRUE(RoomFixture::Logged(mark, "Adding failed obj.Count : "));
}

TEST(Seating, SixSeatRoomWithTheLobbyOpenAndItsCountdown) {
  RoomFixture f;
  f.Enter("Snake");
  double countdown = -1;
  realtime::TestSocketIO::lobby.isOpen = [] { return true; };
  realtime::TestSocketIO::lobby.setFirstEntryWaitingTime = [&](double s) { countdown = s; };
  std::vector<ordered_json> users;
  for (int i = 0; i < 8; ++i) users.push_back(RoomFixture::User("u" + std::to_string(i), 6));
  // Only the eighth entry carries the time, while seven seats come out, so the countdown is taken
  // even from an entry beyond the last seat.
  users.back()["waitingTime"] = 17.5;
  f.Server(RoomFixture::Join("room6", users));
  EXPECT_EQ(f.Seats(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(countdown, 17.5);
}

TEST(Seating, EntriesWithoutNameIdOrLobbyAreSkippedOthersSeated) {
  RoomFixture f;
  f.Enter();
  ordered_json noName = RoomFixture::User("a");
  noName.erase("name");
  ordered_json noLobby = RoomFixture::User("b");
  noLobby.erase("lobbyId");
  ordered_json numericId = RoomFixture::User("c");
  numericId["userId"] = 7;
  f.Server(RoomFixture::Join("r", {noName, noLobby, numericId, RoomFixture::User("me")}));
  EXPECT_EQ(f.SeatIds(), std::vector<std::string>{"me"});
  EXPECT_EQ(f.dm().playerNo, 4);  // the count of users, skipped ones included
  // Skipped entries leave no gap: the fourth user is record 0.
  const core::JoinPlayerData& r = f.dm().joinPlayerDatas[0];
  EXPECT_EQ(r.userName, "Nme");
  EXPECT_EQ(r.balance, "50");
  EXPECT_EQ(r.avtar, 3);
  EXPECT_EQ(r.pPicture, "p/me");
  EXPECT_EQ(r.lobbyId, "t1");
  EXPECT_EQ(nlohmann::json::parse(f.sio().userdata).size(), 4u);
}

TEST(Seating, RepeatedJoinKeepsTheFirstRecordAndSeat) {
  RoomFixture f;
  f.Enter();
  f.Server(RoomFixture::Join("r", {RoomFixture::User("me")}));
  ordered_json renamed = RoomFixture::User("me");
  renamed["name"] = "Other";
  // Recounting two users would give number 2; the 1 from the first join stays, and so does the
  // first name.
  f.Server(RoomFixture::Join("r", {renamed, RoomFixture::User("u1")}));
  EXPECT_EQ(f.SeatIds(), (std::vector<std::string>{"me", "u1"}));
  EXPECT_EQ(f.dm().joinPlayerDatas[0].userName, "Nme");
  EXPECT_EQ(f.dm().playerNo, 1);
  // True means the id has no record yet.
  EXPECT_FALSE(f.dm().CheckRoomUser("me"));
  EXPECT_TRUE(f.dm().CheckRoomUser("nobody"));
}

TEST(Seating, PositionConventionFollowsTheLocalSeat) {
  RoomFixture f;
  f.Enter();
  f.Server(RoomFixture::Join("r", {RoomFixture::User("u1"), RoomFixture::User("me")}));
  // The number picks the indexes below: seat 2 gives local position 1, which is me, and opponent
  // position 0, which is u1.
  ASSERT_EQ(f.dm().playerNo, 2);
  EXPECT_EQ(f.dm().joinPlayerDatas[core::LocalPosition(f.dm().playerNo)].userId, "me");
  EXPECT_EQ(f.dm().joinPlayerDatas[core::OpponentPosition(f.dm().playerNo)].userId, "u1");
  EXPECT_EQ(core::LocalPosition(1), 0);
  EXPECT_EQ(core::LocalPosition(3), 0);  // a Ludo second seat is 3: still position 0
  EXPECT_EQ(core::OpponentPosition(1), 1);
}

}  // namespace
}  // namespace roomtest

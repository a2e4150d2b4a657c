// The exact JSON of the carrom messages this phone sends.
#include <gtest/gtest.h>

#include <algorithm>

#include "MatchFixture.h"
#include "carrom/BoardDigest.h"

using namespace carrom;
using namespace carrom::test;

TEST(CarromMessages, ExactJsonOfEachMessage) {
  Match m;
  m.sent.clear();
  m.socket.SendCarromTurn();
  m.socket.SendCarromStrikeMove(0.8f);
  m.socket.SendCarromStrikeAngel(0.3f, -1.2f, 0.0f);
  m.socket.SendCarromStrikeAngelOff();
  m.socket.SendCarromStrikeForce(12.5f, -30.0f, 0.0f);
  m.socket.SendPauseDataCarrom();
  m.socket.SendResumeDataCarrom();
  m.socket.TriggerPucks(12.34f, {{0.1f, 0.2f, 0}, {1, -1, 0.5f}, {0, -1.42f, 0}}, {{0, -1.42f, 0}, {1, 2, 0}, {0.25f, 12.34f, 0}});
  const std::string head = R"({"PlayerID":"me","TournamentID":"t1","PlayerNo":1,)";
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"CarromTurn", head + R"("RoomId":"room1"})"},
      {"CarromStrikeMove", head + R"("SliderPos":0.8,"RoomId":"room1"})"},
      {"CarromStrikeAngel", head + R"("SliderAngleX":0.3,"SliderAngleY":-1.2,"SliderAngleZ":0.0,"RoomId":"room1"})"},
      {"CarromStrikeAngelOff", head + R"("RoomId":"room1"})"},
      {"CarromStrikeForce", head + R"("ForceAngleX":12.5,"ForceAngleY":-30.0,"ForceAngleZ":0.0,"RoomId":"room1"})"},
      {"CarromPause", head + R"("RoomId":"room1"})"},
      {"CarromResume", head + R"("RoomId":"room1"})"},
      {"TriggerPucks",
       head + R"("Timestamp":12.34,"BallData":[{"x":0.1,"y":0.2,"z":0.0},{"x":1.0,"y":-1.0,"z":0.5},)"
              R"({"x":0.0,"y":-1.42,"z":0.0}],"StrikerData":[{"x":0.0,"y":-1.42,"z":0.0},{"x":1.0,"y":2.0,"z":0.0},)"
              R"({"x":0.25,"y":12.34,"z":0.0}],"RoomId":"room1"})"},
  };
  ASSERT_EQ(m.sent.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(m.sent[i].first, expected[i].first);
    EXPECT_EQ(m.sent[i].second.dump(), expected[i].second) << expected[i].first;
  }
}

TEST(CarromMessages, SenderIsReadWhenSending) {
  int playerNo = 2;
  std::string room = "r1";
  std::vector<nlohmann::ordered_json> out;
  CarromSocketManager s([&](const std::string&, const nlohmann::ordered_json& d) { out.push_back(d); },
                        [&] { return CarromSender{"p", "t", playerNo, room}; });
  EXPECT_EQ(s.GetCurrentPlayerNo(), 2);
  s.SendCarromTurn();
  room.clear();  // after leaving the room the id goes out empty
  s.SendCarromTurn();
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0]["RoomId"], "r1");
  EXPECT_EQ(out[0]["PlayerNo"], 2);
  EXPECT_EQ(out[1]["RoomId"], "");
}

TEST(CarromMessages, ReceiveFilter) {
  struct Case {
    const char* what;
    nlohmann::json data;
    bool passes;
  };
  auto msg = [](const char* player, const char* tour, int seat, const char* room) {
    return nlohmann::json{{"PlayerID", player}, {"TournamentID", tour}, {"PlayerNo", seat}, {"RoomId", room}};
  };
  const Case cases[] = {
      {"the other player", msg("them", "t1", 2, "room1"), true},
      {"our own echo", msg("me", "t1", 2, "room1"), false},
      {"our own seat", msg("them", "t1", 1, "room1"), false},
      {"another tournament", msg("them", "t2", 2, "room1"), false},
      {"another room", msg("them", "t1", 2, "room9"), false},
      {"no seat reads as 0", {{"PlayerID", "them"}, {"TournamentID", "t1"}, {"RoomId", "room1"}}, true},
      {"not an object", nlohmann::json::array(), false},
      {"seat of the wrong type", {{"PlayerID", "them"}, {"TournamentID", "t1"}, {"PlayerNo", "2"}, {"RoomId", "room1"}},
       true},
  };
  Match m;  // seat 1, our turn
  for (const Case& c : cases) EXPECT_EQ(m.socket.PassesFilter(c.data), c.passes) << c.what;

  // "CarromTurn" is taken only while it is not our turn.
  const auto turn = msg("them", "t1", 2, "room1");
  m.socket.Handle("CarromTurn", turn);
  EXPECT_EQ(m.gm.playingPlayer, &m.gm.player) << "ignored on our own turn";
  m.gm.NextPlayerTurn();
  ASSERT_FALSE(m.gm.isServer);
  m.socket.Handle("CarromTurn", turn);
  EXPECT_EQ(m.gm.playingPlayer, &m.gm.player) << "the remote player handed the turn back";
  EXPECT_FALSE(m.socket.Handle("SnakeData", turn));
}

TEST(CarromMessages, NothingPassesOffTheCarromScreen) {
  CarromSocketManager s(nullptr, [] { return CarromSender{"me", "t1", 1, "room1"}; });
  EXPECT_FALSE(s.PassesFilter({{"PlayerID", "them"}, {"TournamentID", "t1"}, {"PlayerNo", 2}, {"RoomId", "room1"}}));
}

TEST(CarromMessages, DecodingOfReceivedValues) {
  Match m;
  m.Board(9, 9, true);
  m.gm.NextPlayerTurn();  // the remote player's turn
  const nlohmann::json head = {{"PlayerID", "them"}, {"TournamentID", "t1"}, {"PlayerNo", 2}, {"RoomId", "room1"}};
  auto with = [&](nlohmann::json extra) {
    nlohmann::json d = head;
    d.update(extra);
    return d;
  };
  m.socket.Handle("CarromStrikeMove", with({{"SliderPos", 0.8}}));
  m.socket.Handle("CarromStrikeAngel", with({{"SliderAngleX", 1.2}}));
  m.socket.Handle("CarromStrikeAngelOff", head);
  m.socket.Handle("CarromStrikeForce", with({{"ForceAngleX", "fast"}}));
  EXPECT_EQ(m.port.remote, (std::vector<std::string>{"move 0.800000", "angel", "angel off", "force"}));

  m.socket.Handle("TriggerPucks", with({{"Timestamp", 3.5},
                                        {"BallData", {{{"x", 1}, {"y", 2}}, {{"x", 3}, {"y", 4}, {"z", 5}}, {}}},
                                        {"StrikerData", {{{"x", 0.5}}, {}, {{"x", 2}, {"y", 3.5}}}}}));
  ASSERT_EQ(m.gm.receivedData.count(3.5f), 1u);
  const auto& [balls, striker] = m.gm.receivedData[3.5f];
  ASSERT_EQ(balls.size(), 3u);
  EXPECT_EQ(balls[0].y, 2.0f);
  EXPECT_EQ(balls[0].z, 0.0f) << "a missing number reads as 0";
  EXPECT_EQ(balls[1].z, 5.0f);
  EXPECT_EQ(striker.size(), 3u);
  EXPECT_TRUE(m.gm.startMovement);
  EXPECT_EQ(m.port.armed, 2) << "by the force, and again by the state";

  m.socket.Handle("GoalPucks", {{"PlayerID", "them"}, {"TournamentID", "t1"}, {"RoomId", "room1"}, {"pottedPuck", 69}});
  m.socket.Handle("GoalPucks", with({{"pottedPuck", 3}}));
  m.socket.Handle("GoalPucks", with({{"pottedPuck", 40}}));
  ASSERT_EQ(m.gm.goaledColors.size(), 2u);
  EXPECT_EQ(m.gm.goaledColors[0].color, Color::STRIKER_COLOR);
  EXPECT_EQ(m.gm.goaledColors[1].gameObject, m.gm.pucks[3].gameObject);
  EXPECT_TRUE(m.port.Logged("Opponent goaled"));
  EXPECT_TRUE(m.port.Logged("Goaled Colour = WHITE"));
}

// The watching phone may still be settling the remote shot when the shooter's hand-over arrives
// (its copies of the pieces run on after the last state). The turn waits for the settling, so the
// verdict and any penalty fall on the player who shot.
TEST(CarromMessages, HandOverArrivingBeforeTheRemoteShotSettledWaitsForIt) {
  const nlohmann::json head = {{"PlayerID", "them"}, {"TournamentID", "t1"}, {"PlayerNo", 2}, {"RoomId", "room1"}};
  struct Case {
    const char* what;
    bool strikerPocketed;  // a foul: the verdict comes three seconds after the settling
  } cases[] = {{"plain miss", false}, {"striker in a pocket", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Match m;
    m.Board(9, 9, true);
    m.gm.NextPlayerTurn();  // the remote player's turn
    m.gm.opponentPlayer.score = 2;
    m.socket.Handle("CarromStrikeForce", head);
    m.socket.Handle("CarromTurn", head);
    EXPECT_EQ(m.gm.playingPlayer, &m.gm.opponentPlayer) << "the shot has not settled here yet";
    if (c.strikerPocketed) m.Pocket(Color::STRIKER_COLOR);
    m.gm.RoundComplete();
    if (c.strikerPocketed) {
      EXPECT_EQ(m.gm.playingPlayer, &m.gm.opponentPlayer) << "the foul's verdict is still to come";
      m.port.Advance(3.0f);
      EXPECT_EQ(m.gm.opponentPlayer.score, 1) << "the penalty is the shooter's";
      EXPECT_EQ(m.gm.player.score, 0);
    }
    EXPECT_EQ(m.gm.playingPlayer, &m.gm.player) << "the turn passed once settled";
    EXPECT_TRUE(m.gm.isServer);
    EXPECT_EQ(m.Sent("CarromTurn"), 0) << "nothing handed back";
    m.port.Advance(5.0f);
    EXPECT_EQ(m.gm.playingPlayer, &m.gm.player);
    EXPECT_EQ(m.Sent("CarromTurn"), 0);
  }
}

// A hand-over waiting for the remote shot passes the turn inside the settling that a time-out
// starts: the missed turn still falls on the player whose turn ran out.
TEST(CarromMessages, TimeOutSettlingThatPassesAWaitingHandOverChargesTheRemotePlayer) {
  Match m;
  m.Board(9, 9, true);
  m.gm.NextPlayerTurn();  // the remote player's turn
  m.gm.remoteRoundOpen = true;
  m.gm.handOverWaiting = true;
  m.gm.OnTurnTimeEnds(0);
  EXPECT_EQ(m.gm.playingPlayer, &m.gm.player) << "the waiting hand-over passed the turn";
  EXPECT_EQ(m.gm.opponentlifeCounter, 1);
  EXPECT_EQ(m.gm.lifeCounter, 0);
  EXPECT_EQ(m.port.lifeMarkers, (std::vector<std::pair<bool, int>>{{false, 0}}));
}

// "CarromDigest": seat 2 sends its settled board in its own frame; the receiver turns it into
// seat 1's and hands it on, and drops one that is malformed or from the wrong room.
TEST(CarromMessages, DigestGoesOutInTheSendersFrameAndIsReadDefensively) {
  Match two(2);
  two.sent.clear();
  BoardSnapshot board;
  board.pieces = {{Color::WHITE, {0.5f, -0.25f}}, {Color::RED, {0.0f, 0.0f}}};
  board.scores[1] = 3;
  board.redPending[0] = true;
  two.socket.SendCarromDigest(4, "00ff00ff00ff00ff", board);
  ASSERT_EQ(two.sent.size(), 1u);
  EXPECT_EQ(two.sent[0].first, "CarromDigest");
  EXPECT_EQ(two.sent[0].second.dump(),
            R"({"PlayerID":"me","TournamentID":"t1","PlayerNo":2,"Shot":4,"Digest":"00ff00ff00ff00ff","Colors":"WR",)"
            R"("Positions":[{"x":-0.5,"y":0.25,"z":0.0},{"x":0.0,"y":0.0,"z":0.0}],"Scores":[0,3],)"
            R"("RedPending":[true,false],"RedCovered":false,"RoomId":"room1"})");

  // Seat 1 has settled shot 1 with another board; the messages below say shot 1 too.
  Match one(1);
  one.Board(0, 2, false);
  one.gm.NextPlayerTurn();  // the remote player's shot
  one.gm.remoteRoundOpen = true;
  one.gm.RoundComplete();
  ASSERT_EQ(one.gm.settledShots, 1);
  nlohmann::json msg = nlohmann::json::parse(two.sent[0].second.dump());
  msg["PlayerID"] = "them";
  msg["Shot"] = 1;
  auto broken = [&](const char* key, nlohmann::json value) {
    nlohmann::json b = msg;
    b[key] = std::move(value);
    b["Scores"] = {0, 7};  // were one of these taken, the score would show it
    return b;
  };
  for (const auto& b : {broken("Shot", "1"), broken("Colors", "WX"), broken("Colors", "W"), broken("RoomId", "room2"),
                        broken("PlayerID", "me")})
    one.socket.Handle("CarromDigest", b);
  EXPECT_EQ(one.gm.desyncCount, 0);
  one.socket.Handle("CarromDigest", msg);
  EXPECT_EQ(one.gm.desyncCount, 1);
  EXPECT_EQ(std::count_if(one.port.log.begin(), one.port.log.end(),
                          [](const std::string& l) { return l.rfind("Board differs from the shooter's after shot 1", 0) == 0; }),
            1);
  // Taken over in seat 1's frame: the white at (0.5, -0.25), the red, the scores and the red's state.
  ASSERT_EQ(one.gm.pucks.size(), 2u);
  EXPECT_EQ(one.gm.pucks[0].puckcolor, Color::WHITE);
  EXPECT_EQ(one.gm.pucks[1].puckcolor, Color::RED);
  ASSERT_FALSE(one.port.smoothed.empty());
  EXPECT_EQ(one.port.smoothed[one.port.smoothed.size() - 2].p.x, 0.5f);
  EXPECT_EQ(one.port.smoothed[one.port.smoothed.size() - 2].p.y, -0.25f);
  EXPECT_EQ(one.gm.opponentPlayer.score, 3);
  EXPECT_TRUE(one.gm.player.playerPutQueen);
  EXPECT_EQ(one.port.score[false], "3");
  EXPECT_EQ(one.gm.lastDigest, "00ff00ff00ff00ff");
}

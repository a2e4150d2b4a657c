// The exact JSON of the carrom messages this phone sends.
#include <gtest/gtest.h>

#include "MatchFixture.h"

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

// The connection object: outgoing payloads, the event table, bad input, departures and walk-over.
#include <gtest/gtest.h>

#include "FakeMatchPort.h"
#include "RoomFixture.h"
#include "carrom/CarromSocketManager.h"
#include "carrom/OfflineGameManager.h"
#include "core/PrefKeys.h"
#include "realtime/RealtimeObjects.h"

namespace roomtest {
namespace {

// The fixture has already loaded Main once, so the second LoadScene("Main") runs the same builder
// again. Comparing the address taken at the start matters: if the newcomer replaced the old
// object, the count would still be 1 but Instace would differ.
TEST(Channel, LivesOnceSetsScreenSleepAndSurvivesScreens) {
  RoomFixture f;
  realtime::TestSocketIO* first = &f.sio();
  EXPECT_EQ(f.os.screenSleep, engine::ScreenSleep::Never);
  ASSERT_NE(first->socket, nullptr);
  f.app.LoadScene("Carrom");
  f.Frame();
  f.app.LoadScene("Main");  // the screen makes a second copy, which removes itself
  f.Frame();
  f.Frame();
  EXPECT_EQ(realtime::TestSocketIO::Instace, first);
  EXPECT_EQ(f.Count("TestSocketIO"), 1);
  EXPECT_EQ(f.Count("SocketIO"), 1);  // the copy's channel went with it: one connection only
  // Counts alone would not show whether the survivor still points at its own channel. A socket
  // left pointing at the removed copy's component would fail here.
  EXPECT_EQ(first->socket, f.channel().gameObject()->GetComponent<RecordingChannel>());
}

TEST(Channel, ConnectionNoticesOnlyLog) {
  RoomFixture f;
  // The mark is taken after the fixture has started up, so lines logged while the screen was being
  // built cannot satisfy the checks below.
  const auto mark = RoomFixture::LogMark();
  f.channel().Status(realtime::ChannelStatus::Open, "sid1");
  f.channel().Status(realtime::ChannelStatus::Error, "refused");
  f.channel().Status(realtime::ChannelStatus::Close, "transport close");
  EXPECT_TRUE(RoomFixture::Logged(mark, "[SocketIO] Open received===::: open sid1"));
  EXPECT_TRUE(RoomFixture::Logged(mark, "[SocketIO] Error received===::: error refused"));
  EXPECT_TRUE(RoomFixture::Logged(mark, "[SocketIO] Close received===::: close transport close"));
  // An Open notice must not trigger a send by itself. The user id goes out when SendUserId is
  // called, not when the connection opens.
  EXPECT_TRUE(f.channel().sent.empty());
}

TEST(Channel, OutgoingPayloads) {
  RoomFixture f;
  f.Enter();
  // The id is stored with literal quotes to show where they are stripped: associateUserId sends it
  // as stored, while join and gameStart send plain me.
  f.dm().playerData._id = "\"me\"";
  f.prefs.SetString(core::prefkey::kToken, "tok-123456");
  f.prefs.SetString(core::prefkey::kProfileURL, "http://pics/me.png");
  f.dm().SetAvatarValue(4);
  // This hook is a static shared by the whole process. It supplies the waitingTime of the join
  // payload and is cleared again by the fixture's destructor.
  realtime::TestSocketIO::lobby.firstEntryWaitingTime = [] { return 33.0; };
  f.sio().SendUserId();
  f.sio().Joinroom();
  // No join answer has arrived in this test, so roomid is set by hand. Senddata is given no room
  // and takes it from this field.
  f.sio().roomid = "room9";
  f.sio().Senddata("CarromTurn", {{"PlayerID", "me"}});
  f.sio().StartGameBot("room9", "t1");

  const auto& s = f.channel().sent;
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0].event, "associateUserId");
  // Comparing dumped text checks more than the values. ordered_json keeps insertion order, so
  // field order is fixed too, and so are the types: in the join payload balance stays text ("120")
  // while maxp is a number and waitingTime a floating value (33.0).
  EXPECT_EQ(s[0].arg.dump(), R"({"userId":"\"me\"","token":"tok-123456"})");
  EXPECT_EQ(s[1].event, "join");
  EXPECT_EQ(s[1].arg.dump(),
            R"({"userId":"me","name":"Asha","balance":"120","lobbyId":"t1","maxp":2,"avtar":4,)"
            R"("PPicture":"http://pics/me.png","token":"tok-123456","waitingTime":33.0})");
  EXPECT_EQ(s[2].event, "sendToRoom");
  EXPECT_EQ(s[2].arg.dump(), R"({"room":"room9","ev":"CarromTurn","data":{"PlayerID":"me"}})");
  EXPECT_EQ(s[3].event, "gameStart");
  EXPECT_EQ(s[3].arg.dump(), R"({"room":"room9","lobbyId":"t1","userId":"me"})");
}

TEST(Channel, JoinUsesTheDefaultNameAndIsNotSentOnceSeated) {
  RoomFixture f;
  f.Enter();
  // An empty first name makes the join fall back to the default player name, whose quotes are
  // stripped: "Guest42" in quotes goes out as Guest42.
  f.dm().playerData.firstName.clear();
  f.dm().SetDefaultPlayerName("\"Guest42\"");
  f.sio().Joinroom();
  ASSERT_EQ(f.channel().Of("join").size(), 1u);
  EXPECT_EQ(f.channel().Of("join")[0].arg["name"], "Guest42");
  // With no firstEntryWaitingTime hook installed, the field is still sent, with 0.0 in it.
  EXPECT_EQ(f.channel().Of("join")[0].arg["waitingTime"], 0.0);
  // The server's answer seats our own record. From then on Joinroom sends nothing, so the count of
  // join messages stays at 1 after the second call.
  f.Server(RoomFixture::Join("r", {RoomFixture::User("me")}));
  f.sio().Joinroom();
  EXPECT_EQ(f.channel().Of("join").size(), 1u);
}

TEST(Channel, LeaveRoomNamesTheRoomLeftThenResets) {
  RoomFixture f;
  f.Enter();
  // The fee and the play time start out non-zero. Otherwise the zero checks at the end would pass
  // even if LeaveRoom reset neither.
  f.dm().match().entryPaise = core::PaiseOf(10);
  f.sio().playTime = 5;
  f.Server(RoomFixture::Join("room7", {RoomFixture::User("me")}));
  ASSERT_FALSE(f.sio().userdata.empty());
  f.sio().LeaveRoom();
  ASSERT_EQ(f.channel().Of("leave").size(), 1u);
  // The payload has to be built before roomid is cleared. With the steps the other way round the
  // server would be told to leave a room with an empty name.
  EXPECT_EQ(f.channel().Of("leave")[0].arg.dump(), R"({"room":"room7"})");
  EXPECT_EQ(f.sio().roomid, "");
  EXPECT_EQ(f.sio().userdata, "");
  EXPECT_EQ(f.sio().playTime, 0);
  EXPECT_EQ(f.dm().tournamentID, "");
  EXPECT_EQ(f.dm().tourEntryMoney, 0);
  EXPECT_TRUE(f.dm().joinPlayerDatas.empty());
}

TEST(Channel, RemoveQuotesTakesEveryQuote) {
  // Quotes inside the text go as well as the surrounding ones: the six characters "a"b"" shrink to
  // ab.
  EXPECT_EQ(realtime::TestSocketIO::RemoveQuotes(R"("a"b"")"), "ab");
  EXPECT_EQ(realtime::TestSocketIO::RemoveQuotes(""), "");
}

TEST(Dispatch, EventTable) {
  const std::vector<std::pair<const char*, const char*>> table = {
      {"join", "setroomid"},
      {"gameStart", "GameStart"},
      {"leave", "ResetRole"},
      {"disconnect", "ResetRole"},
      {"moveuser", "ResetRole"},
      {"CarromTurn", "SetNextPlayer"},
      {"CarromStrikeMove", "SetStrikeMove"},
      {"CarromStrikeAngel", "SetStrikeAngle"},
      {"CarromStrikeAngelOff", "SetStrikeAngleOff"},
      {"CarromStrikeForce", "SetStrikeForce"},
      {"TriggerPucks", "PucksTrigger"},
      {"GoalPucks", "CarromGoal"},
      {"CarromPause", "CarromPause"},
      {"CarromResume", "CarromResume"},
      {"approved_notify", "PaymentCallBack"},
      {"notification_all", "Noti_all"},
      {"setGameData", "GetRoomData"},
      {"AddBot", "AddRequiredPlayers"},
      {"LaunchGame", "LaunchGame"},
      {"cutmoney", "CutmoneY"},
      {"Gift", "Gift"},
      {"beat", "Beat"},
      {"notification_player", "Noti_player"},
      // Relayed by our own games, ignored when echoed back.
      {"SnakeData", ""},
      {"SnakeDiceData", ""},
      {"SnakeDiceChangeData", ""},
      {"FruitChangeData", ""},
      {"SendGift", ""},
      {"SendGiftMessage", ""},
      {"BubbleShooterSetLevelData", ""},
      {"Join", ""},
      {"", ""},
  };
  RoomFixture f;
  // An empty handler name means the event is ignored. Lookup is case-sensitive, so join has a
  // handler and Join has none, and the three departure names share ResetRole.
  for (const auto& [ev, handler] : table) EXPECT_EQ(f.sio().HandlerName(ev), handler) << ev;
  // A game's names come from its registration alone: without it they are unknown.
  const realtime::TestSocketIO bare;
  EXPECT_EQ(bare.HandlerName("CarromTurn"), "");
  // The object handles join itself, so that name resolves even without a game registry.
  EXPECT_EQ(bare.HandlerName("join"), "setroomid");
}

TEST(Dispatch, QuotedNameDispatchesCapitalisedIsIgnored) {
  RoomFixture f;
  f.Enter();
  const auto mark = RoomFixture::LogMark();
  // The ev text carries its own quotes here. They are removed before the lookup, and the log line
  // shows the bare name too.
  f.Server({{"ev", "\"join\""}, {"data", {{"roomName", "rq"}, {"users", {RoomFixture::User("me")}}}}});
  EXPECT_EQ(f.sio().roomid, "rq");
  EXPECT_TRUE(RoomFixture::Logged(mark, "Events===:::join"));
  // Had this been dispatched, the room would become other and u2 would take a seat. Both checks
  // below therefore have to find the state left by the first message.
  f.Server({{"ev", "Join"}, {"data", {{"roomName", "other"}, {"users", {RoomFixture::User("u2")}}}}});
  EXPECT_EQ(f.sio().roomid, "rq");
  EXPECT_EQ(f.SeatIds(), std::vector<std::string>{"me"});
}

TEST(Dispatch, BadInputIsLoggedAndIgnored) {
  RoomFixture f;
  f.Enter();
  const auto mark = RoomFixture::LogMark();
  const std::vector<std::string> bad = {
      R"({"data":{"roomName":"x","users":[]}})",             // no ev
      R"({"ev":5,"data":{}})",                                // ev not text
      R"({"ev":["join"],"data":{}})",
      R"({"ev":"join","data":"roomName"})",                   // data of the wrong type
      R"({"ev":"join","data":{"roomName":"x","users":{}}})",  // users not a list
      R"({"ev":"join","data":{"roomName":"x","users":[7]}})",
      R"({"ev":"gameStart","data":[1,2]})",
      R"({"ev":"leave","data":null})",
      R"({"ev":"approved_notify","data":{"transaction":"SUCCESS"}})",
      R"({"ev":"CarromTurn","data":"x"})",
      R"({"ev":"join","data":{"roomName":"x","us)",           // truncated
      "",
      "[]",
  };
  // These texts bypass the channel and go straight to the handler. An exception escaping from one
  // of them would fail the test, so each kind of damage has to be caught inside HandelEvents.
  for (const auto& text : bad) f.sio().HandelEvents(text);
  // An event can also arrive with no argument at all, or with a text argument that is cut off.
  // Both take the path through the channel's res handler.
  f.channel().Deliver("res", ordered_json::array());
  f.channel().Deliver("res", ordered_json::array({"{\"ev\":"}));
  // Read once after the whole list, this covers the joins that name room x but carry unusable
  // users, such as an object instead of a list or the number 7 instead of a record.
  EXPECT_TRUE(f.dm().joinPlayerDatas.empty());
  EXPECT_EQ(f.dm().playerNo, 0);
  EXPECT_TRUE(RoomFixture::Logged(mark, "res message without a text ev"));
  EXPECT_TRUE(RoomFixture::Logged(mark, "res message is not a JSON object"));
  EXPECT_TRUE(RoomFixture::Logged(mark, "join without a data object"));
}

TEST(Dispatch, TextArgumentIsParsedAsTheMessage) {
  RoomFixture f;
  f.Enter();
  // dump() turns the message into a JSON string, so the handler receives text that it must parse
  // first, not an object as Server() delivers.
  f.channel().Deliver("res", ordered_json::array({RoomFixture::Join("rt", {RoomFixture::User("me")}).dump()}));
  EXPECT_EQ(f.sio().roomid, "rt");
}

TEST(Dispatch, GameStartReadinessOnlyForOurRoomAndTournament) {
  RoomFixture f;
  f.Enter();
  f.Server(RoomFixture::Join("r1", {RoomFixture::User("me")}));
  std::vector<bool> ready;
  realtime::TestSocketIO::waitingRoom.isOpen = [] { return true; };
  realtime::TestSocketIO::waitingRoom.setTwoPlayerReady = [&](bool r) { ready.push_back(r); };
  auto start = [&](const char* room, const char* lobby, int users) {
    ordered_json list = ordered_json::array();
    for (int i = 0; i < users; ++i) list.push_back(RoomFixture::User("u" + std::to_string(i)));
    f.Server(RoomFixture::Res("gameStart", {{"room", room}, {"lobbyId", lobby}, {"userId", "u0"}, {"users", list}}));
  };
  // Room and tournament are compared after quotes are stripped, so the quoted forms match r1 and
  // t1. With two users this reports true.
  start("\"r1\"", "\"t1\"", 2);
  start("r1", "t1", 1);
  start("r1", "t1", 3);
  start("r2", "t1", 2);
  start("r1", "t2", 2);
  // Five messages give three reports. One user and three users both report false instead of being
  // skipped, while the wrong room and the wrong tournament report nothing.
  EXPECT_EQ(ready, (std::vector<bool>{true, false, false}));
  realtime::TestSocketIO::waitingRoom.isOpen = [] { return false; };
  start("r1", "t1", 2);
  EXPECT_EQ(ready.size(), 3u);
}

TEST(Dispatch, PaymentConfirmationReachesOnlyAnOpenLobby) {
  RoomFixture f;
  int hidden = 0, reloaded = 0;
  bool open = true;
  // The hook reads open through a reference, so the assignment further down closes the lobby
  // without installing a new hook.
  realtime::TestSocketIO::lobby.isOpen = [&] { return open; };
  realtime::TestSocketIO::lobby.hideTransactionProcessingPanel = [&] { ++hidden; };
  realtime::TestSocketIO::lobby.updateUICallAPI = [&] { ++reloaded; };
  auto notify = [&](const char* status) {
    f.Server(RoomFixture::Res("approved_notify", {{"transaction", {{"paymentStatus", status}}}}));
  };
  notify("FAILED");
  // The status is compared with its case, so success in small letters confirms nothing.
  notify("success");
  // Both counters can only grow, so a sum of zero proves that neither hook ran.
  EXPECT_EQ(hidden + reloaded, 0);
  notify("SUCCESS");
  EXPECT_EQ(hidden, 1);
  EXPECT_EQ(reloaded, 1);
  open = false;
  notify("SUCCESS");
  EXPECT_EQ(hidden, 1);
}

TEST(Dispatch, NotificationForAllOnlyLogs) {
  RoomFixture f;
  const auto mark = RoomFixture::LogMark();
  f.Server(RoomFixture::Res("notification_all", {{"title", "hi"}}));
  EXPECT_TRUE(RoomFixture::Logged(mark, "notification_all===:::"));
}

// A two-player carrom room with us in seat 2 and a running match.
struct CarromRoom : RoomFixture {
  carrom::test::FakeMatchPort port;
  // The first function discards outgoing messages. The second builds our identity at the moment it
  // is called, so a test that changes the tournament or the room after construction is seen with
  // the new values.
  carrom::CarromSocketManager socket{[](const std::string&, const nlohmann::ordered_json&) {},
                                     [this] { return carrom::CarromSender{"me", dm().tournamentID, dm().playerNo, sio().roomid}; }};
  // Declared last so that it is destroyed first, before the port and the socket it was built from.
  std::unique_ptr<carrom::OfflineGameManager> match;

  CarromRoom() {
    // Enter has to come before the join, because it sets playerNo to 0 and would wipe the seat
    // number the join gives us.
    Enter();
    Server(Join("room1", {User("u1"), User("me")}));
  }
  // Kept apart from the constructor so that a case can leave the match out. The match starts with
  // the given score, which the walk-over then carries over.
  void StartMatch(int score) {
    match = std::make_unique<carrom::OfflineGameManager>(port, socket);
    match->player.score = score;
  }
  // The departing player's userId is fixed at u1. Tests vary the event name, the users list and
  // the room, the parts that decide whether the message concerns us.
  ordered_json Departure(const char* ev, std::vector<std::string> ids, const char* room = "room1") {
    ordered_json users = ordered_json::array();
    for (const auto& id : ids) users.push_back(User(id));
    return Res(ev, {{"room", room}, {"userId", "u1"}, {"users", users}});
  }
};

TEST(Departure, EachLeaveNameGivesTheWalkOver) {
  for (const char* ev : {"leave", "disconnect", "moveuser"}) {
    // A new room for each name: isOtherPlayLeft and winShown stay set after a walk-over, so a
    // shared room would let the later names pass without doing anything.
    CarromRoom f;
    f.StartMatch(7);
    f.Server(f.Departure(ev, {"me"}));
    EXPECT_TRUE(f.socket.isOtherPlayLeft) << ev;
    // Our score of 7 lands in the first counter although we sit in seat 2, and the second counter
    // is 0.
    EXPECT_EQ(f.socket.playerScoreCnt1, 7) << ev;
    EXPECT_EQ(f.socket.playerScoreCnt2, 0) << ev;
    EXPECT_EQ(f.port.winShown, 1) << ev;
    // After the departure userdata holds the message's users as JSON text, here one record.
    EXPECT_EQ(nlohmann::json::parse(f.sio().userdata).size(), 1u);
  }
}

TEST(Departure, NoWalkOverWhenNotAllConditionsHold) {
  struct Case {
    const char* what;
    std::function<void(CarromRoom&)> setup;
    std::vector<std::string> users;
    const char* room;
  };
  // Each case spoils one condition of the walk-over and leaves the others true, so a failure
  // points at the condition that is no longer checked.
  const std::vector<Case> cases = {
      {"we are not among the users", [](CarromRoom& f) { f.StartMatch(3); }, {"u1"}, "room1"},
      {"no match running", [](CarromRoom&) {}, {"me"}, "room1"},
      {"another room", [](CarromRoom& f) { f.StartMatch(3); }, {"me"}, "room2"},
      {"another game", [](CarromRoom& f) { f.StartMatch(3); f.dm().gameType = "Pool"; }, {"me"}, "room1"},
      {"not a two-player room", [](CarromRoom& f) { f.StartMatch(3); f.dm().isTwoPlayer = false; }, {"me"}, "room1"},
      {"another tournament", [](CarromRoom& f) { f.StartMatch(3); f.dm().tournamentID = "t9"; }, {"me"}, "room1"},
      {"empty users", [](CarromRoom& f) { f.StartMatch(3); }, {}, "room1"},
  };
  for (const Case& c : cases) {
    CarromRoom f;
    // The setup runs after the constructor has seated both players. A changed game or tournament
    // is therefore in place when the departure arrives, but does not disturb the join.
    c.setup(f);
    f.Server(f.Departure("disconnect", c.users, c.room));
    EXPECT_FALSE(f.socket.isOtherPlayLeft) << c.what;
    EXPECT_EQ(f.port.winShown, 0) << c.what;
  }
}

TEST(Departure, LobbyKeepsOnlyOurSeat) {
  CarromRoom f;
  int left = 0;
  realtime::TestSocketIO::lobby.isOpen = [] { return true; };
  realtime::TestSocketIO::lobby.leaveMain = [&] { ++left; };
  // No match is running, so a walk-over cannot interfere. A list holding just u1 leaves the lobby
  // hook alone, and the next message, holding just me, calls it once.
  f.Server(f.Departure("leave", {"u1"}));
  EXPECT_EQ(left, 0);
  f.Server(f.Departure("leave", {"me"}));
  EXPECT_EQ(left, 1);
}

TEST(Dispatch, CarromMessagesReachTheMatch) {
  CarromRoom f;
  f.StartMatch(0);
  f.Server(RoomFixture::Res("CarromStrikeMove", {{"PlayerID", "u1"}, {"TournamentID", "t1"}, {"PlayerNo", 1}, {"SliderPos", 0.5}, {"RoomId", "room1"}}));
  // Same move, but with our own id and seat. It is our message echoed back and must be dropped, so
  // the port sees one remote move, not two.
  f.Server(RoomFixture::Res("CarromStrikeMove", {{"PlayerID", "me"}, {"TournamentID", "t1"}, {"PlayerNo", 2}, {"SliderPos", 0.5}, {"RoomId", "room1"}}));
  ASSERT_EQ(f.port.remote.size(), 1u);
}

}  // namespace
}  // namespace roomtest

namespace roomtest {
namespace {

TEST(RealtimeObjects, MadeOnceAcrossScreens) {
  coretest::AppFixture f;
  engine::MemoryPreferenceStore prefs;
  engine::RecordingOsServices os{f.app.mainQueue()};
  core::DataManagerDef def;
  def.prefs = &prefs;
  // The name list is optional: without the variable the bot manager starts with no names, and the
  // size check below expects 0 instead of 490.
  const char* assets = std::getenv("VANTRELO_ASSETS");
  realtime::RealtimeServices services{"http://127.0.0.1:1", &os, assets ? assets : ""};
  // Both screens use the same builder, so the three loads below ask for the realtime objects three
  // times. Later requests must leave the first set in place.
  for (const char* name : {"Main", "Other"})
    f.Screen(name, [&](engine::App& a) {
      a.CreateObject("DataManager")->AddComponent<core::DataManager>(def);
      realtime::CreateRealtimeObjects(a, services);
    });
  f.app.LoadScene("Main");
  f.Frame();
  f.app.LoadScene("Other");
  f.Frame();
  f.app.LoadScene("Main");
  f.Frame();
  EXPECT_EQ(f.Count("SocketIO"), 1);
  EXPECT_EQ(f.Count("TestSocketIO"), 1);
  EXPECT_EQ(f.Count("BotManager"), 1);
  ASSERT_NE(realtime::TestSocketIO::Instace, nullptr);
  EXPECT_NE(realtime::TestSocketIO::Instace->socket, nullptr);
  EXPECT_EQ(realtime::BotManager::Instance->botUserName.size(), assets ? 490u : 0u);
  EXPECT_EQ(os.screenSleep, engine::ScreenSleep::Never);
}

TEST(RealtimeObjects, ShareTheProgramsMatchContextWithDataManager) {
  coretest::AppFixture f;
  engine::MemoryPreferenceStore prefs;
  core::MatchContext match;
  core::DataManagerDef def;
  def.prefs = &prefs;
  def.match = &match;
  realtime::RealtimeServices services{"http://127.0.0.1:1", nullptr, ""};
  // The same context goes to both sides, to DataManager through its def and to the realtime
  // objects through the services. That is what lets a write on one side be read on the other.
  services.match = &match;
  f.Screen("Main", [&](engine::App& a) {
    a.CreateObject("DataManager")->AddComponent<core::DataManager>(def);
    realtime::CreateRealtimeObjects(a, services);
  });
  f.app.LoadScene("Main");
  f.Frame();
  auto& sio = *realtime::TestSocketIO::Instace;
  // An empty users list seats nobody, yet the room name is still taken over.
  sio.HandelEvents(R"({"ev":"join","data":{"roomName":"r5","users":[]}})");
  EXPECT_EQ(match.roomId, "r5");
  // The flag is set on the bot manager and read from the context, which shows that it is not kept
  // in two places.
  realtime::BotManager::Instance->isConnectBot = true;
  EXPECT_TRUE(match.computerPlayers);
  // The entry and the seat are written straight into the context, then checked through
  // DataManager's names after LeaveRoom. A private copy on either side would show up as a leftover
  // value.
  match.Enter("t1", 10, 18, 0);
  match.seats.push_back({"u1", "N", "5", "t1", 1, 0, ""});
  sio.LeaveRoom();  // the room, the fee and the seats go for every reader at once
  EXPECT_EQ(match.roomId, "");
  EXPECT_EQ(core::DataManager::Instance->tournamentID, "");
  EXPECT_FLOAT_EQ(core::DataManager::Instance->tourEntryMoney, 0);
  EXPECT_TRUE(core::DataManager::Instance->joinPlayerDatas.empty());
}

}  // namespace
}  // namespace roomtest

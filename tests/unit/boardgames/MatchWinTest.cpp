// The match result panel: outcome, texts, credit, leaderboard rows, once per match, and the way out.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "boardgames/MatchWinManager.h"
#include "carrom/CarromScreen.h"
#include "carrom/CarromSocketManager.h"
#include "core/DataManager.h"
#include "core/NameText.h"
#include "core/SoundManager.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/runtime/App.h"
#include "engine/store/MemoryPreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace {

using boardgames::MatchWinManager;

// Records what the result panel asks of its surroundings, so each outcome can be checked as plain
// values. MatchWinHooks built by the fixture write credits, leaderboard reports and room calls
// into vectors instead of sending anything. Activating the panel is what computes the result:
// scores, seats and stakes must be in place first, and texts, credits and reports can be read
// straight afterwards. The later tests show the same match again, register another game, leave
// through the buttons and let a real carrom clock open the panel.
struct Credit {
  float amount;
  std::string room, note, logType;
  float commission;
  std::string status;
};

// Filled by position from the arguments of sendLeaderBoardData. Several neighbours are strings, so
// swapping two members would still compile and mix up their values.
struct Report {
  std::string playerId;
  float amountWon;
  std::string tournamentId;
  int winner;
  std::string gameId, note, players, status;
};

// Made before the app and gone after it.
struct Services {
  engine::RecordingAudioBackend audio;
  engine::MemoryPreferenceStore prefs;
  engine::ui::LayoutLibrary layouts;
};

// One result panel for a two-player match with an entry of 10 and a prize of 18. Tests change
// those values after construction and before Show.
struct ResultFixture : Services {
  engine::ManualClock clock;
  engine::App app{clock};
  std::unique_ptr<carrom::CarromSocketManager> socket;
  std::vector<Credit> credits;
  std::vector<Report> reports;
  std::vector<std::string> roomCalls;  // "clear", then "leave <room at that moment>"
  std::string room = "room9";
  bool bots = false;

  // The scene name tells the panel which game was played. Without withMatch there is no carrom
  // socket object, which is how the tests reach a registered game or a missing match.
  explicit ResultFixture(const std::string& screen = "Carrom", bool withMatch = true) {
    if (withMatch) socket = std::make_unique<carrom::CarromSocketManager>(nullptr, nullptr);
    app.RegisterScene(screen, [this](engine::App& a) {
      core::DataManagerDef def;
      def.prefs = &prefs;
      a.CreateObject("DataManager")->AddComponent<core::DataManager>(def);
      a.CreateObject("SoundManager")->AddComponent<core::SoundManager>(core::SoundManagerDef{&audio, &prefs});
      ASSERT_NE(boardgames::CreateMatchWinPanel(a, layouts, Hooks()), nullptr) << layouts.error();
    });
    app.RegisterScene("Main", [](engine::App& a) { a.CreateObject("Main"); });
    app.LoadScene(screen);
    Frame();
    core::DataManager& d = dm();
    d.isTwoPlayer = true;
    d.playerNo = 1;
    // Our id carries its own double quotes while the seats hold a bare me. The panel has to strip
    // them to find our seat, and the reports expect the bare form.
    d.playerData._id = "\"me\"";
    d.tournamentID = "t1";
    d.match().entryPaise = core::PaiseOf(10);
    d.match().prizePaise = core::PaiseOf(18);
    // The two lobbies differ from each other and from "t1", so a report shows whose row its
    // tournament id was taken from.
    d.joinPlayerDatas = {{"me", "Meenakshi", "", "lobbyA", 1, 0, ""}, {"opp", "Ravi", "", "lobbyB", 2, 0, ""}};
  }

  // The lambdas write into this fixture, so a panel built from them must not outlive it. Tests
  // call this again to give a second panel the same records.
  boardgames::MatchWinHooks Hooks() {
    boardgames::MatchWinHooks h;
    h.roomId = [this] { return room; };
    h.isConnectBot = [this] { return bots; };
    // Empties the room before noting the call. A leave that follows is then recorded as "leave "
    // with nothing behind it, which is how the order of the two is checked.
    h.clearRoom = [this] {
      room.clear();
      roomCalls.push_back("clear");
    };
    h.leaveRoom = [this] { roomCalls.push_back("leave " + room); };
    h.addAmount = [this](float amount, const std::string& r, const std::string& note, const std::string& logType,
                         float commission, const std::string& status) {
      credits.push_back({amount, r, note, logType, commission, status});
    };
    h.sendLeaderBoardData = [this](const std::string& id, float won, const std::string& tournament, int winner,
                                   const std::string& gameId, const std::string& note, const std::string& players,
                                   const std::string& status) {
      reports.push_back({id, won, tournament, winner, gameId, note, players, status});
    };
    return h;
  }

  core::DataManager& dm() { return *core::DataManager::Instance; }
  engine::GameObject* Panel() { return app.FindRoot(boardgames::kMatchWinRoot); }
  MatchWinManager& Manager() { return *Panel()->GetComponent<MatchWinManager>(); }
  void Frame() {
    clock.Advance(1.0 / 30);
    app.Frame();
  }
  // The scores and the left flag go in before the panel is activated, because activation reads
  // them at once; set later, they would change nothing.
  void Show(int mine, int theirs, bool left = false) {
    socket->playerScoreCnt1 = mine;
    socket->playerScoreCnt2 = theirs;
    socket->isOtherPlayLeft = left;
    Panel()->SetActive(true);
  }
  std::string Text(const std::string& path) {
    engine::GameObject* node = app.Find(std::string(boardgames::kMatchWinRoot) + "/" + path);
    EXPECT_NE(node, nullptr) << path;
    auto* t = node ? node->GetComponent<engine::ui::Text>() : nullptr;
    return t ? t->text : "<none>";
  }
  std::string Row(int row, const char* part) { return Text("rows/rowObj (" + std::to_string(row) + ")/" + part); }
  // Reads the node's own switch and not its parents'. The path must exist, since the result of
  // Find is used unchecked.
  bool Active(const std::string& path) {
    return app.Find(std::string(boardgames::kMatchWinRoot) + "/" + path)->activeSelf();
  }
  long Plays(const std::string& clip) const {
    // Copied once so that both iterators belong to the same list. Counts since the last
    // ClearEvents.
    auto played = audio.Played();
    return std::count(played.begin(), played.end(), clip);
  }
};

const std::string kR = "\xE2\x82\xB9";  // ₹

struct RowView {
  const char *rank, *name, *score, *prize;
};

struct OutcomeCase {
  const char* what;
  int playerNo;
  float entry, prize;
  int mine, theirs;
  bool left;
  const char *headline, *line;
  bool effects;
  // Empty when no credit may be sent at all, which is different from a credit of 0.
  std::optional<float> credit;  // with commission below
  float commission;
  // In the order shown on screen, the winner first; a tie lists our player first.
  RowView rows[2];
  const char* reportId;
  float reportAmount;
  const char* reportLobby;
  // 1 when our player wins or ties and 2 when the other one wins. It is not the seat number:
  // winning from the second seat still reports 1.
  int winner;
  const char* status;
};

// The commission is both entries less the prize: 10 + 10 - 18 = 2, and in the last case 9 + 9 - 17
// = 1. A tie pays half the prize, 18 / 2 = 9 or 17 / 2 = 8.5, so fractions must survive into the
// texts. After a loss nothing is credited, yet the report still goes out, naming the opponent, the
// full prize and the opponent's lobby. In the walk-over we win with 4 against 6 because the other
// player left, and that row shows "-" and "Left" in place of a rank and a prize.
const OutcomeCase kOutcomes[] = {
    {"win", 1, 10, 18, 9, 3, false, "Congratulations", "YOU WON ₹18", true, 18.0f, 2,
     {{"1", "Meena...", "9", "₹18"}, {"2", "Ravi", "3", "₹0"}}, "me", 18, "lobbyA", 1, "win"},
    {"tie", 1, 10, 18, 9, 9, false, "Congratulations", "YOU WON ₹9", true, 9.0f, 2,
     {{"1", "Meena...", "9", "₹9"}, {"2", "Ravi", "9", "₹9"}}, "me", 9, "lobbyA", 1, "tie"},
    {"loss", 1, 10, 18, 3, 5, false, "You Lost", "Let's try again", false, std::nullopt, 0,
     {{"1", "Ravi", "5", "₹18"}, {"2", "Meena...", "3", "₹0"}}, "opp", 18, "lobbyB", 2, "loss"},
    {"walk-over with the lower score", 1, 10, 18, 4, 6, true, "Congratulations", "YOU WON ₹18", true, 18.0f, 2,
     {{"1", "Meena...", "4", "₹18"}, {"-", "Ravi", "", "Left"}}, "me", 18, "lobbyA", 1, "win"},
    {"second seat wins", 2, 10, 18, 7, 2, false, "Congratulations", "YOU WON ₹18", true, 18.0f, 2,
     {{"1", "Meena...", "7", "₹18"}, {"2", "Ravi", "2", "₹0"}}, "me", 18, "lobbyA", 1, "win"},
    {"tie on an odd prize", 1, 9, 17, 0, 0, false, "Congratulations", "YOU WON ₹8.5", true, 8.5f, 1,
     {{"1", "Meena...", "0", "₹8.5"}, {"2", "Ravi", "0", "₹8.5"}}, "me", 8.5f, "lobbyA", 1, "tie"},
};

TEST(MatchWinManager, OutcomeTextsCreditAndReport) {
  for (const OutcomeCase& c : kOutcomes) {
    SCOPED_TRACE(c.what);
    ResultFixture f;
    core::DataManager& dm = f.dm();
    dm.playerNo = c.playerNo;
    // Seats are listed in seat order, so playing from the second seat means our entry has to be
    // the second one.
    if (c.playerNo == 2) std::swap(dm.joinPlayerDatas[0], dm.joinPlayerDatas[1]);
    dm.match().entryPaise = core::PaiseOf(c.entry);
    dm.match().prizePaise = core::PaiseOf(c.prize);
    // Starts at 5 to show that a win is added to the sum and does not replace it: 5 + 18 = 23,
    // while a loss leaves 5.
    dm.SetWonMoneyGame(5);
    f.Show(c.mine, c.theirs, c.left);

    EXPECT_EQ(f.Text("rankTxtMain"), c.headline);
    EXPECT_EQ(f.Text("wonTitleMain"), c.line);
    EXPECT_EQ(f.Active("topBlast"), c.effects);
    EXPECT_EQ(f.Active("bottomBlast"), c.effects);
    for (int r = 0; r < 2; ++r) {
      EXPECT_TRUE(f.Active("rows/rowObj (" + std::to_string(r) + ")"));
      EXPECT_EQ(f.Row(r, "rankTxt"), c.rows[r].rank) << "row " << r;
      EXPECT_EQ(f.Row(r, "profileNameTxt"), c.rows[r].name) << "row " << r;
      EXPECT_EQ(f.Row(r, "scoreTxt"), c.rows[r].score) << "row " << r;
      EXPECT_EQ(f.Row(r, "winTxt"), c.rows[r].prize) << "row " << r;
    }
    // The panel has row objects to spare; a two-player result must switch the unused ones off.
    EXPECT_FALSE(f.Active("rows/rowObj (2)"));
    EXPECT_FALSE(f.Active("rows/rowObj (3)"));

    if (c.credit) {
      ASSERT_EQ(f.credits.size(), 1u);
      const Credit& cr = f.credits[0];
      EXPECT_EQ(cr.amount, *c.credit);
      EXPECT_EQ(cr.room, "room9");
      EXPECT_EQ(cr.note, "Win Carrom-room9");
      EXPECT_EQ(cr.logType, "won");
      EXPECT_EQ(cr.commission, c.commission);
      EXPECT_EQ(cr.status, "WON");
      EXPECT_EQ(dm.GetWonMoneyGame(), 5 + *c.credit);
    } else {
      EXPECT_TRUE(f.credits.empty());
      EXPECT_EQ(dm.GetWonMoneyGame(), 5);
    }
    ASSERT_EQ(f.reports.size(), 1u);
    const Report& rp = f.reports[0];
    EXPECT_EQ(rp.playerId, c.reportId);
    EXPECT_EQ(rp.amountWon, c.reportAmount);
    EXPECT_EQ(rp.tournamentId, c.reportLobby);
    EXPECT_EQ(rp.winner, c.winner);
    EXPECT_EQ(rp.gameId, "room9");
    EXPECT_EQ(rp.note, "Win Carrom-room9");
    EXPECT_EQ(rp.status, c.status);
    EXPECT_TRUE(f.socket->isOpenWin);
    // The same sound plays once for every outcome, the loss included.
    EXPECT_EQ(f.Plays("win"), 1);
  }
}

struct JsonCase {
  const char* what;
  int mine, theirs;
  bool left, bots;
  const char* players;
};

// Rows are in the order us, then the opponent, not by rank: in the loss our row comes first with
// 0.0. The computer flag goes to the second row only. After a walk-over that row is blank, with no
// id, name, lobby or room, but it is still sent and still names the game.
const JsonCase kJson[] = {
    {"tie between two people", 9, 9, false, false,
     R"({"matchWinLeaderDatas":[)"
     R"({"userId":"me","userName":"Meenakshi","lobbyId":"lobbyA","roomName":"room9","entryAmount":10.0,)"
     R"("winAmount":9.0,"isBot":false,"gameName":"Carrom"},)"
     R"({"userId":"opp","userName":"Ravi","lobbyId":"lobbyB","roomName":"room9","entryAmount":10.0,)"
     R"("winAmount":9.0,"isBot":false,"gameName":"Carrom"}]})"},
    {"loss to a computer player", 2, 5, false, true,
     R"({"matchWinLeaderDatas":[)"
     R"({"userId":"me","userName":"Meenakshi","lobbyId":"lobbyA","roomName":"room9","entryAmount":10.0,)"
     R"("winAmount":0.0,"isBot":false,"gameName":"Carrom"},)"
     R"({"userId":"opp","userName":"Ravi","lobbyId":"lobbyB","roomName":"room9","entryAmount":10.0,)"
     R"("winAmount":18.0,"isBot":true,"gameName":"Carrom"}]})"},
    {"walk-over in a computer match: the empty row is marked too", 1, 3, true, true,
     R"({"matchWinLeaderDatas":[)"
     R"({"userId":"me","userName":"Meenakshi","lobbyId":"lobbyA","roomName":"room9","entryAmount":10.0,)"
     R"("winAmount":18.0,"isBot":false,"gameName":"Carrom"},)"
     R"({"userId":"","userName":"","lobbyId":"","roomName":"","entryAmount":0.0,)"
     R"("winAmount":0.0,"isBot":true,"gameName":"Carrom"}]})"},
};

TEST(MatchWinManager, LeaderboardRowsAsJson) {
  for (const JsonCase& c : kJson) {
    SCOPED_TRACE(c.what);
    ResultFixture f;
    f.bots = c.bots;
    f.Show(c.mine, c.theirs, c.left);
    ASSERT_EQ(f.reports.size(), 1u);
    EXPECT_EQ(f.reports[0].players, c.players);
    // The panel keeps the rows it sent, and turning them into text again must give the very string
    // the report carried.
    EXPECT_EQ(boardgames::ToJsonText(f.Manager().winDataSend), c.players);
  }
}

TEST(MatchWinManager, BrokenNameFromTheServiceStillReports) {
  ResultFixture f;
  // The byte 0xFF never occurs in valid UTF-8, and a strict JSON writer would refuse the name. A
  // report must go out all the same, so the check stops at the letter before that byte and leaves
  // open what becomes of it.
  f.dm().joinPlayerDatas[1].userName = "R\xFFvi";
  f.Show(1, 0);
  ASSERT_EQ(f.reports.size(), 1u);
  EXPECT_NE(f.reports[0].players.find(R"("userName":"R)"), std::string::npos);
}

TEST(MatchWinManager, NameShortening) {
  struct Case {
    const char *in, *out;
  } cases[] = {
      {"", ""},
      {"Meenaks", "Meenaks"},            // 7: whole
      {"Meenaksh", "Meena..."},          // 8: first 5 and "..."
      {"ÅÅÅÅÅÅÅ", "ÅÅÅÅÅÅÅ"},            // 7 letters of two bytes each
      {"ÅÅÅÅÅÅÅÅ", "ÅÅÅÅÅ..."},          // cut by letters, never inside one
      {"अनुराधा देवी", "अनुरा..."},
  };
  // Letters are counted as code points, so the vowel signs in the last name count one each: five
  // code points are kept there, two of them signs.
  for (const Case& c : cases) EXPECT_EQ(MatchWinManager::UserNameStringManage(c.in), c.out) << c.in;
  // The arguments are the longest length left whole and the number of letters kept when cutting:
  // 14 letters are over 13 and shrink to 10 plus dots, while 13 stay whole.
  EXPECT_EQ(core::ShortName("Abcdefghijklmn", 13, 10), "Abcdefghij...");
  EXPECT_EQ(core::ShortName("Abcdefghijklm", 13, 10), "Abcdefghijklm");
}

TEST(MatchWinManager, ComputedOncePerMatch) {
  ResultFixture f;
  f.Show(9, 3);
  ASSERT_EQ(f.credits.size(), 1u);
  // Tries both ways of showing the result again: calling the computation directly, and hiding and
  // showing the panel.
  f.Manager().MatchDataGet();  // shown again
  f.Panel()->SetActive(false);
  f.Panel()->SetActive(true);
  f.Frame();
  EXPECT_EQ(f.credits.size(), 1u);
  EXPECT_EQ(f.reports.size(), 1u);
  EXPECT_EQ(f.Text("rankTxtMain"), "Congratulations");
  EXPECT_EQ(f.Text("wonTitleMain"), "YOU WON ₹18");
  EXPECT_EQ(f.Row(1, "scoreTxt"), "3");
  // 18 and not 36: a second computation would have added the prize again.
  EXPECT_EQ(f.dm().GetWonMoneyGame(), 18);

  // A second panel of the same match credits nothing either.
  auto* second = boardgames::CreateMatchWinPanel(f.app, f.layouts, f.Hooks());
  ASSERT_NE(second, nullptr);
  // This panel is new and has no memory of its own, so what stops a second payment has to be kept
  // with the match and not in the panel.
  second->SetActive(true);
  EXPECT_EQ(f.credits.size(), 1u);
  EXPECT_EQ(f.reports.size(), 1u);
}

TEST(MatchWinManager, ARegisteredGamePaysThroughTheSameCallsOnce) {
  struct Case {
    const char* what;
    // Our score, the other's, whether the other left, and the outcome. The game decides the
    // outcome itself: the first case is a loss at 60 against 40, so the panel must not derive it
    // from the scores, and row 0 shows the winner's 40.
    boardgames::MatchScores scores;
    std::optional<float> credit;
    const char *rowScore0, *rowPrize1, *status;
  } cases[] = {
      {"loss by lives with the token further ahead", {60, 40, false, boardgames::MatchOutcome::Loss}, std::nullopt, "40",
       "\xE2\x82\xB9" "0", "loss"},
      {"walk-over", {12, 30, true, boardgames::MatchOutcome::Win}, 18.0f, "12", "Left", "win"},
      {"clock tie", {22, 22, false, boardgames::MatchOutcome::Tie}, 9.0f, "22", "\xE2\x82\xB9" "9", "tie"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int asked = 0;
    boardgames::MatchWinManager::RegisterGame("Snake", [&]() -> std::optional<boardgames::MatchScores> {
      // Hands the scores out once and nothing afterwards. A second panel then finds no result to
      // pay, which is how a registered game keeps its match from being booked twice.
      if (asked++ > 0) return std::nullopt;
      return c.scores;
    });
    {
      // Built without a carrom socket, so the result can come only from the registered function.
      ResultFixture f("Snake", false);
      f.Panel()->SetActive(true);
      EXPECT_EQ(f.Manager().gameName, "Snake");
      EXPECT_EQ(f.Row(0, "scoreTxt"), c.rowScore0);
      EXPECT_EQ(f.Row(1, "winTxt"), c.rowPrize1);
      if (c.credit) {
        ASSERT_EQ(f.credits.size(), 1u);
        EXPECT_EQ(f.credits[0].amount, *c.credit);
        EXPECT_EQ(f.credits[0].note, "Win Snake-room9");
        EXPECT_EQ(f.credits[0].commission, 2);
      } else {
        EXPECT_TRUE(f.credits.empty());
      }
      ASSERT_EQ(f.reports.size(), 1u);
      EXPECT_EQ(f.reports[0].status, c.status);
      EXPECT_EQ(f.reports[0].note, "Win Snake-room9");
      // The same match's result shown again pays and reports nothing more.
      auto* second = boardgames::CreateMatchWinPanel(f.app, f.layouts, f.Hooks());
      ASSERT_NE(second, nullptr);
      second->SetActive(true);
      EXPECT_EQ(f.credits.size(), c.credit ? 1u : 0u);
      EXPECT_EQ(f.reports.size(), 1u);
    }
    // The registration is static and its function refers to locals of this loop round, so it is
    // removed before they go. The next test also counts on "Snake" having no registered game.
    boardgames::MatchWinManager::RegisterGame("Snake", nullptr);
  }
}

TEST(MatchWinManager, NothingComputedOutsideATwoPlayerCarromMatch) {
  {
    SCOPED_TRACE("another match screen");
    // A carrom socket exists here, but the scene name is not "Carrom" and no game is registered
    // under it, so its scores are ignored.
    ResultFixture f("Snake");
    f.Show(9, 3);
    EXPECT_EQ(f.Plays("win"), 1);  // the sound whatever the outcome
    EXPECT_FALSE(f.socket->isOpenWin);
    EXPECT_EQ(f.Text("rankTxtMain"), "");
    EXPECT_TRUE(f.credits.empty());
    EXPECT_TRUE(f.reports.empty());
    EXPECT_EQ(f.Manager().gameName, "");
  }
  {
    SCOPED_TRACE("not a two-player match");
    ResultFixture f;
    f.dm().isTwoPlayer = false;
    f.Show(9, 3);
    // The carrom match is marked as finished even though no result is computed, so that mark does
    // not mean a payment was made.
    EXPECT_TRUE(f.socket->isOpenWin);
    EXPECT_TRUE(f.credits.empty());
    EXPECT_TRUE(f.reports.empty());
    EXPECT_FALSE(f.Active("topBlast"));
  }
  {
    SCOPED_TRACE("no match object");
    // Activating the panel must cope with there being no socket object at all.
    ResultFixture f("Carrom", false);
    f.Panel()->SetActive(true);
    EXPECT_TRUE(f.credits.empty());
    EXPECT_TRUE(f.reports.empty());
  }
}

TEST(MatchWinManager, ButtonsResetTheRoomLeaveAndGoToTheLobby) {
  for (const char* button : {"HomeButtonClick", "PayAgainButtonClick"}) {
    SCOPED_TRACE(button);
    ResultFixture f;
    f.Show(9, 3);
    // Drops the win sound and whatever played at the start, so the counts below belong to the
    // button.
    f.audio.ClearEvents();
    auto* b = f.app.Find(std::string(boardgames::kMatchWinRoot) + "/" + button)->GetComponent<engine::ui::Button>();
    ASSERT_TRUE(b->Press());
    EXPECT_EQ(f.Plays("click"), 1);
    EXPECT_EQ(f.dm().tournamentID, "");
    EXPECT_EQ(f.dm().tourEntryMoney, 0);
    EXPECT_TRUE(f.dm().joinPlayerDatas.empty());
    // The room is cleared before leaving, so "leave" names no room.
    EXPECT_EQ(f.roomCalls, (std::vector<std::string>{"clear", "leave "}));
    f.Frame();
    EXPECT_EQ(f.app.sceneName(), "Main");
    // Both buttons lead to the lobby, but only the home button starts the background music.
    EXPECT_EQ(f.Plays("background"), std::string(button) == "HomeButtonClick" ? 1 : 0);
  }
}

// The carrom screen shows the panel when its match clock runs out; the clock then stops, so
// the result is booked once however many frames follow.
TEST(MatchWinManager, CarromClockEndShowsThePanelOnce) {
  // Declared before the clock and the app so that it is destroyed after them; the scene's
  // components use its preferences and layouts.
  Services s;
  engine::ManualClock clock;
  engine::App app(clock);
  std::vector<Credit> credits;
  app.RegisterScene("Carrom", [&](engine::App& a) {
    core::DataManagerDef def;
    def.prefs = &s.prefs;
    a.CreateObject("DataManager")->AddComponent<core::DataManager>(def);
    // Only addAmount is set, so the panel has to work with its other hooks empty.
    boardgames::MatchWinHooks hooks;
    hooks.addAmount = [&](float amount, const std::string&, const std::string&, const std::string&, float,
                          const std::string&) { credits.push_back({amount, "", "", "", 0, ""}); };
    engine::GameObject* panel = boardgames::CreateMatchWinPanel(a, s.layouts, hooks);
    ASSERT_NE(panel, nullptr);
    carrom::CarromScreenConfig cfg;
    ASSERT_TRUE(carrom::LoadCarromLayout(carrom::DefaultCarromLayoutPath(), cfg.layout));
    cfg.playTimeMinutes = 0.05f;  // three seconds
    // Holds a plain pointer to an object the app owns, so it is good only while this scene is
    // loaded.
    cfg.showResult = [panel] { panel->SetActive(true); };
    carrom::CreateCarromScreen(a, cfg);
  });
  app.LoadScene("Carrom");
  // The DataManager is created by the scene builder, so the match can be filled in only after
  // LoadScene, and before the clock runs out.
  core::DataManager& dm = *core::DataManager::Instance;
  dm.isTwoPlayer = true;
  dm.match().entryPaise = core::PaiseOf(10);
  dm.match().prizePaise = core::PaiseOf(18);
  dm.joinPlayerDatas = {{"me", "Me", "", "l", 1, 0, ""}, {"opp", "Opp", "", "l", 2, 0, ""}};
  // 150 frames of a thirtieth make 5 s, about 2 s more than the match clock, leaving some 60
  // frames in which a second booking would show up.
  for (int i = 0; i < 150; ++i) {
    clock.Advance(1.0 / 30);
    app.Frame();
  }
  ASSERT_TRUE(app.FindRoot(boardgames::kMatchWinRoot)->activeSelf());
  auto* headline = app.Find(std::string(boardgames::kMatchWinRoot) + "/rankTxtMain")->GetComponent<engine::ui::Text>();
  EXPECT_EQ(headline->text, "Congratulations");  // 0 to 0 when the clock ran out: a tie
  ASSERT_EQ(credits.size(), 1u);
  // Half of the prize of 18, as for any tie.
  EXPECT_EQ(credits[0].amount, 9.0f);
}

}  // namespace

// The board-game frame and the gift panel on the real room objects: leaving only after the
// confirmation, the switches, the rules pages, the notice, the status check against a loopback
// backend, gifts sent to the room, and gifts from the room shown only when the other seat sent them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RoomFixture.h"
#include "boardgames/GameShellWiring.h"
#include "boardgames/GameUIManager.h"
#include "core/PrefKeys.h"
#include "engine/ui/Button.h"
#include "rewards/GiftScreen.h"

namespace {

using boardgames::GameUIManager;
using nlohmann::ordered_json;
using rewards::GiftScreen;

// Seats "me" second in room1 against "opp", builds the Snake shell on those room objects and lets
// the tests drive it as a player would. Presses go in by node path; results are read from the
// panels, the stored preferences, the messages on the room channel and the requests seen by the
// loopback server. The constructor's order counts: the room is joined and the mode set before the
// scene is loaded, because the shell takes its room and mode from there. Tests with several cases
// build a new ShellRoom for each, so no panel or message carries over.
struct ShellRoom : roomtest::RoomFixture {
  engine::ui::LayoutLibrary layouts;
  std::string rules = "panels/SnakeRules";

  explicit ShellRoom(bool potObjectAvoid = true, int modeType = 0) : RoomFixture(true) {
    games.Register(boardgames::GiftMessages());
    // The same token has to come back as "Bearer tok-abcdef" in the status request.
    prefs.SetString(core::prefkey::kToken, "tok-abcdef");
    Enter("Snake");
    // Seated second in room1; "opp" holds the other seat.
    Server(Join("room1", {User("opp"), User("me")}));
    Frame();
    // Set before the scene loads, since the pot test reads the pot's visibility right after
    // construction.
    dm().modeType = modeType;
    Screen("Snake", [this, potObjectAvoid](engine::App& a) {
      a.CreateObject("Snake");
      boardgames::GameShellConfig c;
      c.gameName = "Snake";
      c.rulesLayout = rules;
      c.potObjectAvoid = potObjectAvoid;
      // A failed ASSERT leaves only this lambda, not the constructor, so the layout error in the
      // message is the first thing to look at when later lines fail.
      ASSERT_NE(boardgames::CreateGameShellFromRealtime(a, layouts, c), nullptr) << layouts.error();
    });
    app.LoadScene("Snake");
    Frame();
  }
  GameUIManager& shell() { return *GameUIManager::Instance; }
  GiftScreen& gifts() { return *GiftScreen::Instance; }
  // False when the path finds nothing, the node has no Button, or the button refuses the press. A
  // frame runs in each case, so callers can read the outcome at once.
  bool Press(const std::string& path) {
    engine::GameObject* n = app.Find(path);
    auto* b = n ? n->GetComponent<engine::ui::Button>() : nullptr;
    const bool pressed = b != nullptr && b->Press();
    Frame();
    return pressed;
  }
  // Looks at the whole chain of parents, so a node inside a closed panel counts as hidden. A path
  // that matches nothing also reads as hidden, so a renamed node can satisfy an EXPECT_FALSE.
  bool Shown(const std::string& path) {
    engine::GameObject* n = app.Find(path);
    return n != nullptr && n->activeInHierarchy();
  }
  std::size_t Leaves() { return channel().Of("leave").size(); }
};

// The leave button asks first; only the confirmation (or the settings' leave) leaves the room,
// which is what hands the other seat its walk-over, and the lobby comes back.
TEST(GameShell, LeavingTakesTheConfirmationThenLeavesTheRoomOnceAndOpensTheLobby) {
  struct Case {
    const char* open;
    const char* panel;
    const char* leave;
  };
  // The two ways out of a match: the home button with its confirmation, and the leave button
  // inside the settings.
  for (const Case c : {Case{"bar/HomeButtonClick", "leaveGameScreenObj", "leaveGameScreenObj/Leave_LeaveGame_ButtonClick"},
                       Case{"bar/SettingButtonClick", "settingScreenObj", "settingScreenObj/Setting_LeaveMatch_ButtonClick"}}) {
    SCOPED_TRACE(c.leave);
    ShellRoom f;
    const std::string root = boardgames::kGameShellRoot + std::string("/");
    EXPECT_FALSE(f.Shown(root + c.panel));
    // Both rounds first open the confirmation and back out, to show that neither asking nor
    // declining sends a "leave".
    ASSERT_TRUE(f.Press(root + "bar/HomeButtonClick"));
    EXPECT_TRUE(f.Shown(root + "leaveGameScreenObj"));
    ASSERT_TRUE(f.Press(root + "leaveGameScreenObj/Leave_KeepPlaying_ButtonClick"));
    EXPECT_FALSE(f.Shown(root + "leaveGameScreenObj"));
    EXPECT_EQ(f.Leaves(), 0u) << "keep playing stays in the room";
    EXPECT_EQ(f.app.sceneName(), "Snake");

    // Raised by hand so that the false expected after leaving proves a reset.
    f.bots().isConnectBot = true;
    ASSERT_TRUE(f.Press(root + c.open));
    EXPECT_TRUE(f.Shown(root + c.panel));
    ASSERT_TRUE(f.Press(root + c.leave));
    f.Frame();
    ASSERT_EQ(f.Leaves(), 1u);
    EXPECT_EQ(f.channel().Of("leave")[0].arg["room"], "room1");
    EXPECT_EQ(f.app.sceneName(), "Main");
    EXPECT_FALSE(f.bots().isConnectBot);
    EXPECT_TRUE(f.sio().roomid.empty());
  }
}

TEST(GameShell, SwitchesShowTheStoredValueAndTwoPressesRestoreIt) {
  for (const std::string& key : {std::string(core::prefkey::kSoundValue), std::string(core::prefkey::kVibrationValue)}) {
    SCOPED_TRACE(key);
    ShellRoom f;
    const bool sound = key == core::prefkey::kSoundValue;
    const std::string button = std::string(boardgames::kGameShellRoot) + "/settingScreenObj/" +
                               (sound ? "settingSoundImg" : "settingVibrationImg");
    // Stored before the settings open, because the picture is compared right after opening. The
    // stored value runs against intuition: 1 is off and 0 is on, so the presses go from 1 (off) to
    // 0 (on) and back to 1 (off).
    f.prefs.SetInt(key, 1);
    ASSERT_TRUE(f.Press(std::string(boardgames::kGameShellRoot) + "/bar/SettingButtonClick"));
    engine::ui::Image* img = sound ? f.shell().settingSoundImg : f.shell().settingVibrationImg;
    ASSERT_NE(img, nullptr);
    const engine::SpriteRef on = sound ? f.shell().settingSoundOn : f.shell().settingVibrationOn;
    const engine::SpriteRef off = sound ? f.shell().settingSoundOff : f.shell().settingVibrationOff;
    // With equal pictures every comparison below would hold whatever the switch did.
    ASSERT_NE(on, off);
    EXPECT_EQ(img->sprite, off) << "a stored 1 shows the off picture";
    ASSERT_TRUE(f.Press(button));
    EXPECT_EQ(img->sprite, on);
    EXPECT_EQ(f.prefs.GetInt(key), 0);
    ASSERT_TRUE(f.Press(button));
    EXPECT_EQ(img->sprite, off);
    EXPECT_EQ(f.prefs.GetInt(key), 1);
  }
}

TEST(GameShell, RulesPagesShowOneAtATimeAndTheArrowsStopAtTheEnds) {
  ShellRoom f;
  GameUIManager& s = f.shell();
  ASSERT_EQ(s.ruleSubScreenObj.size(), 3u);
  const std::string root = boardgames::kGameShellRoot + std::string("/ruleScreenObj/");
  ASSERT_TRUE(f.Press(std::string(boardgames::kGameShellRoot) + "/bar/ListButtonClick"));
  struct Step {
    const char* press;  // null: as opened
    int page;
    bool left, right;
  };
  // The steps share one shell and build on each other, so their order matters. The pages run 0, 1,
  // 2, 1, 0; the left arrow is dead only on page 0 and the right one only on page 2.
  for (const Step st : {Step{nullptr, 0, false, true}, Step{"Rule_Right_ButtonClick", 1, true, true},
                        Step{"Rule_Right_ButtonClick", 2, true, false}, Step{"Rule_Left_ButtonClick", 1, true, true},
                        Step{"Rule_Left_ButtonClick", 0, false, true}}) {
    if (st.press != nullptr) {
      ASSERT_TRUE(f.Press(root + st.press)) << st.press;
    }
    SCOPED_TRACE(st.page);
    EXPECT_EQ(s.ruleScreenNo, st.page);
    // Checks all three pages at each step, so a page left open behind the current one is caught.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.ruleSubScreenObj[static_cast<std::size_t>(i)]->activeSelf(), i == st.page);
    EXPECT_EQ(s.ruleLeftBtn->interactable, st.left);
    EXPECT_EQ(s.ruleRightBtn->interactable, st.right);
  }
  // Reopened after closing: the first page again.
  ASSERT_TRUE(f.Press(root + "Rule_Right_ButtonClick"));
  // Page 1 is showing here, one press after the steps ended on page 0; only that makes the 0 after
  // reopening proof of a reset.
  ASSERT_TRUE(f.Press(root + "Rule_Close_ButtonClick"));
  EXPECT_FALSE(f.Shown(std::string(boardgames::kGameShellRoot) + "/ruleScreenObj"));
  s.OpenRuleScreen();
  EXPECT_EQ(s.ruleScreenNo, 0);
  // A single page: only it shows, and the right arrow stays on.
  s.ruleSubScreenObj.resize(1);
  // Works the pages and arrows out again from the shortened list, with the page number still 0
  // from the reopening.
  s.RuleSubScreenSet();
  EXPECT_FALSE(s.ruleLeftBtn->interactable);
  EXPECT_TRUE(s.ruleRightBtn->interactable);
}

// The pot shows "25" only on a screen that allows it, in a mode 3 tournament.
TEST(GameShell, ThePotShowsOnlyWhereAllowedInModeThree) {
  struct Case {
    bool avoid;
    int mode;
    bool shown;
  };
  // Each of the first two cases fails one condition: mode 3 on a screen that avoids the pot, then
  // a screen that allows it in mode 1. Only the third meets both.
  for (const Case c : {Case{true, 3, false}, Case{false, 1, false}, Case{false, 3, true}}) {
    SCOPED_TRACE(std::to_string(c.avoid) + " " + std::to_string(c.mode));
    ShellRoom f(c.avoid, c.mode);
    // The pot object exists in every case and is merely switched off, so code may use it without
    // asking for the mode.
    ASSERT_NE(f.shell().potObj, nullptr);
    EXPECT_EQ(f.shell().potObj->activeInHierarchy(), c.shown);
    if (c.shown) {
      EXPECT_EQ(f.shell().potTxt->text, "25");
    }
  }
}

TEST(GameShell, TurnSkippedNoticeGoesAfterItsTime) {
  ShellRoom f;
  f.shell().OpenTurnSkip();
  f.Frame();
  ASSERT_TRUE(f.shell().turnSkipScreenObj->activeSelf());
  EXPECT_EQ(f.shell().turnSkipTitleTxt->text, "Turn Skipped");
  EXPECT_EQ(f.shell().turnSkipSubtitleTxt->text, "Third 6 in row, can't be played.\nNext players turn.");
  // Together with the next wait this brackets the notice's life: still up after about 1.6 s, gone
  // by about 1.9 s.
  f.Run(1.6);
  EXPECT_TRUE(f.shell().turnSkipScreenObj->activeSelf());
  f.Run(0.3);
  EXPECT_FALSE(f.shell().turnSkipScreenObj->activeSelf());
}

// Only a room the service says is paid ends the match on this phone.
TEST(GameShell, GameStatusOpensTheLobbyOnlyWhenTheRoomIsPaid) {
  struct Case {
    Reply reply;
    bool lobby;
  };
  const std::string json = "application/json";
  // Another status, a server error and a body that is not JSON all leave the player in the match;
  // a failed check must not end it.
  for (const Case& c : {Case{{200, R"({"success":true,"data":{"status":"paid","gameId":"room1"}})", json}, true},
                        Case{{200, R"({"success":true,"data":{"status":"playing","gameId":"room1"}})", json}, false},
                        Case{{200, R"({"success":true,"data":{"status":"notfound"}})", json}, false},
                        Case{{500, "down", "text/plain"}, false}, Case{{200, "not json", "text/plain"}, false}}) {
    SCOPED_TRACE(c.reply.body);
    ShellRoom f;
    // The reply must be in place before GetGameStatus sends its request.
    f.server->Serve("/api/v1/players/gamestatus", c.reply);
    f.shell().GetGameStatus();
    // Without waiting for the reply, the cases that stay in "Snake" would pass simply because
    // nothing had happened yet.
    ASSERT_TRUE(f.Answered(1));
    f.Frame();
    const auto seen = f.server->Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    // The room id from the join goes out as a form field, not as JSON.
    EXPECT_EQ(seen[0].body, "gameId=room1");
    EXPECT_EQ(seen[0].headers.at("authorization"), "Bearer tok-abcdef");
    EXPECT_EQ(f.app.sceneName(), c.lobby ? "Main" : "Snake");
  }
}

// The picker's buttons in gift order; one press sends one "SendGift" and pops our gift up.
TEST(GameShell, AChosenGiftGoesToTheRoomOnceAndPopsUpBesideOurAvatar) {
  ShellRoom f;
  ASSERT_TRUE(f.Press(std::string(boardgames::kGameShellRoot) + "/bar/GiftButtonClick"));
  ASSERT_TRUE(f.gifts().giftScreenObj->activeSelf());
  // The picker follows the order of this list, so child i of the card parent belongs to gift i.
  // Within a card the children are the name, the price text and the picture, in that order.
  const auto& all = boardgames::MatchGifts();
  engine::GameObject* parent = f.gifts().giftCardParent;
  ASSERT_EQ(parent->childCount(), all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    engine::GameObject* b = parent->GetChild(i);
    EXPECT_EQ(b->GetChild(0)->GetComponent<engine::ui::Text>()->text, all[i].giftName);
    EXPECT_EQ(b->GetChild(1)->GetComponent<engine::ui::Text>()->text, "Free");
    EXPECT_NE(b->GetChild(2)->GetComponent<engine::ui::Image>()->sprite, nullptr);
  }
  // Looked up by id so that reordering the gifts does not break the test; the list has to contain
  // "lemon" for the search to end.
  std::size_t lemon = 0;
  while (all[lemon].giftId != "lemon") ++lemon;
  ASSERT_TRUE(parent->GetChild(lemon)->GetComponent<engine::ui::Button>()->Press());
  f.Frame();
  EXPECT_FALSE(f.gifts().giftScreenObj->activeSelf());
  const auto sent = f.channel().Of("sendToRoom");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].arg, (ordered_json{{"room", "room1"},
                                       {"ev", "SendGift"},
                                       {"data", {{"PlayerID", "me"}, {"TournamentID", "t1"}, {"RoomId", "room1"}, {"GiftId", "lemon"}}}}));
  // Compared as text as well, which pins the member order and spelling that go out.
  EXPECT_EQ(sent[0].arg["data"].dump(), R"({"PlayerID":"me","TournamentID":"t1","RoomId":"room1","GiftId":"lemon"})");
  EXPECT_TRUE(f.gifts().player1GiftObj->activeSelf());
  EXPECT_EQ(f.gifts().player1GiftImg->sprite, f.gifts().PictureOf("lemon"));
  EXPECT_FALSE(f.gifts().player2GiftObj->activeSelf());
}

// The pop-up grows from nothing in 0.75 s; a second gift within 2 s starts it again with its own
// picture, and the first gift's hide still comes 2 s after the first.
TEST(GameShell, ASecondGiftRestartsThePopUpAndTheFirstHideStillHidesIt) {
  ShellRoom f;
  GiftScreen& g = f.gifts();
  g.OpenMyGift("apple");
  f.Frame();
  // After one frame of a 0.75 s growth the scale is still close to zero, so a value under 0.2
  // shows that the animation has just begun.
  EXPECT_LT(g.player1GiftObj->rect.scale.x, 0.2f);
  f.Run(0.8);
  EXPECT_FLOAT_EQ(g.player1GiftObj->rect.scale.x, 1.0f);
  g.OpenMyGift("coin");
  f.Frame();
  EXPECT_LT(g.player1GiftObj->rect.scale.x, 0.2f);
  EXPECT_EQ(g.player1GiftImg->sprite, g.PictureOf("coin"));
  f.Run(1.0);  // 1.85 s after the first gift
  EXPECT_TRUE(g.player1GiftObj->activeSelf());
  // About 2.15 s after the apple but only some 1.3 s after the coin, so it is the first gift's
  // hide that takes the pop-up away.
  f.Run(0.3);
  EXPECT_FALSE(g.player1GiftObj->activeSelf());
  // A gift no card has: an empty picture.
  g.OpenOppGift("rose");
  f.Frame();
  EXPECT_TRUE(g.player2GiftObj->activeSelf());
  EXPECT_EQ(g.player2GiftImg->sprite, nullptr);
}

// Gifts relayed by the room pop up beside the other avatar only from the other seat, of our room
// and tournament, and a numbered gift only when it names us; echoes and lies are dropped.
TEST(GameShell, ARelayedGiftShowsOnlyWhenTheOtherSeatSentItToUs) {
  struct Case {
    const char* what;
    const char* ev;
    ordered_json data;
    const char* shown;  // null: nothing pops up
  };
  const ordered_json gift = {{"PlayerID", "opp"}, {"TournamentID", "t1"}, {"RoomId", "room1"}, {"GiftId", "melon"}};
  // Takes the message by value and changes one member, so the base messages stay intact and each
  // refused case differs from an accepted one in a single point.
  auto with = [](ordered_json d, const char* k, ordered_json v) {
    d[k] = std::move(v);
    return d;
  };
  const ordered_json numbered = {{"SendPlayerID", "opp"}, {"ReceivePlayerID", "me"}, {"RoomId", "room1"}, {"GiftNo", 5},
                                 {"gameName", "Snake"}};
  const std::vector<Case> cases = {
      {"the other seat's gift", "SendGift", gift, "melon"},
      {"our own echo", "SendGift", with(gift, "PlayerID", "me"), nullptr},
      {"another room", "SendGift", with(gift, "RoomId", "room2"), nullptr},
      {"another tournament", "SendGift", with(gift, "TournamentID", "t2"), nullptr},
      {"someone not seated with us", "SendGift", with(gift, "PlayerID", "stranger"), nullptr},
      {"a gift id that is not text", "SendGift", with(gift, "GiftId", 3), nullptr},
      {"a numbered gift to us", "SendGiftMessage", numbered, "plum"},
      {"a numbered gift to someone else", "SendGiftMessage", with(numbered, "ReceivePlayerID", "opp"), nullptr},
      {"a numbered gift from us", "SendGiftMessage", with(numbered, "SendPlayerID", "me"), nullptr},
      {"a number as text", "SendGiftMessage", with(numbered, "GiftNo", "5"), nullptr},
      {"a number no gift has", "SendGiftMessage", with(numbered, "GiftNo", 99), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShellRoom f;
    // Arrives as a message from the server, so it passes the same checks as a gift relayed in a
    // real match.
    f.Server(roomtest::RoomFixture::Res(c.ev, c.data));
    f.Frame();
    EXPECT_EQ(f.gifts().player2GiftObj->activeSelf(), c.shown != nullptr);
    // Holds for our own echo too: our pop-up opens when we send, and opening it again on the echo
    // would show the gift twice.
    EXPECT_FALSE(f.gifts().player1GiftObj->activeSelf());
    if (c.shown != nullptr) {
      EXPECT_EQ(f.gifts().lastOppGift, c.shown);
    }
  }
}

}  // namespace

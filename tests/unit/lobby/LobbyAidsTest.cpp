// The lobby's rules pages, mode list and success pop-up on the real layout, and the display
// aids: pull to refresh, navigation scrolling and the layer aid.
#include <gtest/gtest.h>

#include "core/DataManager.h"
#include "engine/log/DebugLog.h"
#include "engine/runtime/App.h"
#include "engine/store/MemoryPreferenceStore.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "lobby/BBCanvas.h"
#include "lobby/MainMenuManager.h"
#include "lobby/PullRefresh.h"
#include "lobby/ScrollRectAutoScroll.h"
#include "lobby/Tour_Data.h"
#include "lobby/UiBinding.h"

namespace lobby {
namespace {

// Drives the lobby screen, the pull gesture, list scrolling and a screen layer in an app without a
// display, and checks the state they leave behind. Time moves only in RunFor, which advances the
// manual clock one step before each frame, so a test can stop just before or just after a timed
// change. The fixtures inherit this struct and register a scene whose builder creates the objects
// and stores pointers to them, so the scene must be loaded before a test uses those pointers. On
// the lobby layout, actions go through the app and get a frame to take effect, and the results are
// then read back by object path.
struct Headless {
  // Runs one frame per step until the asked time is covered: 0.04 s gives two frames of 0.02 s.
  // The 1e-9 absorbs rounding in the summed steps; without it a sum that ends a hair below the
  // target would add a frame and blur the tests that check just before a deadline.
  void RunFor(double seconds, double step = 0.02) {
    for (double t = 0; t + 1e-9 < seconds; t += step) {
      clock.Advance(step);
      app.Frame();
    }
  }
  // Must stay declared before app, which is constructed from it. Members are built in order and
  // destroyed in reverse, so the clock is there for the app's whole life.
  engine::ManualClock clock;
  engine::App app{clock};
};

// Builds an active record from the fields the tests vary; the id doubles as the name. It sets no
// gameType, so such a record belongs to a mode but names no game until a test adds one.
TournamentData Record(const char* id, int mode, float fee, int players, float minutes) {
  TournamentData t;
  t._id = id;
  t.name = id;
  t.mode = mode;
  t.betAmount = fee;
  t.players = players;
  t.time = minutes;
  t.interval = 5;
  t.active = true;
  t.createdAt = "2026-03-01T10:07:30.000Z";
  return t;
}

// The real "Main" layout with a DataManager and no backend.
class LobbyMain : public ::testing::Test, public Headless {
 protected:
  void SetUp() override {
    // The builder runs again on every load of "Main", which is how the referral test plays several
    // program starts. Each run replaces root and lobby, so pointers taken before a reload belong
    // to the previous screen.
    app.RegisterScene("Main", [this](engine::App& a) {
      a.CreateObject("DataManager")->AddComponent<core::DataManager>(core::DataManagerDef{&prefs});
      root = layouts.InstantiateRoot(a, "Main");
      // A failed ASSERT returns from this lambda only; SetUp carries on and lobby keeps its old
      // value.
      ASSERT_NE(root, nullptr) << layouts.error();
      lobby = root->AddComponent<MainMenuManager>(MainMenuDef{&layouts});
    });
    app.LoadScene("Main");
    RunFor(0.04);
  }
  // A path that leads to no object counts as not shown, and an object that is active itself but
  // sits under an inactive parent does too.
  bool Shown(const char* path) const { return root->Find(path) && root->Find(path)->activeInHierarchy(); }
  // The path must lead to an object with a Button, because the result is dereferenced without a
  // check.
  bool Enabled(const char* path) const { return Part<engine::ui::Button>(root, path)->interactable; }
  // Runs the action through the app and then one frame, so the checks after it see the settled
  // screen. A test that needs the state before that frame calls app.Call directly.
  void Call(std::function<void()> fn) {
    app.Call(fn);
    RunFor(0.02);
  }
  // Live boxes of the mode list (its first child is the message).
  std::vector<engine::GameObject*> Boxes() const {
    std::vector<engine::GameObject*> out;
    auto* list = root->Find("lobbyPanel/lobbyList");
    // A box removed when the list is rebuilt may still be among the children, so destroyed ones
    // are left out of the count. With no children at all the loop does not start.
    for (std::size_t i = 1; i < list->childCount(); ++i)
      if (!list->GetChild(i)->destroyed()) out.push_back(list->GetChild(i));
    return out;
  }

  // Lives in the fixture rather than in the scene, so a value stored during one load of "Main" is
  // still there at the next.
  engine::MemoryPreferenceStore prefs;
  engine::ui::LayoutLibrary layouts;
  engine::GameObject* root = nullptr;
  MainMenuManager* lobby = nullptr;
};

TEST_F(LobbyMain, TheMasterStrikeTileOpensItsScreenInsteadOfATournamentList) {
  // One object is enough here, since only the scene's name and the surviving DataManager are
  // checked.
  app.RegisterScene("MasterStrike", [](engine::App& a) { a.CreateObject("MasterStrike"); });
  // Set beforehand so that a tile press that stored its own name as the game would show up in the
  // last check.
  core::DataManager::Instance->gameType = "Carrom";
  auto* tile = Part<engine::ui::Button>(root, "homeView/GameButtonClick/MasterStrike");
  ASSERT_NE(tile, nullptr);
  Call([tile] { tile->Press(); });
  EXPECT_EQ(app.sceneName(), "MasterStrike");
  // The "MasterStrike" builder creates no DataManager, so this one must have come across from
  // "Main".
  ASSERT_NE(core::DataManager::Instance, nullptr);
  EXPECT_EQ(core::DataManager::Instance->gameType, "Carrom") << "the entered game stays the last tournament game";
}

TEST_F(LobbyMain, RulesPagesStepAndStopAtTheEnds) {
  auto* pages = root->Find("ruleScreenObj/ruleSubScreenObj");
  ASSERT_NE(pages, nullptr);
  const int n = static_cast<int>(pages->childCount());
  // The table needs three pages: both page 1 and page n - 2 are expected to have a neighbour on
  // each side. With two pages, n - 2 would be page 0 and its left button would be off.
  ASSERT_GE(n, 3);
  EXPECT_FALSE(Shown("ruleScreenObj"));
  // The steps run in order on one screen, each starting from the page the previous one left. A
  // second "left" on page 0 and a "right" on the last page must change nothing.
  struct Step {
    const char* action;
    int page;
    bool left, right;
  } steps[] = {{"open", 0, false, true},  {"right", 1, true, true}, {"left", 0, false, true},
               {"left", 0, false, true},  {"end", n - 1, true, false}, {"right", n - 1, true, false},
               {"left", n - 2, true, true}};
  for (const auto& s : steps) {
    const std::string a = s.action;
    if (a == "open") Call([this] { lobby->Tour_Second_RuleButtonClick(); });
    if (a == "right") Call([this] { lobby->Rule_Right_ButtonClick(); });
    if (a == "left") Call([this] { lobby->Rule_Left_ButtonClick(); });
    // From page 0, n - 1 presses reach the last page; the other three must have no effect. With
    // three pages the five presses give 1, 2, 2, 2, 2.
    if (a == "end")
      for (int i = 0; i < n + 2; ++i) Call([this] { lobby->Rule_Right_ButtonClick(); });
    SCOPED_TRACE(a + " to page " + std::to_string(s.page));
    EXPECT_TRUE(Shown("ruleScreenObj"));
    EXPECT_EQ(lobby->ruleScreenNo, s.page);
    // Checks every page, not just the current one, so a page left active under the new one is
    // caught.
    for (int i = 0; i < n; ++i) EXPECT_EQ(pages->GetChild(static_cast<std::size_t>(i))->activeSelf(), i == s.page) << i;
    EXPECT_EQ(Enabled("ruleScreenObj/ruleLeftBtn"), s.left);
    EXPECT_EQ(Enabled("ruleScreenObj/ruleRightBtn"), s.right);
  }
  Call([this] { lobby->Rule_Close_ButtonClick(); });
  EXPECT_FALSE(Shown("ruleScreenObj"));
  // Opening again starts at the first page.
  Call([this] { lobby->Tour_Second_RuleButtonClick(); });
  EXPECT_EQ(lobby->ruleScreenNo, 0);
  EXPECT_TRUE(pages->GetChild(0)->activeSelf());
}

TEST_F(LobbyMain, ModeListBoxesByMode) {
  auto& dm = *core::DataManager::Instance;
  // Reads the first child of the list, which holds the message and is never counted as a box.
  const auto message = [this] { return GetText(root, "lobbyPanel/lobbyList/lobbyObj"); };

  // Nothing in the catalogue yet.
  lobby->tournamentData.clear();
  Call([this] { lobby->Home_CenterButton_Click(2); });
  EXPECT_EQ(dm.modeType, 2);
  EXPECT_TRUE(Shown("lobbyPanel"));
  EXPECT_FALSE(Shown("homeView"));
  EXPECT_TRUE(Shown("lobbyPanel/lobbyList/lobbyObj"));
  EXPECT_EQ(message(), "No Tournament Available...");

  // Three of the four records are mode 1, so the first list has three boxes and "free2" waits for
  // mode 2.
  lobby->tournamentData = {Record("free1", 1, 0, 2, 5), Record("paid1", 1, 10, 4, 10), Record("free2", 2, 0, 2, 3),
                           Record("entered", 1, 0, 2, 5)};
  // Marks the last record as the entered tournament. It costs 0 like "free1", yet its box must not
  // say FREE, so the label depends on this id as well as on the fee.
  dm.tournamentID = "entered";
  Call([this] { lobby->Home_CenterButton_Click(1); });
  EXPECT_FALSE(Shown("lobbyPanel/lobbyList/lobbyObj"));
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  // The texts come from the record: 2 players give "2 vs 2 Battle" and "2 Joined", and 5 minutes
  // are padded to "05min". The fee of 10 on "paid1" leaves the entry text empty.
  struct Want {
    const char* title;
    const char* entry;  // the template's empty text unless shown as free
    const char* time;
    const char* joined;
  } want[] = {{"2 vs 2 Battle", "FREE", "05min", "2 Joined"},
              {"4 vs 4 Battle", "", "10min", "4 Joined"},
              {"2 vs 2 Battle", "", "05min", "2 Joined"}};  // the entered one is not shown as free
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(GetText(boxes[i], "titleTxt"), want[i].title);
    EXPECT_EQ(GetText(boxes[i], "Tour_Second_PlayButtonClick/entryAmount"), want[i].entry);
    EXPECT_EQ(GetText(boxes[i], "timeTxt"), want[i].time);
    EXPECT_EQ(GetText(boxes[i], "joiningPlayers"), want[i].joined);
    EXPECT_EQ(Part<engine::ui::Button>(boxes[i], "Tour_Second_PlayButtonClick"), nullptr) << "no entry from a box";
  }
  // No countdown runs in a box.
  RunFor(2);
  EXPECT_EQ(GetText(boxes[0], "timeTxt"), "05min");

  // Another mode replaces the boxes; a mode without records says so.
  Call([this] { lobby->Home_CenterButton_Click(2); });
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(GetText(Boxes()[0], "Tour_Second_PlayButtonClick/entryAmount"), "FREE");
  Call([this] { lobby->Home_CenterButton_Click(3); });
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(message(), "No Tournament Available...");
  // Only 1, 2 and 3 are modes.
  Call([this] { lobby->Home_CenterButton_Click(4); });
  // The refused 4 leaves the mode of the last accepted click, which was 3.
  EXPECT_EQ(dm.modeType, 3);

  Call([this] { lobby->Lobby_Back_ButtonClick(); });
  EXPECT_FALSE(Shown("lobbyPanel"));
  EXPECT_TRUE(Shown("homeView"));
}

TEST_F(LobbyMain, EachGameScreenListsThatGamesTournaments) {
  // Takes the record by value and returns the changed copy, so a game can be added inside the list
  // below.
  auto game = [](TournamentData t, const char* type) {
    t.gameType = type;
    return t;
  };
  lobby->tournamentData = {game(Record("c1", 1, 0, 2, 3), "Carrom"), game(Record("s1", 2, 5, 2, 5), "Snake"),
                           game(Record("c2", 1, 10, 2, 5), "Carrom"), game(Record("l1", 3, 10, 4, 10), "Ludo"),
                           game(Record("l2", 1, 0, 2, 5), "Ludo")};
  // Reads the ids in card order, so the comparison covers the order of the cards as well as which
  // ones are there.
  const auto cards = [this] {
    std::vector<std::string> ids;
    for (const auto* c : lobby->tour_Datas) ids.push_back(c->id);
    return ids;
  };
  struct Case {
    const char* game;
    std::vector<std::string> ids;
    const char* message;
    int maxPlayer;  // the room size its "join" asks for; 0: left as it was
  } cases[] = {{"Carrom", {"c1", "c2"}, "", 2},
               {"Snake", {"s1"}, "", 2},
               {"Ludo", {"l1", "l2"}, "", 0},  // a game's cards whatever their mode
               {"Rummy", {}, "No Tournament Available...", 0},
               {"Carrom", {"c1", "c2"}, "", 2}};
  auto& dm = *core::DataManager::Instance;
  // The list is never cleared between cases, so each click must replace the cards of the one
  // before. Ending on Carrom again shows that the cards come back and the message goes away after
  // the empty Rummy list.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.game);
    // Reset before each click, so that 0 afterwards means the click left the room size alone and
    // not that an earlier game's 2 was kept.
    dm.maxPlayer = 0;
    dm.isTwoPlayer = false;
    Call([&] { lobby->GameButtonClick(c.game); });
    EXPECT_EQ(dm.maxPlayer, c.maxPlayer);
    EXPECT_EQ(dm.isTwoPlayer, c.maxPlayer == 2);
    EXPECT_EQ(cards(), c.ids);
    EXPECT_EQ(GetText(root, "tournamentSecondObj/tournamentTitle"), c.game);
    EXPECT_EQ(GetText(root, "tournamentSecondObj/message"), c.message);
    // Stepping right needs a second card: on for Carrom's two, off for Snake's one and for Rummy's
    // none.
    EXPECT_EQ(Enabled("tournamentSecondObj/tourRightBtn"), c.ids.size() > 1);
  }
  // A card whose tournament lets computer players in says so, in the player's language.
  lobby->tournamentData[0].bot = true;
  for (const auto& [language, text] : {std::pair{"English", "Computer players may join"},
                                       std::pair{"Hindi", "\u0915\u0902\u092A\u094D\u092F\u0942\u091F\u0930 "
                                                          "\u0916\u093F\u0932\u093E\u0921\u093C\u0940 "
                                                          "\u091C\u0941\u0921\u093C \u0938\u0915\u0924\u0947 "
                                                          "\u0939\u0948\u0902"}}) {
    // Stored before the click because the click builds the cards, and the tag takes its language
    // then.
    prefs.SetString("SelectedLanguage", language);
    Call([this] { lobby->GameButtonClick("Carrom"); });
    ASSERT_EQ(lobby->tour_Datas.size(), 2u);
    EXPECT_TRUE(Shown("tournamentSecondObj/cardRow/card0/computerTag")) << language;
    EXPECT_EQ(GetText(root, "tournamentSecondObj/cardRow/card0/computerTag"), text);
    EXPECT_FALSE(Shown("tournamentSecondObj/cardRow/card1/computerTag")) << "no computer players there";
  }
  // A catalogue that names no game keeps listing by mode, as carrom's list is mode 1.
  lobby->tournamentData = {Record("m1", 1, 0, 2, 3), Record("m2", 2, 0, 2, 3)};
  // With no gameType in either record the list falls back to the mode, so "m1" is listed and the
  // mode 2 record is not.
  Call([this] { lobby->GameButtonClick("Carrom"); });
  EXPECT_EQ(cards(), std::vector<std::string>{"m1"});
}

TEST_F(LobbyMain, SuccessPopupGrowsInAndGoes) {
  // Uses app.Call without the extra frame, because the first check needs the pop-up at scale 0,
  // before the animation has moved it.
  app.Call([this] { lobby->ShowSuccessPopup(); });
  auto* popup = root->Find("parentObj/SuccessPopup");
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->rect.scale.x, 0);
  float largest = 0;
  // Samples each of the twenty frames, 0.4 s in all. The scale passes 1 only for a moment and then
  // settles, so one reading at the end would miss the peak.
  for (int i = 0; i < 20; ++i) {
    RunFor(0.02);
    largest = std::max(largest, popup->rect.scale.x);
  }
  EXPECT_GT(largest, 1.0f) << "the back ease overshoots";
  EXPECT_FLOAT_EQ(popup->rect.scale.x, 1);
  // With the 0.4 s above, this checks at 1.4 s that the pop-up is still there; the next step, at
  // 1.6 s, must find it gone.
  RunFor(1.0);
  EXPECT_FALSE(popup->destroyed());
  RunFor(0.2);
  EXPECT_EQ(root->Find("parentObj/SuccessPopup"), nullptr);
}

TEST_F(LobbyMain, ReferralCodeIsOfferedOnceAfterAFreshInstall) {
  // The fixture's store is a fresh install's: no "OpenReffer" at all.
  auto offered = [this] {
    int n = 0;
    for (auto* panel : MainMenuManager::Instance->screenObj)
      if (panel && !panel->destroyed() && GetText(panel, "title") == "Referral code") ++n;
    return n;
  };
  EXPECT_EQ(offered(), 1);
  // The default of -1 tells a key that was never written from one that holds 0, so this proves the
  // offer stored the 1.
  EXPECT_EQ(prefs.GetInt("OpenReffer", -1), 1);
  for (int start = 0; start < 2; ++start) {
    // Loading the scene again acts as the next program start, because the store keeps its values
    // while the screen is built anew.
    app.LoadScene("Main");
    RunFor(0.04);
    EXPECT_EQ(offered(), 0) << "start " << start + 2;
  }
  // A later e-mail registration asks for it again, once.
  prefs.SetInt("OpenReffer", 0);
  app.LoadScene("Main");
  RunFor(0.04);
  EXPECT_EQ(offered(), 1);
  EXPECT_EQ(prefs.GetInt("OpenReffer"), 1);
}

// --- Pull to refresh ---

class Pull : public ::testing::Test, public Headless {
 protected:
  void SetUp() override {
    app.RegisterScene("Main", [this](engine::App& a) {
      auto* home = a.CreateObject("homeView");
      indicator = home->CreateChild("refreshIndicator");
      spinner = indicator->CreateChild("rotatingImage");
      pull = home->AddComponent<PullRefresh>(indicator, spinner);
      // Only counts, so a test can tell one refresh from none or from two.
      pull->refresh = [this] { ++refreshes; };
    });
    app.LoadScene("Main");
    RunFor(0.02);
  }
  engine::GameObject* indicator = nullptr;
  engine::GameObject* spinner = nullptr;
  PullRefresh* pull = nullptr;
  int refreshes = 0;
};

TEST_F(Pull, ReleaseAfterAPullRefreshesOnce) {
  EXPECT_FALSE(indicator->activeSelf()) << "hidden at its layout position";
  // Touch y grows upwards, so a pull down lowers it: 500 to 300 is a pull of 200, and 500 to 490
  // one of 10. Even the short one refreshes, while moving up or not at all does nothing.
  struct Case {
    const char* name;
    float moveTo;  // y of the finger after starting at 500 (y up)
    bool refresh;
  } cases[] = {{"a long pull", 300, true}, {"a short pull", 490, true}, {"upwards", 650, false}, {"a tap", 500, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    refreshes = 0;
    pull->TouchBegan({0, 500});
    pull->TouchMoved({0, c.moveTo});
    EXPECT_EQ(pull->isPulling(), c.refresh);
    EXPECT_EQ(indicator->activeSelf(), c.refresh);
    if (c.refresh) {
      // The indicator follows the finger one to one up to 100 units: the pull of 10 puts it at 10,
      // the pull of 200 at 100.
      EXPECT_FLOAT_EQ(indicator->rect.anchoredPosition.y, std::min(500 - c.moveTo, 100.0f));
    }
    pull->TouchEnded();
    // The refreshing state starts at the release itself, before any frame has run.
    EXPECT_EQ(pull->isRefreshing(), c.refresh);
    // Up 100 units in 0.2 s, then two seconds of spinning, then the refresh.
    RunFor(2.1);
    // Rise and spin take 2.2 s together, so at 2.1 s the callback must not have run yet. The 0.2 s
    // further down crosses that point.
    EXPECT_EQ(refreshes, 0);
    if (c.refresh) {
      EXPECT_LT(spinner->rect.rotation, -600.0f);
      // A touch while refreshing is ignored.
      pull->TouchBegan({0, 500});
      // This pull of 400 would be long enough on its own. The count must still be 1 at the end, so
      // it neither restarts the running refresh nor queues another.
      pull->TouchMoved({0, 100});
      pull->TouchEnded();
    }
    RunFor(0.2);
    EXPECT_EQ(refreshes, c.refresh ? 1 : 0);
    // Leaves time for the indicator to hide and return to 0, which the next case relies on, and
    // for a second callback to show if there were one.
    RunFor(1.0);
    EXPECT_FALSE(pull->isRefreshing());
    EXPECT_FALSE(indicator->activeSelf());
    EXPECT_FLOAT_EQ(indicator->rect.anchoredPosition.y, 0);
    EXPECT_EQ(refreshes, c.refresh ? 1 : 0);
  }
}

// The drag covers 190 units, far more than the 10 that are enough elsewhere, so only the area test
// can be what stops it. Both of its points lie outside the area.
TEST_F(Pull, OnlyInsideThePullArea) {
  pull->insidePullArea = [](engine::Vec2 p) { return p.y > 0; };
  pull->TouchBegan({0, -10});
  pull->TouchMoved({0, -200});
  EXPECT_FALSE(pull->isPulling());
  pull->TouchEnded();
  // Longer than the 2.2 s a refresh needs, so a late one would be counted.
  RunFor(3);
  EXPECT_EQ(refreshes, 0);
}

// --- Navigation scrolling ---

class AutoScroll : public ::testing::Test, public Headless {
 protected:
  // Each button sits one level below its row, beside a plain label, so the scroller has to search
  // deeper than the content's direct children and pass over objects that are not controls. Call it
  // once per test: buttons is appended to and not cleared. No frame runs here, so a test can
  // choose the selection before the first one.
  void Build(int controls) {
    app.RegisterScene("List", [this, controls](engine::App& a) {
      auto* viewObj = a.CreateObject("list");
      view = viewObj->AddComponent<engine::ui::ScrollView>();
      view->content = viewObj->CreateChild("content");
      top = a.CreateObject("tabs");
      for (int i = 0; i < controls; ++i) {
        auto* row = view->content->CreateChild("row" + std::to_string(i));
        row->CreateChild("label");
        auto* b = row->CreateChild("button");
        b->AddComponent<engine::ui::Button>();
        buttons.push_back(b);
      }
      scroll = viewObj->AddComponent<ScrollRectAutoScroll>();
      scroll->selectOnTop = top;
      // Reads the fixture's member at each call, so a test changes the selection by assigning to
      // selected.
      scroll->selected = [this] { return selected; };
    });
    app.LoadScene("List");
  }
  ScrollRectAutoScroll* scroll = nullptr;
  engine::ui::ScrollView* view = nullptr;
  engine::GameObject* top = nullptr;
  engine::GameObject* selected = nullptr;
  std::vector<engine::GameObject*> buttons;
};

// The target is 1 at the top and 0 at the bottom, in line with 1 - index / (count - 1): index 2 of
// 5 gives 1 - 2/4 = 0.5. A single control, where that would divide by zero, and index -1, for
// nothing selected, both give the top.
TEST(ScrollTarget, IndexOfCount) {
  struct Case {
    int index, count;
    float target;
  } cases[] = {{0, 5, 1}, {2, 5, 0.5f}, {4, 5, 0}, {1, 3, 0.5f}, {0, 1, 1}, {-1, 5, 1}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(ScrollTargetFor(c.index, c.count), c.target) << c.index << "/" << c.count;
}

TEST_F(AutoScroll, JumpsToTheSelectedControlThenFollowsIt) {
  Build(5);
  selected = buttons[2];
  RunFor(0.02);
  // The controls are gathered by the first frame and in row order, which the links and scroll
  // targets depend on.
  ASSERT_EQ(scroll->m_Selectables, buttons);
  // The first frame goes straight to the target; the easing checked further down applies to later
  // changes of selection.
  EXPECT_FLOAT_EQ(view->verticalNormalizedPosition(), 0.5f) << "the third of five sits in the middle";

  // Links: up to the previous control (the first one to selectOnTop), down to the next.
  EXPECT_EQ(scroll->NavigationOf(buttons[0]).selectOnUp, top);
  EXPECT_EQ(scroll->NavigationOf(buttons[0]).selectOnDown, buttons[1]);
  EXPECT_EQ(scroll->NavigationOf(buttons[2]).selectOnUp, buttons[1]);
  EXPECT_EQ(scroll->NavigationOf(buttons[4]).selectOnDown, nullptr);

  // A new selection: the view eases toward it, a share of the distance each frame.
  selected = buttons[4];
  RunFor(0.02);
  const float first = view->verticalNormalizedPosition();
  // A frame of 0.02 s covers a fifth of the distance left: from 0.5 toward 0 that is 0.1, so the
  // view stands at 0.4.
  EXPECT_NEAR(first, 0.5f - 0.5f * 0.2f, 1e-4);
  RunFor(2);
  EXPECT_NEAR(view->verticalNormalizedPosition(), 0, 1e-3);

  // While the pointer is over the view it stays where the player puts it.
  scroll->OnPointerEnter();
  // The last control is still selected and its target is 0, so any following during the next
  // second would pull the view away from 0.8.
  view->SetVerticalNormalizedPosition(0.8f);
  RunFor(1);
  EXPECT_FLOAT_EQ(view->verticalNormalizedPosition(), 0.8f);
  scroll->OnPointerExit();
  // No new selection is needed after the pointer leaves: the view returns to the control that was
  // selected all along.
  RunFor(2);
  EXPECT_NEAR(view->verticalNormalizedPosition(), 0, 1e-3);
}

TEST_F(AutoScroll, SingleControlGetsOnlyTheTopLink) {
  // Nothing is selected in this test, so the control is gathered and linked even without a
  // selection.
  Build(1);
  RunFor(0.02);
  ASSERT_EQ(scroll->m_Selectables.size(), 1u);
  EXPECT_EQ(scroll->NavigationOf(buttons[0]).selectOnUp, top);
  EXPECT_EQ(scroll->NavigationOf(buttons[0]).selectOnDown, nullptr);
}

TEST(ScreenLayer, StartsWithItsAnimatorOff) {
  // Used as a plain object, since this test needs the clock and app but none of the fixtures.
  Headless h;
  BBCanvas* layer = nullptr;
  engine::ui::Animator* animator = nullptr;
  h.app.RegisterScene("Splash", [&](engine::App& a) {
    auto* root = a.CreateObject("Splash");
    auto* child = root->CreateChild("layer");
    animator = child->AddComponent<engine::ui::Animator>();
    // Added after the Animator on the same object, so the layer can find it there, keep it and
    // switch it off.
    layer = child->AddComponent<BBCanvas>();
  });
  h.app.LoadScene("Splash");
  h.RunFor(0.02);
  EXPECT_EQ(layer->animator, animator);
  EXPECT_FALSE(animator->enabled);
  // The layer sits on the child, so the object it keeps here is the one above it, the root of the
  // screen.
  EXPECT_EQ(layer->scaller->name(), "Splash");
}

}  // namespace
}  // namespace lobby

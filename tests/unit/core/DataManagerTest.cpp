// DataManager: single instance, preference accessors, recent games, avatars, tap effect.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "AppFixture.h"
#include "core/DataManager.h"
#include "core/WaitPanelManager.h"
#include "engine/store/MemoryPreferenceStore.h"

namespace {
using core::DataManager;
using core::DataManagerDef;

// Exercises DataManager and WaitPanelManager inside a small app whose screens each create their
// own copy, as repeated screen loads do in the program. DataManagerFixture keeps the preference
// store and the definition; a test changes these first, then calls LoadScene and Frame, and only
// after that reads the instance through dm(). Preference tests compare the accessors with the raw
// store, avatar tests supply a temporary folder and a fake picture loader, and tap tests feed
// pointer events and advance game time.
struct DataManagerFixture : coretest::AppFixture {
  engine::MemoryPreferenceStore prefs;
  DataManagerDef def;

  DataManagerFixture() {
    def.prefs = &prefs;
    def.url = "http://127.0.0.1:1";
    for (const char* name : {"Main", "Carrom", "Archery"}) {
      // Captures the fixture and not a copy of def, so whatever a test puts into def before
      // LoadScene reaches the DataManager built then.
      Screen(name, [this, name](engine::App& a) {
        a.CreateObject(name);
        a.CreateObject("DataManager")->AddComponent<DataManager>(def);
      });
    }
  }
  // Dereferences Instance, so it may be called only after a screen with a DataManager has been
  // loaded.
  DataManager& dm() { return *DataManager::Instance; }
};

TEST(DataManagerLife, OneInstanceSurvivesScreenChanges) {
  DataManagerFixture f;
  f.app.LoadScene("Main");
  f.Frame();
  DataManager* first = DataManager::Instance;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->thisMonthDays, 30);
  // A mark on the first object: together with the pointer comparison below it shows that the same
  // object, with its state, came through both loads.
  first->tournamentID = "t1";
  f.app.LoadScene("Carrom");
  f.Frame();
  f.app.LoadScene("Main");  // its DataManager copy removes itself
  f.Frame();
  EXPECT_EQ(DataManager::Instance, first);
  EXPECT_EQ(DataManager::Instance->tournamentID, "t1");
  EXPECT_EQ(f.Count("DataManager"), 1);
}

TEST(DataManagerPrefs, FreshInstallReadsAndAccessorsShareKeys) {
  DataManagerFixture f;
  f.app.LoadScene("Main");
  f.Frame();
  auto& dm = f.dm();
  EXPECT_EQ(dm.GetLoginValue(), "N");
  EXPECT_EQ(dm.GetRecent1(), "none");
  EXPECT_EQ(dm.GetRecent4(), "none");
  EXPECT_EQ(dm.GetLinkData(), "none");
  EXPECT_EQ(dm.GetPollData(), "none");
  EXPECT_EQ(dm.GetSound(), 0);
  EXPECT_EQ(dm.GetWonMoneyGame(), 0.0f);
  EXPECT_FALSE(dm.IsTokenAvailable());

  dm.SetSound(1);
  dm.SetTouchEffect(1);
  dm.SetWonMoneyGame(12.5f);
  dm.SetDayValue(3, 1);
  dm.SetLoginValue("Y");
  dm.SetPollData("poll7");
  // Read straight from the store, because the key texts are the saved format. Changing one, even
  // the spelling of PolldId, would cut players off from values already saved.
  EXPECT_EQ(f.prefs.GetInt("SoundValue"), 1);
  EXPECT_EQ(f.prefs.GetInt("TouchValue"), 1);
  EXPECT_EQ(f.prefs.GetFloat("WonPlayedGame"), 12.5f);
  EXPECT_EQ(f.prefs.GetString("LoginValue"), "Y");
  EXPECT_EQ(f.prefs.GetString("PolldId"), "poll7");
  // The four day accessors are one key.
  EXPECT_EQ(f.prefs.GetInt("Date3"), 1);
  EXPECT_EQ(dm.GetDayRewardValue(3), 1);
  dm.SetDayRewardValue(3, 2);
  EXPECT_EQ(dm.GetDayValue(3), 2);

  f.prefs.SetString("token", "");
  EXPECT_FALSE(dm.IsTokenAvailable());
  f.prefs.SetString("token", "abc");
  EXPECT_TRUE(dm.IsTokenAvailable());
}

TEST(DataManagerPrefs, SetLinkDataStoresHistoryAndRecentGames) {
  DataManagerFixture f;
  f.app.LoadScene("Main");
  f.Frame();
  auto& dm = f.dm();
  dm.SetRecent1("Old1");
  dm.SetLinkData("none");  // one part: recent games untouched
  EXPECT_EQ(f.prefs.GetString("GameGetLinkData"), "none");
  EXPECT_EQ(dm.GetRecent1(), "Old1");

  std::string history = dm.GetLinkData();
  for (const char* game : {"Carrom", "Snake", "Carrom", "Ludo"}) {
    // SetLinkData takes the whole history, not just the new game, so the caller appends to what is
    // stored: "none", then "none:Carrom", then "none:Carrom:Snake" and so on.
    history = dm.GetLinkData() + ":" + game;
    dm.SetLinkData(history);
  }
  EXPECT_EQ(dm.GetLinkData(), "none:Carrom:Snake:Carrom:Ludo");
  // Recent games are read from the end of the history and a repeated game counts once. From
  // none:Carrom:Snake:Carrom:Ludo come Ludo, Carrom and Snake; the older Carrom is dropped, which
  // leaves "none" for the fourth place.
  EXPECT_EQ(dm.GetRecent1(), "Ludo");
  EXPECT_EQ(dm.GetRecent2(), "Carrom");
  EXPECT_EQ(dm.GetRecent3(), "Snake");
  EXPECT_EQ(dm.GetRecent4(), "none");
}

TEST(DataManagerRecord, MembershipAndDefaultNameFromTheRecord) {
  DataManagerFixture f;
  // Answers 123 only when asked for the range 99 to 998. Other bounds give -1, which would show up
  // in the name checked at the end.
  f.def.random = [](int lo, int hi) { return lo == 99 && hi == 998 ? 123 : -1; };
  f.app.LoadScene("Main");
  f.Frame();
  auto& dm = f.dm();
  dm.playerData.membership = "vip";
  dm.playerData.membership_type = "monthly";
  dm.playerData.membership_expire = "2031-05-06T07:08:09.000Z";
  // The membership fields are derived from playerData and do not follow it by themselves; this
  // call has to come after each change to the record.
  dm.UpdateMembershipStatus();
  EXPECT_TRUE(dm.isPremiumMember);
  EXPECT_EQ(dm.membershipType, "monthly");
  EXPECT_EQ(core::FormatDateTime(dm.membershipExpireDate), "2031-05-06T07:08:09.000Z");
  // The record still holds the type and the 2031 date. Both must be ignored once the membership is
  // not vip, so the derived date goes back to the minimum.
  dm.playerData.membership = "free";
  dm.UpdateMembershipStatus();
  EXPECT_FALSE(dm.isPremiumMember);
  EXPECT_EQ(dm.membershipType, "");
  EXPECT_EQ(dm.membershipExpireDate, core::MinDateTime());

  dm.playerData.phone = "919988776655";
  dm.EnsureDefaultName();
  // "user", then the random 123, then the first five digits of the phone number, 91998.
  EXPECT_EQ(dm.GetDefaultPlayerName(), "user12391998");
}

// Gives each test a folder path of its own, with the process id in the name so that parallel runs
// do not meet. The folder itself does not exist until File or the test creates it, which the
// missing-folder case depends on.
class AvatarFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("vantrelo-core-avatars-" + std::to_string(::getpid()));
    // Clears what an interrupted run with the same process id may have left behind.
    std::filesystem::remove_all(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void File(const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ / name) << bytes;
  }
  // Pictures are faked as files that start with "pic"; the name becomes the sprite name.
  static engine::SpriteRef Load(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::string head;
    in >> head;
    // The content decides, not the extension. A file that cannot be opened leaves head empty and
    // gives null as well.
    if (head.rfind("pic", 0) != 0) return nullptr;
    auto s = std::make_shared<engine::Sprite>();
    s->name = p.filename().string();
    return s;
  }
  std::filesystem::path dir_;
};

TEST_F(AvatarFolder, AvatarsInNameOrderAndStoredSelection) {
  // Written out of name order, so that creation order cannot pass for sorting.
  File("b.png", "pic");
  File("a.png", "pic");
  File("notes.txt", "text");
  File("c.png", "pic");
  DataManagerFixture f;
  f.def.avatarFolder = dir_;
  f.def.loadPicture = &AvatarFolder::Load;
  // Set before the screen loads, because the stored selection is applied when DataManager starts.
  // Index 2 of a, b, c is c.png.
  f.prefs.SetInt("SelectedAvatarIndex", 2);
  f.app.LoadScene("Main");
  f.Frame();
  auto& dm = f.dm();
  ASSERT_EQ(dm.avatars.size(), 3u);
  EXPECT_EQ(dm.avatars[0]->name, "a.png");
  EXPECT_EQ(dm.avatars[2]->name, "c.png");
  ASSERT_NE(dm.selectedAvatarSprite, nullptr);
  EXPECT_EQ(dm.selectedAvatarSprite->name, "c.png");

  dm.LoadSelectedAvatarSprite(0);
  EXPECT_EQ(dm.GetSelectedAvatarSprite()->name, "a.png");
  for (int bad : {3, -2, 100}) {
    // Selects a real avatar first, so the null below must come from the bad index and not from the
    // previous round. 3 is the first index past the end of three avatars.
    dm.LoadSelectedAvatarSprite(0);
    dm.LoadSelectedAvatarSprite(bad);
    EXPECT_EQ(dm.selectedAvatarSprite, nullptr) << bad;
  }
}

TEST_F(AvatarFolder, MissingOrEmptyFolderGivesNoAvatars) {
  // The order matters: the missing folder has to be tried before the second round creates it.
  for (bool create : {false, true}) {
    if (create) std::filesystem::create_directories(dir_);
    DataManagerFixture f;
    f.def.avatarFolder = dir_;
    f.def.loadPicture = &AvatarFolder::Load;
    // Index 0 would be valid with a single picture, so a null sprite shows that the empty list is
    // checked.
    f.prefs.SetInt("SelectedAvatarIndex", 0);
    f.app.LoadScene("Main");
    f.Frame();
    EXPECT_TRUE(f.dm().avatars.empty());
    EXPECT_EQ(f.dm().selectedAvatarSprite, nullptr);
  }
}

// One tap: the screen it happens on, the stored TouchValue, where 0 lets the effect show and 1
// turns it off, and whether a copy is expected.
struct TapCase {
  const char* screen;
  int touchValue;
  bool shows;
};

TEST(DataManagerTap, EffectAtTheTouchedPointForTwoSeconds) {
  const TapCase cases[] = {{"Main", 0, true}, {"Carrom", 0, true}, {"Main", 1, false},
                           {"Archery", 0, false}};
  for (const auto& c : cases) {
    DataManagerFixture f;
    f.prefs.SetInt("TouchValue", c.touchValue);
    f.app.LoadScene(c.screen);
    f.Frame();
    f.app.input().Feed({engine::PointerPhase::Down, {1.5f, -2.0f}, engine::PointerSpace::World});
    f.Frame();
    ASSERT_EQ(f.Count("tapParticles"), c.shows ? 1 : 0) << c.screen << " " << c.touchValue;
    if (!c.shows) continue;
    engine::GameObject* fx = f.app.FindRoot("tapParticles");
    EXPECT_EQ(fx->rect.anchoredPosition, (engine::Vec2{1.5f, -2.0f}));
    // Held pointer: no new copy; the copy goes after 2 s of game time.
    f.Run(1.9, 0.1);
    // Checked at about 1.9 s and again at about 2.1 s, on either side of the 2 s limit, so the
    // rounding of the 0.1 s steps cannot decide the result.
    EXPECT_EQ(f.Count("tapParticles"), 1);
    f.Run(0.2, 0.1);
    EXPECT_EQ(f.Count("tapParticles"), 0);
  }
}

TEST(DataManagerTap, CopyGoneWithItsScreenIsNotTouchedAgain) {
  DataManagerFixture f;
  f.app.LoadScene("Main");
  f.Frame();
  f.app.input().Feed({engine::PointerPhase::Down, {0, 0}, engine::PointerSpace::World});
  f.Frame();
  ASSERT_EQ(f.Count("tapParticles"), 1);
  // Leaves the screen while the copy's timed removal is still pending.
  f.app.LoadScene("Carrom");
  f.Frame();
  EXPECT_EQ(f.Count("tapParticles"), 0);
  f.Run(3, 0.1);  // the delayed removal finds the copy gone (ASan would catch a stale use)
  EXPECT_EQ(f.Count("tapParticles"), 0);
}

TEST(WaitPanel, OneCloseHidesWhateverTheOpensAndOneInstanceLives) {
  coretest::AppFixture f;
  for (const char* name : {"Main", "Carrom"}) {
    f.Screen(name, [](engine::App& a) {
      engine::GameObject* root = a.CreateObject("WaitPanelManager");
      // The panel is in place before the component is added; the manager finds it by itself, as
      // nothing here assigns panelObj.
      root->CreateChild("panelObj")->SetActive(false);
      root->AddComponent<core::WaitPanelManager>();
    });
  }
  f.app.LoadScene("Main");
  f.Frame();
  auto* wait = core::WaitPanelManager::Instance;
  ASSERT_NE(wait, nullptr);
  ASSERT_NE(wait->panelObj, nullptr);
  EXPECT_FALSE(wait->IsOpen());
  // Opened twice and closed once: opens are not counted, so a single close hides the panel however
  // many callers opened it.
  wait->OpenPanel();
  wait->OpenPanel();
  EXPECT_TRUE(wait->IsOpen());
  wait->ClosePanel();
  EXPECT_FALSE(wait->IsOpen());
  EXPECT_FALSE(wait->panelObj->activeSelf());

  f.app.LoadScene("Carrom");
  f.Frame();
  EXPECT_EQ(core::WaitPanelManager::Instance, wait);
  EXPECT_EQ(f.Count("WaitPanelManager"), 1);
  // Opening again after the screen change shows that the surviving manager still has a usable
  // panel.
  wait->OpenPanel();
  EXPECT_TRUE(wait->IsOpen());
}

}  // namespace

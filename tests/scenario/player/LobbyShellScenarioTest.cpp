// The lobby's settings list, its switches, the wallet tab's smaller buttons, the header ring and
// sign-out, against the reference service's own records.
#include <gtest/gtest.h>

#include <fstream>

#include "LobbyFixture.h"
#include "core/BuildContent.h"
#include "core/LocalizationManager.h"
#include "core/LocalizedText.h"
#include "core/PrefKeys.h"
#include "engine/log/DebugLog.h"
#include "lobby/StartupScreens.h"

namespace playertest {
namespace {

// Paths run from the scene root and end in a slash, so a child's name is appended as it is. They
// are char pointers, so joining one to a literal needs std::string around it first.
constexpr const char* kSettings = "Main/settingPanel/";
constexpr const char* kSwitches = "Main/settingPanel/settingSwitches/";

// Ties the fixture's steps into one opened lobby and adds the lookups the tests share. A test sets
// what the lobby must find at its start (preferences, social pages, realPictures) before Open,
// then drives the screens by Press, Type and Frame and reads them back by Shown, SpriteOf and
// Active. What the service holds is read from service.db over a second SQLite connection.
class Shell : public LobbyFixture {
 protected:
  // The order matters: StartService sets the url that SignIn calls, SignIn puts the token on the
  // device, and OpenLobby loads the player's record with it. Rows written by `prepare` are in the
  // file before the service listens, so the lobby's first answers already carry them. The help
  // lists and page texts go in last, because they are stored in dm().
  void Open(const std::function<void(SQLite::Database&)>& prepare = {}) {
    StartService(prepare);
    SignIn("9811100021");
    OpenLobby({});
    core::LoadHelpAndPages(dm(), engine::ui::AssetDir());
  }
  std::string SpriteOf(const std::string& path) {
    auto* img = Node(path) ? Node(path)->GetComponent<engine::ui::Image>() : nullptr;
    return img && img->sprite ? img->sprite->name : "<none>";
  }
  // The settings list as the player reaches it: the wallet tab, then its Settings button.
  void OpenSettings() {
    Press("Main/bottomPanel/Wallet");
    Press("Main/accountPanel/Account_Setting_ButtonClick");
  }
  std::string TopPanel() { return menu().screenObj.empty() ? "" : menu().screenObj.back()->name(); }
  // Closes overlays from the top down. The loop ends because ClosePanel is expected to take its
  // panel off screenObj; if it did not, the same panel would be met again for ever.
  void CloseAll() {
    while (!menu().screenObj.empty()) {
      auto* top = menu().screenObj.back();
      // The settings list stays open when it is reached, so a loop over its entries can go
      // straight on to the next one. Tests that never opened it end with an empty overlay list.
      if (top == Node("Main/settingPanel")) break;
      app->Call([&] { menu().ClosePanel(top); });
    }
    Frame();
  }
};

TEST_F(Shell, EachSettingsEntryOpensItsPanelAndOthersOpenNothing) {
  Open();
  OpenSettings();
  ASSERT_TRUE(Active("Main/settingPanel"));
  ASSERT_EQ(TopPanel(), "settingPanel");
  struct Case {
    int n;
    const char* panel;   // the panel on top of the overlay list afterwards
    const char* title;   // its title where it has one
  };
  // Entry 3 is missing here because without winnings it opens no panel; it is checked after the
  // loop. Entries 6 and 8 share PagePanel, so only the title and the text tell them apart.
  const Case cases[] = {{1, "AddCashPanel", nullptr},         {2, "TransactionsPanel", nullptr},
                        {4, "HelpCenterPanel", nullptr},      {5, "TicketListPanel", nullptr},
                        {6, "PagePanel", "About Us"},         {7, "ContactUsPanel", nullptr},
                        {8, "PagePanel", "Fair Play"},        {9, "SocialProfilePanel", nullptr},
                        {10, "KYCVerification", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    Press(std::string(kSettings) + "Setting_Sub_ButtonClick/" + std::to_string(c.n));
    Frame();
    // Fatal, because the paths below are built from the panel's name and would lead nowhere if
    // another panel were on top.
    ASSERT_EQ(TopPanel(), c.panel);
    const std::string top = std::string("Main/parentObj/") + c.panel + "/";
    if (c.title && std::string(c.panel) == "PagePanel") {
      EXPECT_EQ(Shown(top + "titleTxt"), c.title);
      // The page shows the build's text for it, whole.
      const std::string& text = c.n == 6 ? dm().aboutUsValue2 : dm().pasaFairValue1;
      // Without this check an empty build text would equal an empty page and the comparison below
      // would pass with nothing shown.
      EXPECT_FALSE(text.empty());
      EXPECT_EQ(Shown(top + "box/middleTxt"), text);
      Press(top + "BackButtonClick");
      Frame();
      EXPECT_EQ(TopPanel(), "settingPanel") << "the page's back button closes it";
    } else if (c.title) {
      EXPECT_EQ(Shown(top + "title"), c.title);
    }
    // Brings the next case back to the settings list. After a page case the back button has
    // already done so, and this only runs a frame.
    CloseAll();
  }
  // Entry 3 with no winnings: the list's own notice, for 1.75 s.
  Press(std::string(kSettings) + "Setting_Sub_ButtonClick/3");
  EXPECT_EQ(TopPanel(), "settingPanel");
  EXPECT_TRUE(Active(std::string(kSettings) + "settingError"));
  // Just past the notice's 1.75 s, so it must be gone by now.
  Frames(1.8);
  EXPECT_FALSE(Active(std::string(kSettings) + "settingError"));
  // Numbers outside the list do nothing.
  for (int n : {0, 11, -1}) {
    // The entries run from 1 to 10, so 0 and 11 are the nearest numbers outside them. The method
    // is called directly, without going through a button.
    app->Call([&] { menu().Setting_Sub_ButtonClick(n); });
    EXPECT_EQ(TopPanel(), "settingPanel") << n;
  }
  Press(std::string(kSettings) + "Setting_Back_ButtonClick");
  EXPECT_FALSE(Active("Main/settingPanel"));
  EXPECT_TRUE(menu().screenObj.empty());
}

TEST_F(Shell, SwitchesFlipTheirSettingsAndTheWalletSoundButtonFollowsTheSameSetting) {
  Open();
  // The stored values run against intuition: 0 means on and 1 means off. Since 0 is also the
  // default given for a missing key, a device that never saved a setting has all three switches
  // on.
  struct Case {
    const char* name;
    const char* key;
    const char* on;
    const char* off;
  };
  const Case cases[] = {{"settingSoundOnOff", "SoundValue", "icons/sound_on", "icons/sound_off"},
                        {"settingVibrationOnOff", "VibrationValue", "icons/vibration_on", "icons/vibration_off"},
                        {"settingTouchOnOff", "TouchValue", "icons/star", "icons/close"}};
  OpenSettings();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string sw = std::string(kSwitches) + c.name;
    EXPECT_EQ(prefs.GetInt(c.key, 0), 0);
    EXPECT_EQ(SpriteOf(sw + "/switchImg"), c.on);
    // Two presses make a full round, 0 to 1 and back to 0, with the picture checked after each.
    // That leaves the setting on for the steps that follow the loop.
    Press(sw);
    EXPECT_EQ(prefs.GetInt(c.key, 0), 1);
    EXPECT_EQ(SpriteOf(sw + "/switchImg"), c.off);
    Press(sw);
    EXPECT_EQ(prefs.GetInt(c.key, 0), 0);
    EXPECT_EQ(SpriteOf(sw + "/switchImg"), c.on);
  }
  // With the tap effect off a touch leaves no trace.
  Press(std::string(kSwitches) + "settingTouchOnOff");
  // The touch comes after the switch was turned off, so a root object named tapParticles would
  // mean the effect ignored the setting.
  app->input().Feed({engine::PointerPhase::Down, {100, 100}});
  Frame();
  EXPECT_EQ(app->FindRoot("tapParticles"), nullptr);
  Press(std::string(kSettings) + "Setting_Back_ButtonClick");

  // The wallet tab's sound button shows the setting and flips it; the list's switch follows.
  const std::string button = "Main/accountPanel/AccountSoundButton";
  Press("Main/bottomPanel/Wallet");
  // The label names the present state and not what a press would do: "Sound On" goes with a stored
  // 0.
  EXPECT_EQ(Shown(button + "/soundTxt"), "Sound On");
  Press(button);
  EXPECT_EQ(Shown(button + "/soundTxt"), "Sound Off");
  EXPECT_EQ(SpriteOf(button + "/soundImg"), "icons/sound_off");
  EXPECT_EQ(prefs.GetInt("SoundValue", 0), 1);
  // The settings list is closed at this point. Its switch picture must change all the same, as
  // both controls show one preference.
  EXPECT_EQ(SpriteOf(std::string(kSwitches) + "settingSoundOnOff/switchImg"), "icons/sound_off");
  Press(button);
  EXPECT_EQ(Shown(button + "/soundTxt"), "Sound On");
  EXPECT_EQ(prefs.GetInt("SoundValue", 0), 0);
  // Turned off from the list, the wallet tab shows it off when it opens again.
  OpenSettings();
  Press(std::string(kSwitches) + "settingSoundOnOff");
  Press(std::string(kSettings) + "Setting_Back_ButtonClick");
  Press("Main/bottomPanel/Wallet");
  EXPECT_EQ(Shown(button + "/soundTxt"), "Sound Off");
}

TEST_F(Shell, SettingsSavedOffShowOffOnTheNextLobbyStart) {
  // Saved before Open, so the lobby meets them as it starts. The settings list is not opened in
  // this test; its switches must already show the saved state while it is hidden. TouchValue is
  // left unset and therefore reads as on.
  prefs.SetInt("VibrationValue", 1);
  prefs.SetInt("SoundValue", 1);
  Open();
  EXPECT_EQ(SpriteOf(std::string(kSwitches) + "settingVibrationOnOff/switchImg"), "icons/vibration_off");
  EXPECT_EQ(SpriteOf(std::string(kSwitches) + "settingSoundOnOff/switchImg"), "icons/sound_off");
  EXPECT_EQ(SpriteOf(std::string(kSwitches) + "settingTouchOnOff/switchImg"), "icons/star");
  Press("Main/bottomPanel/Wallet");
  EXPECT_EQ(Shown("Main/accountPanel/AccountSoundButton/soundTxt"), "Sound Off");
}

TEST_F(Shell, WalletTabButtonsOpenHelpRankLanguageAndProfileAndTheBonusNoteGoesAfterTwoAndAHalfSeconds) {
  Open();
  Press("Main/bottomPanel/Wallet");
  // Rank and profile belong to other panels; without them the placeholder names them.
  struct Case {
    const char* button;
    const char* panel;
    // The title sits at a different depth in different panels, so its path is part of the case.
    const char* titlePath;
    const char* title;
  } cases[] = {{"RankButtonClick", "Placeholder", "title", "Rank"},
               {"LanguageSelection", "LanguagePanel", "box/title", "Choose your language"},
               {"Account_Edit_ButtonClick", "Placeholder", "title", "Profile"}};
  for (const Case& c : cases) {
    Press(std::string("Main/accountPanel/") + c.button);
    ASSERT_EQ(TopPanel(), c.panel) << c.button;
    EXPECT_EQ(Shown(std::string("Main/parentObj/") + c.panel + "/" + c.titlePath), c.title);
    // The settings list is not open in this test, so this empties the overlay list. The later
    // check that screenObj is empty depends on that.
    CloseAll();
  }
  Press("Main/accountPanel/Account_Help_ButtonClick");
  EXPECT_EQ(TopPanel(), "ContactUsPanel");
  CloseAll();
  // Taken before the press, so a matching line that was logged earlier cannot satisfy the search.
  const auto from = engine::Log().NextNumber();
  Press("Main/accountPanel/Account_PlayToUse_ButtonClick");
  bool logged = false;
  for (const auto& l : engine::Log().Lines(from)) logged = logged || l.text.find("Play to Use") != std::string::npos;
  EXPECT_TRUE(logged);
  EXPECT_TRUE(menu().screenObj.empty()) << "play to use only logs";

  const std::string note = "Main/accountPanel/bonusInfo";
  EXPECT_FALSE(Active(note));
  Press("Main/accountPanel/Account_Bottom_Button");
  EXPECT_TRUE(Active(note));
  // 2.4 s is short of the two and a half seconds and 2.4 + 0.2 = 2.6 s is past them, which pins
  // the moment from both sides.
  Frames(2.4);
  EXPECT_TRUE(Active(note));
  Frames(0.2);
  EXPECT_FALSE(Active(note));
}

TEST_F(Shell, HeaderRingIsThePremiumOneOnlyForAMember) {
  Open();
  // The starting picture is checked first; otherwise a ring that is premium for everybody would
  // pass the test.
  EXPECT_EQ(SpriteOf("Main/header/profileRing"), "rings/ring_normal");
  // The service makes the player a member; the next record shows it.
  SQLite::Database db(dir / "service.db", SQLite::OPEN_READWRITE);
  SQLite::Statement st(db, "UPDATE players SET membership_type = 'monthly', membership_expire = ? WHERE id = ?");
  // The expiry counts from the service's own clock, not the machine's. Thirty days are
  // 2,592,000,000 ms, more than a 32-bit int holds, hence the LL. From the fixture's starting time
  // 1798156800000 this gives 1800748800000.
  st.bind(1, static_cast<std::int64_t>(serviceNow.load() + 30LL * 24 * 3600 * 1000));
  st.bind(2, account.playerId);
  // exec returns the number of rows changed; 1 shows that the update met this player's row, so a
  // ring that stays normal cannot be blamed on a missed id.
  ASSERT_EQ(st.exec(), 1);
  app->Call([&] { menu().RefreshButtonClick(); });
  ASSERT_TRUE(Until([&] { return dm().isPremiumMember; }));
  EXPECT_EQ(SpriteOf("Main/header/profileRing"), "rings/ring_premium");
}

TEST_F(Shell, UpdateButtonOpensTheStorePageOnceTheServiceNamedIt) {
  Open();
  // The store address comes with an answer from the service, so the test waits for it. Pressing
  // earlier would leave no address to compare.
  ASSERT_TRUE(Until([&] { return !dm().appLink.empty(); })) << "the version list never named a store page";
  OpenSettings();
  Press(std::string(kSettings) + "Setting_Update_ButtonClick");
  // The recording OS services keep the call and its argument for the test to read. The size check
  // is fatal because front() on an empty list is undefined.
  const auto calls = os->CallsNamed("OpenAddress");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls.front().argument, dm().appLink);
}

TEST_F(Shell, SignOutErasesEveryPreferenceAndAsksTheServiceNothing) {
  Open();
  // These give the erase something to do beyond the sign-in data. The size check after them guards
  // against a test that passes because the store was empty from the start.
  prefs.SetString("GameNameRecent1", "Carrom");
  prefs.SetInt("SoundValue", 1);
  ASSERT_GT(prefs.Size(), 3u);
  OpenSettings();
  // Requests left over from opening the lobby must be finished first, or the in-flight count below
  // would include them and blame sign-out.
  Settle();
  Press(std::string(kSettings) + "Setting_LeaveGame_ButtonClick");
  EXPECT_EQ(http->InFlight(), 0u) << "sign-out sent a request";
  EXPECT_EQ(prefs.Size(), 0u);
  Frame();
  EXPECT_EQ(app->sceneName(), lobby::kSplashScreen);
}

TEST_F(Shell, KeysAAndSLogTheOnlineCountAndTheWinnerFeed) {
  Open();
  const auto from = engine::Log().NextNumber();
  app->input().FeedKey('a');
  app->input().FeedKey('s');
  // rfind with start position 0 can match only at the beginning of the line, so this is a prefix
  // test: the path followed by a colon and a space, as in "/api/v1/players/online: ...".
  auto logged = [&](const std::string& path) {
    for (const auto& l : engine::Log().Lines(from))
      if (l.text.rfind(path + ": ", 0) == 0) return true;
    return false;
  };
  ASSERT_TRUE(Until([&] { return logged("/api/v1/players/online") && logged("/api/v1/players/winnerfeed"); }));
  // Keys only count in the frame after they were fed: nothing is asked again.
  Settle();
  // Counting starts anew after the first answers are in. The next frame has no key fed to it, so
  // another line for the online count would mean the key press was still being acted on.
  const auto later = engine::Log().NextNumber();
  Frame();
  Settle();
  for (const auto& l : engine::Log().Lines(later)) EXPECT_NE(l.text.rfind("/api/v1/players/online: ", 0), 0u) << l.text;
}

}  // namespace
}  // namespace playertest

namespace playertest {
namespace {

constexpr const char* kPolls = "Main/homeView/votObject/votScorllParent/";

// Three active polls for the home view. The sort value follows the number in the id, so poll0 is
// expected as item vot0, poll1 as vot1 and poll2 as vot2; the vote tests rely on that match.
void AddPolls(SQLite::Database& db) {
  for (int i = 0; i < 3; ++i) {
    SQLite::Statement st(db, "INSERT INTO polls (id, poll, image_url, location, status, sort, created_at)"
                             " VALUES (?, ?, '', 'HOME', 'active', ?, 1)");
    st.bind(1, "poll" + std::to_string(i));
    st.bind(2, "Question " + std::to_string(i));
    st.bind(3, i);
    st.exec();
  }
}

TEST_F(Shell, OneVoteAPollTheSecondRefusedByTheServiceStillReadsVoted) {
  Open(AddPolls);
  ASSERT_TRUE(Active("Main/homeView/votObject"));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Shown(kPolls + ("vot" + std::to_string(i)) + "/labelBg/label"), "VOTE") << i;
  const std::string first = std::string(kPolls) + "vot0", second = std::string(kPolls) + "vot1";

  Press(first);
  ASSERT_TRUE(Until([&] { return Node("Main/parentObj/VoteCompletePanel") != nullptr; })) << "no thank-you panel";
  EXPECT_EQ(Shown(first + "/labelBg/label"), "VOTED");
  // The preference holds a colon and the poll's id. It is replaced and not extended: after the
  // second vote it reads ":poll1", not ":poll0:poll1".
  EXPECT_EQ(prefs.GetString("PolldId"), ":poll0");
  Press("Main/parentObj/VoteCompletePanel/BackButtonClick");
  Frame();
  EXPECT_EQ(Node("Main/parentObj/VoteCompletePanel"), nullptr);
  EXPECT_TRUE(menu().screenObj.empty());
  // A voted item does nothing: no request, no panel.
  Press(first);
  // Checked right after the press and again once everything has settled, so neither a request sent
  // at once nor a panel that comes later goes unnoticed.
  EXPECT_EQ(http->InFlight(), 0u);
  Settle();
  EXPECT_EQ(Node("Main/parentObj/VoteCompletePanel"), nullptr);

  Press(second);
  ASSERT_TRUE(Until([&] { return Node("Main/parentObj/VoteCompletePanel") != nullptr; }));
  EXPECT_EQ(prefs.GetString("PolldId"), ":poll1");
  Press("Main/parentObj/VoteCompletePanel/BackButtonClick");

  // The device remembers the last poll only: after a new lobby start the first reads "VOTE"
  // again; the service refuses the second vote on it, which marks it voted without thanks.
  app->LoadScene("Main");
  // Waiting for the node alone would not do. Settled makes sure the requests of the new start are
  // answered before the labels are read.
  ASSERT_TRUE(Until([&] { return Node(first + "/labelBg/label") != nullptr && Settled(); }));
  EXPECT_EQ(Shown(first + "/labelBg/label"), "VOTE");
  EXPECT_EQ(Shown(second + "/labelBg/label"), "VOTED");
  EXPECT_EQ(Shown(std::string(kPolls) + "vot2/labelBg/label"), "VOTE");
  Press(first);
  // The label can change only after the service has answered, so it is waited for; the missing
  // thank-you panel then shows that this was the refusal and not a counted vote.
  ASSERT_TRUE(Until([&] { return Shown(first + "/labelBg/label") == "VOTED"; }));
  Settle();
  EXPECT_EQ(Node("Main/parentObj/VoteCompletePanel"), nullptr);
  // A refused vote is remembered like an accepted one, so the stored id moves from poll1 back to
  // poll0.
  EXPECT_EQ(prefs.GetString("PolldId"), ":poll0");
  SQLite::Database db(dir / "service.db");
  // One row for poll0 and one for poll1. The third press was refused and must add none.
  EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM poll_votes").getInt(), 2);
}

TEST_F(Shell, AVoteInHindiCountsAndItsLabelsAreHindi) {
  // Open's steps are taken one by one here, because the language and the hook below must be in
  // place before OpenLobby makes the app and builds its layouts.
  StartService(AddPolls);
  SignIn("9811100022");
  prefs.SetString("SelectedLanguage", "Hindi");
  // The language manager of the real client, with the build's text table.
  moreLongLived = [this](engine::App& a) {
    // Instance is one for the whole process, so a manager that already exists is kept and no
    // second one is added.
    if (core::LocalizationManager::Instance != nullptr) return;
    core::LocalizationManagerDef language{&prefs, core::TextTable::Load(engine::ui::AssetDir() / "texts" / "interface.json")};
    a.CreateObject("LocalizationManager")->AddComponent<core::LocalizationManager>(std::move(language));
    // The lobby's texts are put into the chosen language as a layout is built, so the labels read
    // below have already been through it.
    layouts.SetBuiltHook([](engine::GameObject& top) { core::LocalizeTexts(top); });
  };
  OpenLobby({});
  // Takes the expected words from the same table the client uses, so the test does not break when
  // a translation is reworded. A missing entry or language gives a marker text that no label
  // shows, and the failure names the English word.
  auto hindi = [](const char* english) {
    const auto* entry = core::LocalizationManager::Instance->table().FindByEnglish(english);
    for (const auto& t : entry ? *entry : core::Translations{})
      if (t.language == "Hindi") return t.translatedText;
    return std::string("<no Hindi for ") + english + ">";
  };
  const std::string first = std::string(kPolls) + "vot0";
  EXPECT_EQ(Shown(first + "/labelBg/label"), hindi("VOTE"));
  Press(first);
  // The label no longer reads "VOTE" here. A press that judged the poll by the English word would
  // take it for already voted and send nothing.
  ASSERT_TRUE(Until([&] { return Node("Main/parentObj/VoteCompletePanel") != nullptr; })) << "the vote was not sent";
  EXPECT_EQ(Shown(first + "/labelBg/label"), hindi("VOTED"));
  EXPECT_EQ(prefs.GetString("PolldId"), ":poll0");
}

TEST_F(Shell, NoPollsHideThePollRow) {
  Open();
  EXPECT_FALSE(Active("Main/homeView/votObject"));
}

// One coupon for each outcome: c1 is active and shown, c2 is active but hidden, c3 is inactive.
// Amounts are stored in hundredths of a rupee: 10000 and 50000 appear as 100 and 500, and the
// bonus 4950 as 49.5.
void AddCoupons(SQLite::Database& db) {
  struct Row {
    const char* id;
    const char* name;
    int active, shown;
  };
  for (const Row& r : {Row{"c1", "WELCOME50", 1, 1}, Row{"c2", "SECRET10", 1, 0}, Row{"c3", "OLD20", 0, 1}}) {
    SQLite::Statement st(db, "INSERT INTO coupons (id, name, min_amount, max_amount, coupon_amount, active, show_to_all,"
                             " created_at, updated_at) VALUES (?, ?, 10000, 50000, 4950, ?, ?, 1, 1)");
    st.bind(1, r.id);
    st.bind(2, r.name);
    st.bind(3, r.active);
    st.bind(4, r.shown);
    st.exec();
  }
}

TEST_F(Shell, OffersListTheCouponsShownToAllAndCopyACodeForAMoment) {
  Open(AddCoupons);
  // c1 and c2 are both kept in memory. The hidden one is left out later, when the list is built,
  // which is why the panel has coupon0 but no coupon1.
  ASSERT_EQ(menu().couponDatas.size(), 2u) << "the inactive coupon is dropped";
  OpenSettings();
  Press(std::string(kSettings) + "Setting_Sub_ButtonClick/1");
  Press("Main/parentObj/AddCashPanel/depositPage/rupeeView/AddCash_Offer_ButtonClick");
  const std::string list = "Main/parentObj/CouponListPanel/";
  ASSERT_NE(Node(list), nullptr);
  EXPECT_EQ(TopPanel(), "CouponListPanel");
  const std::string row = list + "scrollObj/scrollParent/coupon0/";
  EXPECT_EQ(Shown(row + "name"), "WELCOME50");
  EXPECT_EQ(Shown(row + "bonus"), "Bonus : \u20B949.5");
  EXPECT_EQ(Shown(row + "range"), "If amount between(\u20B9100-\u20B9500).");
  EXPECT_FALSE(Active(row + "applied"));
  EXPECT_EQ(Node(list + "scrollObj/scrollParent/coupon1"), nullptr) << "a hidden coupon is not listed";
  Press(row + "copyButton");
  EXPECT_EQ(os->ClipboardText(), "WELCOME50");
  EXPECT_TRUE(Active(list + "messageObj"));
  Frames(2.6);
  EXPECT_FALSE(Active(list + "messageObj"));
  Press(list + "BackButtonClick");
  Frame();
  EXPECT_EQ(Node(list), nullptr);
  // The offers panel was opened over the add-cash panel, so closing it must uncover that one and
  // not the settings list.
  EXPECT_EQ(TopPanel(), "AddCashPanel");
}

TEST_F(Shell, OffersSayWhenThereAreNone) {
  Open();
  // Calls the method directly, without the way through the add-cash panel. No coupon rows were
  // written, so the notice takes the place of the scroll list.
  app->Call([&] { menu().GenerateCoupon(100); });
  EXPECT_EQ(Shown("Main/parentObj/CouponListPanel/noCouponText"), "No Offers avaliable");
  EXPECT_FALSE(Active("Main/parentObj/CouponListPanel/scrollObj"));
}

TEST_F(Shell, ReferralTabListsRewardsAndSharesTheCodeWithTheStoreLink) {
  Open();
  // A friend signed up with this player's code and paid a first deposit the service rewarded.
  const std::string code = dm().playerData.refer_code;
  ASSERT_FALSE(code.empty());
  SQLite::Database db(dir / "service.db", SQLite::OPEN_READWRITE);
  // Written while the lobby is already open. The row can appear only if the tab asks the service
  // when it is pressed, hence the wait further down.
  db.exec("INSERT INTO players (id, phone, first_name, refer_code, created_at, updated_at) VALUES ('friend1', '919811100099',"
          " 'Ravi', 'RAVI1', 1, 1)");
  // The reward of 1000 is in hundredths of a rupee and shows as 10. The time 1709622489123 ms is
  // 2024-03-05T07:08:09.123Z and shows day first, without the seconds, as 05-03-2024 07:08.
  db.exec("INSERT INTO referrals (player_id, referrer_id, rewarded, reward_amount, created_at, rewarded_at) VALUES"
          " ('friend1', '" + account.playerId + "', 1, 1000, 1, 1709622489123)");
  Press("Main/bottomPanel/Referrals");
  EXPECT_TRUE(Active("Main/referralObj"));
  EXPECT_FALSE(Active("Main/homeView"));
  const std::string rowPath = "Main/referralObj/referalScroll/referalLobbyParent/reward0/";
  ASSERT_TRUE(Until([&] { return Node(rowPath) != nullptr; })) << Shown("Main/referralObj/referalObject/text");
  EXPECT_EQ(Shown(rowPath + "name"), "Ravi");
  EXPECT_EQ(Shown(rowPath + "date"), "05-03-2024 07:08");
  EXPECT_EQ(Shown(rowPath + "amount"), "\u20B9 10");
  EXPECT_FALSE(Active("Main/referralObj/referalObject"));
  EXPECT_EQ(Shown("Main/referralObj/referTotalRewardEarnTxt"), "\u20B9 " + dm().playerData.refrer_amount_total);

  // The shared text contains this address, so it must have arrived before the buttons are pressed.
  ASSERT_TRUE(Until([&] { return !dm().appLink.empty(); }));
  for (const char* button : {"Refer_Whatsapp_ButtonClick", "Refer_ShareVia_ButtonClick"})
    Press(std::string("Main/referralObj/") + button);
  const auto shared = os->CallsNamed("ShareText");
  ASSERT_EQ(shared.size(), 2u);
  for (const auto& s : shared)
    EXPECT_EQ(s.argument, "Download Latest Quellix Vantrelo apk from Link Here : \n\n" + dm().appLink +
                              " \n\nUse this referral code :" + code);
}

TEST_F(Shell, ReferralRewardDatesOfOtherFormsShowNothing) {
  // Only the full form with T, milliseconds and Z gives a text. Seconds are cut and not rounded,
  // so 23:59:59.999 stays 23:59 on the same day. A blank in place of the T, missing milliseconds
  // or month 13 give nothing.
  const std::pair<const char*, const char*> cases[] = {{"2024-03-05T07:08:09.123Z", "05-03-2024 07:08"},
                                                       {"2024-12-31T23:59:59.999Z", "31-12-2024 23:59"},
                                                       {"2024-03-05T07:08:09Z", ""},
                                                       {"2024-03-05 07:08:09.123Z", ""},
                                                       {"2024-13-05T07:08:09.123Z", ""},
                                                       {"", ""}};
  // Needs neither service nor lobby. A result without a value and an empty string compare the same
  // here, as both would show nothing.
  for (const auto& [in, out] : cases) EXPECT_EQ(lobby::ReferralDateText(in).value_or(""), out) << in;
}

TEST_F(Shell, ReferralDialogOfAFreshInstallRefusesAnEmptyOrWrongCodeAndTakesARightOneOnce) {
  StartService();
  // The friend who invites.
  const auto inviter = roomscenario::SignIn(url, "919811100031");
  const std::string inviterCode = roomscenario::HttpGet(url + "/api/v1/players/profile", inviter.token).body["data"].value("refer_code", "");
  ASSERT_FALSE(inviterCode.empty());
  SignIn("9811100032");
  // The lobby offers the dialog while this key is unset. Removing it after SignIn and before
  // OpenLobby makes the device look freshly installed.
  prefs.DeleteKey("OpenReffer");
  OpenLobby({});
  const std::string dlg = "Main/parentObj/RefferalPanel/";
  ASSERT_NE(Node(dlg), nullptr) << "a fresh install's first lobby offers the code";
  // The mark is set as soon as the dialog is shown, not when a code is accepted. A player who
  // closes it without a code has used up the offer too.
  EXPECT_EQ(prefs.GetInt("OpenReffer", 0), 1);
  Press(dlg + "RefferButtonClick");
  EXPECT_EQ(Shown(dlg + "msgTextRefer"), "Please Enter Refer Code");
  EXPECT_EQ(http->InFlight(), 0u) << "an empty code is not sent";
  Frames(3.1);
  // The message must be blank again before the next attempt: the wait after it looks for any text
  // at all and would otherwise stop at the old one.
  EXPECT_EQ(Shown(dlg + "msgTextRefer"), "");
  Type(dlg + "refferalField", "NOSUCHCODE");
  Press(dlg + "RefferButtonClick");
  ASSERT_TRUE(Until([&] { return !Shown(dlg + "msgTextRefer").empty(); }));
  EXPECT_EQ(Shown(dlg + "msgTextRefer"), "Invalid Refer Code");
  Type(dlg + "refferalField", inviterCode);
  Press(dlg + "RefferButtonClick");
  ASSERT_TRUE(Until([&] { return Shown(dlg + "msgTextRefer") == "Code Applied!"; })) << Shown(dlg + "msgTextRefer");
  Frames(1.6);
  EXPECT_EQ(Node(dlg), nullptr);
  EXPECT_TRUE(menu().screenObj.empty());
  SQLite::Database db(dir / "service.db");
  // Only the accepted code leaves a row; the empty and the unknown one must not.
  EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM referrals").getInt(), 1);
  // The next lobby start does not offer it again.
  app->LoadScene("Main");
  Frame();
  EXPECT_EQ(Node(dlg), nullptr);
}

}  // namespace
}  // namespace playertest

namespace playertest {
namespace {

constexpr const char* kContact = "Main/parentObj/ContactUsPanel/";

TEST_F(Shell, HelpCentreCategoriesListTheirQuestionsAndAnAnswerKeepsEveryLine) {
  Open();
  OpenSettings();
  Press(std::string(kSettings) + "Setting_Sub_ButtonClick/4");
  ASSERT_EQ(TopPanel(), "HelpCenterPanel");
  struct Case {
    int n;
    const char* title;
    // Refers to the list in dm() that Open filled, so the panel is compared with the very data it
    // is built from.
    const std::vector<core::HelpClass>& list;
  };
  const Case cases[] = {{1, "General & Account", dm().generalAccount_help}, {2, "Game Play", dm().gamePlay_help},
                        {3, "Bonus & Promotions", dm().bonusPromotion_help}, {4, "Deposits", dm().deposit_help},
                        {5, "Withdrawls", dm().withdrawls_help},             {6, "VIP Memebership", dm().vipMembership_help},
                        {7, "Carrom", dm().carron_help}};
  const std::string list = "Main/parentObj/SubHelpCenterPanel/";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // Fatal, since back() and size() - 1 below are valid only for a list with at least one
    // question.
    ASSERT_FALSE(c.list.empty()) << "the build gives questions for every category";
    Press("Main/parentObj/HelpCenterPanel/SubButtonClick/" + std::to_string(c.n));
    ASSERT_EQ(TopPanel(), "SubHelpCenterPanel");
    EXPECT_EQ(Shown(list + "titleTxt"), c.title);
    for (std::size_t i = 0; i < c.list.size(); ++i)
      EXPECT_EQ(Shown(list + "scrollObj/scrollParent/question" + std::to_string(i) + "/question"), c.list[i].question);
    // The index one past the last must not exist. Together with the loop above, this shows exactly
    // as many questions as the list holds, with none left over from the category before.
    EXPECT_EQ(Node(list + "scrollObj/scrollParent/question" + std::to_string(c.list.size())), nullptr);
    // The last question's answer, line by line, under the category's title.
    const auto& q = c.list.back();
    Press(list + "scrollObj/scrollParent/question" + std::to_string(c.list.size() - 1));
    const std::string page = "Main/parentObj/SubHelpCenterPagePanel/";
    ASSERT_EQ(TopPanel(), "SubHelpCenterPagePanel");
    EXPECT_EQ(Shown(page + "titleTxt"), c.title);
    EXPECT_EQ(Shown(page + "questionText"), q.question);
    std::string lines;
    // Builds the expected text by ending every line with a newline, the last one included: "a\nb"
    // becomes "a\nb\n". An answer that already ends in a newline gains an empty line, so "a\n"
    // becomes "a\n\n". The search for the next newline finding nothing ends the loop.
    for (std::size_t from = 0;;) {
      const auto end = q.answer.find('\n', from);
      lines += q.answer.substr(from, end == std::string::npos ? std::string::npos : end - from) + "\n";
      if (end == std::string::npos) break;
      from = end + 1;
    }
    EXPECT_EQ(Shown(page + "middleTxt"), lines);
    Press(page + "BackButtonClick");
    Press(list + "BackButtonClick");
    Frame();
    ASSERT_EQ(TopPanel(), "HelpCenterPanel");
  }
  // Another number gives an empty list without a title.
  app->Call([&] { menu().GenerateSubHelpCenterPanel(8); });
  EXPECT_EQ(Shown(list + "titleTxt"), "");
  EXPECT_EQ(Node(list + "scrollObj/scrollParent/question0"), nullptr);
  CloseAll();
  // An answer's page leads on to the contact panel.
  app->Call([&] { menu().GenerateSubHelpCenterPage("Deposits", "Where is my money?", "First line\nSecond\nThird"); });
  EXPECT_EQ(Shown("Main/parentObj/SubHelpCenterPagePanel/middleTxt"), "First line\nSecond\nThird\n");
  Press("Main/parentObj/SubHelpCenterPagePanel/ContactSupportButtonClick");
  EXPECT_EQ(TopPanel(), "ContactUsPanel");
}

TEST_F(Shell, TicketChecksItsFieldsInOrderTakesOnlyAPictureAndReachesTheService) {
  // Must be set before Open. With the fixture's pictures by name any file would yield a sprite,
  // and the text file below would pass for a picture.
  realPictures = true;
  Open();
  OpenSettings();
  Press(std::string(kSettings) + "Setting_Sub_ButtonClick/7");
  ASSERT_EQ(TopPanel(), "ContactUsPanel");
  const std::string raise = std::string(kContact) + "RaiseATicketButttonClick";
  Press(raise);
  EXPECT_EQ(Shown(std::string(kContact) + "message"), "Please fill the your issue");
  Type(std::string(kContact) + "subIssueType", "Bonus missing");
  Type(std::string(kContact) + "issueDetails", "I paid 100 and got no bonus");
  // Clears earlier requests, so that the in-flight count after the press speaks for the ticket
  // alone.
  Settle();
  Press(raise);
  EXPECT_EQ(Shown(std::string(kContact) + "message"), "Please fill the your issue") << "no subject, nothing sent";
  EXPECT_EQ(http->InFlight(), 0u);
  // Option 1 is the subject that the service stores as "Deposit". From here on one field at a time
  // is left empty, so each message can be tied to its own field.
  Choose(std::string(kContact) + "issueType", 1);
  Type(std::string(kContact) + "subIssueType", "");
  Press(raise);
  EXPECT_EQ(Shown(std::string(kContact) + "message"), "Please fill the your sub issue");
  Type(std::string(kContact) + "subIssueType", "Bonus missing");
  Type(std::string(kContact) + "issueDetails", "");
  Press(raise);
  EXPECT_EQ(Shown(std::string(kContact) + "message"), "Please fill the issue details");
  Type(std::string(kContact) + "issueDetails", "I paid 100 and got no bonus");

  // A file that is not a picture, dropped on the window, is turned away.
  const fs::path text = dir / "notes.png";
  // The name ends in .png but the content is plain text, so it is the content that must decide.
  // The unnamed stream is destroyed at the end of the statement, which closes the file before it
  // is dropped on the window.
  std::ofstream(text) << "not a picture at all";
  app->input().FeedDroppedFile(text.string());
  Frame();
  EXPECT_EQ(Shown(std::string(kContact) + "message"), "Please choose a picture (JPEG or PNG)");
  EXPECT_FALSE(Active(std::string(kContact) + "screenShotImg"));
  // A picture from the file dialog is attached and shown, and can be taken off again.
  const fs::path picture = engine::ui::AssetDir() / "images" / "icons" / "help.png";
  // Stands for the player's choice: the recording OS services hand this path back when the plus
  // button asks for a file.
  os->pickedPath = picture.string();
  Press(std::string(kContact) + "PlusButtonClick");
  Frame();
  EXPECT_TRUE(Active(std::string(kContact) + "screenShotImg"));
  Press(std::string(kContact) + "CloseScreenShot");
  EXPECT_FALSE(Active(std::string(kContact) + "screenShotImg"));
  // Dropped, it is attached too; then the ticket goes with it.
  app->input().FeedDroppedFile(picture.string());
  Frame();
  ASSERT_TRUE(Active(std::string(kContact) + "screenShotImg"));
  Press(raise);
  ASSERT_TRUE(Until([&] { return Shown(std::string(kContact) + "message") == "Request Send successfull"; }))
      << Shown(std::string(kContact) + "message");
  EXPECT_TRUE(Active(std::string(kContact) + "ticketReceiveDialog"));
  SQLite::Database db(dir / "service.db");
  SQLite::Statement st(db, "SELECT subject, description, file_name FROM tickets WHERE player_id = ?");
  st.bind(1, account.playerId);
  ASSERT_TRUE(st.executeStep());
  EXPECT_EQ(st.getColumn(0).getString(), "Deposit");
  EXPECT_EQ(st.getColumn(1).getString(), "I paid 100 and got no bonus");
  EXPECT_FALSE(st.getColumn(2).getString().empty()) << "the picture was stored with the ticket";
  // A second step without a row means the presses refused earlier left nothing behind at the
  // service.
  EXPECT_FALSE(st.executeStep()) << "one ticket";
}

TEST_F(Shell, TicketListShowsEachStatusAndEachConversation) {
  Open();
  OpenSettings();
  Press(std::string(kSettings) + "Setting_Sub_ButtonClick/5");
  const std::string list = "Main/parentObj/TicketListPanel/";
  // The panel opens with a waiting text, so the final one can be read only after the answer has
  // replaced it.
  ASSERT_TRUE(Until([&] { return Shown(list + "noTicketText") != "Please Wait..."; }));
  EXPECT_EQ(Shown(list + "noTicketText"), "No Tickets available");
  EXPECT_FALSE(Active(list + "scrollObj"));
  Press(list + "BackButtonClick");
  {
    // The block closes this connection before the list is opened again and the service reads the
    // same file.
    SQLite::Database db(dir / "service.db", SQLite::OPEN_READWRITE);
    struct Row {
      const char* id;
      const char* status;
      int at;
    };
    // The times fall from 4 to 1, so with the newest first t1 becomes ticket0 and t4 becomes
    // ticket3. The status "escalated" is there as one the client has no colour for.
    for (const Row& r : {Row{"t1", "pending", 4}, Row{"t2", "open", 3}, Row{"t3", "close", 2}, Row{"t4", "escalated", 1}}) {
      SQLite::Statement st(db, "INSERT INTO tickets (id, player_id, subject, description, status, created_at) VALUES (?, ?, ?, ?, ?, ?)");
      st.bind(1, r.id);
      st.bind(2, account.playerId);
      st.bind(3, std::string("Subject ") + r.id);
      st.bind(4, std::string("Details of ") + r.id);
      st.bind(5, r.status);
      st.bind(6, r.at);
      st.exec();
    }
    db.exec("INSERT INTO ticket_messages (ticket_id, sender, reply, created_at) VALUES ('t2', 'player', 'Any news?', 1),"
            " ('t2', 'support', 'Your bonus is on its way', 2)");
  }
  Press(std::string(kSettings) + "Setting_Sub_ButtonClick/5");
  ASSERT_TRUE(Until([&] { return Node(list + "scrollObj/scrollParent/ticket3") != nullptr; }));
  // The row shows the stored status with a capital first letter, also for the unknown one. The
  // detail panel words it differently: "Close" in the list is "Status : Closed" there.
  const std::pair<const char*, const char*> rows[] = {{"t1", "Pending"}, {"t2", "Open"}, {"t3", "Close"}, {"t4", "Escalated"}};
  for (int i = 0; i < 4; ++i) {
    const std::string row = list + "scrollObj/scrollParent/ticket" + std::to_string(i) + "/";
    EXPECT_EQ(Shown(row + "subject"), std::string("Subject ") + rows[i].first);
    EXPECT_EQ(Shown(row + "description"), std::string("Details of ") + rows[i].first);
    EXPECT_EQ(Shown(row + "status/label"), rows[i].second);
  }
  auto tint = [&](int i) { return Node(list + "scrollObj/scrollParent/ticket" + std::to_string(i) + "/status")->GetComponent<engine::ui::Image>()->tint; };
  EXPECT_NE(tint(0), tint(1));
  EXPECT_NE(tint(1), tint(2));
  EXPECT_EQ(tint(3), engine::ui::kWhite) << "a status of no known kind";

  struct Detail {
    int row;
    const char* status;
    std::vector<std::pair<std::string, std::string>> messages;
  };
  // A pending ticket shows one waiting message without a sender. The open one shows its two stored
  // messages in order of time, with the senders capitalised. The closed one has none stored and
  // must show none, not even the waiting message.
  const Detail details[] = {{0, "Status : Pending", {{"", "Please Wait...."}}},
                            {1, "Status : Open", {{"Player", "Any news?"}, {"Support", "Your bonus is on its way"}}},
                            {2, "Status : Closed", {}}};
  const std::string detail = "Main/parentObj/TicketStatus/";
  for (const Detail& d : details) {
    SCOPED_TRACE(d.status);
    Press(list + "scrollObj/scrollParent/ticket" + std::to_string(d.row) + "/status");
    ASSERT_EQ(TopPanel(), "TicketStatus");
    EXPECT_EQ(Shown(detail + "statusTxt"), d.status);
    for (std::size_t m = 0; m < d.messages.size(); ++m) {
      const std::string message = detail + "scrollObj/contentObj/message" + std::to_string(m) + "/";
      EXPECT_EQ(Shown(message + "from"), d.messages[m].first);
      EXPECT_EQ(Shown(message + "reply"), d.messages[m].second);
    }
    // No message may follow the expected ones. For the closed ticket this checks message0, so
    // messages left from the open ticket would be caught.
    EXPECT_EQ(Node(detail + "scrollObj/contentObj/message" + std::to_string(d.messages.size())), nullptr);
    Press(detail + "BackButtonClick");
    Frame();
  }
}

TEST_F(Shell, SocialButtonsOpenTheFourPagesOfTheSettings) {
  // Set before Open, because LoadLobby copies the addresses into the definition of the screens; a
  // later change would not reach them.
  socialPages = {"https://social.test/f", "https://social.test/i", "https://social.test/t", "https://social.test/tg"};
  Open();
  OpenSettings();
  Press(std::string(kSettings) + "Setting_Sub_ButtonClick/9");
  ASSERT_EQ(TopPanel(), "SocialProfilePanel");
  for (int n = 1; n <= 4; ++n) Press("Main/parentObj/SocialProfilePanel/ViewButtonClick/" + std::to_string(n));
  const auto opened = os->CallsNamed("OpenAddress");
  // Fatal, as the loop below indexes four entries. Buttons count from 1 and the addresses from 0,
  // so button 1 must open socialPages[0] and button 4 socialPages[3].
  ASSERT_EQ(opened.size(), 4u);
  for (int n = 0; n < 4; ++n) EXPECT_EQ(opened[n].argument, socialPages[n]);
}

}  // namespace
}  // namespace playertest

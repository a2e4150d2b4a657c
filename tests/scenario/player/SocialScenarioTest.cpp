// The profile page and editor, the phone check by code, the avatar in the header, the notice
// list and both rankings, each against the reference service's own records.
#include <gtest/gtest.h>

#include "LobbyFixture.h"
#include "core/PrefKeys.h"
#include "engine/log/DebugLog.h"
#include "engine/os/PushMessaging.h"
#include "social/EditProfile.h"
#include "social/EditProfileUP.h"
#include "social/NotificationListPanel.h"
#include "social/RankListPanel.h"
#include "social/SocialPanels.h"

namespace playertest {
namespace {

// These paths end in a slash so that a child's name can be appended directly. Node and Active are
// also given them as they stand.
constexpr const char* kPage = "Main/parentObj/EditProfileUP/";
constexpr const char* kEditor = "Main/parentObj/EditProfile/";
// Spells out the whole of kEditor again because two char pointers cannot be joined in a constant,
// so a change to one path has to be made in the other.
constexpr const char* kFields = "Main/parentObj/EditProfile/fields/";
constexpr const char* kRedDot = "Main/header/Top_Notification_ButtonClick/notificationRedDot";

// Start-up and form handling shared by the tests below. A test that needs a preference or a push
// object in place before the lobby loads repeats the steps of Open itself.
class Social : public LobbyFixture {
 protected:
  // The service has to run before the sign-in, and the sign-in has to precede the lobby. prepare
  // works on the service's database before the account exists, so it suits rows that do not need
  // this player's id.
  void Open(const std::function<void(SQLite::Database&)>& prepare = {}) {
    StartService(prepare);
    SignIn("9811100001");
    social::SocialDef def;
    // 25 December 2026 on the device.
    def.clock = [] {
      std::tm t{};
      // tm counts years from 1900 and months from 0, so 126 and 11 mean December 2026. The editor
      // test relies on this day: 26-12-2026 has to lie in the future.
      t.tm_year = 126;
      t.tm_mon = 11;
      t.tm_mday = 25;
      t.tm_hour = 10;
      return t;
    };
    // Seconds before a code can be sent again. The phone test's frame times are worked out against
    // this 30.
    def.timerValue = 30;
    // The order matters: FillEditor picks index 1, which the saved profile must show as Karnataka.
    def.states = {"Maharashtra", "Karnataka", "West Bengal"};
    OpenLobby(social::SocialPanels(def));
  }
  // Reaches the editor by way of the profile page, so the lobby must be open. An ASSERT that fails
  // here leaves this helper alone, and the calling test runs on.
  void OpenEditor() {
    Press("Main/header/Top_Edit_Account");
    ASSERT_NE(Node(std::string(kPage) + "EditButtonClick"), nullptr);
    Press(std::string(kPage) + "EditButtonClick");
    Frame();
    ASSERT_NE(Node(kEditor), nullptr);
    EXPECT_EQ(Node(kPage), nullptr) << "the page closes as the editor opens";
  }
  // Fills the form with values that pass, apart from what the caller passes in. The mobile number
  // is left out because a phone account's field takes no typing.
  void FillEditor(const std::string& dob, const std::string& email) {
    Type(std::string(kFields) + "row_Firstname/firstNameInput", "Asha");
    Type(std::string(kFields) + "row_Lastname/lastNameInput", "Rao");
    Type(std::string(kFields) + "row_Email/emailInput", email);
    Type(std::string(kFields) + "row_Dateofbirth/dateOfBirthInput", dob);
    // Typed so that the later check on panNumber means something: the service's value stays empty
    // although the form held one.
    Type(std::string(kFields) + "row_PAN/panInput", "ABCDE1234F");
    Choose(std::string(kFields) + "row_Gender/genderDrop", 1);
    Choose(std::string(kFields) + "row_State/stateInput", 1);
  }
  // Number of screens the menu counts as open. Comparing it with 0 or 1 shows whether a closed
  // screen was also taken off the menu's list.
  std::size_t Stack() { return menu().screenObj.size(); }
};

// Three stages on one account: forms the device refuses, a save that succeeds, and a save the
// service refuses. The last stage needs the record left by the second, since it checks that those
// values survive.
TEST_F(Social, EditorSavesThroughTheServiceAndARefusedSaveBlanksNothing) {
  Open();
  OpenEditor();
  // One and not two: the page was opened first, but it gave up its place when the editor came.
  EXPECT_EQ(Stack(), 1u);
  // A phone account cannot type over its number; the e-mail is its to change.
  auto* phone = Node(std::string(kFields) + "row_Mobile/mobileInput")->GetComponent<engine::ui::InputField>();
  // The sign-in used ten digits; the account carries the number with 91 in front.
  EXPECT_EQ(phone->text(), "919811100001");
  // Type returns whether the field accepted the text, so false here means that the field is
  // locked.
  EXPECT_FALSE(phone->Type("919999999999"));
  // The x left in the field does no harm, as FillEditor types over it before the first save.
  EXPECT_TRUE(Node(std::string(kFields) + "row_Email/emailInput")->GetComponent<engine::ui::InputField>()->Type("x"));

  // What the device refuses never leaves it.
  struct Refusal {
    // Path below kFields of the single field that this row spoils.
    const char* field;
    const char* text;
    const char* message;
  } refusals[] = {
      {"row_Firstname/firstNameInput", "", "Please Fill First Name Field"},
      {"row_Lastname/lastNameInput", "", "Please Fill Last Name Field"},
      {"row_Email/emailInput", "", "Please Fill Email Field"},
      {"row_Dateofbirth/dateOfBirthInput", "29-02-2023", "Please enter a valid DOB in the format DD-MM-YYYY"},
      {"row_Dateofbirth/dateOfBirthInput", "26-12-2026", "Please enter a valid DOB in the format DD-MM-YYYY"},
      {"row_Dateofbirth/dateOfBirthInput", "1-1-2000", "Please enter a valid DOB in the format DD-MM-YYYY"},
  };
  // Each round starts from a form that would pass, 29-02-2024 being a real leap day, and then
  // spoils one field, so the message can come from that field alone. Of the bad dates, 29-02-2023
  // does not exist, 26-12-2026 is one day after the device's date, and 1-1-2000 is a real day
  // written without two-digit parts.
  for (const auto& r : refusals) {
    FillEditor("29-02-2024", "asha@example.in");
    Type(std::string(kFields) + r.field, r.text);
    // Taken just before the press and compared afterwards, so requests already under way do not
    // disturb the check.
    const auto sent = http->InFlight();
    Press(std::string(kEditor) + "SaveProfileButtonClick");
    EXPECT_EQ(Shown(std::string(kEditor) + "msg"), r.message) << r.field << "=" << r.text;
    EXPECT_EQ(http->InFlight(), sent) << "a refused form went out";
  }
  // The message line clears itself.
  Frames(2.6);
  EXPECT_EQ(Shown(std::string(kEditor) + "msg"), "");
  // Read from the service itself: after six refused saves the name is still as blank as at
  // sign-up.
  EXPECT_EQ(Profile()["firstName"], "");

  FillEditor("29-02-2024", "asha@example.in");
  Press(std::string(kEditor) + "SaveProfileButtonClick");
  // The editor closing is the sign of an accepted save. If it stays open, the failure output
  // carries the message it shows.
  ASSERT_TRUE(Until([&] { return Node(kEditor) == nullptr; })) << Shown(std::string(kEditor) + "msg");
  Settle();
  // The success popup checked next is on show at this point, yet it does not count among the
  // menu's screens.
  EXPECT_EQ(Stack(), 0u);
  EXPECT_NE(Node("Main/parentObj/SuccessPopup"), nullptr);
  const auto saved = Profile();
  EXPECT_EQ(saved["firstName"], "Asha");
  EXPECT_EQ(saved["lastName"], "Rao");
  // Index 1 of the gender list reaches the service as a word, not as a number. The state below
  // travels the same way.
  EXPECT_EQ(saved["gender"], "female");
  EXPECT_EQ(saved["email"], "asha@example.in");
  EXPECT_EQ(saved["state"], "Karnataka");
  EXPECT_EQ(saved["dob"], "29-02-2024");
  EXPECT_EQ(saved["panNumber"], "") << "PAN goes with the KYC submission, not the profile save";
  EXPECT_EQ(Shown("Main/header/loudLearTopTxt"), "Asha Rao");

  // Read back: the page shows the record, the editor opens on it.
  Press("Main/header/Top_Edit_Account");
  // The page gives the first name alone, whereas the header joined first and last name.
  EXPECT_EQ(Shown(std::string(kPage) + "nameTxt"), "Asha");
  EXPECT_EQ(Shown(std::string(kPage) + "emailTxt"), "asha@example.in");
  // Compared with the client's own copy of the balance, which is already text. Here a space
  // follows the rupee sign.
  EXPECT_EQ(Shown(std::string(kPage) + "balanceBox/balanceTxt"), "\u20B9 " + dm().playerData.balance);
  Press(std::string(kPage) + "EditButtonClick");
  Frame();
  EXPECT_EQ(Typed(std::string(kFields) + "row_Firstname/firstNameInput"), "Asha");
  EXPECT_EQ(Typed(std::string(kFields) + "row_Dateofbirth/dateOfBirthInput"), "29-02-2024");
  // The stored word has to be turned back into its list position, so "female" must select index 1
  // again.
  EXPECT_EQ(Node(std::string(kFields) + "row_Gender/genderDrop")->GetComponent<engine::ui::Dropdown>()->value(), 1);
  EXPECT_EQ(Node(std::string(kFields) + "row_State/stateInput")->GetComponent<engine::ui::Dropdown>()->caption(),
            "Karnataka");

  // The service refuses an address: its message shows, nothing it holds is blanked.
  Type(std::string(kFields) + "row_Email/emailInput", "not-an-address");
  // A valid change sent along with the bad address. Since the service must still hold "Rao"
  // afterwards, the test shows that a refused save is dropped whole and not field by field.
  Type(std::string(kFields) + "row_Lastname/lastNameInput", "Kulkarni");
  Press(std::string(kEditor) + "SaveProfileButtonClick");
  ASSERT_TRUE(Until([&] { return Shown(std::string(kEditor) + "msg") == "Invalid email address"; }))
      << Shown(std::string(kEditor) + "msg");
  EXPECT_NE(Node(kEditor), nullptr) << "a refused save keeps the editor open";
  const auto kept = Profile();
  EXPECT_EQ(kept["lastName"], "Rao");
  EXPECT_EQ(kept["email"], "asha@example.in");
  EXPECT_EQ(kept["dob"], "29-02-2024");
  Press(std::string(kEditor) + "BackButtonClick");
  // Back from the editor leads to the lobby and not to the page it was opened from, so no screen
  // remains.
  EXPECT_EQ(Stack(), 0u);
}

// Follows one code from request to acceptance. The test reads the code from the service's
// development endpoint, then tries a short one, a wrong one and the right one.
TEST_F(Social, PhoneNumberVerifiedByCodeOnTheProfilePage) {
  Open();
  Press("Main/header/Top_Edit_Account");
  const std::string box = std::string(kPage) + "otpScreenObj/";
  EXPECT_FALSE(Active(box));
  Type(std::string(kPage) + "phoneInput", "9811100002");
  Press(std::string(kPage) + "VerifyPhoneButtonClick");
  ASSERT_TRUE(Active(box));
  EXPECT_EQ(Shown(box + "sendBtnObj/caption"), "SEND OTP");
  Press(box + "sendBtnObj");
  // The send button stays hidden while the wait runs, so a second code cannot be asked for from
  // here.
  EXPECT_FALSE(Active(box + "sendBtnObj"));
  Settle();
  Frames(1.0);
  // The wait began at 30, and one second of frames has passed.
  EXPECT_EQ(Shown(box + "timerTxt"), "29S");
  // The service files the code under the number with 91 in front, though the field was given ten
  // digits.
  const auto otp = GetJson("/dev/otp?phone=919811100002");
  ASSERT_TRUE(otp.contains("code")) << otp.dump();
  // The code may arrive as a JSON string or as a number. dump() on a string would keep the
  // quotation marks, so it is used for the other case only.
  const std::string code = otp["code"].is_string() ? otp["code"].get<std::string>() : otp["code"].dump();

  // A short code is refused at once; a wrong one by the service; neither changes the number.
  Type(box + "otpField", "12");
  Press(box + "OTPVerifyButtonClick");
  EXPECT_EQ(Shown(box + "errorOTPTxt"), "Please Enter OTP");
  // Picks a value that cannot be the real code: normally 0000, but 1111 when the service happened
  // to issue 0000.
  Type(box + "otpField", code == "0000" ? "1111" : "0000");
  Press(box + "OTPVerifyButtonClick");
  ASSERT_TRUE(Until([&] { return Shown(box + "errorOTPTxt") == "Invalid OTP"; })) << Shown(box + "errorOTPTxt");
  EXPECT_TRUE(Active(box));
  // The new number must not be stored before its code is confirmed.
  EXPECT_EQ(Profile()["phone"], "919811100001");
  Frames(4.1);
  EXPECT_EQ(Shown(box + "errorOTPTxt"), "");

  // The resend wait ends: the button comes back with its second caption.
  Frames(26);
  // Since the send, 1.0 + 4.1 + 26 = 31.1 seconds of frames have run, just past the wait of 30.
  EXPECT_EQ(Shown(box + "timerTxt"), "");
  EXPECT_TRUE(Active(box + "sendBtnObj"));
  EXPECT_EQ(Shown(box + "sendBtnObj/caption"), "RESEND");

  // The code read earlier still counts after the wrong try. RESEND was not pressed, so no newer
  // one has replaced it.
  Type(box + "otpField", code);
  Press(box + "OTPVerifyButtonClick");
  ASSERT_TRUE(Until([&] { return !Active(box); })) << Shown(box + "errorOTPTxt");
  EXPECT_EQ(Profile()["phone"], "919811100002");
  Settle();
  // The service has the new number first; the client's copy is checked after Settle has given it
  // time to catch up.
  EXPECT_EQ(dm().playerData.phone, "919811100002");
}

// Button k stands for sprite k - 1, and button 0 for the account's own picture. Button 3 therefore
// stores index 2, and button 0 stores -1.
TEST_F(Social, ChosenAvatarShowsInTheHeaderAndTheAccountPictureComesBack) {
  Open();
  // Twelve sprites and the account picture make the 13 buttons that marked() goes through.
  ASSERT_EQ(dm().avatars.size(), 12u);
  auto* header = Node("Main/header/profileTopImg")->GetComponent<engine::ui::Image>();
  ASSERT_NE(header->sprite, nullptr);
  // Kept as a name because the scene is loaded again before the comparison at the end.
  const std::string builtIn = header->sprite->name;
  OpenEditor();
  const std::string row = std::string(kEditor) + "avatarButtons/";
  // Lists every marked button, so "3 " proves both that button 3 is marked and that the earlier
  // mark has gone.
  auto marked = [&] {
    std::string on;
    for (int k = 0; k < 13; ++k)
      if (Active(row + "avatar" + std::to_string(k) + "/mark")) on += std::to_string(k) + " ";
    return on;
  };
  EXPECT_EQ(marked(), "0 ") << "nothing chosen: the account picture's button is marked";
  Press(row + "avatar3");
  EXPECT_EQ(prefs.GetInt("SelectedAvatarIndex"), 2);
  EXPECT_EQ(marked(), "3 ");
  EXPECT_EQ(dm().selectedAvatarSprite, dm().avatars[2]);
  // The header changes on the press itself, while the editor is still open.
  EXPECT_EQ(header->sprite, dm().avatars[2]);
  EXPECT_EQ(Node(row + "avatar3/picture")->GetComponent<engine::ui::Image>()->sprite, dm().avatars[2]);
  Press(std::string(kEditor) + "BackButtonClick");
  // The page shows it too, and it survives a new lobby.
  Press("Main/header/Top_Edit_Account");
  EXPECT_EQ(Node(std::string(kPage) + "ProfileImage")->GetComponent<engine::ui::Image>()->sprite, dm().avatars[2]);
  Press(std::string(kPage) + "BackButtonClick");
  app->LoadScene("Main");
  Frame();
  // Looked up afresh, because the header pointer above was taken from the scene before the reload.
  EXPECT_EQ(Node("Main/header/profileTopImg")->GetComponent<engine::ui::Image>()->sprite, dm().avatars[2]);

  OpenEditor();
  Press(row + "avatar0");
  EXPECT_EQ(prefs.GetInt("SelectedAvatarIndex"), -1);
  EXPECT_EQ(dm().selectedAvatarSprite, nullptr);
  EXPECT_EQ(marked(), "0 ");
  auto* shown = Node("Main/header/profileTopImg")->GetComponent<engine::ui::Image>();
  ASSERT_NE(shown->sprite, nullptr);
  EXPECT_EQ(shown->sprite->name, builtIn);
}

// Notices of this player and of everyone, one with a picture in the file store.
void Notices(SQLite::Database& db, const std::string& player) {
  // The first notice names this row in its image_url, so the two names must stay alike. The test
  // later waits for a sprite one pixel wide.
  db.exec("INSERT INTO files (name, content_type, data, created_at) VALUES ('notice.png', 'image/png', "
          "x'89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c4890000000d4944415478da63fccfc0f01f"
          "00050502005fc8f1d20000000049454e44ae426082', 1)");
  // The time decides the place in the list, newest first: 3, 2 and 1 become bar0, bar1 and bar2.
  auto add = [&](const std::string& who, const std::string& title, const std::string& url, const std::string& image,
                 std::int64_t at) {
    SQLite::Statement st(db,
                         "INSERT INTO notices (player_id, title, message, url, image_url, created_at) VALUES (?,?,?,?,?,?)");
    // bind with an index alone binds NULL, which is how a notice for everyone is stored.
    if (who.empty()) st.bind(1); else st.bind(1, who);
    st.bind(2, title);
    // Longer than the 110 characters a bar shows, so every message gets cut.
    st.bind(3, std::string(120, 'm'));
    st.bind(4, url);
    st.bind(5, image);
    st.bind(6, at);
    st.exec();
  };
  // 4 + 62 characters, one more than a title may have. The next notice has exactly 65 and must
  // stay whole.
  add(player, "Cup " + std::string(62, 'T'), "https://vantrelo.example/cup", "notice.png", 3);  // 66 characters
  add("", std::string(65, 'W'), "", "", 2);
  add("", "\"Festival\" bonus", "https://vantrelo.example/festival", "", 1);
}

TEST_F(Social, NoticesListedOpenedExpandedAndClearedOnTheService) {
  Open();
  // The rows go in now that the account exists; the lobby is asked again by the next tab change.
  {
    // A second connection to the file the running service uses. The timeout lets a write wait up
    // to five seconds for a lock, and the block closes the connection before the lobby asks again.
    SQLite::Database db((dir / "service.db").string(), SQLite::OPEN_READWRITE);
    db.setBusyTimeout(5000);
    Notices(db, account.playerId);
  }
  menu().AllPanelOff();
  ASSERT_TRUE(Until([&] { return Active(kRedDot); }));
  Press("Main/header/Top_Notification_ButtonClick");
  const std::string list = "Main/parentObj/NotificationListPanel/";
  // bar2 comes last, so once it exists the other two do as well.
  ASSERT_TRUE(Until([&] { return Node(list + "scrollObj/scrollParent/bar2") != nullptr; }));
  Settle();
  auto* panel = social::NotificationListPanel::Instance;
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->notiBarManages.size(), 3u);
  const std::string bars = list + "scrollObj/scrollParent/";
  EXPECT_EQ(Shown(bars + "bar0/titleTxt"), "Cup " + std::string(61, 'T') + "...") << "65 characters stay";
  EXPECT_EQ(Shown(bars + "bar1/titleTxt"), std::string(65, 'W'));
  EXPECT_EQ(Shown(bars + "bar2/titleTxt"), "Festival bonus") << "quotes go";
  EXPECT_EQ(Shown(bars + "bar0/middleTitleTxt"), std::string(110, 'm') + "...");
  EXPECT_EQ(Shown(list + "noNotificationText"), "");
  EXPECT_TRUE(Active(list + "clearBtn"));
  // The picture came from the file store into the bar's first child.
  auto* picture = Node(bars + "bar0")->GetChild(0)->GetComponent<engine::ui::Image>();
  EXPECT_TRUE(Until([&] { return picture->sprite && picture->sprite->width == 1; }));

  // A bar with a link opens it through the system; one without does nothing more.
  Press(bars + "bar0");
  Press(bars + "bar1");
  Press(bars + "bar2");
  // Three presses but two calls, since bar1 has an empty url.
  const auto opened = os->CallsNamed("OpenAddress");
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].argument, "https://vantrelo.example/cup");
  EXPECT_EQ(opened[1].argument, "https://vantrelo.example/festival");

  // Expanding one bar collapses the one open before; the list follows the new heights.
  Press(bars + "bar0/MoreButtonClick");
  EXPECT_TRUE(Active(bars + "bar0/moreObj"));
  Press(bars + "bar1/MoreButtonClick");
  EXPECT_FALSE(Active(bars + "bar0/moreObj"));
  EXPECT_TRUE(Active(bars + "bar1/moreObj"));
  // Sizes and positions are read only after a few frames, once the list has laid itself out again.
  Frames(0.05);
  EXPECT_GT(Node(bars + "bar1")->rect.size.y, Node(bars + "bar0")->rect.size.y);
  // y falls towards the bottom, so bar2 must start where bar1 ends or lower, with one unit to
  // spare. With bar1 at -100 and 80 high the limit is -179, and a bar2 at -180 passes.
  EXPECT_LT(Node(bars + "bar2")->rect.anchoredPosition.y,
            Node(bars + "bar1")->rect.anchoredPosition.y - Node(bars + "bar1")->rect.size.y + 1);

  Press(list + "clearBtn");
  ASSERT_TRUE(Until([&] { return Shown(list + "noNotificationText") == "No Notifications avaliable"; }));
  // Asks the service directly, since an empty panel alone would not show that the notices are gone
  // there.
  EXPECT_TRUE(GetJson("/api/v1/notifications/player").empty()) << "the service still lists notices";
  EXPECT_FALSE(Active(list + "scrollObj"));
  EXPECT_FALSE(Active(kRedDot));
  Press(list + "BackButtonClick");
  EXPECT_EQ(Stack(), 0u);
  // The lobby agrees on its next look.
  menu().AllPanelOff();
  Settle();
  EXPECT_FALSE(Active(kRedDot));
}

// Winnings the ledger holds: one settled room per win, booked from the room to the player.
void Winners(SQLite::Database& db, int players) {
  for (int p = 0; p < players; ++p) {
    const std::string id = "w" + std::to_string(p);
    // The id is built from p, which also keeps the refer codes distinct.
    SQLite::Statement pl(db, "INSERT INTO players (id, first_name, refer_code, created_at, updated_at) VALUES (?, ?, ?, 1, 1)");
    pl.bind(1, id);
    // The quotation marks are there for the two lists: one shows them, the other strips them.
    pl.bind(2, p == 0 ? "\"Ravi\"" : "Player" + std::to_string(p));
    pl.bind(3, "RC" + id);
    pl.exec();
    // Player p wins players - p rooms; the first two win 1250 and 99.50 rupees in all.
    const int wins = players - p;
    // With 12 players the win counts run from 12 down to 1, and the totals fall in the same order,
    // so ranking by wins or by amount gives the same rows.
    for (int w = 0; w < wins; ++w) {
      const std::string room = id + "r" + std::to_string(w);
      const std::int64_t rest = p == 0 ? 100 : 10;
      const std::int64_t total = p == 0 ? 125000 : (p == 1 ? 9950 : std::int64_t{10} * wins);
      // Each later win is worth rest, and the first takes what is left of the total. Player 0 has
      // 12 wins: 125000 - 100 * 11 = 123900 paise, then eleven times 100. Player 1 has 11: 9950 -
      // 10 * 10 = 9850, then ten times 10.
      const std::int64_t paise = w == 0 ? total - rest * (wins - 1) : rest;
      SQLite::Statement r(db, "INSERT INTO rooms (id, tournament_id, created_at, settled_at) VALUES (?, 't', 1, 2)");
      r.bind(1, room);
      r.exec();
      SQLite::Statement j(db,
                          "INSERT INTO journals (player_id, kind, game_id, amount, created_at) VALUES (?, 'winnings', ?, ?, 2)");
      j.bind(1, id);
      j.bind(2, room);
      j.bind(3, paise);
      j.exec();
      // Must be read before the next insert on this connection, which would replace it. Both
      // postings hang on this id.
      const std::int64_t journal = db.getLastInsertRowid();
      // Two postings for each journal, the same amount out of the room and into the player's
      // account, so that their sum is zero.
      SQLite::Statement a(db, "INSERT INTO postings (journal_id, account, amount) VALUES (?, ?, ?), (?, ?, ?)");
      a.bind(1, journal);
      a.bind(2, "room:" + room);
      a.bind(3, -paise);
      a.bind(4, journal);
      // The account name has to match the one in the balances below letter for letter, or the two
      // records would part.
      a.bind(5, "player:" + id + ":winings");
      a.bind(6, paise);
      a.exec();
      // The balances the service keeps beside the postings move with them.
      for (const auto& [account, moved] : {std::pair<std::string, std::int64_t>{"room:" + room, -paise},
                                           std::pair<std::string, std::int64_t>{"player:" + id + ":winings", paise}}) {
        // The first win creates the player's row and later ones add to it: for player 0, 123900
        // and then eleven times 100 make 125000. A room's account appears once.
        SQLite::Statement b(db, "INSERT INTO balances (account, amount) VALUES (?, ?)"
                                " ON CONFLICT(account) DO UPDATE SET amount = balances.amount + excluded.amount");
        b.bind(1, account);
        b.bind(2, moved);
        b.exec();
      }
    }
  }
}

// The winners are written before the lobby opens. The signed-in player has won nothing and must
// not take up a row in either list.
TEST_F(Social, BothRankingsShowTheLedgersWinners) {
  Open([](SQLite::Database& db) { Winners(db, 12); });
  Press("Main/header/Top_Winner_ButtonClick");
  const std::string top = "Main/parentObj/LeaderBoardListPanel/";
  EXPECT_EQ(Shown(top + "error"), "Please wait...");
  const std::string rows = top + "scrollObj/playerDetailsPrefabParent/";
  // row11 is the last of the twelve. Together with the check that row12 is missing, this fixes the
  // count.
  ASSERT_TRUE(Until([&] { return Node(rows + "row11") != nullptr; })) << Shown(top + "error");
  EXPECT_FALSE(Active(top + "error"));
  auto cell = [&](const std::string& row, std::size_t child) {
    auto* t = Node(row)->GetChild(child)->GetComponent<engine::ui::Text>();
    return t ? t->text : std::string("<none>");
  };
  EXPECT_EQ(cell(rows + "row0", 0), "1");
  EXPECT_EQ(cell(rows + "row0", 2), "\"Ravi\"");
  // 125000 paise in rupees, without decimals. The 9950 of the next row is 99.5, with no closing
  // zero.
  EXPECT_EQ(cell(rows + "row0", 3), "1250");
  EXPECT_EQ(cell(rows + "row1", 0), "2");
  EXPECT_EQ(cell(rows + "row1", 3), "99.5");
  EXPECT_EQ(Node(rows + "row12"), nullptr);

  Press(top + "RankButtonClick");
  const std::string rank = "Main/parentObj/RankListPanel/";
  EXPECT_EQ(Shown(rank + "noPlayerTxt"), "Please Wait...");
  const std::string bars = rank + "scrollObj/scrollParent/";
  ASSERT_TRUE(Until([&] { return Node(bars + "row9") != nullptr; }));
  EXPECT_EQ(Node(bars + "row10"), nullptr) << "ten rows only";
  EXPECT_EQ(cell(bars + "row0", 0), "1");
  EXPECT_EQ(cell(bars + "row0", 1), "Ravi") << "quotes removed";
  EXPECT_EQ(cell(bars + "row9", 1), "Player9");
  EXPECT_TRUE(Active(rank + "scrollObj"));
  // The inserted players were given no picture, yet the row must still show one.
  EXPECT_NE(Node(bars + "row0")->GetChild(2)->GetComponent<engine::ui::Image>()->sprite, nullptr);
  // Back hides the screen and keeps it; opening it again asks afresh.
  auto* kept = social::RankListPanel::Instance;
  Press(rank + "BackButtonClick");
  EXPECT_FALSE(Active(rank));
  // The same object after Back: the panel was hidden, not destroyed.
  EXPECT_EQ(social::RankListPanel::Instance, kept);
  Press(top + "RankButtonClick");
  EXPECT_TRUE(Active(rank));
  EXPECT_EQ(Shown(rank + "noPlayerTxt"), "Please Wait...");
  // Waits for an active row, because the panel was kept and a row left over from the first opening
  // might already exist.
  ASSERT_TRUE(Until([&] { return Active(bars + "row9"); }));
  EXPECT_EQ(social::RankListPanel::Instance, kept);
}

// With no winnings in the ledger both lists stay empty, and each has its own wording for it.
TEST_F(Social, EmptyRankingsSayWhy) {
  Open();
  Press("Main/header/Top_Winner_ButtonClick");
  ASSERT_TRUE(Until([&] { return Shown("Main/parentObj/LeaderBoardListPanel/error") == "No data found."; }));
  Press("Main/parentObj/LeaderBoardListPanel/RankButtonClick");
  ASSERT_TRUE(Until([&] { return Shown("Main/parentObj/RankListPanel/noPlayerTxt") == "No Player avaliable"; }));
  EXPECT_FALSE(Active("Main/parentObj/RankListPanel/scrollObj"));
}

TEST_F(Social, ReferralCodeAppliedOnceAndTheShareTextCarriesTheLinkAndOwnCode) {
  Open();
  // The friend is made by calling the service directly, so the lobby's own session is not touched.
  const roomscenario::Account friendAccount = roomscenario::SignIn(url, "919811100009");
  const auto friendProfile = roomscenario::HttpGet(url + "/api/v1/players/profile", friendAccount.token).body["data"];
  const std::string friendCode = friendProfile["refer_code"];
  dm().appLink = "https://vantrelo.example/get";
  Press("Main/header/Top_Edit_Account");
  Press(std::string(kPage) + "Refer_ButtonClick");
  const auto shared = os->CallsNamed("ShareText");
  ASSERT_EQ(shared.size(), 1u);
  EXPECT_EQ(shared[0].argument, "Download Latest Quellix Vantrelo apk from Link Here : \n\nhttps://vantrelo.example/get"
                                " \n\nUse this referral code :" + dm().playerData.refer_code);
  // Without this the comparison above would also pass with an empty code at the end of the text.
  EXPECT_FALSE(dm().playerData.refer_code.empty());

  // A code nobody has, then the player's own: both refused with the page's one message.
  for (const std::string code : {std::string("NOSUCHCODE"), dm().playerData.refer_code}) {
    Type(std::string(kPage) + "referralInput", code);
    Press(std::string(kPage) + "RefferSendButtonClick");
    ASSERT_TRUE(Until([&] { return Shown(std::string(kPage) + "referralMsgTxt") == "Invalid Refer Code"; })) << code;
    // The line has to clear before the next round, whose wait is for the same words and would
    // otherwise end at once on the old message.
    Frames(3.1);
    EXPECT_EQ(Shown(std::string(kPage) + "referralMsgTxt"), "");
  }
  // A friend's code is taken without a word; a second one is not.
  Type(std::string(kPage) + "referralInput", friendCode);
  Press(std::string(kPage) + "RefferSendButtonClick");
  // Success shows no text to wait for, so the test lets the traffic finish and then checks that
  // the line is still empty.
  Settle();
  EXPECT_EQ(Shown(std::string(kPage) + "referralMsgTxt"), "");
  Press(std::string(kPage) + "RefferSendButtonClick");
  ASSERT_TRUE(Until([&] { return Shown(std::string(kPage) + "referralMsgTxt") == "Invalid Refer Code"; }));
}

// The reverse of the phone account in the first test: here the address is locked and the number is
// open.
TEST_F(Social, AGoogleAccountKeepsItsAddressAndMayTypeAPhone) {
  StartService();
  SignIn("9811100001");
  // Set before the lobby opens. The sign-in is the same as elsewhere, so this preference alone
  // makes the editor treat the account differently.
  prefs.SetInt("LoginEmailCheck", 1);
  OpenLobby(social::SocialPanels({}));
  OpenEditor();
  auto* email = Node(std::string(kFields) + "row_Email/emailInput")->GetComponent<engine::ui::InputField>();
  auto* phone = Node(std::string(kFields) + "row_Mobile/mobileInput")->GetComponent<engine::ui::InputField>();
  EXPECT_FALSE(email->Type("other@example.in"));
  EXPECT_TRUE(phone->Type("919811100005"));
  // The wallet button leaves the page for the add-cash tab.
  Press(std::string(kEditor) + "BackButtonClick");
  Press("Main/header/Top_Edit_Account");
  Press(std::string(kPage) + "balanceBox/WalletButtonClick");
  EXPECT_EQ(Node(kPage), nullptr);
  // The home view is hidden because the button switched to another tab, rather than just closing
  // the page.
  EXPECT_FALSE(Active("Main/homeView"));
}

// Built step by step instead of through Open: the push object needs the app's main queue, and the
// lobby needs the push object when it loads.
TEST_F(Social, PushRegistrationOnlyLogsAndNeverTheToken) {
  StartService();
  SignIn("9811100001");
  MakeApp();
  engine::RecordingPushMessaging push(app->mainQueue());
  social::SocialDef def;
  def.push = &push;
  LoadLobby(social::SocialPanels(def));
  EXPECT_TRUE(push.Subscribed()) << "the lobby registers for push messages";
  // Number of the first line still to come, so that earlier lines are left out: if the last one is
  // 41, reading starts at 42. An empty log starts at 0.
  const auto since = engine::Log().Lines().empty() ? 0 : engine::Log().Lines().back().number + 1;
  push.AnnounceToken("device-token-7f3a9c");
  push.Deliver({"sender-42", "Cup", "Play now", {}});
  Settle();
  std::string lines;
  for (const auto& l : engine::Log().Lines(since)) lines += l.text + "\n";
  // Also proves that the token reached its handler; without that, its absence from the log below
  // would mean nothing.
  EXPECT_NE(lines.find("Received a new push registration token"), std::string::npos) << lines;
  EXPECT_NE(lines.find("Recevied a new Message From : sender-42"), std::string::npos) << lines;
  EXPECT_EQ(lines.find("device-token-7f3a9c"), std::string::npos) << "the token reached the log";
  EXPECT_EQ(menu().screenObj.size(), 0u) << "a push message opens nothing";
  app->LoadScene("Main");
  Frame();
  // The old lobby has gone and a new one has come, so the registration must have passed to the new
  // one.
  EXPECT_TRUE(push.Subscribed());
  Settle();
  // The connection goes before the app, so no answer can reach objects being taken down. push is
  // still alive here, which lets the lobby unregister from it.
  http.reset();
  app.reset();
  EXPECT_FALSE(push.Subscribed()) << "the lobby gone, nothing is delivered";
}

}  // namespace
}  // namespace playertest

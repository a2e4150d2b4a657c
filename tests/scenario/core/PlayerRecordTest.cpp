// The lobby's record requests: fetch, save with the overlay, mappings and the common tail.
#include <gtest/gtest.h>

#include "NetFixture.h"
#include "core/PlayerRecord.h"

namespace {
using coretest::NetFixture;

// Checks how a player record fetched or saved over HTTP reaches the shared data manager, and how
// pictures reach image slots. Lobby plays the screen: its record reports back through two
// callbacks, counted in topBars and collected in rings. Fetch and save use the same path, as GET
// and POST, so the tests tell them apart by method and order in Seen(). The picture tests call the
// data manager directly and need no Lobby.
constexpr const char* kProfile = R"({"success":true,"data":{
  "balance": 120.5, "deposit": 100, "winings": 20.5, "bonus": 0, "_id": "p1",
  "phone": "919876543210", "firstName": "", "membership": "vip",
  "membership_type": "gold", "membership_expire": "2031-01-02T03:04:05.000Z"}})";

// The record is tied to this behaviour's lifetime, so answers stop reaching it once the object is
// gone. The counters are declared before it and so exist before its callbacks can be built.
struct Lobby : engine::Behaviour {
  int topBars = 0;
  std::vector<bool> rings;
  core::PlayerRecord record{lifetime(), {[this] { ++topBars; }, [this](bool premium) { rings.push_back(premium); }}};
};

TEST(PlayerRecord, FetchMapsTheRecordAndRunsTheTail) {
  NetFixture f;
  f.server.Serve("/api/v1/players/profile", {200, kProfile, "application/json"});
  f.prefs.SetInt("AvatarValue", 3);
  f.prefs.SetString("token", "tok-1");
  // Set before Start, because the definition is handed to the data manager when the screen loads.
  // The fixed result makes the generated user name predictable.
  f.def.random = [](int, int) { return 321; };
  f.Start();
  auto* lobby = f.app.CreateObject("Main")->AddComponent<Lobby>();
  lobby->record.GetPlayerdata();
  ASSERT_TRUE(f.FramesUntil([&] { return lobby->topBars == 1; }));
  auto& dm = f.dm();
  // Amounts are kept as text: the number 120.5 becomes "120.5" and 100 becomes "100", with no
  // decimals added.
  EXPECT_EQ(dm.playerData.balance, "120.5");
  EXPECT_EQ(dm.playerData.deposit, "100");
  // The reply has no dob field, and the record shows "none" in its place.
  EXPECT_EQ(dm.playerData.dob, "none");
  EXPECT_EQ(dm.playerData.avatar, 3);
  EXPECT_TRUE(dm.isPremiumMember);
  EXPECT_EQ(dm.membershipType, "gold");
  EXPECT_EQ(lobby->rings, std::vector<bool>{true});
  // firstName is empty, so a default name is stored: "user", the random 321, then 91987, the first
  // five digits of the phone.
  EXPECT_EQ(f.prefs.GetString("Default_User_Name"), "user32191987");
  const auto seen = f.server.Seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].headers.at("authorization"), "Bearer tok-1");
}

// The 502 carries a complete, valid record, so only the status can be the reason that nothing is
// taken from it. The balance "7" would turn into "120.5" if the body were used.
TEST(PlayerRecord, TransportFailureChangesNothing) {
  NetFixture f;
  f.server.Serve("/api/v1/players/profile", {502, kProfile, "application/json"});
  f.Start();
  f.dm().playerData.balance = "7";
  auto* lobby = f.app.CreateObject("Main")->AddComponent<Lobby>();
  lobby->record.GetPlayerdata();
  // The save raises the overlay, so this also checks that a failed save takes it down again.
  lobby->record.Profiledatasave();
  ASSERT_TRUE(f.Settle());
  EXPECT_EQ(f.dm().playerData.balance, "7");
  EXPECT_EQ(lobby->topBars, 0);
  EXPECT_FALSE(core::WaitPanelManager::Instance->IsOpen());
}

TEST(PlayerRecord, SaveSendsTheFormWithTheOverlayThenFetchesAgain) {
  NetFixture f;
  // The one held reply serves both the POST and the GET that follows. Its dob contains literal
  // quote characters, which shows whether the save mapping alters the text.
  f.server.Hold("/api/v1/players/profile",
                {200, R"({"success":true,"data":{"firstName":"Ravi","dob":"\"01-01-2000\"","country":"India"}})",
                 "application/json"});
  f.Start();
  auto& r = f.dm().playerData;
  r.firstName = "Ravi";
  r.lastName = "S";
  r.gender = "male";
  r.email = "r@s.in";
  r.state = "Goa";
  r.panNumber = "P1";
  r.aadharNumber = "A1";
  r.dob = "01-01-2000";
  r.country = "India";
  r.phone = "919876543210";
  auto* lobby = f.app.CreateObject("Main")->AddComponent<Lobby>();
  lobby->record.Profiledatasave();
  EXPECT_TRUE(core::WaitPanelManager::Instance->IsOpen());
  ASSERT_TRUE(f.server.WaitHeld("/api/v1/players/profile", 1));
  // A frame passes while the reply is held, to show that the overlay waits for the answer.
  f.Frame();
  EXPECT_TRUE(core::WaitPanelManager::Instance->IsOpen());
  f.server.Release("/api/v1/players/profile");
  ASSERT_TRUE(f.FramesUntil([&] { return lobby->topBars == 1; }));
  EXPECT_FALSE(core::WaitPanelManager::Instance->IsOpen());
  // Save mapping: taken as sent.
  EXPECT_EQ(r.dob, "\"01-01-2000\"");
  // A fresh fetch went out after the save.
  ASSERT_TRUE(f.server.WaitHeld("/api/v1/players/profile", 1));
  const auto seen = f.server.Seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].body,
            "firstName=Ravi&lastName=S&gender=male&email=r%40s.in&state=Goa&panNumber=P1&"
            "aadharNumber=A1&dob=01-01-2000&country=India&phone=919876543210");
  EXPECT_EQ(seen[1].method, "GET");
  // The follow-up fetch is still held. Without this second release Settle would run into its time
  // limit and fail.
  f.server.Release("/api/v1/players/profile");
  ASSERT_TRUE(f.Settle());
}

TEST(PlayerRecord, OverlayClosesEvenWhenTheLobbyWentFirst) {
  NetFixture f;
  f.server.Hold("/api/v1/players/profile", {200, R"({"success":true,"data":{"firstName":"X"}})", "application/json"});
  f.Start();
  auto* lobby = f.app.CreateObject("Main")->AddComponent<Lobby>();
  lobby->record.Profiledatasave();
  ASSERT_TRUE(f.server.WaitHeld("/api/v1/players/profile", 1));
  // Changing the screen destroys the lobby but not the overlay's manager, which is why the overlay
  // is still open after the next frame.
  f.app.LoadScene("Other");
  f.Frame();
  EXPECT_TRUE(core::WaitPanelManager::Instance->IsOpen());
  f.server.Release("/api/v1/players/profile");
  ASSERT_TRUE(f.Settle());
  EXPECT_FALSE(core::WaitPanelManager::Instance->IsOpen());
  EXPECT_EQ(f.dm().playerData.firstName, "");  // the lobby's mapping did not run
  // The fetch after a save is started by the lobby's own answer handling, so with the lobby gone
  // the POST remains the only request.
  EXPECT_EQ(f.server.Seen().size(), 1u);
}

TEST(Pictures, DownloadIntoTheSlotAndTheAvatarRule) {
  NetFixture f;
  f.server.Serve("/assets/img/profile-picture/p1.png", {200, coretest::RedPixelPng(), "image/png"});
  f.server.Serve("/google/me.png", {200, coretest::RedPixelPng(), "image/png"});
  f.Start();
  auto& dm = f.dm();
  auto* slotNode = f.app.CreateObject("slot");
  auto* slot = slotNode->AddComponent<engine::ui::Image>();
  // A tint that is not white, so that both an untouched slot and the reset after a successful
  // download can be recognised.
  slot->tint = {0.2f, 0.2f, 0.2f, 0.5f};

  // A failure leaves the slot as it was.
  dm.GetImages(f.server.Url("/missing.png"), slot);
  ASSERT_TRUE(f.Settle());
  EXPECT_EQ(slot->sprite, nullptr);
  EXPECT_EQ(slot->tint.a, 0.5f);

  dm.GetImages(f.server.Url("/assets/img/profile-picture/p1.png"), slot);
  ASSERT_TRUE(f.FramesUntil([&] { return slot->sprite != nullptr; }));
  EXPECT_EQ(slot->sprite->width, 1);
  EXPECT_EQ(slot->sprite->pivotX, 0.5f);
  EXPECT_EQ(slot->tint, engine::ui::kWhite);

  // With a chosen avatar: any other address shows it at once, the service's folder downloads.
  auto avatar = std::make_shared<engine::Sprite>();
  avatar->name = "avatar";
  dm.SetSelectedAvatarSprite(avatar);
  for (const char* address : {"", "/google/me.png"}) {
    slot->sprite = nullptr;
    // The sprite is compared without running a frame, so the avatar has to be set within the call
    // and not through a download.
    dm.LoadProfileImage(address[0] ? f.server.Url(address) : "", slot);
    EXPECT_EQ(slot->sprite, avatar) << address;
  }
  dm.LoadProfileImage(f.server.Url("/assets/img/profile-picture/p1.png"), slot);
  // The slot still shows the avatar from the loop, so waiting for a non-null sprite would end at
  // once. Only a change away from the avatar proves the download.
  ASSERT_TRUE(f.FramesUntil([&] { return slot->sprite != avatar; }));
  EXPECT_EQ(slot->sprite->width, 1);

  // Without an avatar the other address is downloaded.
  dm.SetSelectedAvatarSprite(nullptr);
  slot->sprite = nullptr;
  dm.LoadProfileImage(f.server.Url("/google/me.png"), slot);
  ASSERT_TRUE(f.FramesUntil([&] { return slot->sprite != nullptr; }));

  // A slot gone before its picture arrives is left alone.
  auto* goneNode = f.app.CreateObject("goneSlot");
  auto* goneSlot = goneNode->AddComponent<engine::ui::Image>();
  dm.GetImages(f.server.Url("/google/me.png"), goneSlot);
  // Destroyed before any frame can deliver the picture. No slot is left to inspect, so the check
  // is that the download finishes without trouble.
  engine::Destroy(goneNode);
  ASSERT_TRUE(f.Settle());
}

TEST(Pictures, StoredIndexMinusOneLoadsTheAccountPictureIntoTheTopBar) {
  NetFixture f;
  f.server.Serve("/google/me.png", {200, coretest::RedPixelPng(), "image/png"});
  f.prefs.SetString("ProfileURL", f.server.Url("/google/me.png"));
  f.Start();
  auto& dm = f.dm();
  auto* top = f.app.CreateObject("top")->AddComponent<engine::ui::Image>();
  dm.profileTopImg = top;
  // Index -1 stands for no built-in avatar: the address stored under ProfileURL is downloaded
  // instead.
  dm.LoadSelectedAvatarSprite(-1);
  ASSERT_TRUE(f.FramesUntil([&] { return top->sprite != nullptr; }));
  EXPECT_EQ(top->sprite->name, f.server.Url("/google/me.png"));

  // The lobby's top bar goes with its screen; the kept slot reads as none.
  engine::Destroy(top->gameObject());
  f.Frame();
  EXPECT_EQ(dm.profileTopImg.get(), nullptr);
  dm.LoadSelectedAvatarSprite(-1);
  EXPECT_TRUE(f.Settle());
  // The second call found no slot to fill and sent nothing, so the count stays at the one earlier
  // download.
  EXPECT_EQ(f.server.Seen().size(), 1u);
}

}  // namespace

// The player record against the reference service: phone sign-up, fetch, save, a bad token.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "AppFixture.h"
#include "core/DataManager.h"
#include "core/PlayerRecord.h"
#include "core/WaitPanelManager.h"
#include "engine/net/http/HttpClient.h"
#include "engine/store/MemoryPreferenceStore.h"
#include "server/Service.h"
#include "testsupport/PumpUntil.h"

namespace {
using core::BackendAnswer;
using core::BackendRequest;

// Runs the request layer and the player record against the reference service, started inside the
// test process, instead of canned replies. ServiceFixture brings up the service and then the app
// that points to it, and its Call turns an asynchronous request into one that returns its answer.
// The steps depend on each other: registering makes a code available, the code is exchanged for a
// token, and the stored token lets Lobby's record fetch and save.
struct Lobby : engine::Behaviour {
  int topBars = 0;
  core::PlayerRecord record{lifetime(), {[this] { ++topBars; }, nullptr}};
};

struct ServiceFixture : coretest::AppFixture {
  server::Service service{[] {
    server::ServiceDef def;
    def.sandbox = true;
    return def;
  }()};
  engine::MemoryPreferenceStore prefs;
  engine::HttpClient http{app.mainQueue()};

  ServiceFixture() {
    // The service starts first, as the screen asks it for its base address while loading.
    service.Start();
    Screen("Main", [this](engine::App& a) {
      core::DataManagerDef def;
      def.prefs = &prefs;
      def.http = &http;
      def.url = service.BaseUrl();
      a.CreateObject("DataManager")->AddComponent<core::DataManager>(def);
      engine::GameObject* wait = a.CreateObject("WaitPanelManager");
      wait->CreateChild("panelObj")->SetActive(false);
      wait->AddComponent<core::WaitPanelManager>();
    });
    app.LoadScene("Main");
    Frame();
  }
  core::DataManager& dm() { return *core::DataManager::Instance; }

  bool FramesUntil(const std::function<bool()>& done) {
    return testsupport::PumpUntil([&] { Frame(); }, done, 10);
  }
  // One request through the layer, waited for.
  BackendAnswer Call(const BackendRequest& request) {
    // Frames are pumped until the handler has filled this. After ten seconds without an answer the
    // test is marked as failed and an empty answer is returned, so the caller still gets a value.
    std::optional<BackendAnswer> got;
    dm().backend().Send(request, dm().lifetime(), [&](const BackendAnswer& a) { got = a; });
    EXPECT_TRUE(FramesUntil([&] { return got.has_value(); })) << request.path;
    return got.value_or(BackendAnswer{});
  }
};

TEST(ReferenceService, SignUpThenFetchAndSaveTheRecord) {
  ServiceFixture f;
  const std::string phone = "919812345678";
  auto reg = f.Call(BackendRequest::Json("/api/v1/auth/player/register",
                                         {{"phone", phone}, {"deviceToken", "dev-1"}, {"countryCode", "91"},
                                          {"firebaseToken", "pqtrwvk"}}));
  ASSERT_FALSE(reg.transportError) << reg.errorText << " " << reg.body;
  ASSERT_TRUE(reg.SuccessIsTrue()) << reg.body;
  // Reads the sign-up code from the service itself, taking the place of the message a player would
  // receive.
  auto otp = f.Call(BackendRequest::Get("/dev/otp", {{"phone", phone}}));
  ASSERT_FALSE(otp.transportError) << otp.body;
  const std::string code = otp.Text("code");
  ASSERT_EQ(code.size(), 4u) << otp.body;
  auto verify = f.Call(BackendRequest::Json("/api/v1/auth/player/verify",
                                            {{"phone", phone}, {"code", code}, {"deviceType", "android"},
                                             {"deviceToken", "dev-1"}, {"gamecode", "TeenPatti"}}));
  // The looser test is used here, so a reply without a success field would pass; the token check
  // that follows is what proves the sign-in.
  ASSERT_TRUE(verify.SuccessIsNotFalse()) << verify.body;
  ASSERT_FALSE(verify.Text("token").empty());
  // Stored where the request layer looks it up, so the record requests below are sent as this
  // player.
  f.prefs.SetString("token", verify.Text("token"));
  f.prefs.SetString("playerId", verify.Text("playerId"));
  EXPECT_TRUE(f.dm().IsTokenAvailable());

  auto* lobby = f.app.CreateObject("Main")->AddComponent<Lobby>();
  lobby->record.GetPlayerdata();
  ASSERT_TRUE(f.FramesUntil([&] { return lobby->topBars == 1; }));
  auto& r = f.dm().playerData;
  EXPECT_EQ(r._id, verify.Text("playerId"));
  EXPECT_EQ(r.phone, phone);
  EXPECT_FALSE(r.deposit.empty());
  EXPECT_FALSE(r.winings.empty());
  EXPECT_EQ(r.dob, "none");
  // No first name yet: the default name is made from the phone.
  const std::string defaultName = f.prefs.GetString("Default_User_Name");
  EXPECT_EQ(defaultName.rfind("user", 0), 0u);
  // The random part is not fixed here, so only the ends are checked. The last five characters are
  // the first five digits of the phone: 919812345678 gives 91981.
  EXPECT_EQ(defaultName.substr(defaultName.size() - 5), "91981");

  // The edits go straight into the shared record, which the save then reads and sends.
  r.firstName = "Meera";
  r.lastName = "Iyer";
  r.email = "meera@example.test";
  r.dob = "";
  lobby->record.Profiledatasave();
  EXPECT_TRUE(core::WaitPanelManager::Instance->IsOpen());
  // The save answer, then the fresh fetch it starts: the header refreshes twice more.
  ASSERT_TRUE(f.FramesUntil([&] { return lobby->topBars == 3; }));
  EXPECT_FALSE(core::WaitPanelManager::Instance->IsOpen());
  EXPECT_EQ(r.firstName, "Meera");
  EXPECT_EQ(r.lastName, "Iyer");
  EXPECT_EQ(r.email, "meera@example.test");
  // The name generated at the first fetch is kept once a first name exists.
  EXPECT_EQ(f.prefs.GetString("Default_User_Name"), defaultName);

  // A token the service does not know: an HTTP error status, the record stays.
  f.prefs.SetString("token", "not-a-token");
  // A refused request never reaches the callbacks, so there is no count to wait for; the test runs
  // half a second and then waits until nothing is in flight or queued.
  lobby->record.GetPlayerdata();
  f.Run(0.5);
  EXPECT_TRUE(f.FramesUntil([&] { return f.http.InFlight() == 0 && f.app.mainQueue().Pending() == 0; }));
  EXPECT_EQ(lobby->topBars, 3);
  EXPECT_EQ(r.firstName, "Meera");
}

}  // namespace

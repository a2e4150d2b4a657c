// The request layer over the real HTTP client: bearer rule, shapes, success tests,
// transport failures, answers only to living callers, nothing secret in the log.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>

#include "NetFixture.h"
#include "engine/log/DebugLog.h"

namespace {
using core::Auth;
using core::BackendAnswer;
using core::BackendRequest;
using coretest::NetFixture;

// Sends requests through the real HTTP client to a loopback server, then checks both what arrived
// there and what came back. Canned replies are registered first, with Serve for an immediate reply
// or Hold for one that waits for Release. Start then loads the screen that creates the data
// manager, so backend() is usable only after it. A request carries its caller's lifetime, and
// answers are delivered while frames run, so the tests pump frames with FramesUntil or Settle
// before judging a result. Seen() gives back the requests as the server received them.
struct AuthCase {
  const char* path;
  Auth auth;
  bool bearer;
};

TEST(Backend, BearerHeaderByPathGroupOnTheWire) {
  NetFixture f;
  f.prefs.SetString("token", "tok-abc-123");
  // The winnerfeed path appears twice on purpose: under ByPath it goes out without the header,
  // under Bearer with it. So an explicit Auth overrides what the path alone would decide.
  const AuthCase cases[] = {
      {"/api/v1/players/profile", Auth::ByPath, true},
      {"/api/v1/payments/list", Auth::ByPath, true},
      {"/api/v1/transactions/all", Auth::ByPath, true},
      {"/api/v1/notifications/list", Auth::ByPath, true},
      {"/api/v1/games/gamestatus", Auth::ByPath, true},
      {"/api/v1/auth/maintanance", Auth::ByPath, false},
      {"/api/v1/players/checkpin", Auth::ByPath, false},
      {"/api/v1/players/winnerfeed", Auth::ByPath, false},
      {"/api/v1/auth/player/verify", Auth::Bearer, true},   // the profile page's phone check
      {"/api/v1/players/winnerfeed", Auth::Bearer, true},   // the keyboard aid
  };
  for (const auto& c : cases) f.server.Serve(c.path, {200, R"({"success":true})", "application/json"});
  f.Start();
  auto* caller = f.NewCaller();
  int answered = 0;
  for (const auto& c : cases) {
    // One request at a time: the loop waits for this answer before sending the next, so
    // Seen().back() is sure to belong to the current case.
    const int before = answered;
    f.backend().Send(BackendRequest::Get(c.path).WithAuth(c.auth), caller->lifetime(),
                     [&](const BackendAnswer&) { ++answered; });
    ASSERT_TRUE(f.FramesUntil([&] { return answered == before + 1; })) << c.path;
    const auto seen = f.server.Seen().back();
    auto it = seen.headers.find("authorization");
    EXPECT_EQ(it != seen.headers.end(), c.bearer) << c.path;
    if (it != seen.headers.end()) {
      EXPECT_EQ(it->second, "Bearer tok-abc-123") << c.path;
    }
  }
  EXPECT_EQ(answered, static_cast<int>(std::size(cases)));

  // A signed-out player (no token) still sends "Bearer " on an authorised path.
  f.prefs.DeleteKey("token");
  // There is no handler here, so the wait is Settle rather than a counter. Ten requests have
  // already used the token, so a bare header now also shows that the value was not kept from an
  // earlier send.
  f.backend().Send(BackendRequest::Get("/api/v1/players/profile"), caller->lifetime(), nullptr);
  ASSERT_TRUE(f.Settle());
  ASSERT_EQ(f.server.Seen().size(), std::size(cases) + 1);
  const auto last = f.server.Seen().back();
  ASSERT_TRUE(last.headers.count("authorization"));
  // The server may trim the trailing space of the header value.
  EXPECT_TRUE(last.headers.at("authorization") == "Bearer " || last.headers.at("authorization") == "Bearer");
}

// In a German locale printf-style formatting writes 12.5 as 12,5, which would corrupt a form
// amount. The test switches the whole process to such a locale and checks that the wire format
// does not change.
TEST(Backend, ShapesOnTheWireUnderACommaLocale) {
  // glibc looks in LOCPATH when setlocale loads a locale, so the variable has to be set before the
  // call that asks for de_DE.
  if (const char* build = std::getenv("VANTRELO_BUILD")) {
    ::setenv("LOCPATH", (std::string(build) + "/locale").c_str(), 1);
  }
  // Copied into a string because the returned pointer refers to storage that the next setlocale
  // call may overwrite.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  // A null result means the locale is not installed and the current one stays in force. The checks
  // still run in that case, and the test reports itself as skipped at the end.
  const bool comma = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  NetFixture f;
  for (const char* p : {"/api/v1/payments/add", "/api/v1/auth/player/register", "/api/v1/auth/getbyphone"}) {
    f.server.Serve(p, {200, R"({"success":true})", "application/json"});
  }
  f.Start();
  auto* caller = f.NewCaller();
  engine::FormFields form;
  form.Add("amount", 12.5f).Add("fee", 10.0f).Add("name", "A B&C");
  f.backend().Send(BackendRequest::Form("/api/v1/payments/add", form), caller->lifetime(), nullptr);
  f.backend().Send(BackendRequest::Json("/api/v1/auth/player/register",
                                        {{"phone", "919876543210"}, {"firebaseToken", ""}, {"deviceType", "android"}}),
                   caller->lifetime(), nullptr);
  f.backend().Send(BackendRequest::Get("/api/v1/auth/getbyphone", {{"phone", "91 98"}, {"deviceToken", "x/y"}}),
                   caller->lifetime(), nullptr);
  // Both conditions matter: the server may have seen the third request while its reply is still on
  // the way to the client.
  ASSERT_TRUE(f.FramesUntil([&] { return f.server.Seen().size() == 3 && f.http.InFlight() == 0; }));
  std::setlocale(LC_ALL, previous.c_str());

  std::map<std::string, SeenRequest> byPath;
  // The three requests overlap, so their arrival order is not fixed and they are looked up by
  // path. Without a '?' find returns npos, and substr then keeps the whole target.
  for (const auto& s : f.server.Seen()) byPath[s.target.substr(0, s.target.find('?'))] = s;
  const auto& formSeen = byPath.at("/api/v1/payments/add");
  EXPECT_EQ(formSeen.method, "POST");
  // 10.0f is written as 10, without a decimal part. The ampersand inside the name must become %26,
  // or the server would read "C" as a separate field.
  EXPECT_EQ(formSeen.body, "amount=12.5&fee=10&name=A%20B%26C");
  EXPECT_EQ(formSeen.headers.at("content-type"), "application/x-www-form-urlencoded");
  const auto& jsonSeen = byPath.at("/api/v1/auth/player/register");
  EXPECT_EQ(jsonSeen.body, R"({"phone":"919876543210","firebaseToken":"","deviceType":"android"})");
  EXPECT_EQ(jsonSeen.headers.at("content-type"), "application/json");
  // No token is stored in this test, but an authorised path would still send a bare "Bearer". A
  // count of zero therefore shows that this path is left out by rule, not for want of a token.
  EXPECT_EQ(jsonSeen.headers.count("authorization"), 0u);
  const auto& getSeen = byPath.at("/api/v1/auth/getbyphone");
  EXPECT_EQ(getSeen.method, "GET");
  EXPECT_EQ(getSeen.target, "/api/v1/auth/getbyphone?phone=91%2098&deviceToken=x%2Fy");
  if (!comma) GTEST_SKIP() << "no comma-decimal locale; checked in the C locale only";
}

// Expected outcome for one reply. isTrue needs the JSON boolean true, while notFalse also accepts
// a missing field or the string "true"; a body that is not JSON fails both.
struct EnvelopeCase {
  const char* body;
  int status;
  bool transport;
  bool isTrue;
  bool notFalse;
};

TEST(Backend, BothSuccessTestsAndTransportFailure) {
  NetFixture f;
  // The last row shows that the transport flag and the success tests are independent: a 500 with
  // success true sets transportError, yet both tests still pass. A handler that must reject such a
  // reply has to look at the flag itself.
  const EnvelopeCase cases[] = {
      {R"({"success":true,"data":{"a":1}})", 200, false, true, true},
      {R"({"data":{"a":1}})", 200, false, false, true},
      {R"({"success":false,"error":"Player not found"})", 200, false, false, false},
      {R"({"success":"true"})", 200, false, false, true},
      {"not json", 200, false, false, false},
      {R"({"success":true})", 500, true, true, true},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    f.server.Serve("/api/v1/auth/case" + std::to_string(i),
                   {cases[i].status, cases[i].body, "application/json"});
  }
  f.Start();
  auto* caller = f.NewCaller();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    std::optional<BackendAnswer> got;
    f.backend().Send(BackendRequest::Get("/api/v1/auth/case" + std::to_string(i)), caller->lifetime(),
                     [&](const BackendAnswer& a) { got = a; });
    ASSERT_TRUE(f.FramesUntil([&] { return got.has_value(); })) << cases[i].body;
    EXPECT_EQ(got->transportError, cases[i].transport) << cases[i].body;
    EXPECT_EQ(got->SuccessIsTrue(), cases[i].isTrue) << cases[i].body;
    EXPECT_EQ(got->SuccessIsNotFalse(), cases[i].notFalse) << cases[i].body;
    EXPECT_EQ(got->Passes(contract::SuccessTest::IsTrue), cases[i].isTrue);
  }
  // case2 is the third row, index 2, whose body has success false and an error text.
  std::optional<BackendAnswer> error;
  f.backend().Send(BackendRequest::Get("/api/v1/auth/case2"), caller->lifetime(),
                   [&](const BackendAnswer& a) { error = a; });
  ASSERT_TRUE(f.FramesUntil([&] { return error.has_value(); }));
  EXPECT_EQ(error->error(), "Player not found");

  // Nothing listens: the transport flag, no envelope.
  f.dm().url = "http://127.0.0.1:" + std::to_string(ClosedPort());
  std::optional<BackendAnswer> refused;
  // The address was changed on the running data manager, so this request shows that the new value
  // applies without a restart.
  f.backend().Send(BackendRequest::Get("/api/v1/auth/maintanance"), caller->lifetime(),
                   [&](const BackendAnswer& a) { refused = a; });
  ASSERT_TRUE(f.FramesUntil([&] { return refused.has_value(); }));
  EXPECT_TRUE(refused->transportError);
  EXPECT_FALSE(refused->errorText.empty());
  EXPECT_TRUE(refused->data().is_null());
}

TEST(Backend, ADestroyedCallerNeverGetsItsAnswer) {
  NetFixture f;
  f.server.Hold("/api/v1/players/profile", {200, R"({"success":true,"data":{}})", "application/json"});
  f.Start();
  auto* gone = f.NewCaller("gone");
  auto* stays = f.NewCaller("stays");
  int goneCalls = 0, staysCalls = 0;
  f.backend().Send(BackendRequest::Get("/api/v1/players/profile"), gone->lifetime(),
                   [&](const BackendAnswer&) { ++goneCalls; });
  f.backend().Send(BackendRequest::Get("/api/v1/players/profile"), stays->lifetime(),
                   [&](const BackendAnswer&) { ++staysCalls; });
  // Both requests must have reached the server before the object is destroyed. Otherwise the test
  // might cover a request that was never sent instead of an answer that comes too late.
  ASSERT_TRUE(f.server.WaitHeld("/api/v1/players/profile", 2));
  engine::Destroy(gone->gameObject());
  f.Frame();  // the object is gone for good at the end of this frame
  // Two calls, one for each held request.
  f.server.Release("/api/v1/players/profile");
  f.server.Release("/api/v1/players/profile");
  ASSERT_TRUE(f.FramesUntil([&] { return staysCalls == 1; }));
  // Waiting for the surviving caller is not enough, as the other answer may come later. Settle
  // drains both before goneCalls is judged.
  ASSERT_TRUE(f.Settle());
  EXPECT_EQ(goneCalls, 0);

  // The same for a screen change: the screen's caller goes with its screen.
  auto* screenCaller = f.NewCaller("screenCaller");
  int screenCalls = 0;
  f.backend().Send(BackendRequest::Get("/api/v1/players/profile"), screenCaller->lifetime(),
                   [&](const BackendAnswer&) { ++screenCalls; });
  ASSERT_TRUE(f.server.WaitHeld("/api/v1/players/profile", 1));
  f.app.LoadScene("Other");
  f.Frame();
  f.server.Release("/api/v1/players/profile");
  ASSERT_TRUE(f.Settle());
  EXPECT_EQ(screenCalls, 0);
}

// Records how far a coroutine gets: "sent" before it suspends on the request, and an "answered"
// entry only if it is resumed. It keeps references, so the backend and the list must outlive the
// running routine.
class RoutineCaller : public engine::Behaviour {
 public:
  RoutineCaller(core::Backend& backend, std::vector<std::string>& steps) : backend_(backend), steps_(steps) {}
  void Start() override { StartCoroutine(Run()); }
  engine::Routine Run() {
    steps_.push_back("sent");
    BackendAnswer a = co_await backend_.Request(BackendRequest::Get("/api/v1/players/profile"), lifetime());
    steps_.push_back(a.SuccessIsTrue() ? "answered:true" : "answered:false");
  }

 private:
  core::Backend& backend_;
  std::vector<std::string>& steps_;
};

TEST(Backend, RoutinesAwaitAnswersAndDieWithTheirOwner) {
  NetFixture f;
  f.server.Hold("/api/v1/players/profile", {200, R"({"success":true})", "application/json"});
  f.Start();
  std::vector<std::string> kept, dropped;
  f.app.CreateObject("kept")->AddComponent<RoutineCaller>(f.backend(), kept);
  auto* doomed = f.app.CreateObject("doomed")->AddComponent<RoutineCaller>(f.backend(), dropped);
  // Start runs within this frame and launches the coroutines, so no request exists before it.
  f.Frame();
  ASSERT_TRUE(f.server.WaitHeld("/api/v1/players/profile", 2));
  // The routine is suspended at its co_await here. Its list must stay at "sent", since resuming it
  // would touch a destroyed object.
  engine::Destroy(doomed->gameObject());
  f.Frame();
  f.server.Release("/api/v1/players/profile");
  f.server.Release("/api/v1/players/profile");
  ASSERT_TRUE(f.FramesUntil([&] { return kept.size() == 2; }));
  ASSERT_TRUE(f.Settle());
  EXPECT_EQ(kept, (std::vector<std::string>{"sent", "answered:true"}));
  EXPECT_EQ(dropped, (std::vector<std::string>{"sent"}));
}

TEST(Backend, TokenAndPinNeverReachTheLog) {
  NetFixture f;
  f.server.Serve("/api/v1/players/pin", {200, R"({"success":true})", "application/json"});
  f.server.Serve("/api/v1/players/checkpin",
                 {200, R"({"success":true,"token":"tok-fresh-777","playerId":"p9"})", "application/json"});
  f.server.Serve("/api/v1/players/profile", {500, R"({"error":"boom"})", "application/json"});
  f.Start();
  f.prefs.SetString("token", "tok-secret-9d8c");
  auto* caller = f.NewCaller();
  // Marks the log position, so only lines written from here on are searched.
  const auto since = engine::Log().NextNumber();
  int answers = 0;
  // The handler logs the envelope itself, so redaction of the token in the checkpin reply is
  // tested along with the layer's own lines.
  auto count = [&](const BackendAnswer& a) {
    ++answers;
    engine::Log().Line("answer: ", core::RedactedForLog(a.envelope).dump());
  };
  f.backend().Send(BackendRequest::Json("/api/v1/players/pin", {{"pin", "4826"}}), caller->lifetime(), count);
  f.backend().Send(BackendRequest::Json("/api/v1/players/checkpin",
                                        {{"pin", "5937"}, {"token", ""}, {"playerId", "p9"}}),
                   caller->lifetime(), count);
  f.backend().Send(BackendRequest::Get("/api/v1/players/profile"), caller->lifetime(), count);
  ASSERT_TRUE(f.FramesUntil([&] { return answers == 3; }));
  std::string all;
  for (const auto& line : engine::Log().Lines(since)) all += line.text + "\n";
  // Guards against an empty pass: if nothing had been logged, the search for secrets below would
  // succeed without proving anything.
  EXPECT_NE(all.find("/api/v1/players/checkpin"), std::string::npos) << all;
  // These cover each way in: the stored token sent as a header, the two pins in request bodies,
  // and the token in a reply.
  for (const char* secret : {"tok-secret-9d8c", "4826", "5937", "tok-fresh-777"}) {
    EXPECT_EQ(all.find(secret), std::string::npos) << secret << " in:\n" << all;
  }
}

}  // namespace

namespace {

TEST(Backend, OverlayUpWhileAMoneyCallIsOutAndChainedCallsReopenIt) {
  NetFixture f;
  f.server.Hold("/api/v1/payments/first", {200, R"({"success":true})", "application/json"});
  f.server.Hold("/api/v1/payments/second", {200, R"({"success":false})", "application/json"});
  f.Start();
  // The instance is created by the screen that Start loads, so it is fetched afterwards.
  auto* wait = core::WaitPanelManager::Instance;
  auto* caller = f.NewCaller();
  std::vector<std::string> steps;
  f.backend().Send(BackendRequest::Form("/api/v1/payments/first", {}).WithOverlay(), caller->lifetime(),
                   [&](const BackendAnswer&) {
                     // The overlay is closed before the handler runs. If it closed afterwards, it
                     // would take down the one that the chained call has just opened.
                     steps.push_back(wait->IsOpen() ? "first:open" : "first:closed");
                     f.backend().Send(BackendRequest::Form("/api/v1/payments/second", {}).WithOverlay(),
                                      caller->lifetime(), [&](const BackendAnswer&) { steps.push_back("second"); });
                   });
  // No frame has run yet, so the overlay opens inside Send itself.
  EXPECT_TRUE(wait->IsOpen());
  ASSERT_TRUE(f.server.WaitHeld("/api/v1/payments/first", 1));
  f.server.Release("/api/v1/payments/first");
  ASSERT_TRUE(f.FramesUntil([&] { return !steps.empty(); }));
  EXPECT_EQ(steps.front(), "first:closed");
  EXPECT_TRUE(wait->IsOpen());  // the chained call holds it up

  // Its caller goes before the answer: the overlay still closes, the handler does not run.
  ASSERT_TRUE(f.server.WaitHeld("/api/v1/payments/second", 1));
  // Closing the overlay must not depend on the caller's lifetime, or a destroyed caller would
  // leave the screen blocked.
  engine::Destroy(caller->gameObject());
  f.Frame();
  f.server.Release("/api/v1/payments/second");
  ASSERT_TRUE(f.Settle());
  EXPECT_FALSE(wait->IsOpen());
  EXPECT_EQ(steps, std::vector<std::string>{"first:closed"});
}

}  // namespace

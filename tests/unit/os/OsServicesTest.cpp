// OS and platform services: the opener's argument safety, device ids, the recording and desktop doubles.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/os/AddressRules.h"
#include "engine/os/DesktopOsServices.h"
#include "engine/os/GoogleSignIn.h"
#include "engine/os/PushMessaging.h"
#include "engine/os/RecordingOsServices.h"
#include "engine/os/StoreUpdates.h"
#include "engine/settings/Settings.h"
#include "testsupport/TempDir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using testsupport::ReadAll;
using testsupport::TempDir;

// Checks the desktop services and the recording doubles that stand in for platform calls. The
// opener test launches a real script and uses WaitForFile to poll, for up to five seconds, for the
// text the script leaves behind. Pickers, sign-in, push and store answers travel through a
// MainQueue instead: a test makes the request, may check that nothing has arrived yet, then drains
// the queue and reads the result. Each queue is declared before the services built on it, so it
// outlives them.
bool WaitForFile(const fs::path& file) {
  const auto end = std::chrono::steady_clock::now() + 5s;
  // The file exists as soon as the shell opens it for writing, so existence alone is not enough;
  // the closing "end" line shows that the whole record is there.
  while (!fs::exists(file) || ReadAll(file).find("end\n") == std::string::npos) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

TEST(AddressRules, OnlyLinkSchemesReachTheOpener) {
  // The upper-case entry shows that the scheme is compared without regard to case, and the
  // loopback entry that plain http is accepted.
  for (const char* ok : {"https://pay.example/x?a=1", "http://127.0.0.1:8080/p", "upi://pay?pa=a@b&am=10",
                         "market://details?id=x", "mailto:help@example.org", "tel:+911234", "HTTPS://X"}) {
    EXPECT_TRUE(engine::IsOpenableAddress(ok)) << ok;
  }
  // These fail for different reasons: a leading dash would read as an option to the opener, a path
  // has no scheme, "https:" has nothing after it, ":https" has an empty scheme, one address holds
  // a line break, and file, javascript and intent are not accepted schemes.
  for (const char* bad : {"", "--help", "-x https://a", "file:///etc/passwd", "javascript:alert(1)",
                          "/usr/bin/xterm", "https://a\nb", "https:", ":https://a", "intent://x"}) {
    EXPECT_FALSE(engine::IsOpenableAddress(bad)) << bad;
  }
}

TEST(DesktopOs, OpenAddressPassesTheAddressAsOneArgumentWithoutAShell) {
  TempDir dir;
  const fs::path script = dir.path() / "opener";
  const fs::path out = dir.path() / "argv.txt";
  // The script reads stdin, prints to stdout and then records its argument count and each
  // argument, so one run shows how all three were set up. The temporary stream closes at the end
  // of the statement, which leaves the script complete before it is run.
  std::ofstream(script) << "#!/bin/sh\n"
                           "read line\n"
                           "echo leaked-to-stdout\n"
                           "{ echo \"count=$#\"; for a in \"$@\"; do echo \"arg=$a\"; done; echo \"stdin=$line\"; echo end; } > \"$OPENER_OUT\"\n";
  fs::permissions(script, fs::perms::owner_all);
  // The child process inherits the environment, so the output path reaches the script without
  // adding to the arguments being counted.
  setenv("OPENER_OUT", out.c_str(), 1);

  engine::MainQueue queue;
  engine::DesktopOsOptions options;
  options.openCommand = script.string();
  engine::DesktopOsServices os(queue, options);
  // A shell would split this text at the spaces, run the parts after the semicolon and expand the
  // substitutions, creating the two pwned files. Passed as a single argument it stays plain text.
  const std::string nasty = "https://x.test/a b;touch '" + (dir.path() / "pwned").string() +
                            "' $(touch pwned2) `id` \"q\" & | > y";
  for (const std::string& address : {nasty, std::string("upi://pay?pa=merchant@bank&am=10&cu=INR")}) {
    // The previous round's record goes first, otherwise WaitForFile would succeed at once on old
    // text.
    fs::remove(out);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(os.OpenAddress(address));
    // The wait happens while stdout is still captured, because the script runs on its own after
    // OpenAddress returns and could print later.
    const bool done = WaitForFile(out);
    // The capture ends before the assertion below, which may leave the test early.
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(done) << address;
    // The empty stdin field shows that the opener got no input from the test process.
    EXPECT_EQ(ReadAll(out), "count=1\narg=" + address + "\nstdin=\nend\n");
    EXPECT_EQ(printed.find("leaked"), std::string::npos);  // stdout belongs to the control channel
  }
  EXPECT_FALSE(fs::exists(dir.path() / "pwned"));
  // This name is relative, so it would have appeared in the working directory and not in the
  // temporary one.
  EXPECT_FALSE(fs::exists("pwned2"));

  fs::remove(out);
  for (const char* refused : {"--help", "file:///etc/passwd", "javascript:x"}) EXPECT_FALSE(os.OpenAddress(refused));
  // An opener started by mistake would write its file a little later, so the check allows it some
  // time.
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(fs::exists(out));

  options.openCommand = (dir.path() / "no-such-opener").string();
  engine::DesktopOsServices missing(queue, options);
  // A command that cannot be started is reported by the call's own return value, with no queue
  // involved.
  EXPECT_FALSE(missing.OpenAddress("https://x.test"));
  unsetenv("OPENER_OUT");
}

TEST(DesktopOs, DeviceIdIsStablePerProfileAndHidesTheMachineId) {
  TempDir dir;
  const std::string machine = "0123456789abcdef0123456789abcdef";
  std::ofstream(dir.path() / "machine-id") << machine << "\n";
  engine::MainQueue queue;
  // Each call builds a new service object, so equal ids have to come from the machine file and the
  // profile and not from state kept in an object.
  auto idFor = [&](const char* profile) {
    engine::DesktopOsOptions options;
    options.machineIdFile = (dir.path() / "machine-id").string();
    options.profile = profile;
    return engine::DesktopOsServices(queue, options).DeviceUniqueId();
  };
  const std::string alice = idFor("alice");
  EXPECT_EQ(alice, idFor("alice"));
  EXPECT_NE(alice, idFor("bob"));
  EXPECT_EQ(alice.size(), 32u);
  EXPECT_EQ(alice.find_first_not_of("0123456789abcdef"), std::string::npos);
  // The id has the same form as the machine id, 32 lower-case hex digits, so the length and
  // alphabet checks alone would accept the raw value.
  EXPECT_NE(alice, machine);
}

TEST(DesktopOs, HeadlessClipboardShareGalleryAndDeviceFacts) {
  TempDir dir;
  std::ofstream(dir.path() / "shot.png") << "x";
  engine::MainQueue queue;
  engine::DesktopOsOptions options;
  options.galleryPath = (dir.path() / "shot.png").string();
  options.backendUrl = "http://127.0.0.1:8080";
  options.launchLink = "vantrelo://open?screen=Splash";
  engine::DesktopOsServices os(queue, options);

  os.SetClipboardText("REF123");
  EXPECT_EQ(os.ClipboardText(), "REF123");
  os.ShareText("Download Latest ...");
  // On the desktop, sharing puts the text on the clipboard and replaces what was there.
  EXPECT_EQ(os.ClipboardText(), "Download Latest ...");
  EXPECT_EQ(os.InternetReachability(), engine::Reachability::ViaLocalNetwork);  // the local service
  EXPECT_EQ(os.InstalledVersion(), "0.1.0");
  EXPECT_EQ(os.LaunchLink(), "vantrelo://open?screen=Splash");

  std::vector<std::string> picked;
  os.PickPicture([&](const std::string& path) { picked.push_back(path); });
  EXPECT_TRUE(picked.empty());  // answers come with the next frame
  queue.Drain();
  ASSERT_EQ(picked.size(), 1u);
  EXPECT_EQ(picked[0], options.galleryPath);

  options.galleryPath = (dir.path() / "gone.png").string();
  // The loopback backend address is still set, so the forced value has to win over the one worked
  // out from it.
  options.forceReachability = true;
  options.reachability = engine::Reachability::NotReachable;
  engine::DesktopOsServices offline(queue, options);
  offline.PickPicture([&](const std::string& path) { picked.push_back(path); });
  queue.Drain();
  // The callback still runs when the file is missing, and it gets an empty path.
  EXPECT_EQ(picked.back(), "");  // nothing to pick: as if the player cancelled
  EXPECT_EQ(offline.InternetReachability(), engine::Reachability::NotReachable);
}

TEST(RecordingOs, RecordsEveryCallInOrderAndAnswersAsSet) {
  engine::MainQueue queue;
  engine::RecordingOsServices os(queue);
  // The public fields set the answers in advance; the calls below are recorded whatever the answer
  // is.
  os.pickedPath = "/tmp/p.jpg";
  os.reachability = engine::Reachability::NotReachable;
  os.openSucceeds = false;

  EXPECT_FALSE(os.OpenAddress("upi://pay?pa=x"));
  os.ShareText("share me");
  os.SetClipboardText("clip");
  EXPECT_EQ(os.ClipboardText(), "clip");
  os.Vibrate();
  EXPECT_EQ(os.DeviceUniqueId(), "test-device-id");
  EXPECT_EQ(os.InternetReachability(), engine::Reachability::NotReachable);
  os.SetScreenSleep(engine::ScreenSleep::Never);
  std::string picked = "unset";
  os.PickPicture([&](const std::string& path) { picked = path; });
  // The recording double also answers through the queue, so code under test sees the same delay as
  // with the desktop services.
  EXPECT_EQ(picked, "unset");
  queue.Drain();
  EXPECT_EQ(picked, "/tmp/p.jpg");

  // Queries are recorded as well as actions, with an empty argument, and the refused OpenAddress
  // is in the list too. A caller that asks for the clipboard or the device id once more would
  // therefore change this list.
  const std::vector<engine::OsCall> expected = {
      {"OpenAddress", "upi://pay?pa=x"}, {"ShareText", "share me"}, {"SetClipboardText", "clip"},
      {"ClipboardText", ""}, {"Vibrate", ""}, {"DeviceUniqueId", ""}, {"InternetReachability", ""},
      {"SetScreenSleep", "never"}, {"PickPicture", ""}};
  EXPECT_EQ(os.Calls(), expected);
  EXPECT_EQ(os.CallsNamed("OpenAddress").size(), 1u);
  EXPECT_EQ(os.screenSleep, engine::ScreenSleep::Never);

  engine::Reachability r{};
  // Each value goes to text and back, so the two functions have to agree on every name listed
  // here.
  for (auto value : {engine::Reachability::NotReachable, engine::Reachability::ViaCarrier,
                     engine::Reachability::ViaLocalNetwork}) {
    ASSERT_TRUE(engine::ReachabilityFromText(engine::ReachabilityText(value), r));
    EXPECT_EQ(r, value);
  }
  EXPECT_FALSE(engine::ReachabilityFromText("offline", r));
}

TEST(PlatformServices, DesktopStandInsAnswerThroughTheQueueWithTheSettings) {
  engine::MainQueue queue;
  const engine::Settings settings;
  engine::DesktopGoogleSignIn google(queue, engine::DesktopTestAccount(settings));
  EXPECT_TRUE(google.IsDesktopHost());
  std::vector<engine::GoogleSignInResult> results;
  google.SignIn([&](const engine::GoogleSignInResult& r) { results.push_back(r); });
  google.AuthenticateWithFirebase("id", [&](const engine::GoogleSignInResult& r) { results.push_back(r); });
  // Both requests are pending at this point; one drain then delivers both answers.
  EXPECT_TRUE(results.empty());
  queue.Drain();
  ASSERT_EQ(results.size(), 2u);
  for (const auto& r : results) {
    EXPECT_EQ(r.status, engine::SignInStatus::Success);
    EXPECT_EQ(r.account.email, settings.Get("testEmail"));
    EXPECT_EQ(r.account.displayName, settings.Get("testUserName"));
    EXPECT_EQ(r.account.pictureUrl, settings.Get("testImageUrl"));
    // The token comes from the settings, although AuthenticateWithFirebase was given "id".
    EXPECT_EQ(r.account.idToken, settings.Get("testFirebaseToken"));
  }

  engine::DesktopPushMessaging push(queue, settings);
  std::vector<std::string> tokens;
  // A subscriber that wants only the token may pass null as the message handler.
  push.Subscribe([&](const std::string& t) { tokens.push_back(t); }, nullptr);
  queue.Drain();
  EXPECT_EQ(tokens, std::vector<std::string>{settings.Get("pushDeviceToken")});
  push.Subscribe([&](const std::string& t) { tokens.push_back(t); }, nullptr);
  // Unsubscribing also drops an announcement that is already queued, so the count stays at one
  // after the drain.
  push.Unsubscribe();  // before the frame: nothing arrives
  queue.Drain();
  EXPECT_EQ(tokens.size(), 1u);

  engine::DesktopStoreUpdates store(queue);
  std::string status;
  store.GetUpdateInfo([&](const engine::StoreUpdateInfo& info) {
    EXPECT_TRUE(info.success);
    status = engine::UpdateAvailabilityName(info.availability);
  });
  queue.Drain();
  // The status is checked outside the callback because the expectation inside it would pass
  // unnoticed if the callback never ran.
  EXPECT_EQ(status, "UpdateNotAvailable");
}

TEST(PlatformServices, RecordingDoublesRecordAndDeliverWhatTheTestSets) {
  engine::MainQueue queue;
  engine::RecordingGoogleSignIn google(queue);
  google.signInResult = {engine::SignInStatus::Faulted, {}, "DEVELOPER_ERROR"};
  std::string error;
  google.SignIn([&](const engine::GoogleSignInResult& r) { error = r.error; });
  google.AuthenticateWithFirebase("tok", [](const engine::GoogleSignInResult&) {});
  google.SignOut();
  queue.Drain();
  EXPECT_EQ(error, "DEVELOPER_ERROR");
  EXPECT_EQ(google.calls, (std::vector<std::string>{"SignIn", "AuthenticateWithFirebase tok", "SignOut"}));

  engine::RecordingPushMessaging push(queue);
  std::vector<std::string> seen;
  push.Subscribe([&](const std::string& t) { seen.push_back("token " + t); },
                 [&](const engine::PushMessage& m) { seen.push_back("from " + m.from); });
  push.AnnounceToken("t1");
  push.Deliver({"sender-1", "Hi", "Body", {}});
  // The queue is drained before Unsubscribe so that the token and the first message are delivered
  // while the subscription still stands.
  queue.Drain();
  push.Unsubscribe();
  // Without a subscriber the message is dropped, so only the first sender appears in the list.
  push.Deliver({"sender-2", "", "", {}});
  queue.Drain();
  EXPECT_EQ(seen, (std::vector<std::string>{"token t1", "from sender-1"}));

  engine::RecordingStoreUpdates store(queue);
  store.info = {true, engine::UpdateAvailability::UpdateAvailable, {}};
  store.updateStarts = true;
  bool started = false;
  store.GetUpdateInfo([&](const engine::StoreUpdateInfo& info) {
    // The update is requested from inside the first answer, as a caller would chain the two steps.
    store.StartImmediateUpdate(info, [&](bool s, const std::string&) { started = s; });
  });
  queue.Drain();
  // The second drain picks up the answer that was queued while the first one was running.
  queue.Drain();
  EXPECT_TRUE(started);
  EXPECT_EQ(store.calls, (std::vector<std::string>{"GetUpdateInfo", "StartImmediateUpdate UpdateAvailable"}));
}

}  // namespace

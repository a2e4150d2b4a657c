// Links into the application: checked, then the screen they name is loaded.
#include "lobby/ProcessDeepLinkMngr.h"

#include <cctype>

#include "engine/log/DebugLog.h"
#include "engine/runtime/App.h"
#include "engine/runtime/SingleInstance.h"
#include "lobby/StartupScreens.h"

namespace lobby {

namespace {

// Takes a link from launch or from a later activation, checks its form, reads a screen name from
// it and loads that screen. Both routes meet in onDeepLinkActivated, which logs whatever reason
// Follow returns. Throughout, an empty string means no objection, and a filled one is the refusal
// text.
constexpr std::size_t kLongestLink = 2048;

bool SchemeIsOurs(std::string_view url) {
  const std::string_view scheme = kLinkScheme;
  // The size test also guarantees that the index of the colon exists.
  if (url.size() <= scheme.size() || url[scheme.size()] != ':') return false;
  // Only the link's side is lowered, so kLinkScheme itself must be lower case to match.
  for (std::size_t i = 0; i < scheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
  return true;
}

// A link is followed only from the start-up screens and the lobby: one arriving during a paid
// match would otherwise throw the player out of it.
bool LeavableScreen(const std::string& screen) {
  return screen.empty() || screen == kStudioScreen || screen == kSplashScreen || screen == kLoginScreen ||
         screen == kMainScreen;
}

}  // namespace

std::string DeepLinkProblem(std::string_view url) {
  if (url.empty()) return "the link is empty";
  if (url.size() > kLongestLink) return "the link is longer than 2048 characters";
  // The cast matters where char is signed: bytes from 0x80 up would otherwise be negative and
  // count as control characters.
  for (char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return "the link holds a space or a control character";
  if (!SchemeIsOurs(url)) return std::string("not a ") + kLinkScheme + ": link";
  return {};
}

// The name is what lies between the first and second question mark: "app:go?Main?x" has them at 6
// and 11, giving four characters, "Main". Only an exact match counts, so "?Main&x" names no
// screen.
std::string DeepLinkScreen(std::string_view url) {
  const auto first = url.find('?');
  if (first == std::string_view::npos) return {};
  const auto next = url.find('?', first + 1);
  const std::string_view named = url.substr(first + 1, next == std::string_view::npos ? std::string_view::npos : next - first - 1);
  if (named == kMainScreen || named == kSplashScreen) return std::string(named);
  return {};
}

void ProcessDeepLinkMngr::Awake() { engine::ClaimInstance(this, Instance); }

void ProcessDeepLinkMngr::Start() {
  // A handler that did not become the instance must not follow the launch link a second time.
  if (Instance != this) return;
  const std::string launch = os_ != nullptr ? os_->LaunchLink() : std::string();
  if (!launch.empty()) onDeepLinkActivated(launch);
}

void ProcessDeepLinkMngr::OnDestroy() { engine::ReleaseInstance(this, Instance); }

void ProcessDeepLinkMngr::onDeepLinkActivated(const std::string& url) {
  const std::string refusal = Follow(url);
  if (!refusal.empty()) engine::Log().Line("Deep link not followed: ", refusal);
}

std::string ProcessDeepLinkMngr::Follow(const std::string& url) {
  if (const std::string problem = DeepLinkProblem(url); !problem.empty()) return problem;
  // Stored and logged only once the form check has passed, but before the screen is known, so a
  // link refused further down still remains here.
  deeplinkURL = url;
  engine::Log().Line("Deep link : ", url);
  const std::string screen = DeepLinkScreen(url);
  if (screen.empty()) return "the link names no screen (Main or Splash after its \"?\")";
  if (!LeavableScreen(app().sceneName())) return "a match is being played";
  if (!app().LoadScene(screen)) return "no screen named " + screen;
  return {};
}

void EnsureDeepLinkHandler(engine::App& app, engine::OsServices* os) {
  if (ProcessDeepLinkMngr::Instance != nullptr) return;
  app.CreateObject("ProcessDeepLinkMngr")->AddComponent<ProcessDeepLinkMngr>(os);
}

}  // namespace lobby

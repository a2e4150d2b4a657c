// The client's composition: which store, clock, screens and services one run uses.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/control/ControlChannel.h"
#include "core/CoreObjects.h"
#include "core/MatchContext.h"
#include "engine/audio/AudioBackend.h"
#include "engine/os/GoogleSignIn.h"
#include "engine/os/LinkHandoff.h"
#include "engine/os/OsServices.h"
#include "engine/os/PushMessaging.h"
#include "engine/os/StoreUpdates.h"
#include "engine/net/http/HttpClient.h"
#include "engine/runtime/App.h"
#include "engine/settings/Settings.h"
#include "engine/store/PreferenceStore.h"
#include "engine/ui/Layout.h"
#include "realtime/GameRegistry.h"
#include "render/Sprites.h"
#include "render/Window.h"

namespace app {

struct ClientOptions {
  bool headless = false;
  bool control = false;
  bool manualClock = false;
  std::string profile = "default";
  std::string settingsFile;
  std::string screenshot;  // one-off picture: write this PNG and end
  std::string screen;      // first screen instead of the studio logo
  std::string link;        // the application link it was started with (the desktop entry's %u)
  int windowWidth = 540;   // portrait window size; landscape screens swap the two
  int windowHeight = 960;
};

// Parses the command line; false (with `error` set) for an unknown or incomplete flag.
bool ParseClientOptions(int argc, char** argv, ClientOptions& options, std::string& error);

// A start with a link: a malformed link is refused (2); when a client of the same profile runs,
// it gets the link and this start ends (0 when it followed the link, 1 when it refused it).
// Nothing (the start goes on) when there is no link or no running client.
std::optional<int> HandLinkToRunningClient(const ClientOptions& options);

class Client {
 public:
  // Opens the profile's store and builds the app; check `error()` before Run.
  explicit Client(ClientOptions options);
  ~Client();

  const std::string& error() const { return error_; }
  // Loads the first screen and runs until quit (the automation channel's, a signal's
  // or the window's). Returns the process exit code.
  int Run();

  engine::App& app() { return *app_; }

 private:
  void RegisterScreens();
  // What the long-lived core objects are made of, the same for every screen that holds them.
  core::CoreServices MakeCoreServices();
  bool OpenWindow();
  int TakeOneOffPicture();
  control::ControlHooks Hooks();

  ClientOptions options_;
  std::string error_;
  engine::Settings settings_;
  std::unique_ptr<engine::PreferenceStore> store_;
  engine::ManualClock manualClock_;
  engine::RealClock realClock_;
  std::unique_ptr<engine::App> app_;
  std::unique_ptr<engine::HttpClient> http_;
  std::unique_ptr<engine::AudioBackend> audio_;
  std::unique_ptr<engine::OsServices> os_;
  std::unique_ptr<engine::GoogleSignIn> google_;
  std::unique_ptr<engine::StoreUpdates> storeUpdates_;
  std::unique_ptr<engine::PushMessaging> push_;
  engine::ui::LayoutLibrary layouts_;
  realtime::GameRegistry games_;
  core::MatchContext match_;  // the room of the run, shown by DataManager, TestSocketIO and BotManager
  render::AssetSprites sprites_{engine::ui::AssetDir()};
  std::unique_ptr<render::Window> window_;
  std::unique_ptr<engine::LinkListener> links_;  // links of later starts of this profile
};

}  // namespace app

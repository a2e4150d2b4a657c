// What a run of the client is made of, and the order it starts in.
#include "Client.h"

#include <csignal>
#include <iostream>

#include "app/control/ControlDriver.h"
#include "boardgames/MatchWinManager.h"
#include "boardgames/MatchWinWiring.h"
#include "core/CoreObjects.h"
#include "GameList.h"
#include "fruit/FruitGameManager.h"
#include "fruit/FruitRealtime.h"
#include "fruit/FruitWiring.h"
#include "core/PrefKeys.h"
#include "engine/audio/MixerAudioBackend.h"
#include "engine/os/DesktopOsServices.h"
#include "lobby/LobbyScreens.h"
#include "lobby/ProcessDeepLinkMngr.h"
#include "lobby/StartupScreens.h"
#include "lobby/RealtimeRooms.h"
#include "carrom/CarromRealtime.h"
#include "realtime/RealtimeObjects.h"
#include "engine/log/DebugLog.h"
#include "engine/store/ProfilePaths.h"
#include "carrom/BoardEffects.h"
#include "carrom/CarromCoreWiring.h"
#include "carrom/CarromLayout.h"
#include "carrom/CarromScreen.h"
#include "carrom/MasterStrikeManager.h"
#include "realtime/TestSocketIO.h"
#include "rewards/RewardPanels.h"
#include "snake/SnakeRealtime.h"
#include "social/SocialPanels.h"
#include "carrom/CarromBoardModel.h"
#include "render/OverlayMirror.h"
#include "render/QrCode.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace app {

namespace {

// Turns one command line into one run of the client. The options are parsed, a link is first
// offered to a client already running on the profile, and the constructor then builds the store,
// the app and its services and registers the scene callbacks. Those callbacks run later, when a
// scene is loaded, and reach the shared layouts, sprites, store and match through `this`. Run
// opens the window, loads the first scene and drives frames until something asks the app to quit;
// the destructor then takes the parts down in a set order and saves the store.
volatile std::sig_atomic_t stopRequested = 0;
// A signal handler may do little more than set a volatile sig_atomic_t, so it raises this flag and
// leaves the rest to the update callback in Run.
extern "C" void OnStopSignal(int) { stopRequested = 1; }

constexpr const char* kUsage =
    "usage: vantrelo [--headless] [--control] [--clock manual|real] [--profile NAME] [--settings FILE]\n"
    "                [--screen NAME] [--screenshot PATH] [--window WIDTHxHEIGHT] [vantrelo://LINK]";

// Every start begins on the studio logo.
constexpr const char* kFirstScreen = "Studio";

}  // namespace

// Fields of `o` are written as the flags are met, so after a false return it may hold the first
// part of the line. A repeated flag overwrites its earlier value.
bool ParseClientOptions(int argc, char** argv, ClientOptions& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the word after the flag and moves `i` past it, so that the loop does not read the
    // value as an argument of its own. A flag at the end of the line has no such word and fails
    // here.
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) {
        error = arg + " needs a value\n" + kUsage;
        return false;
      }
      into = argv[++i];
      return true;
    };
    if (arg == "--headless") {
      o.headless = true;
    } else if (arg == "--control") {
      o.control = true;
    } else if (arg == "--clock") {
      std::string kind;
      if (!value(kind)) return false;
      if (kind != "manual" && kind != "real") {
        error = "--clock takes manual or real\n" + std::string(kUsage);
        return false;
      }
      o.manualClock = kind == "manual";
    } else if (arg == "--profile") {
      if (!value(o.profile)) return false;
    } else if (arg == "--settings") {
      if (!value(o.settingsFile)) return false;
    } else if (arg == "--screen") {
      if (!value(o.screen)) return false;
    } else if (arg == "--screenshot") {
      if (!value(o.screenshot)) return false;
    } else if (arg == "--window") {
      std::string size;
      if (!value(size)) return false;
      int w = 0, h = 0;
      // Both numbers must be read and lie in 64 to 8192: "540x960" gives two conversions and
      // passes, "540" gives one and is refused. The count is tested first, so a size that was read
      // only in part never gets as far as the range tests.
      if (std::sscanf(size.c_str(), "%dx%d", &w, &h) != 2 || w < 64 || h < 64 || w > 8192 || h > 8192) {
        error = "--window takes WIDTHxHEIGHT, for example 540x960\n" + std::string(kUsage);
        return false;
      }
      o.windowWidth = w;
      o.windowHeight = h;
    } else if (arg == "--help" || arg == "-h") {
      // Help leaves by the same door as a mistake: false, with the bare usage text as the error.
      error = kUsage;
      return false;
    } else if (!arg.starts_with("-") && o.link.empty()) {
      // Only the first word without a dash becomes the link; a second one finds `link` filled and
      // falls through to the unknown argument branch. The link's form is not looked at until
      // HandLinkToRunningClient.
      o.link = arg;
    } else {
      error = "unknown argument: " + arg + "\n" + kUsage;
      return false;
    }
  }
  return true;
}

// An empty result tells main to go on with the start, a number is the exit code to end with.
std::optional<int> HandLinkToRunningClient(const ClientOptions& options) {
  if (options.link.empty()) return std::nullopt;
  // The form is checked before the socket is tried, so a malformed link ends with 2 whether or not
  // a client is running.
  if (const std::string problem = lobby::DeepLinkProblem(options.link); !problem.empty()) {
    std::cerr << "vantrelo: refused the link: " << problem << '\n';
    return 2;
  }
  // The name goes into the socket path below, so a bad one turns back first. The constructor makes
  // the same check and sets `error_`.
  if (!engine::IsValidProfileName(options.profile)) return std::nullopt;  // the start reports it
  std::string reason;
  switch (engine::HandLinkOver(engine::LinkSocketPath(options.profile), options.link, reason)) {
    case engine::Handoff::NoClient:
      return std::nullopt;
    case engine::Handoff::Followed:
      std::cerr << "vantrelo: the running client of profile " << options.profile << " opened the link\n";
      return 0;
    case engine::Handoff::Refused:
      break;
  }
  std::cerr << "vantrelo: the running client of profile " << options.profile << " refused the link: " << reason << '\n';
  return 1;
}

// Each failing step sets `error_` and returns, which leaves `app_` and everything built after it
// null. The order follows what each step needs: the profile name is checked before paths are made
// from it, and the app exists before the services that take its main queue.
Client::Client(ClientOptions options) : options_(std::move(options)) {
  settings_ = engine::Settings::Load({options_.settingsFile, engine::Settings::CurrentEnvironment(), {}});
  // Problems in the settings are only logged; the start goes on with what was loaded.
  for (const auto& problem : settings_.Problems()) engine::Log().Line("settings: ", problem);

  if (!engine::IsValidProfileName(options_.profile)) {
    error_ = "bad profile name: " + options_.profile +
             " (1 to 64 letters, digits, '-', '_' or '.', not starting with '.')";
    return;
  }
  if (const auto dir = engine::ProfileDataDir(options_.profile); !dir.empty()) {
    engine::LogOptions log;
    log.file = dir / "debug.log";
    engine::Log().Configure(log);
  }
  store_ = engine::OpenProfileStore(options_.profile);
  if (!store_) {
    error_ = "cannot open the preference store of profile " + options_.profile;
    return;
  }
  // The casts give the two branches a common type. Both clocks are members declared before `app_`,
  // so the chosen one is destroyed after the app that refers to it.
  engine::Clock& clock = options_.manualClock ? static_cast<engine::Clock&>(manualClock_)
                                              : static_cast<engine::Clock&>(realClock_);
  app_ = std::make_unique<engine::App>(clock);
  http_ = std::make_unique<engine::HttpClient>(app_->mainQueue());
  // The callback reads the time through `app_` at the moment it is called, so the app has to be
  // built before the backend is opened.
  audio_ = engine::OpenAudioBackend(options_.headless, engine::ui::AssetDir() / "sounds",
                                    [this] { return app_->time().unscaledTime; });
  engine::DesktopOsOptions osOptions;
  osOptions.profile = options_.profile;
  osOptions.backendUrl = settings_.BackendUrl();
  // A link gets this far when no running client took it, so it becomes this run's own launch link.
  osOptions.launchLink = options_.link;
  os_ = std::make_unique<engine::DesktopOsServices>(app_->mainQueue(), osOptions);
  google_ = std::make_unique<engine::DesktopGoogleSignIn>(app_->mainQueue(), engine::DesktopTestAccount(settings_));
  storeUpdates_ = std::make_unique<engine::DesktopStoreUpdates>(app_->mainQueue());
  push_ = std::make_unique<engine::DesktopPushMessaging>(app_->mainQueue(), settings_);
  // Like the scene callbacks, this one holds `this`, so the client must stay at one address. The
  // declared destructor and the unique_ptr members already rule out moving and copying it.
  layouts_.SetSpriteResolver([this](const std::string& name) { return sprites_.Get(name); });
  RegisterScreens();
}

// The null checks are for a constructor that ended early, with no app or no store.
Client::~Client() {
  if (app_) app_->NotifyQuit();  // savers run while everything still stands
  // The window was opened on the app and its boards read the striker from the store, so it goes
  // before both.
  window_.reset();
  http_.reset();  // no answer may arrive while the objects go
  app_.reset();   // behaviours may write preferences as they go; sources stop on the backend
  audio_.reset();
  // Saved last, so that what the quit notice and the departing behaviours wrote is included.
  if (store_) store_->Save();
}

// Ownership stays with the client: the struct carries plain pointers to its members. The game
// scenes below ask for the core objects themselves, so a start with `--screen Snake` does not rely
// on the lobby's `longLived` callback for them.
core::CoreServices Client::MakeCoreServices() {
  return {store_.get(), http_.get(), audio_.get(), &settings_, engine::ui::AssetDir(), &layouts_,
          carrom::BoardEffectNames(), &match_};
}

// Runs last in the constructor, because the lobby and social definitions copy raw pointers out of
// `os_`, `google_`, `storeUpdates_` and `push_`, which must be filled by then.
void Client::RegisterScreens() {
  // Each screen is a layout whose root carries the screen's name. Screen controllers
  // are attached here as their folders come in.
  // Every game the room client routes messages to.
  games::RegisterGames(games_);
  lobby::LobbyScreensDef lobby;
  lobby.layouts = &layouts_;
  lobby.os = os_.get();
  lobby.google = google_.get();
  lobby.store = storeUpdates_.get();
  // DataManager, the wait overlay and the sound players live from the first screen on.
  lobby.longLived = [this](engine::App& app) {
    core::CreateCoreObjects(app, MakeCoreServices());
    realtime::RealtimeServices services{settings_.RealtimeUrl(), os_.get(), engine::ui::AssetDir()};
    // The registry and the match are members passed by address, so the realtime objects work on
    // the same match that MakeCoreServices gives to the core objects.
    services.games = &games_;
    services.match = &match_;
    realtime::CreateRealtimeObjects(app, services);
  };
  lobby.rooms = lobby::RealtimeRoomPort();
  lobby.termUrl = settings_.Get("termsUrl");
  lobby.stateLookupUrl = settings_.Get("reverseGeocodingUrl");
  lobby.paymentGatewayUpiUrl = settings_.Get("paymentGatewayUpiUrl");
  lobby.productPageUrl = settings_.Get("productPageUrl");
  lobby.socialPages = {settings_.Get("socialFacebookUrl"), settings_.Get("socialInstagramUrl"),
                       settings_.Get("socialTwitterUrl"), settings_.Get("socialTelegramUrl")};
  lobby.qrCode = [](const std::string& address) { return render::QrCodeSprite(address); };
  lobby.states = {"Maharashtra", "Karnataka", "Gujarat", "Rajasthan", "Uttar Pradesh", "West Bengal",
                  "Bihar", "Madhya Pradesh", "Kerala", "Punjab", "Haryana", "Delhi"};
  social::SocialDef social;
  social.fileStoreBase = settings_.FileStoreBase();
  social.push = push_.get();
  // The social and reward panels have to join the definition before it is passed to
  // RegisterLobbyScreens; it is a local and ends with this method.
  lobby.panels.Merge(social::SocialPanels(std::move(social)));
  lobby.panels.Merge(rewards::RewardPanels({}));
  lobby::RegisterLobbyScreens(*app_, lobby);
  // The match screen with its seat, names, preferences and sounds from the long-lived objects.
  app_->RegisterScene("Carrom", [this](engine::App& app) {
    // Comes before the configuration below, which draws on the long-lived objects.
    core::CreateCoreObjects(app, MakeCoreServices());
    carrom::CarromLayout layout;
    carrom::LoadCarromLayout(carrom::DefaultCarromLayoutPath(), layout);
    // Sent messages go through the run's connection object; received ones come back through it.
    auto config = carrom::CarromConfigFromRealtime(std::move(layout));
    // Players, scores and the clock over the board, under the result panel.
    render::CreateOverlay(app, layouts_, "CarromHud", "Carrom");
    engine::GameObject* result = boardgames::CreateMatchWinPanel(app, layouts_, boardgames::MatchWinHooksFromRealtime());
    // Without a result panel the match screen is still created: `showResult` stays as the
    // configuration came, and there is no curtain, since that is placed relative to the panel.
    if (result != nullptr) {
      config.showResult = [result] { result->SetActive(true); };
      // The curtain closes behind the result's card; its buttons come out over the top edge.
      render::CreateOverlayUnder(*result, layouts_, "CarromCurtain", "Carrom");
    }
    config.picture = [this](const std::string& name) { return sprites_.Get(name); };
    carrom::CreateCarromScreen(app, std::move(config));
  });
  // The fruit match: its field and players, under the result panel that decides it.
  fruit::RegisterFruitResult();
  app_->RegisterScene(fruit::kFruitScreen, [this](engine::App& app) {
    core::CreateCoreObjects(app, MakeCoreServices());
    fruit::FruitScreenConfig config = fruit::FruitConfigFromRealtime();
    config.hooks.picture = [this](const std::string& name) { return sprites_.Get(name); };
    fruit::CreateFruitMatch(app, layouts_, std::move(config));
  });
  // Master Strike, from its lobby tile: the board's objects under its panels; offline.
  app_->RegisterScene(carrom::kMasterStrikeScreen, [this](engine::App& app) {
    core::CreateCoreObjects(app, MakeCoreServices());
    carrom::CarromLayout layout;
    carrom::LoadCarromLayout(carrom::DefaultCarromLayoutPath(), layout);
    carrom::MasterStrikeConfig config = carrom::MasterStrikeConfigFromCore(std::move(layout));
    config.picture = [this](const std::string& name) { return sprites_.Get(name); };
    carrom::CreateMasterStrikeScreen(app, layouts_, std::move(config));
  });
  // Snakes and ladders: its board, tokens, die and rings are objects of the screen's own tree.
  app_->RegisterScene("Snake", [this](engine::App& app) {
    core::CreateCoreObjects(app, MakeCoreServices());
    snake::CreateSnakeMatch(app, layouts_, [this](const std::string& name) { return sprites_.Get(name); });
  });
}

// On failure the reason goes to the log only; Run prints its own message and ends with 3.
bool Client::OpenWindow() {
  std::string error;
  render::WindowOptions o;
  o.portraitWidth = options_.windowWidth;
  o.portraitHeight = options_.windowHeight;
  // A one-off picture still needs a window to draw in, so one is opened but not shown.
  o.hidden = !options_.screenshot.empty();
  window_ = render::Window::Open(*app_, o, error);
  if (!window_) {
    engine::Log().Line("window: ", error);
    return false;
  }
  carrom::CarromLayout layout;
  carrom::LoadCarromLayout(carrom::DefaultCarromLayoutPath(), layout);
  // The striker is read through a callback and not passed as a number, so a choice stored during
  // the run can be picked up. With no stored value it is 0.
  window_->AddBoard(std::make_unique<carrom::CarromBoardModel>(
      layout, [this] { return store_->GetInt("striker", 0); }));
  // The same model for the Master Strike scene. `layout` is used by both boards, so the first one
  // must not take it by move.
  window_->AddBoard(std::make_unique<carrom::CarromBoardModel>(
      layout, [this] { return store_->GetInt("striker", 0); }, 0.0f, carrom::kMasterStrikeScreen));
  return true;
}

// Runs the first screen for a moment of real time, writes its picture and ends.
int Client::TakeOneOffPicture() {
  // 90 rounds with a 16 ms sleep make at least 1.44 s, plus the time the frames take. A quit ends
  // the loop early, and the picture is still tried.
  for (int i = 0; i < 90 && !app_->quitRequested(); ++i) {
    app_->Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
  std::string error;
  if (!window_->Screenshot(options_.screenshot, error)) {
    std::cerr << "vantrelo: " << error << '\n';
    return 1;
  }
  return 0;
}

// The hooks hold `this`; the channel that gets them lives inside Run, so the client outlasts it.
control::ControlHooks Client::Hooks() {
  control::ControlHooks hooks;
  // Known keys read as the game reads them (typed, with their defaults); others raw.
  hooks.pref = [this](const std::string& key) { return core::ReadPref(*store_, key); };
  hooks.log = [](std::uint64_t since) {
    nlohmann::json lines = nlohmann::json::array();
    for (const auto& line : engine::Log().Lines(since)) lines.push_back({{"number", line.number}, {"text", line.text}});
    return lines;
  };
  // Left empty without a window, which the channel answers with "no window". Hooks must therefore
  // be called after OpenWindow.
  if (window_)
    hooks.screenshot = [this](const std::string& path, std::string& error) { return window_->Screenshot(path, error); };
  return hooks;
}

// Exit codes: 0 after a quit, 1 when the one-off picture could not be written, 2 for a failed
// construction, an unknown screen or options that do not go together, 3 when no window opened.
int Client::Run() {
  if (!error_.empty()) return 2;
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
  auto watch = app_->OnUpdate([this] {
    // Turns the signal into an ordinary quit, so Run returns and the destructor still notifies the
    // savers and saves the store.
    if (stopRequested) app_->Quit();
  });
  const std::string first = options_.screen.empty() ? kFirstScreen : options_.screen;
  // The window opens in the first screen's orientation: the start-up screens and the lobby
  // are upright, so a start there does not open landscape and then turn.
  if (first == lobby::kStudioScreen || first == lobby::kSplashScreen || first == lobby::kLoginScreen ||
      first == lobby::kMainScreen)
    app_->screen().orientation = engine::Orientation::Portrait;
  // A headless run skips OpenWindow and leaves `window_` null, which the steps below have to allow
  // for.
  if (!options_.headless && !OpenWindow()) {
    std::cerr << "vantrelo: no window could be opened (is there a display? DISPLAY="
              << (std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "") << "); use --headless to run without one\n";
    return 3;
  }
  // TakeOneOffPicture calls through `window_` without a check, so this pair of options must end
  // here.
  if (options_.headless && !options_.screenshot.empty()) {
    std::cerr << "vantrelo: --screenshot needs a window; leave out --headless\n";
    return 2;
  }
  // Not refused: frames run, but Run itself never advances the manual clock; the channel does
  // that.
  if (options_.manualClock && !options_.control)
    engine::Log().Line("--clock manual without --control: game time will not move");

  if (!app_->HasScene(first)) {
    std::cerr << "vantrelo: no screen named " << first << '\n';
    return 2;
  }
  app_->LoadScene(first);
  // A picture run ends before the listener exists, so it takes no links from later starts.
  if (!options_.screenshot.empty()) return TakeOneOffPicture();
  // Later starts of this profile hand their links to this run.
  links_ = std::make_unique<engine::LinkListener>(engine::LinkSocketPath(options_.profile));
  // A listener that could not open is only logged; the run goes on.
  if (!links_->listening()) engine::Log().Line("links of later starts: ", links_->error());
  auto linkWatch = app_->OnUpdate([this] {
    links_->Poll([](const std::string& link) -> std::string {
      // `Instance` is read afresh for each link, since the handler may come and go with the
      // screens. The returned text is the answer to the start that sent the link.
      if (auto* handler = lobby::ProcessDeepLinkMngr::Instance) return handler->Follow(link);
      return "the client has no link handler on this screen";
    });
  });
  if (options_.control) {
    // The channel gets the manual clock only when the app runs on it. Null makes `advance` and
    // `wait` span frames and answer through Poll.
    control::ControlChannel channel(*app_, options_.manualClock ? &manualClock_ : nullptr, Hooks());
    control::RunControlled(*app_, channel, std::cin, std::cout, options_.manualClock);
  } else {
    app_->Run();
  }
  return 0;
}

}  // namespace app

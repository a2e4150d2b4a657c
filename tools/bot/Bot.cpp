// The bot's run through the client's own objects: DataManager for the sign-in, the lobby screen
// for the entry, the connection object for the room and the carrom screen for the match, driven
// by the pointer the player would use.
#include "Bot.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "boardgames/GameUIManager.h"
#include "boardgames/MatchWinManager.h"
#include "boardgames/MatchWinWiring.h"
#include "carrom/CarromLayout.h"
#include "carrom/CarromScreen.h"
#include "carrom/OfflineStriker.h"
#include "carrom/StrikerMover.h"
#include "core/CoreObjects.h"
#include "core/DataManager.h"
#include "core/PlayerRecord.h"
#include "engine/ui/Button.h"
#include "GameList.h"
#include "fruit/FruitGameManager.h"
#include "fruit/FruitRealtime.h"
#include "fruit/FruitWiring.h"
#include "lobby/LobbyScreens.h"
#include "lobby/MainMenuManager.h"
#include "lobby/RealtimeRooms.h"
#include "lobby/StartupScreens.h"
#include "lobby/Tour_Data.h"
#include "carrom/CarromRealtime.h"
#include "realtime/RealtimeObjects.h"
#include "realtime/TestSocketIO.h"
#include "rewards/GiftScreen.h"
#include "snake/SnakeManager.h"
#include "snake/SnakeRealtime.h"

namespace bot {

namespace {

// Each refusal in ParseBotOptions ends with this text, so a new option has to be named here as
// well as in the parser's branches and its list of options that need a value.
constexpr const char* kUsage =
    "usage: vantrelo-bot --server URL [--game Carrom|Fruit|Snake] [--tournament NAME] [--matches N] [--phone P] [--seed S]"
    " [--enter-only] [--turn-time SECONDS] [--late] [--gift ID] [--leave-after TURNS]";

// Rupee amounts arrive as numbers or as number texts.
float Amount(const nlohmann::json& v) {
  if (v.is_number()) return v.get<float>();
  if (v.is_string()) return static_cast<float>(std::strtod(v.get<std::string>().c_str(), nullptr));
  // Null and other kinds count as 0, so a catalogue row without betAmount reads as a free entry. A
  // text that does not start with a number gives 0 as well, while "12.5" gives 12.5.
  return 0.0f;
}

// Depth-first search that tries the node itself before its children and returns the first match.
// Null in gives null out, so a caller can pass a root lookup's result without testing it.
engine::GameObject* FindDeep(engine::GameObject* node, const std::string& name) {
  if (node == nullptr) return nullptr;
  if (node->name() == name) return node;
  for (std::size_t i = 0; i < node->childCount(); ++i)
    if (auto* found = FindDeep(node->GetChild(i), name)) return found;
  return nullptr;
}

// The longest wait for a room to start: the longest schedule interval of a catalogue, and a minute.
constexpr double kStartWaitSeconds = 11 * 60;
// The first screen of a bot run: only the long-lived objects.
constexpr const char* kBotScreen = "Bot";

}  // namespace

// Fills o while reading, left to right, so a repeated option keeps its last value and a refused
// command line may leave o partly filled. False comes with a text in error; --help takes the same
// way out, with the bare usage text.
bool ParseBotOptions(int argc, char** argv, BotOptions& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      error = kUsage;
      return false;
    }
    // These two take no value, so they are handled before the test for a following argument;
    // otherwise "--late" at the end of the line would be refused.
    if (arg == "--enter-only" || arg == "--late") {
      (arg == "--late" ? o.late : o.enterOnly) = true;
      continue;
    }
    // The last argument has nothing after it to serve as a value. The names are listed again so
    // that a known option is told apart from a misspelt one, and the list has to keep pace with
    // the branches below.
    if (i + 1 >= argc) {
      error = arg == "--server" || arg == "--game" || arg == "--tournament" || arg == "--matches" || arg == "--phone" ||
                      arg == "--seed" || arg == "--turn-time" || arg == "--gift" || arg == "--leave-after"
                  ? arg + " needs a value\n" + kUsage
                  : "unknown argument: " + arg + "\n" + kUsage;
      return false;
    }
    const std::string value = argv[++i];
    if (arg == "--server") {
      o.server = value;
      while (!o.server.empty() && o.server.back() == '/') o.server.pop_back();
    } else if (arg == "--game") {
      o.game = value;
    } else if (arg == "--tournament") {
      // Enter reads an empty tournament as "the first one of our game", so an empty value is
      // refused here instead of quietly meaning that.
      if (value.empty()) {
        error = "--tournament takes a tournament's name or id\n" + std::string(kUsage);
        return false;
      }
      o.tournament = value;
    } else if (arg == "--phone") {
      o.phone = value;
    } else if (arg == "--gift") {
      o.gift = value;
    } else if (arg == "--leave-after") {
      char* end = nullptr;
      const long n = std::strtol(value.c_str(), &end, 10);
      // end must stand on the terminator, so "3x" is refused. A number too large for long comes
      // back as LONG_MAX and falls to the upper limit.
      if (value.empty() || *end != '\0' || n < 1 || n > 1000) {
        error = "--leave-after takes a number of turns from 1 to 1000\n" + std::string(kUsage);
        return false;
      }
      o.leaveAfter = static_cast<int>(n);
    } else if (arg == "--turn-time") {
      char* end = nullptr;
      const double seconds = std::strtod(value.c_str(), &end);
      // The range is written as a negated "inside" test because strtod accepts "nan": every
      // comparison with NaN is false, so this form refuses it where "below 5 or above 600" would
      // let it pass.
      if (value.empty() || *end != '\0' || !(seconds >= 5.0 && seconds <= 600.0)) {
        error = "--turn-time takes seconds from 5 to 600\n" + std::string(kUsage);
        return false;
      }
      o.turnTime = static_cast<float>(seconds);
    } else if (arg == "--matches" || arg == "--seed") {
      char* end = nullptr;
      const unsigned long long n = std::strtoull(value.c_str(), &end, 10);
      // strtoull accepts a minus sign and wraps the number round, so "-1" would become a huge seed
      // without the test of the first character. The empty test matters for the seed too, since an
      // empty text parses as 0, which is a valid seed.
      if (value.empty() || *end != '\0' || value[0] == '-' || (arg == "--matches" && (n < 1 || n > 1000))) {
        error = arg + " takes a " + (arg == "--matches" ? "number from 1 to 1000" : "whole number") + "\n" + kUsage;
        return false;
      }
      if (arg == "--matches") {
        o.matches = static_cast<int>(n);
      } else {
        o.seed = n;
        // Zero is a seed like any other, so a separate flag records that one was given.
        o.seedGiven = true;
      }
    } else {
      error = "unknown argument: " + arg + "\n" + kUsage;
      return false;
    }
  }
  // rfind from position 0 can match at the very start and nowhere else, which makes it a prefix
  // test.
  if (o.server.rfind("http://", 0) != 0 && o.server.rfind("https://", 0) != 0) {
    error = "--server takes an http:// or https:// address\n" + std::string(kUsage);
    return false;
  }
  return true;
}

// Builds twelve digits: "91", one digit from 6 to 9, then nine more. It takes remainders of the
// raw generator output rather than a standard distribution, so a seed gives the same number with
// every standard library.
std::string FreshPhone(std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::string phone = "91" + std::to_string(6 + random() % 4);
  while (phone.size() < 12) phone += static_cast<char>('0' + random() % 10);
  return phone;
}

// Both service addresses come from the one --server value. settings_ reads options_.server, so
// options_ has to be declared ahead of it in the class. The zero seeds for turns_ and fruitHand_
// are placeholders until the real seed is settled in the body.
Bot::Bot(BotOptions options, std::ostream& out)
    : options_(std::move(options)),
      out_(out),
      settings_(engine::Settings::Load({{}, {}, {{"backendUrl", options_.server}, {"realtimeUrl", options_.server}}})),
      turns_(0),
      lines_([this](const nlohmann::ordered_json& line) { Print(line); }),
      fruitHand_(0) {
  // The drawn seed is written back to options_, because the phone number, the device token, the
  // aims and the lobby draws all derive from that one value.
  if (!options_.seedGiven)
    options_.seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                    std::random_device{}();
  turns_ = autoplay::TurnPlayer(options_.seed);
  turns_.late = options_.late;
  // Mixing the seed with different constants gives the swiper and the lobby draws sequences of
  // their own, so how often one of them draws does not shift the others.
  fruitHand_ = FruitSwiper(options_.seed ^ 0x5bd1e995ull);
  lobbyRandom_.seed(options_.seed ^ 0x9e3779b97f4a7c15ull);
  app_ = std::make_unique<engine::App>(clock_);
  http_ = std::make_unique<engine::HttpClient>(app_->mainQueue());
  RegisterScreens();
  // The screen's builder hands out http_.get() and is known to the app through RegisterScreens, so
  // both have to come before this load.
  app_->LoadScene(kBotScreen);
  // Step measures its due times from this moment, so it is set right before the first step and the
  // time spent on construction is not counted as lag.
  paceStart_ = std::chrono::steady_clock::now();
  Step();
}

// The objects hear of the quit while the HTTP client still exists. The client works on the app's
// main queue, so it has to go before the app does.
Bot::~Bot() {
  if (app_) app_->NotifyQuit();
  http_.reset();  // no answer may arrive while the objects go
  app_.reset();
}

// Registers builders that run later, on each load of their screen, with this captured; options and
// settings are therefore read at load time, and the bot has to outlive the app's screens.
void Bot::RegisterScreens() {
  games::RegisterGames(games_);
  // Each match screen runs this before making its own objects, and the lobby gets it through its
  // definition. The same room_ goes to the core objects and to the realtime services, so both
  // sides work on one room.
  auto longLived = [this](engine::App& app) {
    core::CreateCoreObjects(app, {&prefs_, http_.get(), nullptr, &settings_, engine::ui::AssetDir(), &layouts_, {}, &room_});
    realtime::RealtimeServices services{settings_.RealtimeUrl(), nullptr, engine::ui::AssetDir()};
    services.games = &games_;
    services.match = &room_;
    realtime::CreateRealtimeObjects(app, services);
  };
  app_->RegisterScene(kBotScreen, longLived);
  lobby::LobbyScreensDef lobby;
  lobby.layouts = &layouts_;
  lobby.longLived = longLived;
  lobby.rooms = lobby::RealtimeRoomPort();
  // The lobby's own draws (joined figures) keep off the aim's sequence, so a seed replays its aims.
  lobby.random = [this](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(lobbyRandom_); };
  lobby::RegisterLobbyScreens(*app_, lobby);
  // The match screen as the client makes it, with the bot listening to what it sends and logs.
  app_->RegisterScene("Carrom", [this, longLived](engine::App& app) {
    longLived(app);
    carrom::CarromLayout layout;
    carrom::LoadCarromLayout(carrom::DefaultCarromLayoutPath(), layout);
    auto config = carrom::CarromConfigFromRealtime(std::move(layout));
    // Without --turn-time the value stays at zero and the screen keeps the turn time it came with.
    if (options_.turnTime > 0.0f) config.turnTime = options_.turnTime;
    // The client's own callback is copied before the member is overwritten, then called first, so
    // lines_ looks at the screen after the client has handled the event. It may be empty, hence
    // the test. The log callback below is wrapped the same way.
    auto relay = config.relay;
    config.relay = [this, relay](const std::string& ev, const nlohmann::ordered_json& data) {
      if (relay) relay(ev, data);
      lines_.OnSent(ev, Screen());
    };
    auto log = config.log;
    config.log = [this, log](const std::string& line) {
      if (log) log(line);
      lines_.OnLog(line, Screen());
    };
    engine::GameObject* result =
        boardgames::CreateMatchWinPanel(app, layouts_, boardgames::MatchWinHooksFromRealtime());
    // Replaces the way the result is shown: the panel is switched on first, then OnResult freezes
    // the scores. A missing panel does not keep the result from being recorded.
    config.showResult = [this, result] {
      if (result != nullptr) result->SetActive(true);
      OnResult();
    };
    // Everything kept from an earlier match is cleared before the screen exists, since its
    // callbacks write to match_ and lines_. The seat has to be read here, before config is moved
    // into the screen.
    match_ = Match{};
    match_.seat = config.playerNo;
    lines_.Begin(config.playerNo);
    turns_.Reset();
    carrom::CreateCarromScreen(app, std::move(config));
  });
  // The fruit match as the client makes it.
  fruit::RegisterFruitResult();
  app_->RegisterScene(fruit::kFruitScreen, [this, longLived](engine::App& app) {
    longLived(app);
    fruit::CreateFruitMatch(app, layouts_, fruit::FruitConfigFromRealtime());
    match_ = Match{};
    match_.seat = core::DataManager::Instance ? core::DataManager::Instance->playerNo : 0;
    fruitHand_.Reset();
  });
  // Snakes and ladders: each settled turn is a line, the same on both phones of the room.
  app_->RegisterScene("Snake", [this, longLived](engine::App& app) {
    longLived(app);
    match_ = Match{};
    snake::CreateSnakeMatch(app, layouts_, nullptr, [this](snake::SnakeConfig& config) {
      match_.seat = config.playerNo;
      if (options_.turnTime > 0.0f) config.timerSpeed = options_.turnTime;
      config.turnSettled = [this](const snake::SnakeTurn& t) {
        // The turn's own number is kept, whoever made the turn. ShellStep waits for it before
        // sending the gift, and PlaySnakeMatch compares it with --leave-after.
        match_.moves = t.move;
        nlohmann::ordered_json line;
        line["event"] = "move";
        line["move"] = t.move;
        line["by"] = t.by;
        line["roll"] = t.roll;
        line["cells"] = {t.cells[0], t.cells[1]};
        line["lives"] = {t.lives[0], t.lives[1]};
        Print(line);
      };
      auto shown = config.showResult;
      // The client's handler runs on each call, but the first result is the one recorded. The
      // outcome is stored as text here, and PrintResult prefers it to a decision by scores.
      config.showResult = [this, shown](const snake::SnakeResult& r) {
        if (shown) shown(r);
        if (match_.resultShown) return;
        match_.resultShown = true;
        match_.room = realtime::TestSocketIO::Instace ? realtime::TestSocketIO::Instace->roomid : std::string();
        match_.mine = r.localCell;
        match_.theirs = r.opponentCell;
        match_.otherLeft = r.reason == snake::SnakeEnd::OpponentLeft;
        match_.outcome = r.outcome == snake::SnakeOutcome::Win ? "win" : r.outcome == snake::SnakeOutcome::Tie ? "tie" : "loss";
      };
    });
  });
}

// One JSON object per line, its keys in the order they were added. std::endl flushes, so a program
// reading the output sees each event as it happens.
void Bot::Print(const nlohmann::ordered_json& line) { out_ << line.dump() << std::endl; }

// Advances the game by one fixed step and holds it to real time. A lag of up to a second is made
// up by running steps without sleep; beyond that the start is moved instead. With 10 s paced and
// 12 s really passed, paceStart_ moves 2 s later, so the next step is due one step from now and no
// burst of frames follows.
void Bot::Step() {
  clock_.Advance(engine::kFixedStep);
  app_->Frame();
  paced_ += engine::kFixedStep;
  const auto due = paceStart_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                    std::chrono::duration<double>(paced_));
  const auto now = std::chrono::steady_clock::now();
  if (due > now)
    std::this_thread::sleep_until(due);
  else if (now - due > std::chrono::seconds(1))
    paceStart_ =
        now - std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(paced_));
}

// Runs frames until done holds or the real time is up, and tells which. done is asked before the
// first frame and again after each one, ahead of the deadline, so success in the last frame still
// counts. A done that stays false turns this into a plain wait with the game running.
bool Bot::Pump(const std::function<bool()>& done, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    Step();
  }
  return true;
}

// True means that the node was found, carries a button and the button accepted the press. The
// result is read right after app_->Call, so this relies on Call running the function before it
// returns.
bool Bot::Press(const std::string& path) {
  engine::GameObject* node = app_->Find(path);
  auto* button = node ? node->GetComponent<engine::ui::Button>() : nullptr;
  bool pressed = false;
  if (button) app_->Call([&] { pressed = button->Press(); });
  return pressed;
}

// Makes a blocking call out of an asynchronous one by running frames until the answer is in. An
// empty result means the time ran out. That and a transport error fill error_ here; a refusal by
// the server comes back as a normal answer for the caller to judge. DataManager must exist
// already, which the first screen sees to.
std::optional<core::BackendAnswer> Bot::Call(const core::BackendRequest& request, double seconds) {
  core::DataManager* dm = core::DataManager::Instance;
  std::optional<core::BackendAnswer> got;
  dm->backend().Send(request, dm->lifetime(), [&](const core::BackendAnswer& a) { got = a; });
  Pump([&] { return got.has_value(); }, seconds);
  if (!got)
    error_ = request.path + ": no answer in time";
  else if (got->transportError)
    error_ = request.path + ": " + got->errorText;
  return got;
}

// Registers the phone, reads the code from the server's /dev/otp, verifies with it and waits for
// the player record. Each step needs the one before, and a failure leaves its reason in error_.
// Enter relies on the record for its balance check.
bool Bot::SignIn() {
  const std::string phone = options_.phone.empty() ? FreshPhone(options_.seed) : options_.phone;
  // Derived from the seed, so a repeated seed signs in as the same device. Registration and
  // verification have to send the same text.
  const std::string device = "vantrelo-bot-" + std::to_string(options_.seed % 1000000007u);
  auto reg = Call(core::BackendRequest::Json(
      "/api/v1/auth/player/register",
      {{"phone", phone}, {"deviceToken", device}, {"countryCode", "91"}, {"firebaseToken", ""}}));
  if (!reg || reg->transportError) return false;
  if (!reg->SuccessIsTrue()) {
    error_ = "register " + phone + ": " + reg->error();
    return false;
  }
  auto otp = Call(core::BackendRequest::Get("/dev/otp", {{"phone", phone}}).WithAuth(core::Auth::None));
  if (!otp || otp->transportError) return false;
  const std::string code = otp->Text("code");
  if (code.empty()) {
    error_ = "no sandbox code for " + phone + " (is the server in --sandbox mode?)";
    return false;
  }
  auto verify = Call(core::BackendRequest::Json("/api/v1/auth/player/verify", {{"phone", phone},
                                                                               {"code", code},
                                                                               {"deviceType", "android"},
                                                                               {"deviceToken", device},
                                                                               {"gamecode", options_.game}})
                         .Secret("code"));
  if (!verify || verify->transportError) return false;
  // An answer without a token is no sign-in, even when it does not report a failure.
  if (!verify->SuccessIsNotFalse() || verify->Text("token").empty()) {
    error_ = "verify " + phone + ": " + verify->error();
    return false;
  }
  // These are the prefs the core objects were given, so the token is in place before the player
  // record is asked for.
  prefs_.SetString("token", verify->Text("token"));
  prefs_.SetString("playerId", verify->Text("playerId"));

  // The record the lobby shows: balance, name and id of the signed-in player.
  core::DataManager* dm = core::DataManager::Instance;
  bool fetched = false;
  core::PlayerRecord record(dm->lifetime(), {[&] { fetched = true; }, nullptr});
  record.GetPlayerdata();
  Pump([&] { return fetched; }, 10);
  // The callback alone does not prove a record: an empty _id also counts as not arrived.
  if (!fetched || dm->playerData._id.empty()) {
    error_ = "the player record of " + phone + " did not arrive";
    return false;
  }
  Print({{"event", "signed_in"},
         {"phone", phone},
         {"player", dm->playerData._id},
         {"deposit", Amount(dm->playerData.deposit)},
         {"winings", Amount(dm->playerData.winings)}});
  return true;
}

// Chooses a tournament from the catalogue, checks the balance and then enters by pressing the
// lobby's own buttons. Needs a finished SignIn. Returns false with the reason in error_ at the
// first step that fails.
bool Bot::Enter() {
  // The catalogue names the game of each tournament; the lobby's cards do not.
  auto list = Call(core::BackendRequest::Get("/api/v1/players/tournaments"));
  if (!list || list->transportError) return false;
  const nlohmann::json& rows = list->data();
  if (!list->SuccessIsNotFalse() || !rows.is_array()) {
    error_ = "tournament catalogue: " + list->error();
    return false;
  }
  // Points into the rows of list, so that answer has to live until the last use of pick. With no
  // tournament wanted, the first row of our game wins; a name has to match within our game; an id
  // matches in any game, so that the mismatch can be reported precisely below.
  const nlohmann::json* pick = nullptr;
  const std::string& wanted = options_.tournament;
  for (const auto& t : rows) {
    if (!t.is_object()) continue;
    const bool named = wanted.empty() || t.value("_id", std::string()) == wanted || t.value("name", std::string()) == wanted;
    // An id names one tournament; a name may repeat across games, so it keeps to ours.
    if (named && (t.value("gameType", "") == options_.game || (!wanted.empty() && t.value("_id", "") == wanted))) {
      pick = &t;
      break;
    }
  }
  if (!pick) {
    error_ = wanted.empty() ? "no " + options_.game + " tournament in the catalogue"
                            : "no " + options_.game + " tournament named " + wanted + " in the catalogue";
    return false;
  }
  // Can hold only for a row picked by its id, since the other ways of picking already require our
  // game.
  if (pick->value("gameType", "") != options_.game) {
    error_ = wanted + " is a " + pick->value("gameType", std::string("?")) + " tournament; give --game for it";
    return false;
  }
  core::DataManager* dm = core::DataManager::Instance;
  tournamentId_ = pick->value("_id", std::string());
  tournamentName_ = pick->value("name", std::string());
  const float bet = Amount(pick->value("betAmount", nlohmann::json()));
  // Both purses count together: an entry of 50 passes with a deposit of 30 and winings of 25.
  if (bet > Amount(dm->playerData.deposit) + Amount(dm->playerData.winings)) {
    error_ = "balance too low for " + tournamentName_;
    return false;
  }

  // The lobby: its game button, then the card of that tournament.
  if (app_->sceneName() != lobby::kMainScreen) app_->LoadScene(lobby::kMainScreen);
  // The screen can be up before its tournaments have arrived, so the wait is for the data and not
  // just for the manager.
  if (!Pump(
          [] { return lobby::MainMenuManager::Instance && !lobby::MainMenuManager::Instance->tournamentData.empty(); },
          10)) {
    error_ = "the lobby showed no tournaments";
    return false;
  }
  Step();
  if (!Press(std::string(lobby::kMainScreen) + "/homeView/GameButtonClick/" + options_.game)) {
    error_ = "the lobby has no " + options_.game + " button";
    return false;
  }
  Step();
  lobby::MainMenuManager* menu = lobby::MainMenuManager::Instance;
  // The index in tour_Datas doubles as the number in the card's node name: the third entry is
  // pressed as "card2". Minus one means that the catalogue has the tournament but the lobby does
  // not show it.
  int card = -1;
  for (std::size_t i = 0; i < menu->tour_Datas.size(); ++i)
    if (menu->tour_Datas[i]->id == tournamentId_) card = static_cast<int>(i);
  if (card < 0) {
    error_ = "the lobby shows no card for " + tournamentName_;
    return false;
  }
  const std::string cardPath =
      std::string(lobby::kMainScreen) + "/tournamentSecondObj/cardRow/card" + std::to_string(card);
  // An accepted press is not enough; the client must also have taken over this tournament's id, or
  // the bot would wait for the wrong match.
  if (!Press(cardPath + "/Tour_Second_PlayButtonClick") || dm->tournamentID != tournamentId_) {
    error_ = "the card of " + tournamentName_ + " did not take the entry";
    return false;
  }
  Step();
  // Apart from the name, the line is filled from what the client holds after the press and not
  // from the catalogue row, so it shows what the client itself will play for.
  nlohmann::ordered_json line;
  line["event"] = "entered";
  line["tournament"] = dm->tournamentID;
  line["name"] = tournamentName_;
  line["game"] = dm->gameType;
  line["entry"] = dm->tourEntryMoney.value();
  line["prize"] = dm->winAmount.value();
  line["players"] = dm->maxPlayer;
  line["minutes"] = realtime::TestSocketIO::Instace ? realtime::TestSocketIO::Instace->playTime : 0.0f;
  Print(line);
  return true;
}

// ---- the match ----

carrom::CarromScreen* Bot::Screen() const {
  engine::GameObject* root = app_->FindRoot("Carrom");
  auto* screen = root ? root->GetComponent<carrom::CarromScreen>() : nullptr;
  // A screen without its striker counts as absent, so the turn player never gets a half-built
  // board. The callbacks that pass Screen() on may therefore hand over null.
  return screen && screen->myStriker ? screen : nullptr;
}

// Records the first showing and ignores later ones. The scores are copied now because FinishMatch
// lets the game run on for three seconds before the result is printed.
void Bot::OnResult() {
  if (match_.resultShown) return;
  lines_.End(Screen());
  match_.resultShown = true;
  match_.room = realtime::TestSocketIO::Instace ? realtime::TestSocketIO::Instace->roomid : std::string();
  // What the result panel decides from: a leave after this moment changes nothing.
  if (carrom::CarromScreen* s = Screen()) {
    match_.mine = s->Manager().player.score;
    match_.theirs = s->Manager().opponentPlayer.score;
  }
  match_.otherLeft = carrom::CarromSocketManager::Instance && carrom::CarromSocketManager::Instance->isOtherPlayLeft;
}

// Watches the fruit match frame by frame, prints a line when either score changes and lets
// fruitHand_ swipe until the result shows. The limit is the playing time plus a minute: 2 minutes
// give 180 seconds.
int Bot::PlayFruit() {
  const float minutes = realtime::TestSocketIO::Instace ? realtime::TestSocketIO::Instace->playTime : 1.0f;
  int shownMine = 0, shownTheirs = 0;
  const bool ended = Pump(
      [&] {
        fruit::FruitGameManager* m = app_->sceneName() == fruit::kFruitScreen ? fruit::FruitGameManager::Instance : nullptr;
        // With the screen gone there is nothing left to wait for. The pump then ends as if done,
        // and FinishMatch tells the two cases apart by resultShown.
        if (m == nullptr) return true;
        if (m->playerScoreCnt1 != shownMine || m->playerScoreCnt2 != shownTheirs) {
          shownMine = m->playerScoreCnt1;
          shownTheirs = m->playerScoreCnt2;
          nlohmann::ordered_json line;
          line["event"] = "score";
          line["mine"] = shownMine;
          line["theirs"] = shownTheirs;
          line["clock"] = m->timerTxt != nullptr ? m->timerTxt->text : std::string();
          Print(line);
        }
        // Recorded before the swipe below, so the hand already rests in the frame where the result
        // appears.
        if (m->resultShown() && !match_.resultShown) {
          match_.resultShown = true;
          match_.mine = m->playerScoreCnt1;
          match_.theirs = m->playerScoreCnt2;
          match_.room = realtime::TestSocketIO::Instace ? realtime::TestSocketIO::Instace->roomid : std::string();
        }
        if (!match_.resultShown) fruitHand_.Step(*app_, *m);
        return match_.resultShown;
      },
      (minutes > 0 ? minutes : 1.0f) * 60.0 + 60.0);
  return FinishMatch(ended);
}

int Bot::FinishMatch(bool ended) {
  // ended is also true when the match screen vanished, so the result itself has to have been seen
  // too.
  if (!ended || !match_.resultShown) {
    error_ = "the match did not reach its result";
    return kExitNoMatch;
  }
  // The result panel books the winnings; give its calls time to be answered.
  Pump([] { return false; }, 3.0);
  PrintResult();
  return kExitDone;
}

void Bot::PrintResult() {
  core::DataManager* dm = core::DataManager::Instance;
  const int mine = match_.mine, theirs = match_.theirs;
  const bool left = match_.otherLeft;
  const auto outcome = boardgames::MatchWinManager::Decide(mine, theirs, left);
  nlohmann::ordered_json line;
  line["event"] = "result";
  // Snakes decides on its own screen (lives and the token on 100 count too); the others by scores.
  line["outcome"] = !match_.outcome.empty()                    ? match_.outcome
                    : outcome == boardgames::MatchOutcome::Win ? "win"
                    : outcome == boardgames::MatchOutcome::Tie ? "tie"
                                                               : "loss";
  // Seat 1 always comes first, whichever side prints: with 12 points against 9, seat 2 prints [9,
  // 12], and so does seat 1 for the same match. The lines of two bots in one room can be compared
  // directly.
  line["scores"] = {match_.seat == 1 ? mine : theirs, match_.seat == 1 ? theirs : mine};
  line["room"] = match_.room;
  line["seat"] = match_.seat;
  line["walkover"] = left;
  if (options_.game == "Carrom") line["shots"] = lines_.shots();
  if (options_.game == "Snake") line["moves"] = match_.moves;
  line["player"] = dm ? dm->playerData._id : std::string();
  Print(line);
}

// Waits for a match screen or the lobby's refusal, then hands over to the loop for that game. The
// carrom loop is the one written out here; all three end in FinishMatch, apart from a snake match
// that is left early.
int Bot::PlayMatch() {
  // The room fills, the countdown runs out, the waiting room sends us to the board. A card the
  // service's wait does not reach counts down to its next scheduled start (up to its interval).
  bool refused = false;
  if (!Pump(
          [&] {
            // The scene's name alone is not enough: the loops below need the screen's object, so
            // the wait goes on until that exists as well.
            if (app_->sceneName() == "Carrom" && Screen() != nullptr) return true;
            if (app_->sceneName() == fruit::kFruitScreen && fruit::FruitGameManager::Instance != nullptr) return true;
            if (app_->sceneName() == "Snake" && SnakeScreen() != nullptr) return true;
            refused = app_->Find(std::string(lobby::kMainScreen) + "/parentObj/TournamentError") != nullptr;
            return refused;
          },
          kStartWaitSeconds)) {
    error_ = "the match did not start in time";
    return kExitNoMatch;
  }
  if (refused) {
    error_ = "nobody else joined " + tournamentName_ + "; the entry was refunded";
    return kExitNoMatch;
  }
  if (app_->sceneName() == fruit::kFruitScreen) return PlayFruit();
  if (app_->sceneName() == "Snake") return PlaySnakeMatch();
  // A missing or zero playing time counts as 5 minutes. The limit adds 90 seconds for the start
  // and the result, so a 5 minute match may take 390 seconds.
  const float minutes = realtime::TestSocketIO::Instace ? realtime::TestSocketIO::Instace->playTime : 5.0f;
  const bool ended = Pump(
      [&] {
        carrom::CarromScreen* s = Screen();
        if (s == nullptr) return true;  // the screen went: nothing more to watch
        lines_.Watch(*s);
        // Once the result shows, the bot makes no further shot.
        if (!match_.resultShown) turns_.Step(*s, true);
        return match_.resultShown;
      },
      (minutes > 0 ? minutes : 5.0f) * 60.0 + 90.0);
  return FinishMatch(ended);
}

snake::SnakeManager* Bot::SnakeScreen() const {
  engine::GameObject* root = app_->FindRoot("Snake");
  return root ? root->GetComponent<snake::SnakeManager>() : nullptr;
}

// A player's pace: a moment to look before each roll and each tap, then the control itself.
void Bot::SnakeStep(snake::SnakeManager& m) {
  // Forgets a planned act when the turn is over or a token is moving, so the next turn starts with
  // a fresh pause.
  if (m.ResultShown() || !m.LocalTurn() || m.MoveRunning()) {
    match_.nextAct = -1;
    return;
  }
  const bool canRoll = m.isDiceClick && m.isClickAvaliableDice == 0;
  const bool canTap = m.isClickDice && !m.LocalPasa().isStopZoom;
  if (!canRoll && !canTap) return;
  const double now = app_->time().time;
  // Minus one means that nothing is planned. The first frame with an open control draws a moment
  // 0.3 to 0.9 seconds ahead in game time: at 20.0 with a draw of 0.5, the press comes in the
  // first frame at or after 20.5.
  if (match_.nextAct < 0) {
    match_.nextAct = now + std::uniform_real_distribution<double>(0.3, 0.9)(lobbyRandom_);
    return;
  }
  if (now < match_.nextAct) return;
  // Cleared before the press, so a roll and the tap that follows it each get a pause of their own.
  match_.nextAct = -1;
  const char* token = m.Config().playerNo == 2 ? "redPasa" : "yellowPasa";
  // If both controls are open, the token goes first.
  Press(canTap ? std::string("Snake/board/") + token : std::string("Snake/PasaButtonClick"));
}

int Bot::PlaySnakeMatch() {
  const float minutes = realtime::TestSocketIO::Instace ? realtime::TestSocketIO::Instace->playTime : 5.0f;
  bool leave = false;
  const bool ended = Pump(
      [&] {
        snake::SnakeManager* m = SnakeScreen();
        if (m == nullptr) return true;
        ShellStep();
        // Checked before SnakeStep, so the bot makes no press once the wanted number of turns is
        // reached. Zero means playing to the end, and a result that already shows takes precedence
        // over leaving.
        if (options_.leaveAfter > 0 && match_.moves >= options_.leaveAfter && !match_.resultShown) {
          leave = true;
          return true;
        }
        SnakeStep(*m);
        return match_.resultShown;
      },
      (minutes > 0 ? minutes : 5.0f) * 60.0 + 90.0);
  // A match that was left has no result to wait for: it ends with a "left" line instead of a
  // "result" line and still counts as done.
  if (leave) {
    if (!LeaveThroughShell()) return kExitFailed;
    return kExitDone;
  }
  // The other phone's last gift may still be on its way.
  Pump([&] { ShellStep(); return false; }, options_.gift.empty() ? 0.0 : 2.0);
  return FinishMatch(ended);
}

// Reports gifts as they appear and sends our own once. Without a GiftScreen it does neither.
void Bot::ShellStep() {
  rewards::GiftScreen* gifts = rewards::GiftScreen::Instance;
  if (gifts == nullptr) return;
  auto print = [this](const char* side, const std::string& id) {
    nlohmann::ordered_json line;
    line["event"] = "gift";
    line["side"] = side;
    line["gift"] = id;
    Print(line);
  };
  // The counters are compared, not the ids, so the same gift shown again later still gets its
  // line.
  if (gifts->myGiftsShown > match_.giftsMine) {
    match_.giftsMine = gifts->myGiftsShown;
    print("mine", gifts->lastMyGift);
  }
  if (gifts->oppGiftsShown > match_.giftsTheirs) {
    match_.giftsTheirs = gifts->oppGiftsShown;
    print("theirs", gifts->lastOppGift);
  }
  // After our first settled turn: the gift button of the frame, then the gift in the panel.
  if (options_.gift.empty() || match_.giftSent || match_.moves < 1) return;
  // Set before the attempt, so there is one try per match: a button that does not answer is not
  // pressed again in every following frame. The fresh Match of the next board clears it.
  match_.giftSent = true;
  if (!Press(std::string(boardgames::kGameShellRoot) + "/bar/GiftButtonClick")) return;
  boardgames::GiftSendManager* picker = boardgames::GiftSendManager::Instance;
  if (picker == nullptr || picker->giftBoxParent == nullptr) return;
  // Entry i of giftBoxes belongs to child i of giftBoxParent. The loop stops at the shorter of the
  // two, so a panel with fewer children than entries is not read past its end.
  for (std::size_t i = 0; i < picker->giftBoxes.size() && i < picker->giftBoxParent->childCount(); ++i) {
    if (picker->giftBoxes[i].giftId != options_.gift) continue;
    auto* button = picker->giftBoxParent->GetChild(i)->GetComponent<engine::ui::Button>();
    if (button != nullptr) app_->Call([&] { button->Press(); });
  }
}

bool Bot::LeaveThroughShell() {
  const std::string root = boardgames::kGameShellRoot;
  // Read before leaving, because the line that carries it is printed from the lobby.
  const std::string room = realtime::TestSocketIO::Instace ? realtime::TestSocketIO::Instace->roomid : std::string();
  // The order matters: the home button comes first, and the confirming button is tried only if
  // that press was accepted.
  if (!Press(root + "/bar/HomeButtonClick") || !Press(root + "/leaveGameScreenObj/Leave_LeaveGame_ButtonClick")) {
    error_ = "the frame's leave buttons did not answer";
    return false;
  }
  if (!Pump([this] { return app_->sceneName() == lobby::kMainScreen; }, 10)) {
    error_ = "the lobby did not come back after leaving";
    return false;
  }
  nlohmann::ordered_json line;
  line["event"] = "left";
  line["moves"] = match_.moves;
  line["room"] = room;
  Print(line);
  return true;
}

// Prefers the result panel's home button, as a player would, and loads the lobby directly when the
// panel, the button or the press is missing. It waits for the menu manager as well as the scene,
// so that Enter can start from a lobby that is there.
bool Bot::BackToLobby() {
  engine::GameObject* panel = app_->FindRoot(boardgames::kMatchWinRoot);
  engine::GameObject* home = FindDeep(panel, "HomeButtonClick");
  auto* button = home ? home->GetComponent<engine::ui::Button>() : nullptr;
  bool pressed = false;
  if (button) app_->Call([&] { pressed = button->Press(); });
  if (!pressed) app_->LoadScene(lobby::kMainScreen);
  if (!Pump([this] { return app_->sceneName() == lobby::kMainScreen && lobby::MainMenuManager::Instance; }, 10)) {
    error_ = "the lobby did not come back after the match";
    return false;
  }
  return true;
}

}  // namespace bot

// The bot's sign-in and tournament entry, made through DataManager and its request layer.
#include "Bot.h"

#include <chrono>
#include <random>
#include <thread>

#include "core/DataManager.h"
#include "core/PlayerRecord.h"

namespace bot {

namespace {

constexpr const char* kUsage =
    "usage: vantrelo-bot --server URL [--game Carrom] [--matches N] [--phone P] [--seed S]";

// Rupee amounts arrive as numbers or as number texts.
float Amount(const nlohmann::json& v) {
  if (v.is_number()) return v.get<float>();
  if (v.is_string()) return static_cast<float>(std::strtod(v.get<std::string>().c_str(), nullptr));
  return 0.0f;
}

int Whole(const nlohmann::json& v) { return static_cast<int>(Amount(v)); }

}  // namespace

bool ParseBotOptions(int argc, char** argv, BotOptions& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      error = kUsage;
      return false;
    }
    if (i + 1 >= argc) {
      error = arg == "--server" || arg == "--game" || arg == "--matches" || arg == "--phone" || arg == "--seed"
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
    } else if (arg == "--phone") {
      o.phone = value;
    } else if (arg == "--matches" || arg == "--seed") {
      char* end = nullptr;
      const unsigned long long n = std::strtoull(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || value[0] == '-' || (arg == "--matches" && (n < 1 || n > 1000))) {
        error = arg + " takes a " + (arg == "--matches" ? "number from 1 to 1000" : "whole number") + "\n" + kUsage;
        return false;
      }
      if (arg == "--matches") {
        o.matches = static_cast<int>(n);
      } else {
        o.seed = n;
        o.seedGiven = true;
      }
    } else {
      error = "unknown argument: " + arg + "\n" + kUsage;
      return false;
    }
  }
  if (o.server.rfind("http://", 0) != 0 && o.server.rfind("https://", 0) != 0) {
    error = "--server takes an http:// or https:// address\n" + std::string(kUsage);
    return false;
  }
  return true;
}

std::string FreshPhone(std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::string phone = "91" + std::to_string(6 + random() % 4);
  while (phone.size() < 12) phone += static_cast<char>('0' + random() % 10);
  return phone;
}

Bot::Bot(BotOptions options, std::ostream& out) : options_(std::move(options)), out_(out) {
  if (!options_.seedGiven)
    options_.seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                    std::random_device{}();
  app_ = std::make_unique<engine::App>(clock_);
  http_ = std::make_unique<engine::HttpClient>(app_->mainQueue());
  app_->RegisterScene("Bot", [this](engine::App& app) {
    core::DataManagerDef def;
    def.prefs = &prefs_;
    def.http = http_.get();
    def.url = options_.server;
    app.CreateObject("DataManager")->AddComponent<core::DataManager>(def);
  });
  app_->LoadScene("Bot");
  app_->Frame();
}

Bot::~Bot() {
  http_.reset();  // no answer may arrive while the objects go
  app_.reset();
}

void Bot::Print(const nlohmann::json& line) { out_ << line.dump() << std::endl; }

std::optional<core::BackendAnswer> Bot::Call(const core::BackendRequest& request, double seconds) {
  core::DataManager* dm = core::DataManager::Instance;
  std::optional<core::BackendAnswer> got;
  dm->backend().Send(request, dm->lifetime(), [&](const core::BackendAnswer& a) { got = a; });
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!got && std::chrono::steady_clock::now() < end) {
    app_->Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (!got) error_ = request.path + ": no answer in time";
  else if (got->transportError) error_ = request.path + ": " + got->errorText;
  return got;
}

bool Bot::SignIn() {
  const std::string phone = options_.phone.empty() ? FreshPhone(options_.seed) : options_.phone;
  const std::string device = "vantrelo-bot-" + std::to_string(options_.seed % 1000000007u);
  auto reg = Call(core::BackendRequest::Json("/api/v1/auth/player/register",
                                             {{"phone", phone}, {"deviceToken", device}, {"countryCode", "91"},
                                              {"firebaseToken", ""}}));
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
  auto verify = Call(core::BackendRequest::Json("/api/v1/auth/player/verify",
                                                {{"phone", phone}, {"code", code}, {"deviceType", "android"},
                                                 {"deviceToken", device}, {"gamecode", options_.game}})
                         .Secret("code"));
  if (!verify || verify->transportError) return false;
  if (!verify->SuccessIsNotFalse() || verify->Text("token").empty()) {
    error_ = "verify " + phone + ": " + verify->error();
    return false;
  }
  prefs_.SetString("token", verify->Text("token"));
  prefs_.SetString("playerId", verify->Text("playerId"));

  // The record the lobby shows: balance, name and id of the signed-in player.
  core::DataManager* dm = core::DataManager::Instance;
  bool fetched = false;
  core::PlayerRecord record(dm->lifetime(), {[&] { fetched = true; }, nullptr});
  record.GetPlayerdata();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!fetched && std::chrono::steady_clock::now() < end) {
    app_->Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (!fetched || dm->playerData._id.empty()) {
    error_ = "the player record of " + phone + " did not arrive";
    return false;
  }
  Print({{"event", "signed_in"}, {"phone", phone}, {"player", dm->playerData._id},
         {"deposit", Amount(dm->playerData.deposit)}, {"winings", Amount(dm->playerData.winings)}});
  return true;
}

bool Bot::Enter() {
  auto list = Call(core::BackendRequest::Get("/api/v1/players/tournaments"));
  if (!list || list->transportError) return false;
  const nlohmann::json& rows = list->data();
  if (!list->SuccessIsNotFalse() || !rows.is_array()) {
    error_ = "tournament catalogue: " + list->error();
    return false;
  }
  const nlohmann::json* pick = nullptr;
  for (const auto& t : rows)
    if (t.is_object() && t.value("gameType", "") == options_.game) {
      pick = &t;
      break;
    }
  if (!pick) {
    error_ = "no " + options_.game + " tournament in the catalogue";
    return false;
  }
  core::DataManager* dm = core::DataManager::Instance;
  const float bet = Amount(pick->value("betAmount", nlohmann::json()));
  if (bet > Amount(dm->playerData.deposit) + Amount(dm->playerData.winings)) {
    error_ = "balance too low for " + pick->value("name", std::string());
    return false;
  }
  // The entry context as the lobby's tournament card leaves it.
  const nlohmann::json prizes = pick->value("winnerRow", nlohmann::json::array());
  dm->gameType = options_.game;
  dm->playerNo = 0;
  dm->diceManageCnt = 0;
  dm->tournamentID = pick->value("_id", std::string());
  dm->tourEntryMoney = bet;
  dm->winAmount = prizes.is_array() && !prizes.empty() ? Amount(prizes[0]) : 0.0f;
  dm->tourBonuseCutAmount = Amount(pick->value("bonusAmountDeduction", nlohmann::json()));
  const int players = Whole(pick->value("players", nlohmann::json("2")));
  dm->isTwoPlayer = players != 4;
  dm->isFourPlayer = players == 4;
  dm->maxPlayer = dm->numberOfPlayers = players == 4 ? 4 : 2;
  Print({{"event", "entered"}, {"tournament", dm->tournamentID}, {"name", pick->value("name", std::string())},
         {"game", dm->gameType}, {"entry", dm->tourEntryMoney}, {"prize", dm->winAmount},
         {"players", dm->maxPlayer}, {"minutes", Amount(pick->value("time", nlohmann::json()))}});
  return true;
}

}  // namespace bot

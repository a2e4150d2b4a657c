// Computer players: pools, difficulty, room completion and the single opponent with its coin toss.
#include "realtime/BotManager.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/DataManager.h"
#include "engine/log/DebugLog.h"

namespace realtime {

namespace {

// Seats computer players in DataManager's list of joined players, each with a name and picture
// drawn at random. Awake reads the regional lists, and GenerateName joins them into the one pool
// that both seating methods draw from. CompleteRoom fills a short room up to a given count, while
// SeatOneBot adds a single opponent beside the first record and settles who moves first. Both
// refuse to work without names and pictures, and raise isConnectBot in the match context after
// adding a player.
constexpr std::string_view kIdLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

bool ReadList(const nlohmann::json& doc, const char* key, std::vector<std::string>& out) {
  auto it = doc.find(key);
  if (it == doc.end() || !it->is_array()) return false;
  std::vector<std::string> list;
  for (const auto& name : *it) {
    // One entry that is not a string rejects the whole list, and out keeps its old content.
    if (!name.is_string()) return false;
    list.push_back(name.get<std::string>());
  }
  out = std::move(list);
  return true;
}

void Append(std::vector<std::string>& to, const std::vector<std::string>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

}  // namespace

bool LoadBotNames(const std::filesystem::path& file, BotNameLists& out) {
  std::ifstream in(file);
  if (!in) return false;
  // With exceptions off, bad JSON gives a discarded value, which the object check below turns into
  // false.
  const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (!doc.is_object()) return false;
  // Collected here first, so a missing last list cannot leave out half filled.
  BotNameLists lists;
  if (!ReadList(doc, "Muslim", lists.muslim) || !ReadList(doc, "Christian", lists.christian) ||
      !ReadList(doc, "hindu", lists.hindu) || !ReadList(doc, "Marathi", lists.marathi) ||
      !ReadList(doc, "Tamil", lists.tamil) || !ReadList(doc, "Bengali", lists.bengali))
    return false;
  out = std::move(lists);
  return true;
}

// The base is built before the members, so match_ is ready when isConnectBot binds to it.
BotManager::BotManager(BotManagerDef def) : MatchContextHolder(def.match), isConnectBot(match_->computerPlayers), def_(std::move(def)) {
  if (!def_.random) {
    // std::function needs a copyable callable; the shared pointer also makes copies advance one
    // engine instead of repeating the same draws.
    def_.random = [engine = std::make_shared<std::mt19937>(std::random_device{}())](int lo, int hi) {
      return std::uniform_int_distribution<int>(lo, hi)(*engine);
    };
  }
}

void BotManager::Awake() {
  if (!Claim()) return;
  if (!def_.namesFile.empty()) {
    BotNameLists lists;
    if (LoadBotNames(def_.namesFile, lists)) {
      botUserName_Muslim = std::move(lists.muslim);
      botUserName_Christian = std::move(lists.christian);
      botUserName_hindu = std::move(lists.hindu);
      botUserName_Marathi = std::move(lists.marathi);
      botUserName_Tamil = std::move(lists.tamil);
      botUserName_Bengali = std::move(lists.bengali);
    } else {
      engine::Log().Line("Computer player names could not be read: ", def_.namesFile.string());
    }
  }
  GenerateName();
}

void BotManager::GenerateName() {
  botUserName.clear();
  // A name found in two lists enters the pool twice and is drawn twice as often.
  for (const auto* list : {&botUserName_Muslim, &botUserName_Christian, &botUserName_hindu, &botUserName_Marathi,
                           &botUserName_Tamil, &botUserName_Bengali})
    Append(botUserName, *list);
}

void BotManager::SetBotTypeFromComplexity(int complexity) {
  if (complexity == 3) botType = Hard;
  else if (complexity == 2) botType = Medium;
  else if (complexity == 1) botType = Easy;
}

int BotManager::Random(int lo, int hi) const { return def_.random(lo, hi); }

bool BotManager::CompleteRoom(int required) {
  core::DataManager* dm = core::DataManager::Instance;
  // An empty pool would make the draws below ask for the range 0 to -1.
  if (dm == nullptr || botUserName.empty() || botUser_Profile_URL.empty()) return false;
  const int n = static_cast<int>(dm->joinPlayerDatas.size());
  int m = 0;
  for (const auto& r : dm->joinPlayerDatas) m = std::max(m, r.playerNo);
  bool added = false;
  // With 2 records and 4 required this runs twice; a room already full adds nothing and returns
  // false.
  for (int i = n; i < required; ++i) {
    std::string id;
    for (int k = 0; k < 24; ++k) id += kIdLetters[static_cast<std::size_t>(Random(0, static_cast<int>(kIdLetters.size()) - 1))];
    id += dm->gameType;
    const std::string name = botUserName[static_cast<std::size_t>(Random(0, static_cast<int>(botUserName.size()) - 1))];
    const std::string picture =
        botUser_Profile_URL[static_cast<std::size_t>(Random(0, static_cast<int>(botUser_Profile_URL.size()) - 1))];
    int seat = i + m + 1;
    if (dm->gameType == "Ludo" && dm->isTwoPlayer) seat = 3;
    dm->AddRoomUser(id, name, dm->tournamentID, std::to_string(Random(582, 9999)), seat, 1, picture);
    added = true;
  }
  if (added) isConnectBot = true;
  return added;
}

bool BotManager::SeatOneBot(const std::string& idSuffix) {
  core::DataManager* dm = core::DataManager::Instance;
  if (dm == nullptr || dm->joinPlayerDatas.empty() || botUserName.empty() || botUser_Profile_URL.empty())
    return false;
  const bool ludo = dm->gameType == "Ludo";
  const int avatar = Random(0, 11);
  const std::string name = botUserName[static_cast<std::size_t>(Random(0, static_cast<int>(botUserName.size()) - 1))];
  const std::string picture =
      botUser_Profile_URL[static_cast<std::size_t>(Random(0, static_cast<int>(botUser_Profile_URL.size()) - 1))];
  // A copy, since AddRoomUser changes the list a reference would point into.
  const core::JoinPlayerData first = dm->joinPlayerDatas.front();
  std::string id = first.userId;
  // The last character gives way to the suffix: "abc1" with "Ludo" becomes "abcLudo".
  if (!id.empty()) id.pop_back();
  id += idSuffix;
  dm->AddRoomUser(id, name, first.lobbyId, "10", ludo ? 3 : 2, avatar, picture);
  isConnectBot = true;
  if (dm->joinPlayerDatas.size() < 2) return true;
  // TicTacToe takes this branch whatever the draw, so the computer player always moves first
  // there.
  if (Random(0, 1) == 0 || dm->gameType == "TicTacToe") {
    dm->playerNo = ludo ? 3 : 2;
    core::JoinPlayerData& a = dm->joinPlayerDatas[0];
    core::JoinPlayerData& b = dm->joinPlayerDatas[1];
    // Trades the players between the two records, leaving the computer in the first and us in the
    // second.
    std::swap(a.userId, b.userId);
    std::swap(a.userName, b.userName);
    std::swap(a.balance, b.balance);
    std::swap(a.avtar, b.avtar);
    std::swap(a.pPicture, b.pPicture);
    a.playerNo = 1;
    b.playerNo = 2;
  } else {
    dm->playerNo = 1;  // we move first whatever seat we held before
  }
  return true;
}

}  // namespace realtime

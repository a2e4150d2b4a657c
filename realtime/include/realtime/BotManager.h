// Computer players: the name and picture pools, the difficulty, and the two ways of seating one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/MatchContext.h"
#include "engine/runtime/SingleInstance.h"

namespace realtime {

enum BotType : std::int32_t { Easy = 0, Medium = 1, Hard = 2 };

// The six regional name lists as the data file holds them, in pool order.
struct BotNameLists {
  std::vector<std::string> muslim, christian, hindu, marathi, tamil, bengali;
};

// Reads the name lists ({"Muslim": [...], "Christian": ..., "hindu", "Marathi", "Tamil",
// "Bengali"}); false (lists untouched) when the file is missing or not of that shape.
bool LoadBotNames(const std::filesystem::path& file, BotNameLists& out);

struct BotManagerDef {
  std::filesystem::path namesFile;           // empty: the lists start empty
  std::function<int(int lo, int hi)> random; // whole number lo..hi inclusive; null: the device's
  core::MatchContext* match = nullptr;       // the program's match context; null: one of its own
};

// Long-lived: the first one is Instance and survives screen changes; later copies go.
class BotManager : private core::MatchContextHolder, public engine::SingleInstance<BotManager> {
 public:
  explicit BotManager(BotManagerDef def = {});

  std::vector<std::string> botUserName;
  std::vector<std::string> botUserName_Muslim, botUserName_Christian, botUserName_hindu, botUserName_Marathi,
      botUserName_Tamil, botUserName_Bengali;
  std::vector<std::string> botUser_Profile_URL;
  bool isBotAvalible = false;
  std::int32_t botType = Easy;
  bool& isConnectBot;  // the match context's computer players

  // Reads the regional lists and fills the pool.
  void Awake() override;
  // botUserName := the regional lists in pool order (duplicates kept).
  void GenerateName();
  // complexity 3, 2, 1 → Hard, Medium, Easy; anything else leaves botType alone.
  void SetBotTypeFromComplexity(int complexity);

  // Room completion (the countdown ended with a short room): adds computer seat records to
  // DataManager's list up to `required` players. False (nothing added) with an empty pool.
  bool CompleteRoom(int required);
  // One computer opponent beside the first record; idSuffix follows the trimmed first id
  // ("Ludo" or the game type). Then the coin toss decides who moves first. False with an
  // empty pool or no first record.
  bool SeatOneBot(const std::string& idSuffix);

  // Whole number lo..hi inclusive from the injected source.
  int Random(int lo, int hi) const;

 private:
  BotManagerDef def_;
};

}  // namespace realtime

// One bot run: sign-in, the lobby's road into a room, and the carrom matches, each step waited for.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "FruitSwiper.h"
#include "autoplay/ShotLines.h"
#include "autoplay/TurnPlayer.h"
#include "core/BackendAnswer.h"
#include "core/BackendRequest.h"
#include "core/MatchContext.h"
#include "engine/net/http/HttpClient.h"
#include "engine/runtime/App.h"
#include "engine/settings/Settings.h"
#include "engine/store/MemoryPreferenceStore.h"
#include "engine/ui/Layout.h"
#include "realtime/GameRegistry.h"

namespace carrom {
class CarromScreen;
}
namespace snake {
class SnakeManager;
}

namespace bot {

struct BotOptions {
  std::string server;  // base address, e.g. http://127.0.0.1:8080
  std::string game = "Carrom";
  std::string tournament;  // a tournament's name or id; empty: the first of the game
  int matches = 1;
  std::string phone;  // empty: a fresh sandbox number
  std::uint64_t seed = 0;
  bool seedGiven = false;
  bool enterOnly = false;  // stop once the tournament is entered
  float turnTime = 0.0f;   // seconds of a carrom turn; 0: the client's own
  bool late = false;       // every shot let go in the last second of its turn
  std::string gift;        // snakes: a gift id sent from the frame's gift panel after the first turn
  int leaveAfter = 0;      // snakes: leave through the frame's confirmation after this many turns; 0 never
};

// Parses the command line; false with `error` set for an unknown or incomplete flag.
bool ParseBotOptions(int argc, char** argv, BotOptions& options, std::string& error);

// A fresh sandbox number ("91" and ten digits, first digit 6-9) drawn from the seed.
std::string FreshPhone(std::uint64_t seed);

// Exit codes of the program.
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitNoMatch = 3;  // nobody to play with, or a match that never ended

class Bot {
 public:
  Bot(BotOptions options, std::ostream& out);
  ~Bot();

  // Each step prints its JSON line on success; on failure `error()` says why.
  bool SignIn();
  // The catalogue's first tournament of the game (or the one --tournament names), entered from
  // its lobby card.
  bool Enter();
  // Waits for the room to fill and the carrom screen to open, plays to the result and prints it.
  // kExitDone, or kExitNoMatch with `error()` set.
  int PlayMatch();
  // Back to the lobby from the result panel.
  bool BackToLobby();
  const std::string& error() const { return error_; }

 private:
  std::optional<core::BackendAnswer> Call(const core::BackendRequest& request, double seconds = 10.0);
  void Print(const nlohmann::ordered_json& line);
  // One frame of one fixed step, kept at the pace of the wall clock.
  void Step();
  // Steps until done() or `seconds` of wall time; true when done.
  bool Pump(const std::function<bool()>& done, double seconds);
  bool Press(const std::string& path);
  void RegisterScreens();
  carrom::CarromScreen* Screen() const;

  // The match as it goes: shot lines and the result.
  void OnResult();
  // A fruit match, from its screen to its result line; as PlayMatch.
  int PlayFruit();
  // After the match's watch: the result line once the panel's calls had time, or kExitNoMatch.
  int FinishMatch(bool ended);
  // Prints the result line of the match just played.
  void PrintResult();

  // Snakes and ladders: the screen's manager while it shows; one roll or token tap when due.
  snake::SnakeManager* SnakeScreen() const;
  void SnakeStep(snake::SnakeManager& m);
  int PlaySnakeMatch();
  // The frame of a board-game screen: the gift sent once when due, gifts that popped up printed.
  void ShellStep();
  // Presses the frame's leave button, then its confirmation.
  bool LeaveThroughShell();

  BotOptions options_;
  std::ostream& out_;
  std::string error_;
  std::mt19937_64 lobbyRandom_;
  engine::ManualClock clock_;
  std::chrono::steady_clock::time_point paceStart_;
  double paced_ = 0;
  engine::MemoryPreferenceStore prefs_;
  engine::Settings settings_;
  engine::ui::LayoutLibrary layouts_;
  realtime::GameRegistry games_;
  core::MatchContext room_;  // the match context of the run, shown by DataManager, TestSocketIO and BotManager
  std::unique_ptr<engine::App> app_;
  std::unique_ptr<engine::HttpClient> http_;
  std::string tournamentId_, tournamentName_;

  // Per match.
  struct Match {
    int seat = 0;
    bool resultShown = false;
    std::string room;
    int mine = 0, theirs = 0;
    bool otherLeft = false;
    int moves = 0;           // snakes: settled turns printed
    double nextAct = -1;     // snakes: game time of the next roll or tap; -1 none planned
    std::string outcome;     // snakes: as its screen decided
    bool giftSent = false;
    int giftsMine = 0, giftsTheirs = 0;  // pop-ups printed
  };
  Match match_;
  autoplay::TurnPlayer turns_;
  autoplay::ShotLines lines_;
  FruitSwiper fruitHand_;
};

}  // namespace bot

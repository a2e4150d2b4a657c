// Computer players hosted by the service: one headless carrom match per short room, all stepped
// on one thread of their own at the pace of the wall clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace computer {

struct HostedMatchDef {
  std::string room;
  std::string tournamentId;
  std::string computerId;  // "PlayerID" of its messages
  // "PlayerNo" of its messages: the seat the client gave the computer's record.
  int wireSeat = 2;
  // 1: it moves first, 2: second; 0: the client's coin toss decides, learnt from the client's
  // first message (silence means the computer moves first).
  int boardSeat = 2;
  float minutes = 3.0f;  // the tournament's match length
  int botType = 0;       // Easy 0, Medium 1, Hard 2
  std::uint64_t seed = 0;
  // When the client's match screen is expected to open (its waiting room's start delay); used
  // only while no message of the client has come.
  std::chrono::steady_clock::time_point expectedStart;
};

// How the match ended, from the computer's side.
struct HostedResult {
  std::string room, tournamentId, computerId;
  int seat = 0;                          // the computer's board seat
  int computerScore = 0, otherScore = 0;
  bool otherLeft = false;                // the other player left during the match
  enum class Outcome { Win, Tie, Loss } outcome = Outcome::Tie;
  int shots = 0;
};

// A message to the room, as a device's "sendToRoom" would carry it.
using Say = std::function<bool(const std::string& ev, const nlohmann::ordered_json& data)>;
// What the match hears: the room's relays and departures.
using Ear = std::function<void(const std::string& ev, const nlohmann::ordered_json& data)>;

struct ComputerHostDef {
  std::function<void(const std::string& line)> log;        // one line per event and per shot
  std::function<void(const HostedResult& result)> result;  // on the host's thread
  int maxMatches = 32;                                     // beyond this no computer is hosted
};

class ComputerHost {
 public:
  explicit ComputerHost(ComputerHostDef def);
  ~ComputerHost();  // Stop()
  ComputerHost(const ComputerHost&) = delete;
  ComputerHost& operator=(const ComputerHost&) = delete;

  // Starts a match for the room; its ear, or empty when the host is full or stopped. Any thread.
  Ear Host(HostedMatchDef def, Say say);
  // Ends every match (no result is reported) and the thread. Idempotent.
  void Stop();
  std::size_t Running() const;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace computer

// One computer seat of one room: the carrom screen on a manual clock, played by the shared aim.
#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "autoplay/ShotLines.h"
#include "autoplay/TurnPlayer.h"
#include "computer/ComputerHost.h"
#include "engine/runtime/App.h"

namespace carrom {
class CarromScreen;
}

namespace computer {

class HostedMatch {
 public:
  HostedMatch(HostedMatchDef def, Say say, std::function<void(const std::string&)> log);
  ~HostedMatch();

  // A message of the room; any thread. Handled on the next step.
  void Hear(const std::string& ev, const nlohmann::ordered_json& data);
  // Steps the match up to wall time `now`; false once it is over (its result is in `result()`,
  // when it reached one).
  bool Advance(std::chrono::steady_clock::time_point now);
  const std::optional<HostedResult>& result() const { return result_; }

  // The other player's messages left alone this long before the end count as the match's end,
  // not as a walk-over: the two clocks never start at the same moment.
  static constexpr float kEndSlackSeconds = 5.0f;
  // With the seat still unknown, how long past the expected start the computer waits for a word
  // of the client before it takes the first turn.
  static constexpr double kSilenceSeconds = 2.0;
  // A room whose match never came (the client left without a word) is given up after this.
  static constexpr double kNoShowSeconds = 60.0;

 private:
  enum class Phase { Waiting, Playing, Over };

  void Handle(const std::string& ev, const nlohmann::ordered_json& data);
  void Open(int boardSeat, std::chrono::steady_clock::time_point now);
  void StepOnce();
  void OnResult();
  void Departure(const nlohmann::ordered_json& data);
  carrom::CarromScreen* Screen() const;
  void Line(const std::string& text);

  HostedMatchDef def_;
  Say say_;
  std::function<void(const std::string&)> log_;
  struct Heard {
    std::string ev;
    nlohmann::ordered_json data;
    std::chrono::steady_clock::time_point at;  // when it arrived
  };
  std::mutex inboxMutex_;
  std::deque<Heard> inbox_;
  // Heard while playing, handed on at the step of its arrival time, as a phone's frame would.
  std::deque<Heard> due_;

  Phase phase_ = Phase::Waiting;
  std::chrono::steady_clock::time_point created_;
  std::chrono::steady_clock::time_point paceStart_;
  double paced_ = 0;
  // Messages heard before the board was open, replayed once it is.
  std::deque<std::pair<std::string, nlohmann::ordered_json>> early_;
  engine::ManualClock clock_;
  std::unique_ptr<engine::App> app_;
  carrom::CarromScreen* screen_ = nullptr;
  autoplay::TurnPlayer turns_;
  autoplay::ShotLines lines_;
  std::optional<HostedResult> result_;
  bool resultShown_ = false;
};

}  // namespace computer

// One JSON line per settled shot of a carrom match, counted from seat 1's side of the board, so
// the two sides' lines of a match can be compared member by member.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace carrom {
class CarromScreen;
}

namespace autoplay {

class ShotLines {
 public:
  using Print = std::function<void(const nlohmann::ordered_json& line)>;
  explicit ShotLines(Print print);

  // A new match, played from `seat` (1 or 2).
  void Begin(int seat);
  // What the screen sends and logs: a shot starts with our force or with the other's.
  void OnSent(const std::string& ev, carrom::CarromScreen* screen);
  void OnLog(const std::string& line, carrom::CarromScreen* screen);
  // Every step: a shot is told once the turn has passed and pieces put back have slid in.
  void Watch(carrom::CarromScreen& screen);
  // The result shows: a shot whose turn had passed is told, one the clock cut off is left out.
  void End(carrom::CarromScreen* screen);

  int shots() const { return shots_; }
  int seat() const { return seat_; }

 private:
  void ShotStarted(int bySeat, carrom::CarromScreen* screen);
  void Settle(carrom::CarromScreen& screen);

  Print print_;
  int seat_ = 1;
  int shots_ = 0;
  bool pending_ = false;
  int by_ = 0;
  bool foul_ = false;
  double settleAt_ = -1;  // game time the pending shot is told; -1 until its turn has passed
  const void* playing_ = nullptr;
  bool ended_ = false;
};

}  // namespace autoplay

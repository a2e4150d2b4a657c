// Shot bookkeeping of a carrom screen: when a shot starts, when it has settled, and its line.
#include "autoplay/ShotLines.h"

#include <cmath>
#include <utility>

#include "carrom/CarromScreen.h"
#include "carrom/OfflineGameManager.h"

namespace autoplay {

namespace {
// Pieces put back on the board slide in for a second.
constexpr double kSlideSeconds = 1.1;
}  // namespace

ShotLines::ShotLines(Print print) : print_(std::move(print)) {}

void ShotLines::Begin(int seat) {
  *this = ShotLines(std::move(print_));
  seat_ = seat == 2 ? 2 : 1;
}

void ShotLines::OnSent(const std::string& ev, carrom::CarromScreen* screen) {
  if (ev == "CarromStrikeForce") ShotStarted(seat_, screen);
}

void ShotLines::OnLog(const std::string& line, carrom::CarromScreen* screen) {
  if (line.rfind("Receive Force : ", 0) == 0) ShotStarted(3 - seat_, screen);
  // A foul's text is logged framed in dashes as the shot settles.
  if (pending_ && line.size() > 19 && line.compare(0, 19, std::string(19, '-')) == 0) foul_ = true;
}

void ShotLines::End(carrom::CarromScreen* screen) {
  if (ended_) return;
  if (screen && pending_ && settleAt_ >= 0) Settle(*screen);
  pending_ = false;
  ended_ = true;
}

void ShotLines::ShotStarted(int bySeat, carrom::CarromScreen* screen) {
  if (ended_) return;
  if (screen && pending_) Settle(*screen);
  pending_ = true;
  by_ = bySeat;
  foul_ = false;
  ++shots_;
}

void ShotLines::Settle(carrom::CarromScreen& screen) {
  pending_ = false;
  settleAt_ = -1;
  const carrom::OfflineGameManager& gm = screen.Manager();
  const bool first = seat_ == 1;
  const int mine = gm.player.score, theirs = gm.opponentPlayer.score;
  int black = 0, white = 0, red = 0;
  std::string colors;
  nlohmann::ordered_json at = nlohmann::ordered_json::array();
  for (const carrom::Puck& p : gm.pucks) {
    black += p.puckcolor == carrom::Color::BLACK;
    white += p.puckcolor == carrom::Color::WHITE;
    red += p.puckcolor == carrom::Color::RED;
    colors += p.puckcolor == carrom::Color::BLACK ? 'B' : p.puckcolor == carrom::Color::WHITE ? 'W' : 'R';
    const carrom::Vec2 q = screen.World().Position(p.gameObject);
    const float sign = first ? 1.0f : -1.0f;  // seat 2 sees the board turned
    at.push_back({std::round(sign * q.x * 1e4) / 1e4, std::round(sign * q.y * 1e4) / 1e4});
  }
  const char* queen = red > 0                                                        ? "on_board"
                      : gm.player.playerPutQueen || gm.opponentPlayer.playerPutQueen ? "pending"
                                                                                     : "covered";
  nlohmann::ordered_json line;
  line["event"] = "shot";
  line["shot"] = shots_;
  line["by"] = by_;
  line["scores"] = {first ? mine : theirs, first ? theirs : mine};
  line["pieces"] = {{"black", black}, {"white", white}, {"red", red}};
  line["queen"] = queen;
  line["foul"] = foul_;
  line["seat"] = seat_;
  line["colors"] = colors;
  line["at"] = std::move(at);
  // The desync detector: the board's digest after the last settled shot, and how often this
  // side's board differed from the shooter's so far.
  line["digest"] = gm.lastDigest;
  line["desyncs"] = gm.desyncCount;
  if (print_) print_(line);
}

// A shot of the same player settles when the next one starts.
void ShotLines::Watch(carrom::CarromScreen& screen) {
  const void* playing = screen.Manager().playingPlayer;
  const double now = screen.Time();
  if (playing != playing_) {
    if (pending_ && playing_ != nullptr && settleAt_ < 0) settleAt_ = now + kSlideSeconds;
    playing_ = playing;
  }
  if (pending_ && settleAt_ >= 0 && now >= settleAt_) Settle(screen);
}

}  // namespace autoplay

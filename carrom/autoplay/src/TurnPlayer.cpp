// The computer side's turn: a plan from the aim, strayed by the side's strength, fed as pointer input.
#include "autoplay/TurnPlayer.h"

#include <algorithm>
#include <cmath>

#include "carrom/CarromScreen.h"
#include "carrom/OfflineGameManager.h"
#include "carrom/OfflineStriker.h"
#include "carrom/StrikerMover.h"
#include "engine/runtime/App.h"

namespace autoplay {

namespace {
// Fixed steps it looks at a still board before its shot (1 to 1.8 s), as a player would.
constexpr int kThinkFrames[2] = {50, 90};
// Plain ints because Feed takes its phase as an int and casts it back to the engine's type.
constexpr int kDown = static_cast<int>(engine::PointerPhase::Down);
constexpr int kMove = static_cast<int>(engine::PointerPhase::Move);
constexpr int kUp = static_cast<int>(engine::PointerPhase::Up);
}  // namespace

Strength StrengthFor(int botType) {
  // Spreads chosen on the benchmark's pocketing rates (bench/computer): an easy computer misses
  // most of its shots, a hard one few beyond what the plan itself misses.
  switch (botType) {
    case 2:
      return {0.004f, 0.02f};
    case 1:
      return {0.02f, 0.06f};
    default:
      return {0.06f, 0.15f};
  }
}

// Rotates the velocity by the drawn angle, then scales it. Zero strength returns before any draw,
// leaving the generator's sequence untouched. The speed factor is held within 0.5 to 1.5, so a
// draw of -0.6 still leaves half the speed.
Vec2 Stray(Vec2 velocity, const Strength& strength, std::mt19937_64& random) {
  if (strength.angleSpread <= 0.0f && strength.speedSpread <= 0.0f) return velocity;
  std::normal_distribution<float> angle(0.0f, std::max(strength.angleSpread, 0.0f));
  std::normal_distribution<float> speed(0.0f, std::max(strength.speedSpread, 0.0f));
  const float a = strength.angleSpread > 0.0f ? angle(random) : 0.0f;
  const float s = std::clamp(1.0f + (strength.speedSpread > 0.0f ? speed(random) : 0.0f), 0.5f, 1.5f);
  const float c = std::cos(a), n = std::sin(a);
  return Vec2{(velocity.x * c - velocity.y * n) * s, (velocity.x * n + velocity.y * c) * s};
}

TurnPlayer::TurnPlayer(std::uint64_t seed, Strength strength) : strength_(strength), random_(seed) {
  thinkFrames_ = ThinkFrames();
}

int TurnPlayer::ThinkFrames() { return std::uniform_int_distribution<int>(kThinkFrames[0], kThinkFrames[1])(random_); }

// The generator is not reseeded, so a new match continues its sequence. plan_ and from_ may stay
// stale because both are written again before they are read.
void TurnPlayer::Reset() {
  readyFrames_ = 0;
  stage_ = 0;
  stageFrame_ = 0;
  nudges_ = 0;
  thinkFrames_ = ThinkFrames();
}

void TurnPlayer::Feed(carrom::CarromScreen& screen, int phase, Vec2 at) {
  screen.app().input().Feed({static_cast<engine::PointerPhase>(phase), {at.x, at.y}, engine::PointerSpace::World});
}

// Runs one shot as stages: 0 waits and plans, 1 drags the slider, 2 checks the place, 3 pulls and
// releases. A call feeds at most one pointer event, so the gesture spreads over many steps.
// mayStart matters only in stage 0; a shot under way is finished without it.
void TurnPlayer::Step(carrom::CarromScreen& screen, bool mayStart) {
  carrom::OfflineGameManager& gm = screen.Manager();
  carrom::PhysicsWorld& world = screen.World();
  const carrom::CarromLayout& layout = screen.Config().layout;
  const Vec2 striker = world.Position(screen.playerStriker);

  if (stage_ == 0) {
    bool ready = mayStart && gm.secondsCount > kLastShotSeconds && gm.isPlayerTurn && gm.IsLocal(*gm.playingPlayer) &&
                 !gm.pucksInMovement && gm.goaledColors.empty() && world.Velocity(screen.playerStriker) == Vec2{} &&
                 std::abs(striker.y - layout.sliderBottom.strikerY) < 0.01f;
    for (const carrom::Puck& p : gm.pucks) ready = ready && world.Speed(p.gameObject) < 0.01f;
    // The still steps must be consecutive: one unready step starts the count again.
    readyFrames_ = ready ? readyFrames_ + 1 : 0;
    if (readyFrames_ < thinkFrames_) return;
    AimBoard board;
    board.own = static_cast<carrom::Color>(gm.player.color);
    board.mustCover = gm.player.playerPutQueen;
    for (const carrom::Puck& p : gm.pucks) board.pieces.push_back({world.Position(p.gameObject), p.puckcolor});
    plan_ = PlanShot(board, layout, random_);
    plan_.velocity = Stray(plan_.velocity, strength_, random_);
    nudges_ = 0;
    stage_ = 1;
    stageFrame_ = 0;
  }
  // The planning step falls through to here with f at 0, so the slider is pressed in the same
  // call.
  const int f = stageFrame_++;
  switch (stage_) {
    case 1: {  // the slider
      constexpr int kSteps = 12;
      if (f == 0) {
        from_ = screen.downStrikerMover->HandlePosition();
        Feed(screen, kDown, from_);
      } else if (f <= kSteps) {
        const float t = static_cast<float>(f) / kSteps;
        Feed(screen, kMove, {from_.x + (plan_.sliderX - from_.x) * t, from_.y});
      } else {
        Feed(screen, kUp, {plan_.sliderX, from_.y});
        stage_ = 2;
        stageFrame_ = 0;
      }
      break;
    }
    case 2:  // let the striker show whether it may be shot from there
      if (f < 4) break;
      // Each nudge is added to the last place with alternating sign and growing size, so the
      // offsets from the plan run +0.06, -0.06, +0.12, -0.12, +0.18, -0.18 unless the track's ends
      // cut them short. After six the pull is tried anyway.
      if (!screen.myStriker->canStrike && nudges_ < 6) {
        ++nudges_;
        const float step = 0.06f * static_cast<float>(nudges_) * (nudges_ % 2 ? 1.0f : -1.0f);
        plan_.sliderX = std::clamp(plan_.sliderX + step, layout.sliderBottom.leftEnd.x, layout.sliderBottom.rightEnd.x);
        stage_ = 1;
      } else {
        stage_ = 3;
      }
      stageFrame_ = 0;
      break;
    case 3: {  // pull back and let go
      constexpr int kSteps = 10;
      // Dividing by the shooting power turns the planned velocity back into a pull length, with
      // the same floor of 1 that the aim's clamp uses. The finger moves against the shot, hence
      // from_ - pull.
      const Vec2 pull = plan_.velocity * (1.0f / std::max(1.0f, layout.shootingPowerX));
      if (f == 0) {
        from_ = striker;
        Feed(screen, kDown, from_);
      } else if (f <= kSteps) {
        const float t = static_cast<float>(f) / kSteps;
        Feed(screen, kMove, from_ - pull * t);
      } else if (f <= kSteps + 2 ||
                 (late && gm.isPlayerTurn &&
                  gm.fillAmount * gm.turnTime > std::max(kLateReleaseSeconds, gm.turnTime * 0.01f + 0.2f))) {
        Feed(screen, kMove, from_ - pull);  // held; a late shot waits here for the turn's last moment
      } else {
        Feed(screen, kUp, from_ - pull);
        stage_ = 0;
        readyFrames_ = 0;
        thinkFrames_ = ThinkFrames();
      }
      break;
    }
    default:
      stage_ = 0;
  }
}

}  // namespace autoplay

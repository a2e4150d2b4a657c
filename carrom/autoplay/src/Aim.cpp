// Geometry of the aim, with the board's own tuning for the speeds.
#include "autoplay/Aim.h"

#include <algorithm>
#include <cmath>

namespace autoplay {

using carrom::Color;

namespace {

float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

Vec2 Unit(Vec2 v) {
  const float l = v.Length();
  return l > 1e-6f ? v * (1.0f / l) : Vec2{0.0f, 1.0f};
}

// Distance from p to the segment a-b.
float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a;
  const float len2 = ab.LengthSquared();
  const float t = len2 > 0 ? std::clamp(Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  return (p - (a + ab * t)).Length();
}

// Striker speed at release for a striker run of `run` that must leave `atContact` on arrival:
// linear damping takes c * distance off the speed.
float ReleaseSpeed(float atContact, float run, const carrom::CarromLayout& l) {
  return atContact + l.striker.linearDamping * run;
}

// What share of the striker's speed along the line of centres the piece takes.
float Transfer(const carrom::CarromLayout& l) {
  const float e = std::max(l.piece.restitution, l.striker.restitution);  // the larger one applies
  return (1.0f + e) * l.striker.mass / (l.striker.mass + l.piece.mass);
}

constexpr float kMinPull = 0.45f;  // below 0.4 the release does not shoot
constexpr float kMaxPull = 1.48f;  // the pull is capped at 1.5

Vec2 Clamp(Vec2 v, const carrom::CarromLayout& l) {
  const float power = std::max(1.0f, l.shootingPowerX);
  const float s = v.Length();
  const float lo = kMinPull * power, hi = kMaxPull * power;
  if (s < lo) return Unit(v) * lo;
  if (s > hi) return Unit(v) * hi;
  return v;
}

}  // namespace

std::vector<Color> TargetColors(const AimBoard& board) {
  int own = 0;
  bool red = false;
  for (const AimPiece& p : board.pieces) {
    own += p.color == board.own;
    red |= p.color == Color::RED;
  }
  if (board.mustCover || !red) return {board.own};
  // Our last piece may not go before the red.
  if (own <= 1) return {Color::RED};
  return {board.own, Color::RED};
}

ShotPlan PlanShot(const AimBoard& board, const carrom::CarromLayout& l, std::mt19937_64& random) {
  const float rp = l.piece.radius, rs = l.striker.radius;
  const carrom::SliderTrack& track = l.sliderBottom;
  const float y = track.strikerY;
  const std::vector<Color> wanted = TargetColors(board);
  std::uniform_real_distribution<float> jitter(0.0f, 0.04f);

  auto wantedColor = [&](Color c) { return std::find(wanted.begin(), wanted.end(), c) != wanted.end(); };
  auto placeFree = [&](Vec2 s) {
    for (const AimPiece& q : board.pieces)
      if ((q.position - s).Length() < rp + rs + 0.03f) return false;
    return true;
  };

  ShotPlan best;
  float bestScore = -1e9f;
  constexpr int kSamples = 48;
  for (std::size_t t = 0; t < board.pieces.size(); ++t) {
    const AimPiece& target = board.pieces[t];
    if (!wantedColor(target.color)) continue;
    for (std::size_t h = 0; h < l.pockets.size(); ++h) {
      const Vec2 hole = l.pockets[h].position;
      const Vec2 run = hole - target.position;
      const Vec2 u = Unit(run);
      const Vec2 contact = target.position - u * (rp + rs);
      bool pieceLineFree = true;
      for (std::size_t q = 0; q < board.pieces.size() && pieceLineFree; ++q)
        if (q != t && SegmentDistance(board.pieces[q].position, target.position, hole) < 2.0f * rp + 0.01f)
          pieceLineFree = false;
      if (!pieceLineFree) continue;
      for (int k = 0; k <= kSamples; ++k) {
        const float x = track.leftEnd.x + (track.rightEnd.x - track.leftEnd.x) * static_cast<float>(k) / kSamples;
        const Vec2 s{x, y};
        const Vec2 d = contact - s;
        if (d.Length() < 0.05f || !placeFree(s)) continue;
        const float cut = Dot(Unit(d), u);
        if (cut < 0.5f) continue;  // thinner cuts throw the piece off its line
        bool strikerLineFree = true;
        for (std::size_t q = 0; q < board.pieces.size() && strikerLineFree; ++q)
          if (q != t && SegmentDistance(board.pieces[q].position, s, contact) < rp + rs + 0.015f)
            strikerLineFree = false;
        if (!strikerLineFree) continue;
        const float score = 1.5f * cut - 0.12f * (d.Length() + run.Length()) + jitter(random);
        if (score <= bestScore) continue;
        bestScore = score;
        // The piece must cover its run with a margin (more for cuts, which lose more in the
        // contact); damping takes c * distance off its speed.
        const float pieceSpeed = l.piece.linearDamping * run.Length() * (1.3f + 0.8f * (1.0f - cut)) + 0.4f;
        const float atContact = pieceSpeed / (Transfer(l) * cut);
        best.sliderX = x;
        best.velocity = Clamp(Unit(d) * ReleaseSpeed(atContact, d.Length(), l), l);
        best.target = static_cast<int>(t);
        best.pocket = static_cast<int>(h);
        best.cut = cut;
      }
    }
  }
  if (best.target >= 0) return best;

  // No clear line: a firm straight hit at the nearest target (or the middle of the board).
  Vec2 aimAt{0.0f, 0.0f};
  float nearest = 1e9f;
  for (const AimPiece& p : board.pieces) {
    if (!wantedColor(p.color)) continue;
    const float dist = (p.position - Vec2{p.position.x, y}).Length() + std::abs(p.position.x) * 0.5f;
    if (dist < nearest) nearest = dist, aimAt = p.position;
  }
  std::uniform_real_distribution<float> spread(-0.25f, 0.25f);
  for (int tries = 0; tries < 60; ++tries) {
    const float x =
        std::clamp(aimAt.x + spread(random) * static_cast<float>(1 + tries / 10), track.leftEnd.x, track.rightEnd.x);
    if (!placeFree({x, y})) continue;
    best.sliderX = x;
    break;
  }
  best.velocity = Clamp(Unit(aimAt - Vec2{best.sliderX, y}) * (l.shootingPowerX * 1.2f), l);
  return best;
}

}  // namespace autoplay

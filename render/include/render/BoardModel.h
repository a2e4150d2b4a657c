// What a board screen shows in world units: the small interface between a game's model and the board view.
#pragma once

#include <string>
#include <vector>

#include "engine/runtime/App.h"

namespace render {

using engine::Vec2;

enum class PieceKind { Black, White, Red, Striker };

struct PieceState {
  PieceKind kind = PieceKind::Black;
  Vec2 position;
  float radius = 0.08f;  // world units, as shown now (pocketed pieces shrink, flying ones grow)
  int skin = 0;          // striker picture index
  float angle = 0;       // degrees
  float tint[4] = {1, 1, 1, 1};  // colour multiplier (a pocketed piece takes its pocket's colour)
};

struct BoardState {
  float halfSize = 1.96f;          // centre to cushion
  std::vector<PieceState> pieces;  // in drawing order
  std::vector<Vec2> guideDots;     // the aim's trajectory, nearest first
  float dotRadius = 0.03f;
  bool arrowShown = false;         // the aim arrow around the local striker
  Vec2 arrowFrom;
  Vec2 arrowDirection{0, 1};       // unit vector of the shot
  float arrowLength = 0;           // cut where the board ends
  float shotStrength = 0;          // 0..1 of a full-force shot, while the arrow shows
  bool sliderShown = false;        // the local base-line slider
  Vec2 sliderLeft, sliderRight;
  float sliderKnobX = 0;           // on the track, wherever the striker runs
};

// Reads the board of one screen. Implementations look at the screen's objects; they keep no
// state of the match themselves.
class BoardModel {
 public:
  virtual ~BoardModel() = default;
  // Name of the screen root this model reads ("Carrom").
  virtual const std::string& RootName() const = 0;
  // Fills `state` from the app's current objects; false when the root is not there.
  virtual bool Read(const engine::App& app, BoardState& state) const = 0;
  // Camera half-height for a window of that aspect.
  virtual float CameraHalfHeight(float aspect) const = 0;
};

}  // namespace render

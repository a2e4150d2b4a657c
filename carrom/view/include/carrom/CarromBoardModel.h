// The carrom screen's objects read as a board: pieces by their names, strikers, guide dots, arrow.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "carrom/CarromLayout.h"
#include "render/BoardModel.h"

namespace carrom {

// Half-height in world units of the carrom camera for a window of `aspect` = width / height:
// tall phones (below 0.5) see more board height, 9:18 exactly 0.5 gets 5.6, wider ones 5.
// An aspect within 1e-4 of 0.5 counts as 0.5 (rounding of odd window sizes), nothing wider.
float CarromCameraHalfHeight(float aspect);

enum class PieceKind { Black, White, Red, Striker };

struct PieceState {
  PieceKind kind = PieceKind::Black;
  engine::Vec2 position;
  float radius = 0.08f;  // world units, as shown now (pocketed pieces shrink, flying ones grow)
  int skin = 0;          // striker picture index
  float angle = 0;       // degrees
  float tint[4] = {1, 1, 1, 1};  // colour multiplier (a pocketed piece takes its pocket's colour)
};

// The board as carrom sees it, before it becomes pictures.
struct CarromBoardState {
  float halfSize = 1.96f;          // centre to cushion
  std::vector<PieceState> pieces;  // in drawing order
  std::vector<engine::Vec2> guideDots;     // the aim's trajectory, nearest first
  float dotRadius = 0.03f;
  bool arrowShown = false;         // the aim arrow around the local striker
  engine::Vec2 arrowFrom;
  engine::Vec2 arrowDirection{0, 1};       // unit vector of the shot
  float arrowLength = 0;           // cut where the board ends
  float shotStrength = 0;          // 0..1 of a full-force shot, while the arrow shows
  bool sliderShown = false;        // the local base-line slider
  engine::Vec2 sliderLeft, sliderRight;
  float sliderKnobX = 0;           // on the track, wherever the striker runs
};

// The "Carrom" root holds one child per piece ("BLACK (3)", "WHITE (4)", "RED (0)",
// "redPuckOffline"), the strikers "playerStriker" and "opponentStriker" (the local one with its
// "arrow" and "trajectoryDots/Dot (i)"), each placed at its world position. Pieces are made
// at scale 0.45 and strikers at 0.4; the drawn radius follows the scale from there.
class CarromBoardModel final : public render::BoardModel {
 public:
  // `strikerSkin` gives the chosen striker picture (the "striker" preference); may be empty.
  // `boardPictureHalf`: half the board picture's side in world units (its picture's
  // "halfExtent"); 0 reads it from the asset folder. `rootName`: the screen root whose objects
  // are the board (a single-player screen on the same board names its own).
  explicit CarromBoardModel(CarromLayout layout, std::function<int()> strikerSkin = {}, float boardPictureHalf = 0,
                            std::string rootName = "Carrom");

  const std::string& RootName() const override;
  // The pictures: board with its shadow, slider, guide, pieces and strikers, arrow, strength.
  bool Read(const engine::App& app, render::BoardState& state) const override;
  float CameraHalfHeight(float aspect) const override;

  // The pieces, strikers and aim of the screen; false when the root is not there.
  bool ReadBoard(const engine::App& app, CarromBoardState& state) const;

 private:
  CarromLayout layout_;
  std::function<int()> skin_;
  float boardPictureHalf_;
  std::string root_;
  mutable CarromBoardState board_;  // refilled every frame (keeps its room)
  mutable std::string skinName_;    // the striker picture's name of the last Read
};

}  // namespace carrom

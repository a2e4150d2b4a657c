// The carrom screen's objects read as a board: pieces by their names, strikers, guide dots, arrow.
#pragma once

#include <functional>

#include "carrom/CarromLayout.h"
#include "render/BoardModel.h"

namespace render {

// The "Carrom" root holds one child per piece ("BLACK (3)", "WHITE (4)", "RED (0)",
// "redPuckOffline"), the strikers "playerStriker" and "opponentStriker" (the local one with its
// "arrow" and "trajectoryDots/Dot (i)"), each placed at its world position. Pieces are made
// at scale 0.45 and strikers at 0.4; the drawn radius follows the scale from there.
class CarromBoardModel final : public BoardModel {
 public:
  // `strikerSkin` gives the chosen striker picture (the "striker" preference); may be empty.
  explicit CarromBoardModel(carrom::CarromLayout layout, std::function<int()> strikerSkin = {});

  const std::string& RootName() const override;
  bool Read(const engine::App& app, BoardState& state) const override;
  float CameraHalfHeight(float aspect) const override;

 private:
  carrom::CarromLayout layout_;
  std::function<int()> skin_;
};

}  // namespace render

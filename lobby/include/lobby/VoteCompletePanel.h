// The thank-you panel after a vote, with the poll's picture.
#pragma once

#include "engine/gfx/Sprite.h"
#include "engine/runtime/Behaviour.h"

namespace lobby {

class VoteCompletePanel : public engine::Behaviour {
 public:
  static inline VoteCompletePanel* Instance = nullptr;

  void Awake() override;
  void OnDestroy() override;
  // Shows the poll's picture in voteImg.
  void SetImage(engine::SpriteRef picture);
  // Leaves the overlay list and goes.
  void BackButtonClick();
};

}  // namespace lobby

// A picture slot: sprite, tint, radial/linear fill amount.
#pragma once

#include "engine/gfx/Sprite.h"
#include "engine/runtime/Behaviour.h"
#include "engine/ui/Node.h"

namespace engine::ui {

class Image : public Component {
 public:
  SpriteRef sprite;         // null: a plain tinted rect
  Color tint = kWhite;
  float fillAmount = 1;     // 0..1 of the picture shown (rings, timers)
  bool preserveAspect = false;

  // Clamps to 0..1, as a fill cannot go beyond its picture.
  void SetFillAmount(float amount) { fillAmount = amount < 0 ? 0 : (amount > 1 ? 1 : amount); }
};

}  // namespace engine::ui

// A text label. Player-facing texts are set only here, and tests read them here.
#pragma once

#include <string>

#include "engine/runtime/Behaviour.h"
#include "engine/ui/Node.h"

namespace engine::ui {

enum class TextAlign {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

class Text : public Component {
 public:
  std::string text;
  float fontSize = 24;
  Color color = kBlack;
  TextAlign alignment = TextAlign::MiddleCenter;
  bool bold = false;
};

}  // namespace engine::ui

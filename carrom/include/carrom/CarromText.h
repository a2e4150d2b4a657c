// A text slot of the carrom screen, read by the renderer and by tests through the object tree.
#pragma once

#include <string>

#include "engine/runtime/Behaviour.h"

namespace carrom {

class CarromText : public engine::Component {
 public:
  std::string text;
};

}  // namespace carrom

// A node of the UI tree is a runtime object; UI parts are components on it.
#pragma once

#include "engine/runtime/GameObject.h"

namespace engine::ui {

using Node = engine::GameObject;

// RGBA, each 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(const Color&, const Color&) = default;
};

inline constexpr Color kWhite{1, 1, 1, 1};
inline constexpr Color kBlack{0, 0, 0, 1};
inline constexpr Color kClear{0, 0, 0, 0};

}  // namespace engine::ui

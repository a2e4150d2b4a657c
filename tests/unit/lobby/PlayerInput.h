// A player's taps and typing on a screen's parts, delivered on the app's queue as input is.
#pragma once

#include <gtest/gtest.h>

#include "engine/runtime/App.h"
#include "engine/ui/Layout.h"
#include "lobby/UiBinding.h"

namespace lobby::testinput {

inline void Press(engine::App& app, const engine::GameObject* root, const char* path) {
  auto* b = Part<engine::ui::Button>(root, path);
  ASSERT_NE(b, nullptr) << path;
  app.Call([b] { b->Press(); });
}

inline void Type(engine::App& app, const engine::GameObject* root, const char* path, const char* text) {
  auto* f = Part<engine::ui::InputField>(root, path);
  ASSERT_NE(f, nullptr) << path;
  app.Call([f, text] { f->Type(text); });
}

}  // namespace lobby::testinput

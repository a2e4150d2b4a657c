// What a board screen shows in world units: the small interface between a game's model and the board view.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/App.h"

namespace render {

using engine::Vec2;

// One picture placed on the board. `sprite` names a picture under assets/images ("board/board");
// it must stay valid until the next Read of the model that filled it.
struct BoardQuad {
  std::string_view sprite;
  std::string_view fallback;     // drawn when `sprite` is not there; empty: nothing
  Vec2 centre;
  float halfWidth = 0, halfHeight = 0;  // world units
  float tint[4] = {1, 1, 1, 1};
  float angle = 0;               // degrees
};

// One line of text on the board, centred in its box, over every picture.
struct BoardText {
  std::string text;
  Vec2 centre;
  float halfWidth = 0, halfHeight = 0;  // world units
  float size = 0.1f;                    // letter height, world units
  float colour[4] = {1, 1, 1, 1};
  bool bold = true;
};

// A frame of the board: pictures in drawing order, then the texts.
struct BoardState {
  std::vector<BoardQuad> quads;
  std::vector<BoardText> texts;

  // Keeps the room of both lists.
  void Clear() {
    quads.clear();
    texts.clear();
  }
};

// Reads the board of one screen. Implementations look at the screen's objects; they keep no
// state of the match themselves. A game gives its model to the window at start.
class BoardModel {
 public:
  virtual ~BoardModel() = default;
  // Name of the screen root this model reads.
  virtual const std::string& RootName() const = 0;
  // Fills `state` from the app's current objects; false when the root is not there.
  virtual bool Read(const engine::App& app, BoardState& state) const = 0;
  // Camera half-height for a window of that aspect.
  virtual float CameraHalfHeight(float aspect) const = 0;
};

}  // namespace render

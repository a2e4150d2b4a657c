// The board's placed objects and tuning, read from assets/carrom/board.json.
#pragma once

#include <string>
#include <vector>

#include "carrom/PuckColor.h"
#include "engine/physics/Vec2.h"

namespace carrom {

using engine::physics::Vec2;

// Physical properties of one kind of body; tuning comes from the layout file, never from code.
struct BodyTuning {
  float radius = 0.08f;
  float mass = 5.5f;
  float linearDamping = 2.0f;
  float angularDamping = 3.0f;
  float restitution = 0.75f;
  float friction = 0.1f;
  float restitutionThreshold = 0.1f;
  bool bullet = true;
};

struct PocketPlace {
  std::string name;
  Vec2 position;
  Vec2 dropPoint;
};

struct SliderTrack {
  Vec2 leftEnd;
  Vec2 rightEnd;
  float strikerY = 0.0f;
};

struct CarromCoin {
  Color color = Color::BLACK;
  Vec2 position;
};

struct CarromLayout {
  float unitsPerCm = 0.0528864f;
  float halfSize = 1.9568f;      // centre to cushion
  float baseLineY = 1.42f;
  float baseLineEndX = 1.1587f;
  BodyTuning piece;
  BodyTuning striker;
  float strikerTouchRadius = 0.175f;
  float shootingPowerX = 30.0f;
  float shootingPowerY = 30.0f;
  float cushionRestitution = 0.7f;
  float cushionFriction = 0.1f;
  float cushionRestitutionThreshold = 0.1f;
  float pocketRadius = 0.1177f;
  float pocketSensorRadius = 0.0336f;
  std::vector<PocketPlace> pockets;
  Vec2 restPositionTop{0.0f, 2.9f};
  Vec2 restPositionBottom{0.0f, -2.9f};
  SliderTrack sliderBottom;
  SliderTrack sliderTop;
  std::vector<CarromCoin> puckPositions;
};

// Reads a layout; a missing or mistyped member keeps its default, a bad piece entry is skipped.
// Returns false (layout untouched) when the text is not a JSON object.
bool ParseCarromLayout(const std::string& text, CarromLayout& out);
// Reads a layout file; false when it cannot be read or parsed.
bool LoadCarromLayout(const std::string& path, CarromLayout& out);
// The layout shipped with the game: $VANTRELO_ASSETS/carrom/board.json, else the build's assets folder.
std::string DefaultCarromLayoutPath();

}  // namespace carrom

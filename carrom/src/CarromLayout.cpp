// Defensive reading of the board layout file.
#include "carrom/CarromLayout.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace carrom {
namespace {

using nlohmann::json;

// Reads the board layout from JSON and tolerates single bad values: a missing key or a value of
// the wrong type leaves its field as it was. ParseCarromLayout fills a copy of the caller's layout
// and hands it back at the end, so text that is not a JSON object changes nothing.
// LoadCarromLayout reads a file and passes its text on.
void Read(const json& j, const char* key, float& out) {
  if (j.is_object() && j.contains(key) && j[key].is_number()) out = j[key].get<float>();
}

void Read(const json& j, const char* key, bool& out) {
  if (j.is_object() && j.contains(key) && j[key].is_boolean()) out = j[key].get<bool>();
}

// Writes out only after both numbers pass the check. Further elements are ignored, so [1, 2, 3]
// gives (1, 2), while [1] gives false.
bool ReadVec(const json& j, Vec2& out) {
  if (!j.is_array() || j.size() < 2 || !j[0].is_number() || !j[1].is_number()) return false;
  out = {j[0].get<float>(), j[1].get<float>()};
  return true;
}

void Read(const json& j, const char* key, Vec2& out) {
  if (j.is_object() && j.contains(key)) ReadVec(j[key], out);
}

// An absent key gives a shared null value, which the readers here treat as nothing given, so
// nested sections can be read without checks. Otherwise the reference points into j, which must
// stay alive while it is used.
const json& Member(const json& j, const char* key) {
  static const json kNull;
  return j.is_object() && j.contains(key) ? j[key] : kNull;
}

void ReadTuning(const json& j, BodyTuning& t) {
  Read(j, "radius", t.radius);
  Read(j, "mass", t.mass);
  Read(j, "linearDamping", t.linearDamping);
  Read(j, "angularDamping", t.angularDamping);
  Read(j, "restitution", t.restitution);
  Read(j, "friction", t.friction);
  Read(j, "restitutionThreshold", t.restitutionThreshold);
  Read(j, "bullet", t.bullet);
}

void ReadSlider(const json& j, SliderTrack& s) {
  Read(j, "leftEnd", s.leftEnd);
  Read(j, "rightEnd", s.rightEnd);
  Read(j, "strikerY", s.strikerY);
}

}  // namespace

bool ParseCarromLayout(const std::string& text, CarromLayout& out) {
  // The last argument turns exceptions off, so broken text comes back as a discarded value and
  // fails the object test below.
  const json j = json::parse(text, nullptr, false);
  if (!j.is_object()) return false;
  CarromLayout l = out;
  Read(j, "unitsPerCm", l.unitsPerCm);
  const json& board = Member(j, "board");
  Read(board, "halfSize", l.halfSize);
  Read(board, "baseLineY", l.baseLineY);
  Read(board, "baseLineEndX", l.baseLineEndX);
  ReadTuning(Member(j, "piece"), l.piece);
  const json& striker = Member(j, "striker");
  ReadTuning(striker, l.striker);
  Read(striker, "touchRadius", l.strikerTouchRadius);
  Read(striker, "shootingPowerX", l.shootingPowerX);
  Read(striker, "shootingPowerY", l.shootingPowerY);
  const json& cushion = Member(j, "cushion");
  Read(cushion, "restitution", l.cushionRestitution);
  Read(cushion, "friction", l.cushionFriction);
  Read(cushion, "restitutionThreshold", l.cushionRestitutionThreshold);
  const json& pocket = Member(j, "pocket");
  Read(pocket, "radius", l.pocketRadius);
  Read(pocket, "sensorRadius", l.pocketSensorRadius);
  const json& places = Member(pocket, "places");
  if (places.is_array()) {
    // A given list replaces the pockets already in the layout. An empty list therefore leaves
    // none, while a missing one keeps them.
    l.pockets.clear();
    for (const json& p : places) {
      PocketPlace place;
      if (!p.is_object() || !ReadVec(Member(p, "position"), place.position)) continue;
      // Set before the Read, so that a missing or malformed dropPoint falls back to the pocket's
      // own position.
      place.dropPoint = place.position;
      Read(p, "dropPoint", place.dropPoint);
      if (p.contains("name") && p["name"].is_string()) place.name = p["name"].get<std::string>();
      l.pockets.push_back(place);
    }
  }
  Read(j, "restPositionTop", l.restPositionTop);
  Read(j, "restPositionBottom", l.restPositionBottom);
  const json& sliders = Member(j, "sliders");
  ReadSlider(Member(sliders, "bottom"), l.sliderBottom);
  ReadSlider(Member(sliders, "top"), l.sliderTop);
  const json& coins = Member(j, "puckPositions");
  if (coins.is_array()) {
    l.puckPositions.clear();
    for (const json& c : coins) {
      CarromCoin coin;
      const json& name = Member(c, "color");
      if (!name.is_string() || !ReadVec(Member(c, "position"), coin.position)) continue;
      const auto color = ColorFromName(name.get<std::string>());
      // An unknown colour, or the striker's, drops the whole coin and not just its colour.
      if (!color || *color == Color::STRIKER_COLOR) continue;
      coin.color = *color;
      l.puckPositions.push_back(coin);
    }
  }
  out = std::move(l);
  return true;
}

bool LoadCarromLayout(const std::string& path, CarromLayout& out) {
  std::ifstream in(path);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  return ParseCarromLayout(text.str(), out);
}

std::string DefaultCarromLayoutPath() {
  // The environment variable wins when it is set and not empty; otherwise the directory fixed at
  // build time is used.
  const char* assets = std::getenv("VANTRELO_ASSETS");
  const std::string root = assets && *assets ? assets : VANTRELO_ASSET_DIR;
  return root + "/carrom/board.json";
}

}  // namespace carrom

// Reads the carrom screen's objects into a board state for the view.
#include "carrom/CarromBoardModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"

namespace carrom {

namespace {

constexpr float kPieceScale = 0.45f;   // a piece on the board
constexpr float kStrikerScale = 0.4f;  // a striker on its base line

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// How far from `at` along the unit vector `dir` the square board of half size `half` ends.
float ToEdge(engine::Vec2 at, engine::Vec2 dir, float half) {
  float t = std::numeric_limits<float>::max();
  if (dir.x > 1e-6f) t = std::min(t, (half - at.x) / dir.x);
  if (dir.x < -1e-6f) t = std::min(t, (-half - at.x) / dir.x);
  if (dir.y > 1e-6f) t = std::min(t, (half - at.y) / dir.y);
  if (dir.y < -1e-6f) t = std::min(t, (-half - at.y) / dir.y);
  return std::max(0.0f, t);
}

// Half the board picture's side from its description; 2.34 when it cannot be read.
float BoardPictureHalf() {
  std::ifstream in(engine::ui::AssetDir() / "images/board/board_picture.json");
  auto j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_object() && j.contains("halfExtent") && j["halfExtent"].is_number()) return j["halfExtent"].get<float>();
  return 2.34f;
}

render::BoardQuad Quad(std::string_view sprite, engine::Vec2 centre, float halfW, float halfH, float alpha = 1, float angle = 0) {
  render::BoardQuad q;
  q.sprite = sprite;
  q.centre = centre;
  q.halfWidth = halfW;
  q.halfHeight = halfH;
  q.tint[3] = alpha;
  q.angle = angle;
  return q;
}

}  // namespace

float CarromCameraHalfHeight(float aspect) {
  if (std::fabs(aspect - 0.5f) < 1e-4f) return 5.6f;
  return aspect < 0.5f ? 6.0f : 5.0f;
}

CarromBoardModel::CarromBoardModel(CarromLayout layout, std::function<int()> strikerSkin, float boardPictureHalf,
                                   std::string rootName)
    : layout_(std::move(layout)),
      skin_(std::move(strikerSkin)),
      boardPictureHalf_(boardPictureHalf > 0 ? boardPictureHalf : BoardPictureHalf()),
      root_(std::move(rootName)) {}

const std::string& CarromBoardModel::RootName() const { return root_; }

float CarromBoardModel::CameraHalfHeight(float aspect) const { return CarromCameraHalfHeight(aspect); }

bool CarromBoardModel::Read(const engine::App& app, render::BoardState& out) const {
  out.Clear();
  const CarromBoardState& state = board_;
  if (!ReadBoard(app, board_)) return false;
  const float half = boardPictureHalf_;
  out.quads.push_back(Quad("pieces/shadow", {0.05f, -0.08f}, half * 1.08f, half * 1.08f, 0.8f));
  out.quads.push_back(Quad("board/board", {0, 0}, half, half));
  if (state.sliderShown) {
    const engine::Vec2 mid{(state.sliderLeft.x + state.sliderRight.x) / 2, (state.sliderLeft.y + state.sliderRight.y) / 2};
    const float len = std::fabs(state.sliderRight.x - state.sliderLeft.x) / 2 + 0.2f;
    out.quads.push_back(Quad("match/slider_strip", mid, len, 0.13f));
    out.quads.push_back(Quad("match/slider_knob", {state.sliderKnobX, mid.y}, 0.17f, 0.17f));
  }
  for (std::size_t i = 0; i < state.guideDots.size(); ++i) {
    const float fade = 1.0f - 0.7f * static_cast<float>(i) / std::max<std::size_t>(1, state.guideDots.size());
    out.quads.push_back(Quad("match/guide_dot", state.guideDots[i], state.dotRadius, state.dotRadius, 0.85f * fade));
  }
  for (const PieceState& p : state.pieces) {
    if (p.tint[3] <= 0) continue;
    out.quads.push_back(Quad("pieces/shadow", {p.position.x + p.radius * 0.18f, p.position.y - p.radius * 0.25f},
                             p.radius * 1.35f, p.radius * 1.35f, 0.7f));
    render::BoardQuad q = Quad({}, p.position, p.radius, p.radius, p.tint[3], p.angle);
    std::copy(std::begin(p.tint), std::end(p.tint), std::begin(q.tint));
    if (p.kind == PieceKind::Black) {
      q.sprite = "pieces/coin_black";
    } else if (p.kind == PieceKind::White) {
      q.sprite = "pieces/coin_white";
    } else if (p.kind == PieceKind::Red) {
      q.sprite = "pieces/coin_red";
    } else {
      char skin[40];
      std::snprintf(skin, sizeof skin, "strikers/striker_%02d", std::clamp(p.skin, 0, 99));
      skinName_ = skin;  // both strikers wear the one chosen picture
      q.sprite = skinName_;
      q.fallback = "strikers/striker_00";
    }
    out.quads.push_back(q);
  }
  if (state.arrowShown && state.arrowLength > 0) {
    const engine::Vec2 d = state.arrowDirection;
    const float len = state.arrowLength;
    const engine::Vec2 centre{state.arrowFrom.x + d.x * len / 2, state.arrowFrom.y + d.y * len / 2};
    const float angle = std::atan2(d.y, d.x) * 180.0f / 3.14159265f - 90.0f;
    render::BoardQuad arrow = Quad("match/arrow", centre, len * 0.125f, len / 2, 0.95f, angle);
    arrow.tint[1] = 0.89f;
    arrow.tint[2] = 0.6f;
    out.quads.push_back(arrow);
    // The strength of the shot as a share of full force, beside the striker across the line of
    // the shot (clear of the guide and of the pulling finger), kept on the board.
    const engine::Vec2 label{state.arrowFrom.x - d.y * 0.34f, state.arrowFrom.y + d.x * 0.34f};
    const float edge = state.halfSize - 0.2f;
    render::BoardText t;
    t.centre = {std::clamp(label.x, -edge, edge), std::clamp(label.y, -edge, edge)};
    t.halfWidth = 0.3f;
    t.halfHeight = 0.1f;
    t.size = 0.13f;
    t.colour[1] = 0.95f;
    t.colour[2] = 0.75f;
    t.text = std::to_string(static_cast<int>(std::lround(state.shotStrength * 100))) + "%";
    out.texts.push_back(std::move(t));
  }
  return true;
}

bool CarromBoardModel::ReadBoard(const engine::App& app, CarromBoardState& state) const {
  const engine::GameObject* root = app.FindRoot(root_);
  if (root == nullptr) return false;
  // Filled in place: the vectors keep their room from frame to frame.
  state.pieces.clear();
  state.guideDots.clear();
  state.arrowShown = false;
  state.sliderShown = false;
  state.halfSize = layout_.halfSize;
  state.dotRadius = layout_.piece.radius * 0.3f;
  const int skin = skin_ ? skin_() : 0;
  const engine::GameObject* local = nullptr;
  // Two passes: pieces first, then the strikers over them.
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < root->childCount(); ++i) {
      const engine::GameObject* obj = root->GetChild(i);
      if (obj == nullptr || obj->destroyed() || !obj->activeSelf()) continue;
      const std::string& name = obj->name();
      PieceState p;
      p.position = obj->rect.anchoredPosition;
      p.angle = obj->rect.rotation;
      if (const auto* image = obj->GetComponent<engine::ui::Image>()) {
        p.tint[0] = image->tint.r;
        p.tint[1] = image->tint.g;
        p.tint[2] = image->tint.b;
        p.tint[3] = image->tint.a;
      }
      const bool striker = name == "playerStriker" || name == "opponentStriker";
      if (striker != (pass == 1)) continue;
      if (striker) {
        p.kind = PieceKind::Striker;
        p.skin = skin;
        p.radius = layout_.striker.radius * std::fabs(obj->rect.scale.x) / kStrikerScale;
        state.pieces.push_back(p);
        if (name == "playerStriker") local = obj;
        continue;
      }
      if (StartsWith(name, "BLACK")) {
        p.kind = PieceKind::Black;
      } else if (StartsWith(name, "WHITE")) {
        p.kind = PieceKind::White;
      } else if (StartsWith(name, "RED") || name == "redPuckOffline") {
        p.kind = PieceKind::Red;
      } else {
        continue;
      }
      p.radius = layout_.piece.radius * std::fabs(obj->rect.scale.x) / kPieceScale;
      state.pieces.push_back(p);
    }
  }

  if (local != nullptr) {
    const engine::Vec2 at = local->rect.anchoredPosition;
    // Only the part of the guide over the playing surface: the line does not come back once out.
    const float edge = layout_.halfSize - state.dotRadius;
    if (const auto* dots = local->FindChild("trajectoryDots"); dots != nullptr && dots->activeSelf())
      for (std::size_t i = 0; i < dots->childCount(); ++i)
        if (const auto* d = dots->GetChild(i); d != nullptr && d->activeSelf() && !d->destroyed()) {
          const engine::Vec2 p = d->rect.anchoredPosition;
          if (std::fabs(p.x) > edge || std::fabs(p.y) > edge) break;
          state.guideDots.push_back(p);
        }
    if (const auto* arrow = local->FindChild("arrow"); arrow != nullptr && arrow->activeSelf()) {
      // The arrow points along the guide (the shot's way) and grows with the pull.
      engine::Vec2 dir{0, 1};
      for (const engine::Vec2& d : state.guideDots) {
        const float dx = d.x - at.x, dy = d.y - at.y, len = std::hypot(dx, dy);
        if (len > 1e-4f) {
          dir = {dx / len, dy / len};
          break;
        }
      }
      const float scale = std::fabs(arrow->rect.scale.x);
      state.arrowShown = true;
      state.arrowFrom = at;
      state.arrowDirection = dir;
      state.arrowLength = std::min(layout_.striker.radius * 1.2f * scale, ToEdge(at, dir, layout_.halfSize));
      // The arrow's scale is 4 x pull + 1, and a pull of 1.5 is full force.
      state.shotStrength = std::clamp((scale - 1.0f) / 6.0f, 0.0f, 1.0f);
    }
    state.sliderShown = true;
    state.sliderLeft = {layout_.sliderBottom.leftEnd.x, layout_.sliderBottom.leftEnd.y};
    state.sliderRight = {layout_.sliderBottom.rightEnd.x, layout_.sliderBottom.rightEnd.y};
    // The knob is the slider's own handle, which stays on its track while the striker runs.
    const engine::GameObject* handle = root->FindChild("strikerMoverDown");
    const float knob = handle != nullptr ? handle->rect.anchoredPosition.x : at.x;
    state.sliderKnobX = std::clamp(knob, std::min(state.sliderLeft.x, state.sliderRight.x),
                                   std::max(state.sliderLeft.x, state.sliderRight.x));
  }
  return true;
}

}  // namespace carrom

// Reads the carrom screen's objects into a board state for the view.
#include "render/CarromBoardModel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "engine/ui/Image.h"
#include "render/Camera.h"

namespace render {

namespace {

const std::string kRoot = "Carrom";
constexpr float kPieceScale = 0.45f;   // a piece on the board
constexpr float kStrikerScale = 0.4f;  // a striker on its base line

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// How far from `at` along the unit vector `dir` the square board of half size `half` ends.
float ToEdge(Vec2 at, Vec2 dir, float half) {
  float t = std::numeric_limits<float>::max();
  if (dir.x > 1e-6f) t = std::min(t, (half - at.x) / dir.x);
  if (dir.x < -1e-6f) t = std::min(t, (-half - at.x) / dir.x);
  if (dir.y > 1e-6f) t = std::min(t, (half - at.y) / dir.y);
  if (dir.y < -1e-6f) t = std::min(t, (-half - at.y) / dir.y);
  return std::max(0.0f, t);
}

}  // namespace

CarromBoardModel::CarromBoardModel(carrom::CarromLayout layout, std::function<int()> strikerSkin)
    : layout_(std::move(layout)), skin_(std::move(strikerSkin)) {}

const std::string& CarromBoardModel::RootName() const { return kRoot; }

float CarromBoardModel::CameraHalfHeight(float aspect) const { return CarromCameraHalfHeight(aspect); }

bool CarromBoardModel::Read(const engine::App& app, BoardState& state) const {
  const engine::GameObject* root = app.FindRoot(kRoot);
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
    const Vec2 at = local->rect.anchoredPosition;
    // Only the part of the guide over the playing surface: the line does not come back once out.
    const float edge = layout_.halfSize - state.dotRadius;
    if (const auto* dots = local->FindChild("trajectoryDots"); dots != nullptr && dots->activeSelf())
      for (std::size_t i = 0; i < dots->childCount(); ++i)
        if (const auto* d = dots->GetChild(i); d != nullptr && d->activeSelf() && !d->destroyed()) {
          const Vec2 p = d->rect.anchoredPosition;
          if (std::fabs(p.x) > edge || std::fabs(p.y) > edge) break;
          state.guideDots.push_back(p);
        }
    if (const auto* arrow = local->FindChild("arrow"); arrow != nullptr && arrow->activeSelf()) {
      // The arrow points along the guide (the shot's way) and grows with the pull.
      Vec2 dir{0, 1};
      for (const Vec2& d : state.guideDots) {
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

}  // namespace render

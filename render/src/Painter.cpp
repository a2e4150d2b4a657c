// Textured quads, nine slices, fills and texts over SDL_RenderGeometry and SDL2_ttf.
#include "Painter.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <vector>

#include "render/Fonts.h"
#include "render/TextDraw.h"

namespace render {

namespace {

// Draws rects given in pixels with y up through an SDL renderer whose y runs down; the flip uses
// outH_, so the output height has to be set before drawing. Pictures and texts become textures on
// first use and stay in two maps, stamped with the frame number when drawn. BeginFrame advances
// that number and EndFrame drops entries by it. Nine slices and straight fills go through Quad,
// while radial fills build their own triangle fan and texts are copied as finished textures.
constexpr float kPi = 3.14159265358979f;
constexpr std::uint64_t kKeepFrames = 600;  // unused textures go after about ten seconds

// Clamping comes before scaling, so a tint outside 0..1 cannot wrap round in the byte; 0.5 gives
// 127.5, rounded to 128.
SDL_Color ToColor(Rgba c) {
  auto q = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  return {q(c.r), q(c.g), q(c.b), q(c.a)};
}

}  // namespace

Painter::Painter(SDL_Renderer* renderer) : r_(renderer), fonts_(std::make_unique<TextFonts>()) { SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND); }

// SDL frees a renderer's textures along with it, so the painter must go before its renderer. The
// fonts close after this body, so SDL_ttf must still be running then too.
Painter::~Painter() {
  for (auto& [k, t] : textures_) SDL_DestroyTexture(t.texture);
  for (auto& [k, t] : texts_) SDL_DestroyTexture(t.t.texture);
}

void Painter::EndFrame() {
  // Sweeping on each 120th frame keeps the cost low. A texture last drawn in frame 50 survives the
  // sweep at 600 (550 frames unused) and goes at 720 (670).
  if (frame_ % 120 != 0) return;
  for (auto it = textures_.begin(); it != textures_.end();) {
    // A sprite that no longer exists gives up its texture at the next sweep, without the long
    // wait.
    if (it->second.sprite.expired() || frame_ - it->second.used > kKeepFrames) {
      SDL_DestroyTexture(it->second.texture);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = texts_.begin(); it != texts_.end();) {
    if (frame_ - it->second.used > kKeepFrames) {
      SDL_DestroyTexture(it->second.t.texture);
      it = texts_.erase(it);
    } else {
      ++it;
    }
  }
}

void Painter::SetClip(const PixelRect* clip) {
  if (clip == nullptr) {
    SDL_RenderSetClipRect(r_, nullptr);
    return;
  }
  // SDL wants the top edge: with an output height of 600, a clip at y 100 and 50 high starts at
  // 600 - 100 - 50 = 450.
  SDL_Rect rc{static_cast<int>(std::floor(clip->x)), static_cast<int>(std::floor(outH_ - clip->y - clip->h)),
              static_cast<int>(std::ceil(clip->w)), static_cast<int>(std::ceil(clip->h))};
  SDL_RenderSetClipRect(r_, &rc);
}

SDL_Texture* Painter::TextureOf(const engine::SpriteRef& sprite) {
  // The upload below reads width * height * 4 bytes, so a shorter buffer is refused here.
  if (!sprite || sprite->width <= 0 || sprite->height <= 0 ||
      sprite->rgba.size() < static_cast<std::size_t>(sprite->width) * sprite->height * 4)
    return nullptr;
  auto& entry = textures_[sprite.get()];
  // A new sprite at a freed address must not reuse the old texture.
  if (entry.texture != nullptr && entry.sprite.lock() != sprite) {
    SDL_DestroyTexture(entry.texture);
    entry.texture = nullptr;
  }
  // Pixels are uploaded once per sprite object; changing them afterwards does not show while this
  // texture is kept.
  if (entry.texture == nullptr) {
    entry.texture = SDL_CreateTexture(r_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, sprite->width, sprite->height);
    if (entry.texture == nullptr) return nullptr;
    SDL_UpdateTexture(entry.texture, nullptr, sprite->rgba.data(), sprite->width * 4);
    SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(entry.texture, SDL_ScaleModeLinear);
    entry.sprite = sprite;
  }
  entry.used = frame_;
  return entry.texture;
}

void Painter::Quad(const engine::SpriteRef& sprite, const PixelRect& rect, Rgba tint, float rotation, float u0,
                   float v0, float u1, float v1) {
  if (rect.w <= 0 || rect.h <= 0 || tint.a <= 0) return;
  // A sprite without a usable texture also leaves this null, and the quad is then drawn in plain
  // tint.
  SDL_Texture* tex = sprite ? TextureOf(sprite) : nullptr;
  const SDL_Color c = ToColor(tint);
  const float cx = rect.x + rect.w / 2, cy = rect.y + rect.h / 2;
  // The turn is made with y up and flipped afterwards, so positive degrees run counter-clockwise
  // on the screen.
  const float ca = std::cos(rotation * kPi / 180), sa = std::sin(rotation * kPi / 180);
  // Corners bottom-left, bottom-right, top-right, top-left (y up); v runs down the picture.
  const float xs[4] = {rect.x, rect.x + rect.w, rect.x + rect.w, rect.x};
  const float ys[4] = {rect.y, rect.y, rect.y + rect.h, rect.y + rect.h};
  const float us[4] = {u0, u1, u1, u0};
  const float vs[4] = {v1, v1, v0, v0};
  SDL_Vertex v[4];
  for (int i = 0; i < 4; ++i) {
    const float dx = xs[i] - cx, dy = ys[i] - cy;
    v[i].position = Flip(cx + dx * ca - dy * sa, cy + dx * sa + dy * ca);
    v[i].color = c;
    v[i].tex_coord = {us[i], vs[i]};
  }
  const int idx[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(r_, tex, v, 4, idx, 6);
}

void Painter::NineSlice(const engine::SpriteRef& sprite, const PixelRect& rect, Rgba tint, float border, float scale) {
  // Unlike Quad, a null sprite draws nothing, as its size is needed for the texture coordinates.
  if (!sprite) return;
  const float w = static_cast<float>(sprite->width), h = static_cast<float>(sprite->height);
  // The drawn border never takes more than half the rect.
  const float bx = std::min(border * scale, rect.w / 2), by = std::min(border * scale, rect.h / 2);
  // The source border stays whole even when the drawn one is squeezed. A border of 20 at scale 1
  // in a rect 30 wide is drawn 15 wide, leaving a middle column of zero width, which Quad skips.
  const float ub = border / w, vb = border / h;
  const float xs[4] = {rect.x, rect.x + bx, rect.x + rect.w - bx, rect.x + rect.w};
  const float ys[4] = {rect.y, rect.y + by, rect.y + rect.h - by, rect.y + rect.h};
  const float us[4] = {0, ub, 1 - ub, 1};
  const float vs[4] = {1, 1 - vb, vb, 0};  // bottom to top
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      PixelRect cell{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
      // Rows run bottom to top, so a cell's upper v is vs[j + 1] and its lower one vs[j].
      Quad(sprite, cell, tint, 0, us[i], vs[j + 1], us[i + 1], vs[j]);
    }
}

void Painter::Filled(const engine::SpriteRef& sprite, const PixelRect& rect, Rgba tint, float amount, bool radial) {
  amount = std::clamp(amount, 0.0f, 1.0f);
  if (amount <= 0) return;
  if (!radial) {
    // Rect and texture range shrink together, so the picture is cropped, not squeezed: 0.25 shows
    // its left quarter.
    Quad(sprite, {rect.x, rect.y, rect.w * amount, rect.h}, tint, 0, 0, 0, amount, 1);
    return;
  }
  SDL_Texture* tex = sprite ? TextureOf(sprite) : nullptr;
  const SDL_Color c = ToColor(tint);
  // A full turn takes 64 steps and a quarter 16; tiny amounts still get 2.
  const int steps = std::max(2, static_cast<int>(std::ceil(64 * amount)));
  std::vector<SDL_Vertex> v;
  v.reserve(steps + 2);
  const float cx = rect.x + rect.w / 2, cy = rect.y + rect.h / 2;
  v.push_back({Flip(cx, cy), c, {0.5f, 0.5f}});
  for (int i = 0; i <= steps; ++i) {
    // From 12 o'clock, clockwise; the fan's rim runs on the rect's border so the corners fill too.
    const float a = kPi / 2 - 2 * kPi * amount * i / steps;
    float dx = std::cos(a), dy = std::sin(a);
    // Stretches the unit direction to the border of a square of half size 1: at 45 degrees both
    // parts go from 0.707 to 1, the corner. The larger part is at least 0.707, so the division is
    // never by zero.
    const float k = 1.0f / std::max(std::fabs(dx), std::fabs(dy));
    dx *= k;
    dy *= k;
    v.push_back({Flip(cx + dx * rect.w / 2, cy + dy * rect.h / 2), c, {0.5f + dx / 2, 0.5f - dy / 2}});
  }
  std::vector<int> idx;
  idx.reserve(steps * 3);
  // Vertex 0 is the centre and 1 to steps + 1 the rim, so i + 1 stays in range at the last step.
  for (int i = 1; i <= steps; ++i) idx.insert(idx.end(), {0, i, i + 1});
  SDL_RenderGeometry(r_, tex, v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()));
}

// The size is rounded as in Text so both use the same font, and the huge wrap width keeps ordinary
// text on one line.
SDL_Point Painter::Measure(const std::string& text, float px, bool bold) {
  return TextExtent(*fonts_, text, std::max(1, static_cast<int>(std::lround(px))), bold, 1 << 20);
}

void Painter::Text(const std::string& text, const PixelRect& rect, float px, bool bold, Rgba color, TextAlignH h,
                   TextAlignV v) {
  if (text.empty() || px < 1 || color.a <= 0) return;
  const int size = std::max(1, static_cast<int>(std::lround(px)));
  const int wrap = std::max(1, static_cast<int>(std::floor(rect.w)));
  char head[48];
  // Whatever changes the pixels is in the key; colour and vertical alignment are applied at
  // drawing and stay out. A centred bold "Hi" at 20 pixels in a rect 200 wide gives "20b200/1/Hi".
  std::snprintf(head, sizeof head, "%d%c%d/%d/", size, bold ? 'b' : 'r', wrap, static_cast<int>(h));
  key_.assign(head);
  key_.append(text);
  auto found = texts_.find(key_);
  if (found == texts_.end()) found = texts_.emplace(key_, TextTex{}).first;
  auto& entry = found->second;
  if (entry.t.texture == nullptr) {
    SDL_Surface* s = RenderTextSurface(*fonts_, text, size, bold, wrap,
                                       h == TextAlignH::Left ? LineAlign::Left
                                       : h == TextAlignH::Right ? LineAlign::Right
                                                                : LineAlign::Centre);
    // The entry stays with a null texture, so the next draw tries again.
    if (s == nullptr) return;
    entry.t.texture = SDL_CreateTextureFromSurface(r_, s);
    entry.t.w = s->w;
    entry.t.h = s->h;
    SDL_FreeSurface(s);
    if (entry.t.texture == nullptr) return;
    SDL_SetTextureBlendMode(entry.t.texture, SDL_BLENDMODE_BLEND);
  }
  entry.used = frame_;
  const float tw = static_cast<float>(entry.t.w), th = static_cast<float>(entry.t.h);
  const float x = h == TextAlignH::Left ? rect.x : h == TextAlignH::Right ? rect.x + rect.w - tw : rect.x + (rect.w - tw) / 2;
  // This is the text's top edge with y up: in the middle of a rect at y 100 and 50 high, a text 20
  // high has its top at 135.
  const float yTop = v == TextAlignV::Top ? rect.y + rect.h : v == TextAlignV::Bottom ? rect.y + th : rect.y + (rect.h + th) / 2;
  const SDL_Color c = ToColor(color);
  // Texts sharing a texture may differ in colour, so the tint is set before each copy.
  SDL_SetTextureColorMod(entry.t.texture, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(entry.t.texture, c.a);
  // Whole pixel positions keep the glyph edges sharp.
  SDL_FRect dst{std::round(x), std::round(outH_ - yTop), tw, th};
  SDL_RenderCopyF(r_, entry.t.texture, nullptr, &dst);
}

}  // namespace render

// Drawing primitives over an SDL renderer: textured quads with tint, rotation, nine slices and fills.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <memory>
#include <string>

#include "engine/gfx/Sprite.h"
#include "render/UiLayout.h"

namespace render {

class TextFonts;

struct Rgba {
  float r = 1, g = 1, b = 1, a = 1;
};

// One decoded text texture (white; tinted when drawn).
struct TextTexture {
  SDL_Texture* texture = nullptr;
  int w = 0, h = 0;
};

enum class TextAlignH { Left, Centre, Right };
enum class TextAlignV { Top, Middle, Bottom };

class Painter {
 public:
  explicit Painter(SDL_Renderer* renderer);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  SDL_Renderer* sdl() const { return r_; }
  // Window height in pixels: our rects have y up, SDL's y down.
  void SetOutputHeight(int h) { outH_ = h; }
  void BeginFrame() { ++frame_; }
  // Drops textures unused for a while (pictures and texts that left the screen).
  void EndFrame();

  void SetClip(const PixelRect* clip);
  // A quad of `sprite` (null: plain colour) over `rect`, turned by `rotation` degrees about its centre.
  void Quad(const engine::SpriteRef& sprite, const PixelRect& rect, Rgba tint, float rotation = 0,
            float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1);
  // Stretches a panel keeping its corners: `border` source pixels on each side, drawn at `scale`.
  void NineSlice(const engine::SpriteRef& sprite, const PixelRect& rect, Rgba tint, float border, float scale);
  // Shows the part `amount` (0..1) of the picture: clockwise from the top for rings, else from the left.
  void Filled(const engine::SpriteRef& sprite, const PixelRect& rect, Rgba tint, float amount, bool radial);
  // A text laid into `rect`, wrapped at its width. `px` is the font size in pixels.
  void Text(const std::string& text, const PixelRect& rect, float px, bool bold, Rgba color, TextAlignH h,
            TextAlignV v);
  // Size in pixels a one-line text would take.
  SDL_Point Measure(const std::string& text, float px, bool bold);

 private:
  struct Tex {
    std::weak_ptr<const engine::Sprite> sprite;
    SDL_Texture* texture = nullptr;
    std::uint64_t used = 0;
  };
  struct TextTex {
    TextTexture t;
    std::uint64_t used = 0;
  };
  SDL_Texture* TextureOf(const engine::SpriteRef& sprite);
  SDL_FPoint Flip(float x, float y) const { return {x, static_cast<float>(outH_) - y}; }

  SDL_Renderer* r_;
  int outH_ = 0;
  std::uint64_t frame_ = 0;
  std::map<const engine::Sprite*, Tex> textures_;
  std::map<std::string, TextTex> texts_;
  std::unique_ptr<TextFonts> fonts_;  // closed with the painter
  std::string key_;  // reused so a frame of known texts allocates nothing
};

}  // namespace render

// Hindi and Bengali drawn shaped: the test shapes each text itself with HarfBuzz and draws the
// glyph run with FreeType, and the window's painter must draw the same picture of it, not one
// glyph per code point. A text mixing Latin and an Indic script takes each part from its font.
#include <SDL.h>
#include <SDL_ttf.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Painter.h"
#include "render/Fonts.h"
#include "render/TextDraw.h"

namespace {

using render::Script;

constexpr int kPx = 40;
constexpr int kW = 900, kH = 120;

// Coverage 0..255 per pixel.
struct Mask {
  int w = kW, h = kH;
  std::vector<std::uint8_t> v = std::vector<std::uint8_t>(kW * kH, 0);
  void Max(int x, int y, std::uint8_t c) {
    if (x >= 0 && y >= 0 && x < w && y < h) v[y * w + x] = std::max(v[y * w + x], c);
  }
  bool Ink(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && v[y * w + x] >= 128; }
  // The inked box: x0, y0, x1, y1 (exclusive); all zero when blank.
  std::array<int, 4> Box() const {
    int x0 = w, y0 = h, x1 = 0, y1 = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (Ink(x, y)) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
    if (x1 == 0) return {0, 0, 0, 0};
    return {x0, y0, x1, y1};
  }
};

// Overlap of the inked pixels of two pictures placed at their boxes' corners, best within a
// pixel of shift either way (rounding of positions differs by a pixel here and there).
double Likeness(const Mask& a, const Mask& b) {
  const auto ba = a.Box(), bb = b.Box();
  double best = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      int both = 0, either = 0;
      for (int y = -2; y < std::max(ba[3] - ba[1], bb[3] - bb[1]) + 2; ++y)
        for (int x = -2; x < std::max(ba[2] - ba[0], bb[2] - bb[0]) + 2; ++x) {
          const bool ia = a.Ink(ba[0] + x, ba[1] + y), ib = b.Ink(bb[0] + x + dx, bb[1] + y + dy);
          both += ia && ib;
          either += ia || ib;
        }
      if (either > 0) best = std::max(best, static_cast<double>(both) / either);
    }
  return best;
}

struct Part {
  std::string text;
  Script script;
};

// The reference: each part shaped by HarfBuzz (or, `perCodePoint`, one glyph per code point
// from the font's character map) and its glyphs drawn by FreeType, the parts one after the other
// on one baseline.
Mask Reference(FT_Library ft, const std::vector<Part>& parts, bool perCodePoint) {
  Mask m;
  double pen = 10;
  const int baseline = 85;
  for (const Part& part : parts) {
    FT_Face face = nullptr;
    EXPECT_EQ(FT_New_Face(ft, render::FontFile(part.script, false).c_str(), 0, &face), 0);
    if (face == nullptr) return m;
    FT_Set_Char_Size(face, 0, kPx * 64, 0, 0);
    struct Glyph {
      unsigned id;
      double x, y, advance;
    };
    std::vector<Glyph> glyphs;
    if (perCodePoint) {
      hb_buffer_t* buf = hb_buffer_create();
      hb_buffer_add_utf8(buf, part.text.c_str(), -1, 0, -1);
      unsigned n = 0;
      const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);  // still code points
      for (unsigned i = 0; i < n; ++i) {
        const unsigned id = FT_Get_Char_Index(face, info[i].codepoint);
        FT_Load_Glyph(face, id, FT_LOAD_DEFAULT);
        glyphs.push_back({id, 0, 0, face->glyph->advance.x / 64.0});
      }
      hb_buffer_destroy(buf);
    } else {
      hb_font_t* font = hb_ft_font_create_referenced(face);
      hb_ft_font_set_load_flags(font, FT_LOAD_DEFAULT);  // hinted advances, as the window uses
      hb_buffer_t* buf = hb_buffer_create();
      hb_buffer_add_utf8(buf, part.text.c_str(), -1, 0, -1);
      hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
      hb_buffer_set_script(buf, hb_script_from_string(render::ScriptTag(part.script), -1));
      hb_shape(font, buf, nullptr, 0);
      unsigned n = 0;
      const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
      const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
      for (unsigned i = 0; i < n; ++i)
        glyphs.push_back({info[i].codepoint, pos[i].x_offset / 64.0, pos[i].y_offset / 64.0, pos[i].x_advance / 64.0});
      hb_buffer_destroy(buf);
      hb_font_destroy(font);
    }
    for (const Glyph& g : glyphs) {
      if (FT_Load_Glyph(face, g.id, FT_LOAD_DEFAULT) == 0 && FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
        const FT_Bitmap& bm = face->glyph->bitmap;
        const int left = static_cast<int>(std::lround(pen + g.x)) + face->glyph->bitmap_left;
        const int top = baseline - static_cast<int>(std::lround(g.y)) - face->glyph->bitmap_top;
        for (unsigned y = 0; y < bm.rows; ++y)
          for (unsigned x = 0; x < bm.width; ++x) m.Max(left + static_cast<int>(x), top + static_cast<int>(y), bm.buffer[y * bm.pitch + x]);
      }
      pen += g.advance;
    }
    FT_Done_Face(face);
  }
  return m;
}

// The window's picture: the painter's text, white on black, on a software renderer.
Mask Painted(const std::string& text) {
  Mask m;
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
  EXPECT_NE(r, nullptr) << SDL_GetError();
  if (r == nullptr) return m;
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  {
    render::Painter painter(r);
    painter.SetOutputHeight(kH);
    painter.BeginFrame();
    painter.Text(text, render::PixelRect{0, 0, kW, kH}, kPx, false, render::Rgba{1, 1, 1, 1}, render::TextAlignH::Left,
                 render::TextAlignV::Middle);
    SDL_RenderPresent(r);
  }
  SDL_LockSurface(target);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const auto* px = static_cast<const std::uint8_t*>(target->pixels) + y * target->pitch + x * 4;
      m.Max(x, y, px[1]);  // green of ARGB in memory order B, G, R, A
    }
  SDL_UnlockSurface(target);
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(target);
  return m;
}

class ShapedText : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(TTF_Init(), 0);
    ASSERT_EQ(FT_Init_FreeType(&ft_), 0);
  }
  void TearDown() override {
    FT_Done_FreeType(ft_);
    TTF_Quit();
  }
  FT_Library ft_ = nullptr;
};

TEST_F(ShapedText, ConjunctsAndVowelSignsJoinAsTheShaperPutsThem) {
  ASSERT_TRUE(render::ShapingAvailable()) << "SDL_ttf was built without HarfBuzz";
  struct Case {
    const char* what;
    std::vector<Part> parts;
  } cases[] = {
      // Conjuncts (क्ष, प्र), a vowel sign written before its consonant (ि), a reph-less cluster.
      {"Hindi", {{"कृपया प्रतीक्षा करें", Script::Devanagari}}},
      // Conjuncts (জ্ঞ, প্ত), ি before its consonant and the two-part vowel sign ো around one.
      {"Bengali", {{"বিজ্ঞপ্তি খেলোয়াড়", Script::Bengali}}},
      // The Indic fonts have no Latin letters: the Latin part comes from DejaVu.
      {"mixed", {{"Vantrelo ", Script::Latin}, {"में आपका स्वागत है", Script::Devanagari}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text;
    for (const Part& p : c.parts) text += p.text;
    const Mask painted = Painted(text);
    ASSERT_NE(painted.Box()[2], 0) << "nothing drawn";
    const double shaped = Likeness(painted, Reference(ft_, c.parts, false));
    const double naive = Likeness(painted, Reference(ft_, c.parts, true));
    std::printf("%s: like the shaped run %.3f, like one glyph per code point %.3f\n", c.what, shaped, naive);
    EXPECT_GT(shaped, 0.85);
    EXPECT_LT(naive, shaped - 0.15);
  }
}

}  // namespace

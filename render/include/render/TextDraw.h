// Texts drawn as the window draws them: each script run in its own font, shaped for its script.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <string>
#include <tuple>

#include "render/Fonts.h"

namespace render {

enum class LineAlign { Left, Centre, Right };

// Open fonts by script, weight and pixel size. Not thread-safe; TTF_Init must have run.
class TextFonts {
 public:
  TextFonts() = default;
  ~TextFonts();
  TextFonts(const TextFonts&) = delete;
  TextFonts& operator=(const TextFonts&) = delete;

  // The font for `script` with the shaper told its script and a left-to-right direction; the
  // regular weight when the bold file is missing; null when no file opens.
  TTF_Font* Get(Script script, bool bold, int px);

 private:
  std::map<std::tuple<Script, bool, int>, TTF_Font*> fonts_;
};

// No side effects. Whether the installed SDL_ttf shapes text (it was built with HarfBuzz).
bool ShapingAvailable();

// White text on a transparent surface: one line when it fits `wrap` pixels, else broken at
// spaces (and at '\n') into lines aligned by `align`. The caller frees it. Null for an empty
// text or when no font opens.
SDL_Surface* RenderTextSurface(TextFonts& fonts, const std::string& text, int px, bool bold, int wrap, LineAlign align);
// No side effects beyond opening fonts. The size RenderTextSurface's surface would have.
SDL_Point TextExtent(TextFonts& fonts, const std::string& text, int px, bool bold, int wrap);

}  // namespace render

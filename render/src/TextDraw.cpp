// Text surfaces: one SDL_ttf call for a text of one script, run by run for mixed ones.
#include "render/TextDraw.h"

#include <algorithm>
#include <vector>

namespace render {

// Measures texts and renders them to white surfaces, with a font chosen by script. A text of one
// script is left to SDL_ttf, wrapping and alignment included; a mixed one is broken into lines
// here and its runs are set side by side on a shared baseline. TextExtent and RenderTextSurface
// split the same way, so sizes and pixels agree. Fonts are opened on demand, shared through the
// TextFonts cache and closed with it, which has to happen before SDL_ttf shuts down.
TextFonts::~TextFonts() {
  for (auto& [key, f] : fonts_)
    if (f != nullptr) TTF_CloseFont(f);
}

// The cache owns the returned font, so callers must not close it. Null means no file could be
// opened, and that is remembered as well, so later draws do not go back to the disk.
TTF_Font* TextFonts::Get(Script script, bool bold, int px) {
  const auto key = std::make_tuple(script, bold, px);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(FontFile(script, bold).c_str(), px);
  // A missing bold file falls back to the regular one, stored under the bold key.
  if (f == nullptr && bold) f = TTF_OpenFont(FontFile(script, false).c_str(), px);
  if (f != nullptr) {
    TTF_SetFontScriptName(f, ScriptTag(script));
    TTF_SetFontDirection(f, TTF_DIRECTION_LTR);
  }
  fonts_[key] = f;
  return f;
}

// Uses a font of its own outside the cache. False can also mean that the Devanagari file did not
// open.
bool ShapingAvailable() {
  // Without HarfBuzz SDL_ttf refuses to be told a script.
  TTF_Font* f = TTF_OpenFont(FontFile(Script::Devanagari, false).c_str(), 16);
  if (f == nullptr) return false;
  const bool shapes = TTF_SetFontScriptName(f, ScriptTag(Script::Devanagari)) == 0;
  TTF_CloseFont(f);
  return shapes;
}

namespace {

// No runs at all come from an empty text alone, which the callers turn away before they take the
// first run.
bool OneScript(const std::vector<ScriptRun>& runs) { return runs.size() <= 1; }

// A run without a font counts as zero wide, matching the renderer, which skips it.
int RunsWidth(TextFonts& fonts, const std::vector<ScriptRun>& runs, int px, bool bold) {
  int w = 0;
  for (const ScriptRun& r : runs) {
    int rw = 0, rh = 0;
    if (TTF_Font* f = fonts.Get(r.script, bold, px)) TTF_SizeUTF8(f, r.text.c_str(), &rw, &rh);
    w += rw;
  }
  return w;
}

// Lines of a mixed text: broken at '\n', then at spaces so each fits `wrap` where it can.
std::vector<std::string> BreakLines(TextFonts& fonts, const std::string& text, int px, bool bold, int wrap) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // The <= keeps an empty last line: "a\n" gives "a" and "". Capping npos at the size puts start
  // one past the end, which stops the loop.
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string paragraph = text.substr(start, end - start);
    std::string line;
    std::size_t w = 0;
    while (w <= paragraph.size()) {
      const std::size_t space = std::min(paragraph.find(' ', w), paragraph.size());
      const std::string word = paragraph.substr(w, space - w);
      const std::string candidate = line.empty() ? word : line + " " + word;
      // With words 60 wide, spaces 5 and a wrap of 130, two words fit (125) and a third starts a
      // new line. A first word is taken unmeasured, so one wider than the wrap stays whole and
      // sticks out.
      if (line.empty() || RunsWidth(fonts, SplitScriptRuns(candidate), px, bold) <= wrap) {
        line = candidate;
      } else {
        lines.push_back(line);
        line = word;
      }
      w = space + 1;
    }
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// The ascent runs from a line's top to its baseline, the skip to the next line's top. Both stay 0
// when no font opens, which gives a height of 0 and so no surface.
struct LineMetrics {
  int ascent = 0, skip = 0;
};

// The tallest of the fonts a mixed text uses sets the baseline and the line spacing.
LineMetrics Metrics(TextFonts& fonts, const std::vector<ScriptRun>& runs, int px, bool bold) {
  LineMetrics m;
  for (const ScriptRun& r : runs)
    if (TTF_Font* f = fonts.Get(r.script, bold, px)) {
      m.ascent = std::max(m.ascent, TTF_FontAscent(f));
      // A font's line skip can be less than its height; the larger keeps lines from overlapping.
      m.skip = std::max(m.skip, std::max(TTF_FontLineSkip(f), TTF_FontHeight(f)));
    }
  return m;
}

}  // namespace

SDL_Point TextExtent(TextFonts& fonts, const std::string& text, int px, bool bold, int wrap) {
  SDL_Point size{0, 0};
  if (text.empty()) return size;
  const std::vector<ScriptRun> runs = SplitScriptRuns(text);
  if (OneScript(runs)) {
    TTF_Font* f = fonts.Get(runs.front().script, bold, px);
    if (f == nullptr) return size;
    TTF_SizeUTF8(f, text.c_str(), &size.x, &size.y);
    if (size.x <= wrap && text.find('\n') == std::string::npos) return size;
    // Rendered just to learn the wrapped size, then freed.
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), SDL_Color{255, 255, 255, 255}, wrap);
    if (s == nullptr) return {0, 0};
    size = {s->w, s->h};
    SDL_FreeSurface(s);
    return size;
  }
  const LineMetrics m = Metrics(fonts, runs, px, bold);
  const auto lines = BreakLines(fonts, text, px, bold, wrap);
  for (const std::string& line : lines) size.x = std::max(size.x, RunsWidth(fonts, SplitScriptRuns(line), px, bold));
  size.y = m.skip * static_cast<int>(lines.size());
  return size;
}

SDL_Surface* RenderTextSurface(TextFonts& fonts, const std::string& text, int px, bool bold, int wrap, LineAlign align) {
  if (text.empty()) return nullptr;
  const SDL_Color white{255, 255, 255, 255};
  const std::vector<ScriptRun> runs = SplitScriptRuns(text);
  if (OneScript(runs)) {
    TTF_Font* f = fonts.Get(runs.front().script, bold, px);
    if (f == nullptr) return nullptr;
    int oneLine = 0, lineH = 0;
    TTF_SizeUTF8(f, text.c_str(), &oneLine, &lineH);
    // A text that fits gives a surface no wider than itself, so the alignment is left to the
    // caller.
    if (oneLine <= wrap && text.find('\n') == std::string::npos) return TTF_RenderUTF8_Blended(f, text.c_str(), white);
    // The alignment is stored in the shared font, so it is set before each wrapped rendering.
    TTF_SetFontWrappedAlign(f, align == LineAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                               : align == LineAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                           : TTF_WRAPPED_ALIGN_CENTER);
    return TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white, wrap);
  }
  const SDL_Point size = TextExtent(fonts, text, px, bold, wrap);
  if (size.x <= 0 || size.y <= 0) return nullptr;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, size.x, size.y, 32, SDL_PIXELFORMAT_ARGB8888);
  if (out == nullptr) return nullptr;
  // Transparent white rather than black, so filtering at glyph edges mixes in no dark colour.
  SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, 255, 255, 255, 0));
  const LineMetrics m = Metrics(fonts, runs, px, bold);
  int top = 0;
  for (const std::string& line : BreakLines(fonts, text, px, bold, wrap)) {
    const std::vector<ScriptRun> lineRuns = SplitScriptRuns(line);
    const int w = RunsWidth(fonts, lineRuns, px, bold);
    // In a surface 200 wide, a line of 120 starts at 0, 80 or 40 for left, right and centre.
    int x = align == LineAlign::Left ? 0 : align == LineAlign::Right ? size.x - w : (size.x - w) / 2;
    for (const ScriptRun& r : lineRuns) {
      TTF_Font* f = fonts.Get(r.script, bold, px);
      SDL_Surface* piece = f ? TTF_RenderUTF8_Blended(f, r.text.c_str(), white) : nullptr;
      if (piece == nullptr) continue;
      // Runs sit side by side: copy their pixels as they are, on one baseline.
      SDL_SetSurfaceBlendMode(piece, SDL_BLENDMODE_NONE);
      // Fonts with a smaller ascent are moved down: with a tallest ascent of 19, a run of 15
      // starts 4 pixels below the line's top.
      SDL_Rect dst{x, top + m.ascent - TTF_FontAscent(f), piece->w, piece->h};
      SDL_BlitSurface(piece, nullptr, out, &dst);
      x += piece->w;
      SDL_FreeSurface(piece);
    }
    top += m.skip;
  }
  return out;
}

}  // namespace render

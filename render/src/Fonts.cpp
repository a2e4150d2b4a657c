// Font choice by script.
#include "render/Fonts.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>

namespace render {

namespace {

// Folders of fonts-dejavu-core and fonts-noto-core; VANTRELO_FONT_DIR may point elsewhere
// (a folder holding the same file names).
std::string Dir(const char* debianDir) {
  if (const char* d = std::getenv("VANTRELO_FONT_DIR"); d != nullptr && *d != 0) return std::string(d) + "/";
  return debianDir;
}

}  // namespace

namespace {

// One code point of the UTF-8 text at i and its length in bytes; a cut-off sequence reads as
// its first byte alone.
std::pair<std::uint32_t, int> NextCodePoint(std::string_view s, std::size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c >= 0xF0 && i + 3 < s.size())
    return {((c & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu), 4};
  if (c >= 0xE0 && i + 2 < s.size()) return {((c & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu), 3};
  if (c >= 0xC0 && i + 1 < s.size()) return {((c & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu), 2};
  return {c, 1};
}

// The script a code point needs its font for; nullopt for those every font has.
std::optional<Script> ScriptOf(std::uint32_t cp) {
  if (cp == 0x0964 || cp == 0x0965) return std::nullopt;  // the danda, in both Indic fonts
  if ((cp >= 0x0900 && cp <= 0x097F) || (cp >= 0xA8E0 && cp <= 0xA8FF)) return Script::Devanagari;
  if (cp >= 0x0980 && cp <= 0x09FF) return Script::Bengali;
  if ((cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z') || (cp >= 0x00C0 && cp <= 0x024F && cp != 0xD7 && cp != 0xF7))
    return Script::Latin;
  return std::nullopt;
}

}  // namespace

Script DetectScript(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto [cp, len] = NextCodePoint(s, i);
    if (cp >= 0x0900 && cp <= 0x097F) return Script::Devanagari;
    if (cp >= 0x0980 && cp <= 0x09FF) return Script::Bengali;
    i += static_cast<std::size_t>(len);
  }
  return Script::Latin;
}

std::vector<ScriptRun> SplitScriptRuns(std::string_view s) {
  std::vector<ScriptRun> runs;
  std::string pending;  // shared characters before the first run's script is known
  for (std::size_t i = 0; i < s.size();) {
    const auto [cp, len] = NextCodePoint(s, i);
    const std::string_view bytes = s.substr(i, static_cast<std::size_t>(len));
    i += static_cast<std::size_t>(len);
    const std::optional<Script> script = ScriptOf(cp);
    if (!script) {
      if (runs.empty()) pending.append(bytes);
      else runs.back().text.append(bytes);
      continue;
    }
    if (runs.empty()) {
      runs.push_back({std::move(pending), *script});
      pending.clear();
    } else if (runs.back().script != *script) {
      runs.push_back({{}, *script});
    }
    runs.back().text.append(bytes);
  }
  if (runs.empty() && !pending.empty()) runs.push_back({std::move(pending), Script::Latin});
  return runs;
}

std::string FontFile(Script script, bool bold) {
  switch (script) {
    case Script::Devanagari:
      return Dir("/usr/share/fonts/truetype/noto/") + (bold ? "NotoSansDevanagari-Bold.ttf" : "NotoSansDevanagari-Regular.ttf");
    case Script::Bengali:
      return Dir("/usr/share/fonts/truetype/noto/") + (bold ? "NotoSansBengali-Bold.ttf" : "NotoSansBengali-Regular.ttf");
    case Script::Latin:
      break;
  }
  return Dir("/usr/share/fonts/truetype/dejavu/") + (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
}

const char* ScriptTag(Script script) {
  switch (script) {
    case Script::Devanagari: return "Deva";
    case Script::Bengali: return "Beng";
    case Script::Latin: break;
  }
  return "Latn";
}

}  // namespace render

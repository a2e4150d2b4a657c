// Font choice by script.
#include "render/Fonts.h"

#include <cstdint>
#include <cstdlib>

namespace render {

namespace {

// Folders of fonts-dejavu-core and fonts-noto-core; VANTRELO_FONT_DIR may point elsewhere
// (a folder holding the same file names).
std::string Dir(const char* debianDir) {
  if (const char* d = std::getenv("VANTRELO_FONT_DIR"); d != nullptr && *d != 0) return std::string(d) + "/";
  return debianDir;
}

}  // namespace

Script DetectScript(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::uint32_t cp = c;
    int len = 1;
    if (c >= 0xF0 && i + 3 < s.size()) {
      cp = ((c & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu);
      len = 4;
    } else if (c >= 0xE0 && i + 2 < s.size()) {
      cp = ((c & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
      len = 3;
    } else if (c >= 0xC0 && i + 1 < s.size()) {
      cp = ((c & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu);
      len = 2;
    }
    if (cp >= 0x0900 && cp <= 0x097F) return Script::Devanagari;
    if (cp >= 0x0980 && cp <= 0x09FF) return Script::Bengali;
    i += len;
  }
  return Script::Latin;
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

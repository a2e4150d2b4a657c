// Which font file shows a text: DejaVu for Latin, Noto Sans for Devanagari (Hindi) and Bengali.
#pragma once

#include <string>
#include <string_view>

namespace render {

enum class Script { Latin, Devanagari, Bengali };

// The script of the first Devanagari or Bengali letter in the UTF-8 text, else Latin.
Script DetectScript(std::string_view utf8);
// The font file for that script (from the Debian font packages), regular or bold.
std::string FontFile(Script script, bool bold);
// The ISO 15924 tag the shaper takes ("Latn", "Deva", "Beng").
const char* ScriptTag(Script script);

}  // namespace render

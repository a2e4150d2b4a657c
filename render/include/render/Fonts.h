// Which font file shows a text: DejaVu for Latin, Noto Sans for Devanagari (Hindi) and Bengali.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace render {

enum class Script { Latin, Devanagari, Bengali };

// The script of the first Devanagari or Bengali letter in the UTF-8 text, else Latin.
Script DetectScript(std::string_view utf8);
// The font file for that script (from the Debian font packages), regular or bold.
std::string FontFile(Script script, bool bold);
// The ISO 15924 tag the shaper takes ("Latn", "Deva", "Beng").
const char* ScriptTag(Script script);

// A stretch of text drawn with one font: the Indic fonts have no Latin letters and DejaVu no
// Indic ones, so a mixed text ("UPI से भुगतान करें") is drawn run by run.
struct ScriptRun {
  std::string text;
  Script script = Script::Latin;
};
// No side effects. The runs of the UTF-8 text in order. Spaces, digits, signs and joiners
// belong to the run they stand in (leading ones to the first run); a text of those alone is
// one Latin run; an empty text has no runs.
std::vector<ScriptRun> SplitScriptRuns(std::string_view utf8);

}  // namespace render

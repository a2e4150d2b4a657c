// Canonical text and digest of a settled board.
#include "carrom/BoardDigest.h"

#include <cmath>
#include <cstdio>

namespace carrom {

namespace {

// Turns a board into a text of pieces, scores and red flags, then hashes that text. Positions are
// rounded to whole grid cells first, so tiny float differences inside one cell leave both results
// the same.
long long Grid(float v) { return std::llround(static_cast<double>(v) / static_cast<double>(kDigestGrid)); }

}  // namespace

std::string BoardDigestText(const BoardSnapshot& board) {
  std::string text;
  // Pieces are written in list order, so the same pieces listed differently give another digest.
  for (const BoardSnapshot::Piece& p : board.pieces) {
    text += ColorName(p.color)[0];
    text += std::to_string(Grid(p.position.x)) + "," + std::to_string(Grid(p.position.y)) + ";";
  }
  text += "|" + std::to_string(board.scores[0]) + ":" + std::to_string(board.scores[1]);
  text += std::string("|") + (board.redPending[0] ? "1" : "0") + (board.redPending[1] ? "1" : "0") +
          (board.redCovered ? "1" : "0");
  return text;
}

std::string BoardDigest(const BoardSnapshot& board) {
  std::uint64_t h = 1469598103934665603ull;
  for (const unsigned char c : BoardDigestText(board)) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
  return out;
}

}  // namespace carrom

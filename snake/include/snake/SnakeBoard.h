// The snakes-and-ladders board: cells 1 to 100, the tokens' start, the ladders and the snakes.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/runtime/Input.h"

namespace snake {

// One ladder (lastNo above fisrtNo) or snake (lastNo below fisrtNo).
struct SnakeBoard {
  std::int32_t fisrtNo = 0;  // the cell where it starts
  std::int32_t lastNo = 0;   // the cell the token ends on
};

inline constexpr int kStartCell = 0;   // both tokens wait beside cell 1 before their first move
inline constexpr int kLastCell = 100;

struct SnakeBoardLayout {
  std::vector<SnakeBoard> upSnkaeBoard;    // ladders
  std::vector<SnakeBoard> downSnkaeBoard;  // snakes
  // allObj[n]: where a token on cell n stands, in the board's own space (pixels from its centre).
  std::vector<engine::Vec2> allObj;
  float cellSize = 68.0f;
};

// The board every match plays: ten rows of ten, cell 1 bottom left, rows turning at the ends.
// Ladder feet at 7, 16, 27 and 38 and snake heads at 26, 39 and 51 are the cells the computer
// player aims for and avoids. No ladder ends on a snake's head and no snake on a ladder's foot,
// so a move is carried at most once.
const SnakeBoardLayout& DefaultSnakeBoard();

// No side effects. The first ladder (or snake) starting on `cell`; null when there is none.
const SnakeBoard* LadderAt(const SnakeBoardLayout& board, int cell);
const SnakeBoard* SnakeAt(const SnakeBoardLayout& board, int cell);

// No side effects. Where a token ends after `steps` from `from` and any ladder or snake there,
// for a usable roll; a win stops on 100.
int CellAfterMove(const SnakeBoardLayout& board, int from, int steps);

}  // namespace snake

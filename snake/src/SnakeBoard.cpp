// The board data of the snakes-and-ladders match.
#include "snake/SnakeBoard.h"

namespace snake {

namespace {

SnakeBoardLayout MakeDefaultBoard() {
  SnakeBoardLayout b;
  b.upSnkaeBoard = {{7, 29}, {16, 45}, {27, 56}, {38, 62}, {50, 72}, {63, 84}, {71, 91}, {78, 97}};
  b.downSnkaeBoard = {{26, 5}, {39, 18}, {51, 30}, {65, 44}, {74, 53}, {88, 67}, {95, 75}, {98, 79}};
  const float s = b.cellSize;
  // Slots are indexed by the cell number itself, hence one more than kLastCell.
  b.allObj.resize(kLastCell + 1);
  for (int n = 1; n <= kLastCell; ++n) {
    const int row = (n - 1) / 10;
    const int inRow = (n - 1) % 10;
    // Odd rows run right to left, so consecutive cells always touch: 10 has row 0, col 9, and 11
    // has row 1, inRow 0, also col 9, right above it.
    const int col = row % 2 == 0 ? inRow : 9 - inRow;
    b.allObj[n] = {(static_cast<float>(col) - 4.5f) * s, (static_cast<float>(row) - 4.5f) * s};
  }
  // The start stands below cell 1, off the board.
  b.allObj[kStartCell] = {b.allObj[1].x, b.allObj[1].y - s};
  return b;
}

// The pointer aims into `list`, so it lasts only as long as the board; null means nothing starts
// on that cell.
const SnakeBoard* FirstFrom(const std::vector<SnakeBoard>& list, int cell) {
  for (const SnakeBoard& s : list)
    if (s.fisrtNo == cell) return &s;
  return nullptr;
}

}  // namespace

const SnakeBoardLayout& DefaultSnakeBoard() {
  static const SnakeBoardLayout board = MakeDefaultBoard();
  return board;
}

const SnakeBoard* LadderAt(const SnakeBoardLayout& board, int cell) { return FirstFrom(board.upSnkaeBoard, cell); }
const SnakeBoard* SnakeAt(const SnakeBoardLayout& board, int cell) { return FirstFrom(board.downSnkaeBoard, cell); }

int CellAfterMove(const SnakeBoardLayout& board, int from, int steps) {
  int cell = from + steps;
  // Overshoot stops on the last cell, before any jump is looked up.
  if (cell >= kLastCell) return kLastCell;
  if (const SnakeBoard* up = LadderAt(board, cell)) cell = up->lastNo;
  // Tests the cell after any ladder. No ladder top in the default board is a snake head, so 3 plus
  // 4 reaches 7, climbs to 29 and stays.
  if (const SnakeBoard* down = SnakeAt(board, cell)) cell = down->lastNo;
  return cell;
}

}  // namespace snake

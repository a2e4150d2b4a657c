// One token of the snakes-and-ladders board.
#pragma once

#include "engine/runtime/GameObject.h"
#include "snake/SnakeBoard.h"

namespace snake {

struct SnakePasa {
  int seat = 1;                      // 1 yellow, 2 red
  int pasaCurrentNo = kStartCell;    // the cell it stands on
  int counter = 0;                   // steps made in the current move
  engine::GameObject* pasaObj = nullptr;  // its picture on the board (null without a screen)
  bool isStopZoom = true;            // the waiting pulse is off
  float getStartScale = 1.0f;
};

}  // namespace snake

// The "Snake" screen's objects: board cells, tokens, die, rings, lives and player panels.
#pragma once

#include <string>

#include "engine/runtime/App.h"
#include "snake/SnakeManager.h"

namespace snake {

// The players as this phone shows them (panel 1 is ours).
struct SnakePlayers {
  std::string playerNameTxt1, playerNameTxt2;
  bool opponentIsComputer = false;
  std::string computerLabel = "Computer";
};

// Creates the root "Snake" (720 x 1280, the canvas of every screen) in the app's current screen,
// with its elements and the SnakeManager on it. Cells are buttons "board/PathButtonClick (n)"
// that tap position n; the die is the button "PasaButtonClick". Main thread.
engine::GameObject* CreateSnakeScreen(engine::App& app, SnakeConfig config, const SnakePlayers& players = {});

// No side effects. A name longer than 13 characters: its first 10 and "...".
std::string SnakeNameText(const std::string& name);

}  // namespace snake

// The "Snake" screen's objects, made in code: the board is a grid the rules place tokens on.
#include "snake/SnakeScreen.h"

#include <cmath>
#include <utility>

#include "core/NameText.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace snake {

namespace {

using engine::GameObject;
using engine::Vec2;
namespace ui = engine::ui;

// Parent of every visible part: the position and size go straight into the new child's rect, so
// positions are relative to the parent given.
GameObject* SnakeNode(GameObject* parent, const std::string& name, Vec2 pos, Vec2 size) {
  GameObject* n = parent->CreateChild(name);
  n->rect.anchoredPosition = pos;
  n->rect.size = size;
  return n;
}

ui::Image* SnakeImage(GameObject* n, ui::Color tint, const std::string& sprite, const SnakeConfig& config) {
  auto* img = n->AddComponent<ui::Image>();
  img->tint = tint;
  // Without a picture source, or with an empty name, the image keeps only its tint, which is how
  // the plain backgrounds and cells are drawn.
  if (config.picture && !sprite.empty()) img->sprite = config.picture(sprite);
  return img;
}

ui::Text* SnakeLabel(GameObject* n, const std::string& text, float fontSize, ui::Color colour) {
  auto* t = n->AddComponent<ui::Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = colour;
  return t;
}

// A player panel: frame in the seat colour, picture, name, three life marks and the turn marker.
void SnakePanel(GameObject* root, int panel, float y, ui::Color frame, const std::string& name,
                const SnakeConfig& config) {
  // The suffix tells the two panels apart by name: 1 is the local player and 2 the opponent,
  // whichever seat each one holds.
  const std::string n = std::to_string(panel);
  SnakeImage(SnakeNode(root, "fillProfile" + n, {-250, y}, {120, 120}), frame, "rings/ring_timer", config);
  SnakeImage(SnakeNode(root, "timerFillImg" + n, {-250, y}, {136, 136}), frame, "rings/ring_timer", config);
  SnakeImage(SnakeNode(root, "playerProfile" + n, {-250, y}, {96, 96}), ui::kWhite, "icons/profile", config);
  SnakeLabel(SnakeNode(root, "playerNameTxt" + n, {-30, y + 26}, {280, 48}), name, 30, ui::kWhite)->alignment =
      ui::TextAlign::MiddleLeft;
  GameObject* lifes = SnakeNode(root, "box" + n + "Lifes", {-110, y - 30}, {150, 40});
  // The marks stand at x = -50, 0 and 50 inside their box.
  for (int i = 0; i < 3; ++i)
    SnakeImage(SnakeNode(lifes, "life (" + std::to_string(i) + ")", {-50.0f + 50.0f * static_cast<float>(i), 0}, {32, 32}),
               config.lifeOnColor, "match/life", config);
  SnakeImage(SnakeNode(root, "token" + n, {290, y}, {56, 56}), frame, "icons/star", config);
}

}  // namespace

std::string SnakeNameText(const std::string& name) { return core::ShortName(name, 13, 10); }

// Builds the whole object tree first, then adds the manager, and connects the buttons last because
// their callbacks need the manager's pointer.
GameObject* CreateSnakeScreen(engine::App& app, SnakeConfig config, const SnakePlayers& players) {
  GameObject* root = app.CreateObject("Snake");
  root->rect.size = {720, 1280};
  SnakeImage(SnakeNode(root, "background", {0, 0}, {720, 1280}), {0.07f, 0.2f, 0.3f, 1}, "", config);
  SnakeLabel(SnakeNode(root, "timerTxt", {0, 590}, {240, 60}), "", 40, ui::kWhite)->bold = true;

  // Colours follow the seat while places follow the viewer. A player in seat 2 sees their own
  // panel at the bottom in playerColor2 and the opponent's at the top in playerColor1.
  const bool seat1 = config.playerNo != 2;
  const ui::Color mine = seat1 ? config.playerColor1 : config.playerColor2;
  const ui::Color theirs = seat1 ? config.playerColor2 : config.playerColor1;
  std::string opponent = SnakeNameText(players.playerNameTxt2);
  if (players.opponentIsComputer) opponent += " (" + players.computerLabel + ")";
  SnakePanel(root, 2, 470, theirs, opponent, config);
  SnakePanel(root, 1, -470, mine, SnakeNameText(players.playerNameTxt1), config);

  // The board must be set in the config, as it is used without a check. The reference is needed
  // only before the config is moved into the manager.
  const SnakeBoardLayout& board = *config.board;
  const float side = board.cellSize * 10;
  GameObject* b = SnakeNode(root, "board", {0, 40}, {side, side});
  // The cell number is the index into allObj, so that list must reach kLastCell.
  for (int n = kStartCell; n <= kLastCell; ++n) {
    const Vec2 at = board.allObj[static_cast<std::size_t>(n)];
    GameObject* cell = SnakeNode(b, "PathButtonClick (" + std::to_string(n) + ")", at, {board.cellSize, board.cellSize});
    // Parity of the cell's row of ten plus its place in that row: cell 1 gives 0 + 0 and is light,
    // cell 2 gives 0 + 1 and is dark, cell 11 gives 1 + 0 and is dark.
    const bool light = ((n - 1) / 10 + (n - 1) % 10) % 2 == 0;
    const ui::Color ground = n == kStartCell ? ui::Color{0.3f, 0.45f, 0.6f, 1}
                             : light         ? ui::Color{0.95f, 0.9f, 0.75f, 1}
                                             : ui::Color{0.55f, 0.78f, 0.55f, 1};
    SnakeImage(cell, ground, "", config);
    // The start cell has its own colour and carries no number.
    if (n != kStartCell) SnakeLabel(SnakeNode(cell, "cellNo", {-14, 20}, {40, 24}), std::to_string(n), 16, ui::kBlack);
    cell->AddComponent<ui::Button>();
  }
  // Ladders and snakes: an upright picture turned and stretched from one cell to the other, the
  // picture's top at the ladder's top and at the snake's head.
  auto span = [&](const std::string& name, const char* sprite, int bottom, int top, float width) {
    const Vec2 a = board.allObj[static_cast<std::size_t>(bottom)], z = board.allObj[static_cast<std::size_t>(top)];
    const float dx = z.x - a.x, dy = z.y - a.y;
    // Centred between the two cells and as long as their distance: from (0, 0) to (30, 40) the
    // centre is (15, 20) and the length 50.
    GameObject* n = SnakeNode(b, name, {(a.x + z.x) / 2, (a.y + z.y) / 2}, {width, std::sqrt(dx * dx + dy * dy)});
    // The picture points up when unturned, while atan2 measures from the x axis, hence the 90
    // degrees taken off. A span going straight up gets 0, one going straight right gets -90.
    n->rect.rotation = std::atan2(dy, dx) * 180.0f / 3.14159265f - 90.0f;
    SnakeImage(n, ui::kWhite, sprite, config);
  };
  // A ladder climbs from fisrtNo to lastNo, so its first cell is the bottom end.
  for (std::size_t i = 0; i < board.upSnkaeBoard.size(); ++i)
    span("ladder (" + std::to_string(i) + ")", "board/ladder", board.upSnkaeBoard[i].fisrtNo, board.upSnkaeBoard[i].lastNo,
         board.cellSize * 0.45f);
  // The ends are swapped compared with ladders: a snake's fisrtNo is its head, which span takes as
  // the top.
  for (std::size_t i = 0; i < board.downSnkaeBoard.size(); ++i)
    span("snake (" + std::to_string(i) + ")", "board/snake", board.downSnkaeBoard[i].lastNo, board.downSnkaeBoard[i].fisrtNo,
         board.cellSize * 0.5f);
  // Made after the cells, ladders and snakes, so the tokens lie over them. They need buttons of
  // their own because they cover the cell below.
  for (const char* token : {"yellowPasa", "redPasa"}) {
    GameObject* t = SnakeNode(b, token, board.allObj[kStartCell], {44, 44});
    // Token colours are tied to the seats, yellow to playerColor1 and red to playerColor2, and do
    // not swap with the viewer as the panels do.
    SnakeImage(t, token[0] == 'y' ? config.playerColor1 : config.playerColor2, "pieces/token", config);
    t->AddComponent<ui::Button>();
  }

  GameObject* die = SnakeNode(root, "PasaButtonClick", {170, -470}, {110, 110});
  SnakeImage(die, ui::kWhite, "dice/face_1", config);
  die->AddComponent<ui::Button>();
  SnakeImage(SnakeNode(die, "pasaImg1", {0, 0}, {100, 100}), ui::kWhite, "dice/face_1", config);
  // The second die picture sits level with the opponent's panel and has no button; only the local
  // die can be tapped.
  SnakeImage(SnakeNode(root, "pasaImg2", {170, 470}, {80, 80}), ui::kWhite, "dice/face_1", config);
  // The face as a number too, for a screen without pictures (and for harnesses); hidden over them.
  SnakeLabel(SnakeNode(die, "pasaNoTxt", {0, 0}, {100, 100}), "1", 56, config.picture ? ui::kClear : ui::kBlack)->bold =
      true;

  GameObject* notice = SnakeNode(root, "turnGenObj", {0, 0}, {500, 90});
  GameObject* turnObj = SnakeNode(notice, "turnObj", {0, 0}, {500, 90});
  SnakeImage(turnObj, {0, 0, 0, 0.8f}, "", config);
  SnakeLabel(SnakeNode(turnObj, "turnTxt", {0, 0}, {480, 80}), "Not your turn", 32, ui::kWhite);

  // The config is moved here, so everything that reads its colours, pictures or board has to be
  // built above.
  auto* manager = root->AddComponent<SnakeManager>(std::move(config));
  die->GetComponent<ui::Button>()->onClick.AddListener([manager] { manager->PasaButtonClick(); });
  // A tap on a token taps the cell it stands on.
  b->FindChild("yellowPasa")->GetComponent<ui::Button>()->onClick.AddListener(
      [manager] { manager->PathButtonClick(manager->yellowPasa.pasaCurrentNo); });
  // The token's cell is read at the moment of the tap, not when the listener is added, so it
  // follows the token as it moves.
  b->FindChild("redPasa")->GetComponent<ui::Button>()->onClick.AddListener(
      [manager] { manager->PathButtonClick(manager->redPasa.pasaCurrentNo); });
  // Each listener captures its own copy of n. A captured reference would dangle once the loop
  // ends.
  for (int n = kStartCell; n <= kLastCell; ++n)
    b->FindChild("PathButtonClick (" + std::to_string(n) + ")")
        ->GetComponent<ui::Button>()
        ->onClick.AddListener([manager, n] { manager->PathButtonClick(n); });
  return root;
}

}  // namespace snake

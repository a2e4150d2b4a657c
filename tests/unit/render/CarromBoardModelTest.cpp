// The carrom screen's own objects read as the board the view draws.
#include <gtest/gtest.h>

#include "carrom/CarromLayout.h"
#include "carrom/CarromScreen.h"
#include "engine/runtime/App.h"
#include "render/CarromBoardModel.h"

namespace {

// Creates the carrom screen in an App and has CarromBoardModel read it into a BoardState, first at
// rest and then with an aim. Screen and model are given the same layout, so board and piece sizes
// can be compared with it. Before the scene is loaded Read returns false. The aim is staged by
// hand on the children of the local striker rather than by input.
TEST(CarromBoardModel, ReadsPiecesStrikersAndTheAim) {
  engine::ManualClock clock;
  engine::App app(clock);
  carrom::CarromLayout layout;
  ASSERT_TRUE(carrom::LoadCarromLayout(carrom::DefaultCarromLayoutPath(), layout));
  // The callback supplies the skin number that both strikers must carry.
  render::CarromBoardModel model(layout, [] { return 3; });
  render::BoardState state;
  EXPECT_FALSE(model.Read(app, state));  // no carrom screen yet

  app.RegisterScene("Carrom", [&](engine::App& a) {
    carrom::CarromScreenConfig config;
    config.layout = layout;
    carrom::CreateCarromScreen(a, config);
  });
  app.LoadScene("Carrom");
  app.Frame();
  ASSERT_TRUE(model.Read(app, state));
  EXPECT_FLOAT_EQ(state.halfSize, layout.halfSize);

  int black = 0, white = 0, red = 0, strikers = 0;
  for (const auto& p : state.pieces) {
    black += p.kind == render::PieceKind::Black;
    white += p.kind == render::PieceKind::White;
    red += p.kind == render::PieceKind::Red;
    if (p.kind == render::PieceKind::Striker) {
      ++strikers;
      EXPECT_EQ(p.skin, 3);
    }
  }
  EXPECT_EQ(black, 9);
  EXPECT_EQ(white, 9);
  EXPECT_EQ(red, 1);
  EXPECT_EQ(strikers, 2);
  // Pieces sit where the layout puts them, at their own size; strikers are drawn last.
  EXPECT_EQ(state.pieces.front().kind, render::PieceKind::Red);
  EXPECT_NEAR(state.pieces.front().position.x, 0, 1e-4);
  EXPECT_NEAR(state.pieces.front().radius, layout.piece.radius, 1e-4);
  EXPECT_EQ(state.pieces.back().kind, render::PieceKind::Striker);
  EXPECT_FALSE(state.arrowShown);
  EXPECT_TRUE(state.guideDots.empty());

  // The aim: arrow and dots of the local striker, the arrow along the dots.
  engine::GameObject* striker = app.Find("Carrom/playerStriker");
  ASSERT_NE(striker, nullptr);
  const engine::Vec2 at = striker->rect.anchoredPosition;
  engine::GameObject* dots = striker->FindChild("trajectoryDots");
  ASSERT_NE(dots, nullptr);
  // The parent is switched on as well as the first three dots; the rest go off so that exactly
  // three can count.
  dots->SetActive(true);
  for (std::size_t i = 0; i < dots->childCount(); ++i) {
    dots->GetChild(i)->SetActive(i < 3);
    // Dots lie 0.2, 0.4, 0.6 and so on to the right of the striker at its own height, so the
    // direction must come out as (1, 0).
    dots->GetChild(i)->rect.anchoredPosition = {at.x + 0.2f * (i + 1), at.y};
  }
  striker->FindChild("arrow")->SetActive(true);
  striker->FindChild("arrow")->rect.scale = {2, 2};
  ASSERT_TRUE(model.Read(app, state));
  EXPECT_EQ(state.guideDots.size(), 3u);
  ASSERT_TRUE(state.arrowShown);
  EXPECT_NEAR(state.arrowDirection.x, 1, 1e-4);
  EXPECT_NEAR(state.arrowDirection.y, 0, 1e-4);
  EXPECT_GT(state.arrowLength, 0);
}

}  // namespace

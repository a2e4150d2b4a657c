// The carrom screen's own objects read as the board the view draws.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "carrom/CarromLayout.h"
#include "carrom/CarromScreen.h"
#include "engine/runtime/App.h"
#include "carrom/CarromBoardModel.h"

namespace {

TEST(CarromBoardModel, ReadsPiecesStrikersAndTheAim) {
  engine::ManualClock clock;
  engine::App app(clock);
  carrom::CarromLayout layout;
  ASSERT_TRUE(carrom::LoadCarromLayout(carrom::DefaultCarromLayoutPath(), layout));
  carrom::CarromBoardModel model(layout, [] { return 3; });
  carrom::CarromBoardState state;
  EXPECT_FALSE(model.ReadBoard(app, state));  // no carrom screen yet

  app.RegisterScene("Carrom", [&](engine::App& a) {
    carrom::CarromScreenConfig config;
    config.layout = layout;
    carrom::CreateCarromScreen(a, config);
  });
  app.RegisterScene("Other", [](engine::App& a) { a.CreateObject("Other"); });
  app.LoadScene("Carrom");
  app.Frame();
  ASSERT_TRUE(model.ReadBoard(app, state));
  EXPECT_FLOAT_EQ(state.halfSize, layout.halfSize);

  int black = 0, white = 0, red = 0, strikers = 0;
  for (const auto& p : state.pieces) {
    black += p.kind == carrom::PieceKind::Black;
    white += p.kind == carrom::PieceKind::White;
    red += p.kind == carrom::PieceKind::Red;
    if (p.kind == carrom::PieceKind::Striker) {
      ++strikers;
      EXPECT_EQ(p.skin, 3);
    }
  }
  EXPECT_EQ(black, 9);
  EXPECT_EQ(white, 9);
  EXPECT_EQ(red, 1);
  EXPECT_EQ(strikers, 2);
  // Pieces sit where the layout puts them, at their own size; strikers are drawn last.
  EXPECT_EQ(state.pieces.front().kind, carrom::PieceKind::Red);
  EXPECT_NEAR(state.pieces.front().position.x, 0, 1e-4);
  EXPECT_NEAR(state.pieces.front().radius, layout.piece.radius, 1e-4);
  EXPECT_EQ(state.pieces.back().kind, carrom::PieceKind::Striker);
  EXPECT_FALSE(state.arrowShown);
  EXPECT_TRUE(state.guideDots.empty());

  // The aim: arrow and dots of the local striker, the arrow along the dots.
  engine::GameObject* striker = app.Find("Carrom/playerStriker");
  ASSERT_NE(striker, nullptr);
  striker->rect.anchoredPosition = {0, -layout.baseLineY};  // on its base line, as when aiming
  const engine::Vec2 at = striker->rect.anchoredPosition;
  engine::GameObject* dots = striker->FindChild("trajectoryDots");
  ASSERT_NE(dots, nullptr);
  dots->SetActive(true);
  for (std::size_t i = 0; i < dots->childCount(); ++i) {
    dots->GetChild(i)->SetActive(i < 3);
    dots->GetChild(i)->rect.anchoredPosition = {at.x + 0.2f * (i + 1), at.y};
  }
  striker->FindChild("arrow")->SetActive(true);
  striker->FindChild("arrow")->rect.scale = {2, 2};
  ASSERT_TRUE(model.ReadBoard(app, state));
  EXPECT_EQ(state.guideDots.size(), 3u);
  ASSERT_TRUE(state.arrowShown);
  EXPECT_NEAR(state.arrowDirection.x, 1, 1e-4);
  EXPECT_NEAR(state.arrowDirection.y, 0, 1e-4);
  EXPECT_GT(state.arrowLength, 0);

  // The same board as the window draws it: board first, the chosen striker picture with the
  // plain one behind it, the arrow, and the strength as text.
  render::BoardState drawn;
  ASSERT_TRUE(model.Read(app, drawn));
  ASSERT_GE(drawn.quads.size(), 2u);
  EXPECT_EQ(drawn.quads[1].sprite, "board/board");
  int strikerPictures = 0, coins = 0;
  for (const auto& q : drawn.quads) {
    strikerPictures += q.sprite == "strikers/striker_03" && q.fallback == "strikers/striker_00";
    coins += q.sprite.rfind("pieces/coin_", 0) == 0;
  }
  EXPECT_EQ(strikerPictures, 2);
  EXPECT_EQ(coins, black + white + red);
  EXPECT_EQ(drawn.quads.back().sprite, "match/arrow");
  ASSERT_EQ(drawn.texts.size(), 1u);
  EXPECT_EQ(drawn.texts[0].text, std::to_string(static_cast<int>(std::lround(state.shotStrength * 100))) + "%");
  // Off the carrom screen nothing is left over from the last frame.
  app.LoadScene("Other");
  app.Frame();
  EXPECT_FALSE(model.Read(app, drawn));
  EXPECT_TRUE(drawn.quads.empty());
}

TEST(CarromBoardModel, GuideStaysOnTheBoardKnobOnItsTrackAndTheStrengthIsRead) {
  engine::ManualClock clock;
  engine::App app(clock);
  carrom::CarromLayout layout;
  ASSERT_TRUE(carrom::LoadCarromLayout(carrom::DefaultCarromLayoutPath(), layout));
  carrom::CarromBoardModel model(layout, [] { return 0; });
  app.RegisterScene("Carrom", [&](engine::App& a) {
    carrom::CarromScreenConfig config;
    config.layout = layout;
    carrom::CreateCarromScreen(a, config);
  });
  app.LoadScene("Carrom");
  app.Frame();
  engine::GameObject* striker = app.Find("Carrom/playerStriker");
  engine::GameObject* handle = app.Find("Carrom/strikerMoverDown");
  ASSERT_NE(striker, nullptr);
  ASSERT_NE(handle, nullptr);
  carrom::CarromBoardState state;

  // A shot aimed down past the near cushion: dots beyond the board are not drawn, nor is the arrow.
  striker->rect.anchoredPosition = {0.3f, -1.42f};
  engine::GameObject* dots = striker->FindChild("trajectoryDots");
  dots->SetActive(true);
  for (std::size_t i = 0; i < dots->childCount(); ++i) {
    dots->GetChild(i)->SetActive(true);
    dots->GetChild(i)->rect.anchoredPosition = {0.3f, -1.42f - 0.1f * static_cast<float>(i + 1)};
  }
  engine::GameObject* arrow = striker->FindChild("arrow");
  arrow->SetActive(true);
  struct Pull {
    float scale, strength;
  } pulls[] = {{1.0f, 0.0f}, {2.6f, 1.6f / 6}, {4.0f, 0.5f}, {7.0f, 1.0f}};
  for (const Pull& p : pulls) {
    SCOPED_TRACE(p.scale);
    arrow->rect.scale = {p.scale, p.scale};
    ASSERT_TRUE(model.ReadBoard(app, state));
    EXPECT_NEAR(state.shotStrength, p.strength, 1e-4f);
    ASSERT_FALSE(state.guideDots.empty());
    for (const auto& d : state.guideDots) EXPECT_LE(std::fabs(d.y) + state.dotRadius, layout.halfSize + 1e-4f);
    EXPECT_LT(state.guideDots.size(), dots->childCount());
    EXPECT_NEAR(state.arrowDirection.y, -1, 1e-4f);
    EXPECT_GE(state.arrowFrom.y + state.arrowDirection.y * state.arrowLength, -layout.halfSize - 1e-4f);
  }

  // The striker runs off along the board after a shot; the knob stays where the handle is.
  struct Place {
    float handleX, strikerX, knobX;
  } places[] = {{0.2f, 1.7f, 0.2f},
                {layout.sliderBottom.rightEnd.x, -1.8f, layout.sliderBottom.rightEnd.x},
                {5.0f, 0.0f, layout.sliderBottom.rightEnd.x},
                {-5.0f, 0.0f, layout.sliderBottom.leftEnd.x}};
  for (const Place& p : places) {
    SCOPED_TRACE(p.handleX);
    handle->rect.anchoredPosition = {p.handleX, layout.sliderBottom.leftEnd.y};
    striker->rect.anchoredPosition = {p.strikerX, 0.4f};
    ASSERT_TRUE(model.ReadBoard(app, state));
    EXPECT_FLOAT_EQ(state.sliderKnobX, p.knobX);
  }
}

TEST(CarromCamera, HalfHeightFollowsTheAspect) {
  struct Case {
    int w, h;
    float halfHeight;
  };
  const Case cases[] = {
      {1080, 1920, 5.0f},  // 9:16
      {1080, 2160, 5.6f},  // 9:18, exactly 0.5
      {540, 1080, 5.6f},
      {1080, 2400, 6.0f},  // 9:20
      {720, 1600, 6.0f},
      {1000, 1000, 5.0f},  // wider than a phone
      {1078, 2160, 6.0f},  // just below 0.5
  };
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(carrom::CarromCameraHalfHeight(static_cast<float>(c.w) / c.h), c.halfHeight) << c.w << "x" << c.h;
}

}  // namespace

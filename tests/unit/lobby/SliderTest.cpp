// The swipe carousels: a drag past 30 pixels turns one page and the row settles on it, a shorter
// one settles back, the ends hold, the page shown is full size and lit in the page dots.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/runtime/App.h"
#include "lobby/MainSliderManager.h"

namespace lobby {
namespace {

class Slider : public ::testing::Test {
 protected:
  void Build(bool withDots) {
    app.RegisterScene("Main", [this, withDots](engine::App& a) {
      auto* root = a.CreateObject("Main");
      window = root->CreateChild("cartoonWindow");
      window->rect.size = {600, 300};
      std::vector<engine::GameObject*> pages, dots;
      for (int k = 0; k < 3; ++k) {
        pages.push_back(window->CreateChild("page" + std::to_string(k)));
        auto* dot = root->CreateChild("dot" + std::to_string(k));
        dot->CreateChild("dotOn");
        dot->CreateChild("dotOff");
        dots.push_back(dot);
      }
      if (withDots)
        slider = root->AddComponent<MainSliderManager1>(window, pages, dots);
      else
        slider = root->AddComponent<MainSliderManager>(window, pages);
    });
    app.LoadScene("Main");
    Frames(2);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      clock.Advance(1.0 / 60);
      app.Frame();
    }
  }
  // A finger put down, moved by dx pixels over a few frames, lifted; then time to settle.
  void Drag(float dx) {
    app.input().Feed({engine::PointerPhase::Down, {300, 500}});
    Frames(1);
    for (int i = 1; i <= 4; ++i) {
      app.input().Feed({engine::PointerPhase::Move, {300 + dx * static_cast<float>(i) / 4, 500}});
      Frames(1);
    }
    app.input().Feed({engine::PointerPhase::Up, {300 + dx, 500}});
    Frames(60);
  }
  float PageX(int k) { return window->GetChild(k)->rect.anchoredPosition.x; }
  bool Lit(int k) { return app.Find("Main/dot" + std::to_string(k) + "/dotOn")->activeSelf(); }

  engine::ManualClock clock;
  engine::App app{clock};
  engine::GameObject* window = nullptr;
  MainSliderManager* slider = nullptr;
};

TEST_F(Slider, SwipesTurnOnePageAtATimeAndTheEndsHold) {
  Build(true);
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->CurrentPage(), 0);
  EXPECT_TRUE(Lit(0));
  EXPECT_FALSE(Lit(1));
  struct Step {
    float dx;
    int page;
  };
  // Leftward drags go on, rightward ones back; 20 pixels are no swipe.
  const Step steps[] = {{-60, 1}, {-20, 1}, {-60, 2}, {-60, 2}, {60, 1}, {20, 1}, {60, 0}, {60, 0}, {-60, 1}};
  const float pitch = 600 + 30;
  for (const Step& s : steps) {
    SCOPED_TRACE(::testing::Message() << "drag " << s.dx << " to page " << s.page);
    Drag(s.dx);
    EXPECT_EQ(slider->CurrentPage(), s.page);
    EXPECT_EQ(slider->mainNo, s.page);
    // Settled with the page in the window and its neighbours a page and a gap away.
    EXPECT_NEAR(PageX(s.page), 0, pitch * 0.05f);
    if (s.page + 1 < 3) EXPECT_NEAR(PageX(s.page + 1), pitch, pitch * 0.05f);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(Lit(k), k == s.page) << "dot " << k;
  }
}

TEST_F(Slider, ThePageShownIsFullSizeAndTheOthersSmaller) {
  Build(false);
  Frames(120);
  EXPECT_NEAR(window->GetChild(0)->rect.scale.x, 1.0f, 0.01f);
  EXPECT_NEAR(window->GetChild(1)->rect.scale.x, 0.9f, 0.01f);
  Drag(-60);
  Frames(120);
  EXPECT_NEAR(window->GetChild(0)->rect.scale.x, 0.9f, 0.01f);
  EXPECT_NEAR(window->GetChild(1)->rect.scale.x, 1.0f, 0.01f);
}

}  // namespace
}  // namespace lobby

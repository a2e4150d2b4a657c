// The window overlay of a board screen shows its source's texts, pictures, fills, tints and flags.
#include <gtest/gtest.h>

#include <memory>

#include "engine/runtime/App.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "render/OverlayMirror.h"

namespace {

using engine::GameObject;

struct Mirror : ::testing::Test {
  engine::ManualClock clock;
  engine::App app{clock};
  engine::ui::LayoutLibrary layouts;
  GameObject* board = nullptr;
  GameObject* overlay = nullptr;
  int menuPresses = 0;

  void SetUp() override {
    app.RegisterScene("Board", [this](engine::App& a) {
      // Laid out for the window, with a plate of its own and a node the source lacks.
      overlay = layouts.BuildRoot(a, nlohmann::json::parse(R"j({"name":"Hud","children":[
        {"name":"plate","components":{"image":{"tint":"#102040"}}},
        {"name":"timerTxt","components":{"text":{"text":"--:--"}}},
        {"name":"foul","components":{"text":{}}},
        {"name":"score","components":{"text":{"text":"0"}}},
        {"name":"ring","components":{"image":{}}},
        {"name":"menu","components":{"button":{}}},
        {"name":"marks","children":[{"name":"Life (0)","components":{"image":{}}},
                                    {"name":"Life (1)","components":{"image":{}}}]}]})j"));
      overlay->AddComponent<render::OverlayMirror>("Board");
      board = a.CreateObject("Board");
      board->CreateChild("timerTxt")->AddComponent<engine::ui::Text>()->text = "04:59";
      auto* foul = board->CreateChild("foul");
      foul->AddComponent<engine::ui::Text>()->text = "Foul";
      foul->SetActive(false);
      board->CreateChild("score")->AddComponent<engine::ui::Text>();
      board->CreateChild("ring")->AddComponent<engine::ui::Image>()->SetFillAmount(0.25f);
      board->CreateChild("menu")->AddComponent<engine::ui::Button>()->onClick.AddListener([this] { ++menuPresses; });
      auto* marks = board->CreateChild("marks");
      marks->CreateChild("Life (0)")->AddComponent<engine::ui::Image>();
      marks->CreateChild("Life (1)")->AddComponent<engine::ui::Image>()->tint = {1, 0.2f, 0.2f, 1};
    });
    app.LoadScene("Board");
    Frame();
  }
  void Frame() {
    clock.Advance(1.0 / 60);
    app.Frame();
  }
  template <typename T>
  T* Shown(const std::string& path) {
    return overlay->Find(path)->GetComponent<T>();
  }
};

TEST_F(Mirror, ShowsTheSourceAndFollowsItUntilItGoes) {
  EXPECT_EQ(Shown<engine::ui::Text>("timerTxt")->text, "04:59");
  EXPECT_FALSE(overlay->Find("foul")->activeSelf());
  EXPECT_EQ(Shown<engine::ui::Text>("score")->text, "0");  // nothing scored yet: the overlay's own
  EXPECT_FLOAT_EQ(Shown<engine::ui::Image>("ring")->fillAmount, 0.25f);
  EXPECT_FLOAT_EQ(Shown<engine::ui::Image>("marks/Life (1)")->tint.g, 0.2f);
  EXPECT_FLOAT_EQ(Shown<engine::ui::Image>("marks/Life (0)")->tint.g, 1.0f);
  // Decoration keeps its own look.
  EXPECT_NEAR(Shown<engine::ui::Image>("plate")->tint.b, 0x40 / 255.0f, 1e-3);

  board->Find("timerTxt")->GetComponent<engine::ui::Text>()->text = "04:58";
  board->Find("score")->GetComponent<engine::ui::Text>()->text = "20";
  board->Find("foul")->SetActive(true);
  board->Find("ring")->GetComponent<engine::ui::Image>()->SetFillAmount(0.5f);
  Frame();
  EXPECT_EQ(Shown<engine::ui::Text>("timerTxt")->text, "04:58");
  EXPECT_TRUE(overlay->Find("foul")->activeSelf());
  EXPECT_EQ(Shown<engine::ui::Text>("foul")->text, "Foul");
  EXPECT_EQ(Shown<engine::ui::Text>("score")->text, "20");
  EXPECT_FLOAT_EQ(Shown<engine::ui::Image>("ring")->fillAmount, 0.5f);

  // A tap on the overlay's control presses the screen's; a hidden one takes none.
  EXPECT_TRUE(Shown<engine::ui::Button>("menu")->Press());
  EXPECT_EQ(menuPresses, 1);
  board->Find("menu")->GetComponent<engine::ui::Button>()->interactable = false;
  Frame();
  EXPECT_FALSE(Shown<engine::ui::Button>("menu")->Press());
  EXPECT_EQ(menuPresses, 1);

  // The source may go first: the overlay keeps what it last showed.
  engine::Destroy(board);
  Frame();
  Frame();
  EXPECT_EQ(Shown<engine::ui::Text>("timerTxt")->text, "04:58");
}

}  // namespace

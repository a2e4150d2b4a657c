// The window overlay of a board screen shows its source's texts, pictures, fills, tints and flags.
#include <gtest/gtest.h>

#include <memory>

#include "engine/runtime/App.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "render/OverlayMirror.h"

namespace {

using engine::GameObject;

// Builds small board scenes with an overlay beside them and checks that OverlayMirror carries the
// source's state to overlay nodes of the same path. The Mirror fixture makes both trees in a scene
// callback; its test changes the board, runs Frame and reads the overlay through Shown, since the
// copying happens during a frame. A button press goes the other way, from overlay to source. The
// second test builds its own scene with animators, whose current state decides which of the
// matching overlay nodes are active.
struct Mirror : ::testing::Test {
  // Declared before app, which is built from it; members are initialised in declaration order.
  engine::ManualClock clock;
  engine::App app{clock};
  engine::ui::LayoutLibrary layouts;
  // Both pointers are filled in by the scene callback, so they are null until SetUp has loaded the
  // scene.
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
      // The source is given by name, and Board doesn't exist yet at this point, so it can only be
      // found later.
      overlay->AddComponent<render::OverlayMirror>("Board");
      board = a.CreateObject("Board");
      board->CreateChild("timerTxt")->AddComponent<engine::ui::Text>()->text = "04:59";
      auto* foul = board->CreateChild("foul");
      foul->AddComponent<engine::ui::Text>()->text = "Foul";
      foul->SetActive(false);
      // No text is set here, which lets the overlay's own "0" stand until the score gets one.
      board->CreateChild("score")->AddComponent<engine::ui::Text>();
      board->CreateChild("ring")->AddComponent<engine::ui::Image>()->SetFillAmount(0.25f);
      board->CreateChild("menu")->AddComponent<engine::ui::Button>()->onClick.AddListener([this] { ++menuPresses; });
      auto* marks = board->CreateChild("marks");
      marks->CreateChild("Life (0)")->AddComponent<engine::ui::Image>();
      marks->CreateChild("Life (1)")->AddComponent<engine::ui::Image>()->tint = {1, 0.2f, 0.2f, 1};
    });
    app.LoadScene("Board");
    // One frame runs here so that the overlay already shows the source when a test starts.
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
  // The overlay's button takes over the disabled state in this frame, so the press below returns
  // false and the count stays at 1.
  Frame();
  EXPECT_FALSE(Shown<engine::ui::Button>("menu")->Press());
  EXPECT_EQ(menuPresses, 1);

  // The source may go first: the overlay keeps what it last showed.
  engine::Destroy(board);
  Frame();
  // A second frame makes sure that at least one runs with the source gone, even if removal waits
  // for the end of a frame.
  Frame();
  EXPECT_EQ(Shown<engine::ui::Text>("timerTxt")->text, "04:58");
}

}  // namespace

// A banner of an animation state shows only in that state; a drape grows with a timed state.
TEST(MirrorAnimation, StateNodesFollowTheSourceAnimator) {
  engine::ManualClock clock;
  engine::App app{clock};
  engine::ui::LayoutLibrary layouts;
  GameObject* overlay = nullptr;
  engine::ui::Animator* foul = nullptr;
  engine::ui::Animator* curtain = nullptr;
  app.RegisterScene("Board", [&](engine::App& a) {
    overlay = layouts.BuildRoot(a, nlohmann::json::parse(R"j({"name":"Hud","children":[
      {"name":"foulAnimator","children":[{"name":"foul","active":false,"children":[{"name":"label"}]},
                                         {"name":"plate"}]},
      {"name":"Curtain","children":[
        {"name":"close","active":false,"children":[{"name":"growLeft"},{"name":"hem"}]},
        {"name":"closed","active":false,"children":[{"name":"left"}]}]}]})j"));
    overlay->AddComponent<render::OverlayMirror>("Board");
    GameObject* board = a.CreateObject("Board");
    foul = board->CreateChild("foulAnimator")->AddComponent<engine::ui::Animator>();
    // The foul state lasts 2 seconds and returns to idle; the asterisk lets the trigger start it
    // from whatever state is current.
    foul->Define({{"idle", {}}, {"foul", {2.0, "idle"}}}, {{"foul", "*", "foul"}}, "idle");
    curtain = board->CreateChild("Curtain")->AddComponent<engine::ui::Animator>();
    curtain->Define({{"open", {}}, {"close", {1.0, "closed"}}, {"closed", {}}}, {{"close", "open", "close"}}, "open");
  });
  app.LoadScene("Board");
  // Each step is 0.1 s, so the frame counts below read as tenths of a second.
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      clock.Advance(0.1);
      app.Frame();
    }
  };
  auto shown = [&](const char* path) { return overlay->Find(path)->activeSelf(); };
  frames(1);
  EXPECT_FALSE(shown("foulAnimator/foul"));
  EXPECT_TRUE(shown("foulAnimator/plate")) << "not a state: keeps its own flag";
  EXPECT_FALSE(shown("Curtain/close"));
  EXPECT_FALSE(shown("Curtain/closed"));

  foul->SetTrigger("foul");
  curtain->SetTrigger("close");
  frames(2);  // the overlay reads the source before the source's own update of a frame
  EXPECT_TRUE(shown("foulAnimator/foul"));
  EXPECT_TRUE(shown("Curtain/close"));
  const float early = overlay->Find("Curtain/close/growLeft")->rect.scale.x;
  // Two frames into a 1 second close, at most 0.2 s of it has passed, so the scale is above 0 but
  // under a half.
  EXPECT_GT(early, 0.0f);
  EXPECT_LT(early, 0.5f);
  EXPECT_FLOAT_EQ(overlay->Find("Curtain/close/hem")->rect.scale.x, 1.0f) << "only grow nodes stretch";
  frames(4);
  EXPECT_GT(overlay->Find("Curtain/close/growLeft")->rect.scale.x, early);
  // The opponent paused: the time scale stops the animation and what it shows.
  app.SetTimeScale(0);
  // Three seconds of clock time would outlast both timed states; at time scale 0 neither moves on.
  frames(30);
  EXPECT_TRUE(shown("foulAnimator/foul"));
  EXPECT_TRUE(shown("Curtain/close"));
  app.SetTimeScale(1);
  // With the six frames before the pause this makes 1.2 s: past the curtain's 1 s, short of the
  // banner's 2 s.
  frames(6);
  EXPECT_FALSE(shown("Curtain/close"));
  EXPECT_TRUE(shown("Curtain/closed"));
  // Now 2.2 s have run, which leaves the overlay more than a frame to follow the banner's end.
  frames(10);
  EXPECT_FALSE(shown("foulAnimator/foul")) << "the banner goes after its two seconds";
  // A new foul shows it again from the start.
  foul->SetTrigger("foul");
  frames(1);
  EXPECT_TRUE(shown("foulAnimator/foul"));
}

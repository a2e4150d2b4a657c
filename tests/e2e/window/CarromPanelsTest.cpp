// The carrom match's panels in a real window: drawn over the board where the layout puts them,
// pressed by taps through SDL's own mouse events and by the automation channel.
#include <SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/control/ControlChannel.h"
#include "boardgames/MatchWinManager.h"
#include "carrom/CarromLayout.h"
#include "carrom/CarromScreen.h"
#include "core/CoreObjects.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/runtime/App.h"
#include "engine/store/MemoryPreferenceStore.h"
#include "engine/ui/Layout.h"
#include "carrom/CarromBoardModel.h"
#include "render/OverlayMirror.h"
#include "render/Sprites.h"
#include "render/UiLayout.h"
#include "render/Window.h"
#include "testsupport/PixelCheck.h"
#include "testsupport/XvfbSession.h"

extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

namespace fs = std::filesystem;
using testsupport::At;
using testsupport::CountDifferent;
using testsupport::Pixel;
using testsupport::Show;

constexpr int kW = 540, kH = 960;

// The carrom screen composed as the client composes it: the overlay over the board, the result
// panel over that, the curtain inside the result panel.
class CarromPanels : public testsupport::XvfbTest {
 protected:
  void SetUp() override {
    XvfbTest::SetUp();
    if (IsSkipped()) return;
    shot_ = fs::temp_directory_path() / ("vantrelo_carrom_panels_" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(carrom::LoadCarromLayout(carrom::DefaultCarromLayoutPath(), layout_));
    app_ = std::make_unique<engine::App>(clock_);
    layouts_.SetSpriteResolver([this](const std::string& name) { return sprites_.Get(name); });
    app_->RegisterScene("Carrom", [this](engine::App& a) {
      core::CreateCoreObjects(a, {&prefs_, nullptr, &audio_, nullptr, engine::ui::AssetDir(), &layouts_, {}});
      carrom::CarromScreenConfig config;
      config.layout = layout_;
      config.leaveRoom = [this] { ++left_; };
      config.picture = [this](const std::string& name) { return sprites_.Get(name); };
      render::CreateOverlay(a, layouts_, "CarromHud", "Carrom");
      engine::GameObject* result = boardgames::CreateMatchWinPanel(a, layouts_, {});
      config.showResult = [result] { result->SetActive(true); };
      render::CreateOverlayUnder(*result, layouts_, "CarromCurtain", "Carrom");
      carrom::CreateCarromScreen(a, std::move(config));
    });
    app_->RegisterScene("Main", [](engine::App& a) { a.CreateObject("Main"); });
    app_->LoadScene("Carrom");
    std::string error;
    render::WindowOptions options;
    options.portraitWidth = kW;
    options.portraitHeight = kH;
    window_ = render::Window::Open(*app_, options, error);
    ASSERT_NE(window_, nullptr) << error;
    window_->AddBoard(std::make_unique<carrom::CarromBoardModel>(layout_));
    // The screen turns the window to portrait; the X server takes a moment to apply it.
    for (int i = 0; i < 200 && (i < 4 || window_->width() != kW || window_->height() != kH); ++i) {
      Frames(1);
      SDL_Delay(5);
    }
    ASSERT_EQ(window_->width(), kW);
    screen_ = app_->FindRoot("Carrom")->GetComponent<carrom::CarromScreen>();
  }
  void TearDown() override {
    window_.reset();
    app_.reset();
    fs::remove(shot_);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      clock_.Advance(1.0 / 30);
      app_->Frame();
    }
  }
  engine::SpriteRef Shoot() {
    std::string error;
    EXPECT_TRUE(window_->Screenshot(shot_.string(), error)) << error;
    return render::LoadSprite(shot_);
  }
  // Where a node of an overlay is drawn now, in window pixels (y up).
  render::PixelRect RectOf(const std::string& path) {
    engine::GameObject* node = app_->Find(path);
    EXPECT_NE(node, nullptr) << path;
    engine::GameObject* root = node;
    while (root && root->parent()) root = root->parent();
    std::vector<render::UiItem> items;
    if (root) render::LayoutRoot(*root, kW, kH, items);
    for (const auto& it : items)
      if (it.node == node) return it.rect;
    ADD_FAILURE() << path << " is not drawn";
    return {};
  }
  // A tap at the middle of a drawn node through SDL's mouse events (SDL counts y down).
  void Tap(const std::string& path) {
    const render::PixelRect r = RectOf(path);
    const int x = static_cast<int>(r.x + r.w / 2), y = kH - static_cast<int>(r.y + r.h / 2);
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      SDL_Event e{};
      e.type = type;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
      SDL_PushEvent(&e);
    }
    Frames(3);
  }
  bool Active(const std::string& path) {
    const engine::GameObject* n = app_->Find(path);
    return n && n->activeInHierarchy();
  }
  // Pixels of a drawn node that differ from the colour at its own corner: a text or a picture on it.
  int Drawn(const engine::Sprite& s, const std::string& path) {
    const render::PixelRect r = RectOf(path);
    return CountDifferent(s, r.x, r.y, r.w, r.h, At(s, r.x + 1, r.y + 1), 120);
  }

  engine::ManualClock clock_;
  engine::RecordingAudioBackend audio_;
  engine::MemoryPreferenceStore prefs_;
  engine::ui::LayoutLibrary layouts_;
  render::AssetSprites sprites_{engine::ui::AssetDir()};
  carrom::CarromLayout layout_;
  std::unique_ptr<engine::App> app_;
  std::unique_ptr<render::Window> window_;
  carrom::CarromScreen* screen_ = nullptr;
  fs::path shot_;
  int left_ = 0;
};

TEST_F(CarromPanels, TapsOnThePanelsPressTheScreensControls) {
  EXPECT_TRUE(Active("CarromHud/startPanel")) << "the splash shows as the match opens";
  Frames(16);
  EXPECT_FALSE(Active("CarromHud/startPanel")) << "and goes after half a second";

  // The quit control opens the screen's quit panel; its cancel closes it.
  Tap("CarromHud/OnQuitClicked");
  EXPECT_TRUE(Active("Carrom/quitPanel"));
  Frames(1);
  auto s = Shoot();
  ASSERT_NE(s, nullptr);
  EXPECT_GT(Drawn(*s, "CarromHud/quitPanel/title"), 150) << "\"Quit the match?\"";
  EXPECT_GT(Drawn(*s, "CarromHud/quitPanel/line"), 300);
  Tap("CarromHud/quitPanel/OnCancelQuitClicked");
  EXPECT_FALSE(Active("Carrom/quitPanel"));
  Frames(1);
  EXPECT_FALSE(Active("CarromHud/quitPanel"));

  // The other player pauses: the match stands still under its panel until they come back.
  screen_->Manager().OpponentPause();
  Frames(3);
  EXPECT_TRUE(Active("CarromHud/pauseObj"));
  s = Shoot();
  ASSERT_NE(s, nullptr);
  EXPECT_GT(Drawn(*s, "CarromHud/pauseObj/title"), 150) << "\"Opponent paused\"";
  screen_->Manager().OpponentResume();
  Frames(2);
  EXPECT_FALSE(Active("CarromHud/pauseObj"));

  // The red lines and badges as the rules set them: each side's own line, the badge of the
  // side that covered it, a highlight while the "show" animation runs.
  screen_->SetQueenRecoverText(true, "Red recovered");
  screen_->ShowQueenBadge(true);
  screen_->TriggerQueenAnimator(true);
  screen_->SetQueenRecoverText(false, "Red not recovered");
  screen_->TriggerQueenAnimator(false);
  Frames(3);
  EXPECT_TRUE(Active("CarromHud/queenPuckAnimator/show"));
  EXPECT_TRUE(Active("CarromHud/queenRecoverPlayer"));
  EXPECT_FALSE(Active("CarromHud/queenRecoverOpponent"));
  s = Shoot();
  ASSERT_NE(s, nullptr);
  EXPECT_GT(Drawn(*s, "CarromHud/queenRecoverLeft"), 60);
  EXPECT_GT(Drawn(*s, "CarromHud/queenRecoverRight"), 60);
  const render::PixelRect badge = RectOf("CarromHud/queenRecoverPlayer");
  const Pixel red = At(*s, badge.x + badge.w / 2, badge.y + badge.h / 2);
  EXPECT_GT(red.r, red.g + 80) << Show(red);
  Frames(65);
  EXPECT_FALSE(Active("CarromHud/queenPuckAnimator/show")) << "the highlight lasts two seconds";
  EXPECT_EQ(app_->Find("CarromHud/queenRecoverLeft")->GetComponent<engine::ui::Text>()->text, "Red recovered");

  // Quitting for good gives the seat up and goes to the lobby.
  Tap("CarromHud/OnQuitClicked");
  Tap("CarromHud/quitPanel/LeaveAndGoHome");
  Frames(2);
  EXPECT_EQ(left_, 1);
  EXPECT_EQ(app_->sceneName(), "Main");
}

TEST_F(CarromPanels, TheCurtainClosesBehindTheResultAndItsButtonsWork) {
  Frames(20);
  app::control::ControlChannel channel(*app_, &clock_, {});
  auto ask = [&](const nlohmann::json& c) { return channel.Handle(c).value_or(nlohmann::json()); };
  EXPECT_EQ(ask({{"cmd", "active"}, {"path", "MatchWinManager/CarromCurtain/winScreen"}})["active"], false);
  // The match shows its result (the clock, the winning point and the walk-over all come here).
  screen_->WinUserShow();
  ask({{"cmd", "advance"}, {"seconds", 0.4}});
  EXPECT_TRUE(Active("MatchWinManager"));
  EXPECT_TRUE(Active("MatchWinManager/CarromCurtain/winScreen/Curtain/close"));
  const float half = app_->Find("MatchWinManager/CarromCurtain/winScreen/Curtain/close/growLeft")->rect.scale.x;
  EXPECT_GT(half, 0.2f);
  EXPECT_LT(half, 1.0f);
  EXPECT_EQ(ask({{"cmd", "press"}, {"path", "MatchWinManager/CarromCurtain/home/LeaveAndGoHome"}})["ok"], false)
      << "no home button before the curtain has closed";
  ask({{"cmd", "advance"}, {"seconds", 0.8}});
  EXPECT_TRUE(Active("MatchWinManager/CarromCurtain/winScreen/Curtain/closed"));
  EXPECT_EQ(ask({{"cmd", "active"}, {"path", "MatchWinManager/CarromCurtain/home"}})["active"], true);
  auto s = Shoot();
  ASSERT_NE(s, nullptr);
  const Pixel drape = At(*s, 6, kH / 2);  // beside the result's card
  EXPECT_GT(drape.r, drape.g + 60) << Show(drape);
  EXPECT_GT(Drawn(*s, "MatchWinManager/CarromCurtain/share/ShareScore/icon"), 100);
  EXPECT_EQ(ask({{"cmd", "press"}, {"path", "MatchWinManager/CarromCurtain/share/ShareScore"}})["ok"], true);
  Frames(2);
  EXPECT_EQ(app_->sceneName(), "Carrom") << "sharing stays";
  Tap("MatchWinManager/CarromCurtain/home/LeaveAndGoHome");
  Frames(2);
  EXPECT_EQ(app_->sceneName(), "Main");
  EXPECT_EQ(left_, 1);
}

}  // namespace

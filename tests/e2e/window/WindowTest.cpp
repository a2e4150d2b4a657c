// The window under a private X display: screens drawn for real, taps reaching buttons, the board fitted.
#include <SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <vector>

#include "BoardPixels.h"
#include "testsupport/PixelCheck.h"
#include "testsupport/XvfbSession.h"
#include "carrom/CarromLayout.h"
#include "carrom/CarromScreen.h"
#include "engine/runtime/App.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "render/Camera.h"
#include "carrom/CarromBoardModel.h"
#include "render/Sprites.h"
#include "render/Window.h"

// The X11 and D-Bus client libraries keep allocations for the life of the process that the leak
// checker reports with frames it cannot name; our own code's leaks are checked by the unit tests.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

namespace fs = std::filesystem;
using testsupport::At;
using testsupport::CountDifferent;
using testsupport::Distance;
using testsupport::Pixel;
using testsupport::Show;

class WindowTest : public testsupport::XvfbTest {
 protected:
  void SetUp() override {
    XvfbTest::SetUp();
    if (IsSkipped()) return;
    shot_ = fs::temp_directory_path() / ("vantrelo_window_" + std::to_string(::getpid()) + ".png");
  }
  void TearDown() override { fs::remove(shot_); }

  engine::SpriteRef Shoot(render::Window& w) {
    std::string error;
    EXPECT_TRUE(w.Screenshot(shot_.string(), error)) << error;
    auto s = render::LoadSprite(shot_);
    EXPECT_NE(s, nullptr);
    return s;
  }

  fs::path shot_;
  engine::ManualClock clock_;
};

// Mouse and keyboard events as SDL delivers them; `y` counts down from the window's top.
void PushButton(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.which = 0;
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
}
void Tap(int x, int y) {
  PushButton(SDL_MOUSEBUTTONDOWN, x, y);
  PushButton(SDL_MOUSEBUTTONUP, x, y);
}
void PushText(const char* text) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  SDL_strlcpy(e.text.text, text, sizeof e.text.text);
  SDL_PushEvent(&e);
}
void PushKey(SDL_Keycode key) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  SDL_PushEvent(&e);
}

engine::GameObject* Block(engine::GameObject* parent, const char* name, engine::Vec2 anchor, engine::Vec2 pos,
                          engine::Vec2 size, engine::ui::Color tint) {
  engine::GameObject* n = parent->CreateChild(name);
  n->rect.anchorMin = n->rect.anchorMax = anchor;
  n->rect.pivot = anchor;
  n->rect.anchoredPosition = pos;
  n->rect.size = size;
  n->AddComponent<engine::ui::Image>()->tint = tint;
  return n;
}

TEST_F(WindowTest, DrawsTextsAndImagesAndTapsPressButtons) {
  engine::App app(clock_);
  app.screen().orientation = engine::Orientation::Portrait;
  int clicks = 0;
  app.RegisterScene("Main", [&](engine::App& a) {
    engine::GameObject* root = a.CreateObject("Main");
    root->rect.size = {720, 1280};
    root->AddComponent<engine::ui::Image>()->tint = {0.06f, 0.08f, 0.19f, 1};
    engine::GameObject* header = Block(root, "header", {0.5f, 1}, {0, 0}, {720, 160}, {0.16f, 0.23f, 0.55f, 1});
    auto* title = header->CreateChild("title")->AddComponent<engine::ui::Text>();
    title->gameObject()->rect.anchorMin = {0, 0};
    title->gameObject()->rect.anchorMax = {1, 1};
    title->gameObject()->rect.size = {0, 0};
    title->text = "Vantrelo";
    title->fontSize = 64;
    title->bold = true;
    title->color = engine::ui::kWhite;
    engine::GameObject* hindi = Block(root, "hindi", {0.5f, 0.5f}, {0, 200}, {600, 120}, {0, 0, 0, 0});
    auto* ht = hindi->AddComponent<engine::ui::Text>();
    ht->text = "\xE0\xA4\x96\xE0\xA5\x87\xE0\xA4\xB2\xE0\xA5\x87\xE0\xA4\x82";  // Hindi "play"
    ht->fontSize = 60;
    ht->color = engine::ui::kWhite;
    engine::GameObject* play = Block(root, "play", {0.5f, 0}, {0, 80}, {400, 120}, {0.13f, 0.71f, 0.45f, 1});
    play->AddComponent<engine::ui::Button>()->onClick.AddListener([&] { ++clicks; });
  });
  app.LoadScene("Main");
  std::string error;
  render::WindowOptions options;
  options.portraitWidth = 540;
  options.portraitHeight = 960;
  auto window = render::Window::Open(app, options, error);
  ASSERT_NE(window, nullptr) << error;
  app.Frame();
  auto shot = Shoot(*window);
  ASSERT_NE(shot, nullptr);
  ASSERT_EQ(shot->width, 540);
  ASSERT_EQ(shot->height, 960);

  const float k = 540.0f / 720;
  const Pixel header = At(*shot, 10, 960 - 10);
  EXPECT_LT(Distance(header, {41, 59, 140}), 12) << Show(header);
  // The title is drawn: white letters in the middle of the header, none at its ends.
  EXPECT_GT(CountDifferent(*shot, 120, 960 - 160 * k, 300, 160 * k, header), 400);
  EXPECT_EQ(CountDifferent(*shot, 0, 960 - 160 * k, 60, 160 * k, header), 0);
  const Pixel back = At(*shot, 270, 480);
  EXPECT_GT(CountDifferent(*shot, 270 - 225, 480 + 200 * k - 45, 450, 90, back), 300) << "the Hindi line";
  const Pixel button = At(*shot, 270, 80 * k + 10);
  EXPECT_LT(Distance(button, {33, 181, 115}), 12) << Show(button);

  // A tap on the button, through SDL's own events, presses it once.
  Tap(270, static_cast<int>(960 - (80 + 60) * k));
  for (int i = 0; i < 3; ++i) app.Frame();
  EXPECT_EQ(clicks, 1);
  // A tap on the header presses nothing.
  Tap(270, 40);
  for (int i = 0; i < 3; ++i) app.Frame();
  EXPECT_EQ(clicks, 1);
}

// The carrom screen through its camera at the three phone shapes: the board's maple where the
// board is, the pieces where the layout puts them, the frame and pockets at their places.
TEST_F(WindowTest, CarromBoardFitsEveryPhoneShape) {
  carrom::CarromLayout layout;
  ASSERT_TRUE(carrom::LoadCarromLayout(carrom::DefaultCarromLayoutPath(), layout));
  struct Case {
    int w, h;
    float halfHeight;
  };
  for (const Case c : {Case{540, 960, 5.0f}, Case{480, 960, 5.6f}, Case{432, 960, 6.0f}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    engine::App app(clock_);
    app.RegisterScene("Carrom", [&](engine::App& a) {
      carrom::CarromScreenConfig config;
      config.layout = layout;
      carrom::CreateCarromScreen(a, config);
    });
    app.LoadScene("Carrom");
    std::string error;
    render::WindowOptions options;
    options.portraitWidth = c.w;
    options.portraitHeight = c.h;
    auto window = render::Window::Open(app, options, error);
    ASSERT_NE(window, nullptr) << error;
    window->AddBoard(std::make_unique<carrom::CarromBoardModel>(layout));
    // The screen turns the window to portrait; the X server takes a moment to apply it (longer on
    // a loaded machine), and the frame after that is the first drawn at the new size.
    for (int i = 0; i < 2000 && (i < 4 || window->width() != c.w || window->height() != c.h); ++i) {
      app.Frame();
      SDL_Delay(5);
    }
    for (int i = 0; i < 3; ++i) app.Frame();
    EXPECT_EQ(app.screen().targetFrameRate, 30);
    auto shot = Shoot(*window);
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->width, c.w);
    ASSERT_EQ(shot->height, c.h);
    const render::OrthoCamera cam(c.halfHeight, c.w, c.h);
    auto at = [&](float x, float y) {
      const auto p = cam.WorldToScreen({x, y});
      return At(*shot, p.x, p.y);
    };
    testsupport::ExpectBoardPixels(*shot, cam, layout, 0, -0.8f);
    const Pixel frame = at(layout.halfSize + 0.2f, 0);
    EXPECT_LT(frame.r, 140) << Show(frame);
    EXPECT_GT(frame.r, frame.b) << Show(frame);
    const auto& pocket = layout.pockets.front();
    const Pixel hole = at(pocket.position.x, pocket.position.y);
    EXPECT_LT(hole.r + hole.g + hole.b, 90) << Show(hole);
  }
}

TEST_F(WindowTest, TypingReachesTheFocusedFieldAndTheListPicksAnOption) {
  engine::App app(clock_);
  app.screen().orientation = engine::Orientation::Portrait;
  engine::ui::InputField* field = nullptr;
  engine::ui::Dropdown* language = nullptr;
  std::vector<int> picked;
  app.RegisterScene("Login", [&](engine::App& a) {
    engine::GameObject* root = a.CreateObject("Login");
    root->rect.size = {720, 1280};
    root->AddComponent<engine::ui::Image>()->tint = {0.06f, 0.08f, 0.19f, 1};
    engine::GameObject* input = Block(root, "mobileInput", {0.5f, 0.5f}, {0, 200}, {600, 100}, {0.15f, 0.19f, 0.42f, 1});
    field = input->AddComponent<engine::ui::InputField>();
    field->contentType = engine::ui::ContentType::IntegerNumber;
    field->placeholder = "Mobile number";
    engine::GameObject* list = Block(root, "language", {0.5f, 0.5f}, {0, 0}, {600, 100}, {0.15f, 0.19f, 0.42f, 1});
    language = list->AddComponent<engine::ui::Dropdown>();
    language->options = {"English", "\xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\x82\xE0\xA4\xA6\xE0\xA5\x80",
                         "\xE0\xA6\xAC\xE0\xA6\xBE\xE0\xA6\x82\xE0\xA6\xB2\xE0\xA6\xBE"};
    language->onValueChanged.AddListener([&](int v) { picked.push_back(v); });
  });
  app.LoadScene("Login");
  std::string error;
  auto window = render::Window::Open(app, {}, error);  // 540x960
  ASSERT_NE(window, nullptr) << error;
  app.Frame();
  const float k = 540.0f / 720;
  auto frames = [&] {
    for (int i = 0; i < 3; ++i) app.Frame();
  };
  // y of a layout point (from the window's centre, up) in SDL's top-down pixels.
  auto down = [&](float layoutY) { return static_cast<int>(480 - layoutY * k); };

  PushText("5");  // nothing focused yet: goes nowhere
  frames();
  EXPECT_EQ(field->text(), "");
  Tap(270, down(200));
  frames();
  PushText("9");
  PushText("8");  // two keys in one frame both count
  PushText("x");  // filtered by the field's content type
  PushText("7");
  frames();
  EXPECT_EQ(field->text(), "987");
  PushKey(SDLK_BACKSPACE);
  frames();
  EXPECT_EQ(field->text(), "98");
  auto shot = Shoot(*window);
  ASSERT_NE(shot, nullptr);
  const Pixel fieldColour = At(*shot, 500, 480 + 200 * k);
  EXPECT_GT(CountDifferent(*shot, 60, 480 + 200 * k - 30, 150, 60, fieldColour), 80) << "the typed digits";

  // The list opens below the field on a tap; a tap on its second row picks that option.
  Tap(270, down(0));
  frames();
  shot = Shoot(*window);
  ASSERT_NE(shot, nullptr);
  const float rowH = 100 * k * 0.9f;
  const float listTop = 480 - 50 * k;  // the field's bottom edge, y up
  const Pixel backdrop = At(*shot, 20, 100);
  EXPECT_GT(CountDifferent(*shot, 60, listTop - 3 * rowH, 420, 3 * rowH, backdrop), 2000) << "the open list";
  Tap(270, static_cast<int>(960 - (listTop - 1.5f * rowH)));
  frames();
  EXPECT_EQ(language->value(), 1);
  EXPECT_EQ(picked, std::vector<int>{1});
  // Closed again: a tap where the list was reaches nothing.
  Tap(270, static_cast<int>(960 - (listTop - 2.5f * rowH)));
  frames();
  EXPECT_EQ(language->value(), 1);
}

}  // namespace

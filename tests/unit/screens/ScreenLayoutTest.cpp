// Every screen and panel laid out at 9:16, 9:18 and 9:20 in the orientation the screen asks for:
// no two sibling texts or controls overlap and none leaves the window (from the computed rects).
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "boardgames/GameUIManager.h"
#include "boardgames/MatchWinManager.h"
#include "carrom/CarromLayout.h"
#include "carrom/CarromScreen.h"
#include "carrom/MasterStrikeManager.h"
#include "core/CoreObjects.h"
#include "core/BuildContent.h"
#include "core/DataManager.h"
#include "core/LocalizationManager.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/os/RecordingOsServices.h"
#include "engine/runtime/App.h"
#include "engine/store/MemoryPreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "lobby/LobbyScreens.h"
#include "lobby/CouponData.h"
#include "lobby/MainMenuManager.h"
#include "lobby/Tour_Data.h"
#include "lobby/CashFreeManage.h"
#include "lobby/TransactionsPanel.h"
#include "lobby/WithdrawListPanel.h"
#include "render/Fonts.h"
#include "render/OverlayMirror.h"
#include "render/QrCode.h"
#include "render/Sprites.h"
#include "render/TextDraw.h"
#include "render/UiLayout.h"
#include "rewards/GiftScreen.h"
#include "rewards/RewardPanels.h"
#include "rewards/RewardPanelsInternal.h"
#include "rewards/SpinManager.h"
#include "social/SocialPanels.h"

namespace {

using render::PixelRect;
using render::UiItem;
using render::Vec2;

bool IsControl(const engine::GameObject& n) {
  return n.GetComponent<engine::ui::Text>() || n.GetComponent<engine::ui::Button>() ||
         n.GetComponent<engine::ui::InputField>() || n.GetComponent<engine::ui::Dropdown>();
}
bool IsButton(const engine::GameObject& n) {
  return n.GetComponent<engine::ui::Button>() || n.GetComponent<engine::ui::InputField>() ||
         n.GetComponent<engine::ui::Dropdown>();
}

constexpr float kSlack = 1.0f;  // pixels of rounding allowed at every edge

float Overlap(float a0, float a1, float b0, float b1) { return std::min(a1, b1) - std::max(a0, b0); }
bool Overlaps(const PixelRect& a, const PixelRect& b) {
  return Overlap(a.x, a.x + a.w, b.x, b.x + b.w) > kSlack && Overlap(a.y, a.y + a.h, b.y, b.y + b.h) > kSlack;
}
bool Inside(const PixelRect& in, const PixelRect& out) {
  return in.x >= out.x - kSlack && in.y >= out.y - kSlack && in.x + in.w <= out.x + out.w + kSlack &&
         in.y + in.h <= out.y + out.h + kSlack;
}
std::string Show(const PixelRect& r) {
  return "[" + std::to_string(int(r.x)) + "," + std::to_string(int(r.y)) + " " + std::to_string(int(r.w)) + "x" +
         std::to_string(int(r.h)) + "]";
}
std::string PathOf(const engine::GameObject* n) {
  std::string p = n->name();
  for (auto* up = n->parent(); up != nullptr; up = up->parent()) p = up->name() + "/" + p;
  return p;
}

// The fonts the window draws with, opened once per script and pixel size.
class Fonts {
 public:
  Fonts() {
    ok_ = TTF_Init() == 0;
    if (ok_) fonts_ = std::make_unique<render::TextFonts>();
  }
  ~Fonts() {
    fonts_.reset();
    if (ok_) TTF_Quit();
  }
  // The size of the text as the window draws it: one line when it fits `wrap` pixels, else
  // wrapped at that width. {0, 0} when no font opens.
  std::pair<int, int> Extent(const std::string& text, float px, bool bold, int wrap) {
    if (!fonts_) return {0, 0};
    const SDL_Point p = render::TextExtent(*fonts_, text, std::max(1, static_cast<int>(std::lround(px))), bold, wrap);
    return {p.x, p.y};
  }

 private:
  bool ok_ = false;
  std::unique_ptr<render::TextFonts> fonts_;
};

Fonts& SharedFonts() {
  static Fonts fonts;
  return fonts;
}

// ---- how readable a text is over what is drawn under it

struct Colour {
  float r = 0, g = 0, b = 0, a = 1;
};

// The colour a picture slot paints at a window point (straight alpha): its sprite's pixel there,
// as the window fits the sprite, times the tint; nothing outside the picture.
std::optional<Colour> PaintAt(const UiItem& it, Vec2 p) {
  const auto* img = it.node->GetComponent<engine::ui::Image>();
  if (img == nullptr || img->fillAmount < 1) return std::nullopt;
  PixelRect r = it.rect;
  const engine::Sprite* s = img->sprite.get();
  if (s && img->preserveAspect && s->height > 0 && r.h > 0) {
    const float sa = static_cast<float>(s->width) / s->height;
    if (r.w / r.h > sa) r = {r.x + (r.w - r.h * sa) / 2, r.y, r.h * sa, r.h};
    else r = {r.x, r.y + (r.h - r.w / sa) / 2, r.w, r.w / sa};
  }
  if (!r.Contains(p) || r.w <= 0 || r.h <= 0) return std::nullopt;
  Colour c{img->tint.r, img->tint.g, img->tint.b, img->tint.a};
  if (s && s->width > 0 && s->height > 0 && s->rgba.size() >= std::size_t(s->width) * s->height * 4) {
    const int x = std::clamp(static_cast<int>((p.x - r.x) / r.w * s->width), 0, s->width - 1);
    const int y = std::clamp(static_cast<int>((1 - (p.y - r.y) / r.h) * s->height), 0, s->height - 1);
    const std::uint8_t* px = &s->rgba[(std::size_t(y) * s->width + x) * 4];
    c = {c.r * px[0] / 255.0f, c.g * px[1] / 255.0f, c.b * px[2] / 255.0f, c.a * px[3] / 255.0f};
  }
  return c;
}

Colour Over(Colour top, Colour under) {
  return {top.r * top.a + under.r * (1 - top.a), top.g * top.a + under.g * (1 - top.a),
          top.b * top.a + under.b * (1 - top.a), 1};
}

float Luminance(Colour c) {
  auto lin = [](float v) { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
  return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}

// The contrast ratio of a text of `colour` drawn over the pictures painted before it (and its own
// field's), averaged over the middle of its box; the window is black under everything.
bool Under(const engine::GameObject* n, const engine::GameObject* up) {
  for (; n != nullptr; n = n->parent())
    if (n == up) return true;
  return false;
}

// With a `panel` put up for the check over a view the player would not see under it, only the
// panel's own pictures and those it is drawn on (its ancestors') count.
float ContrastOver(const std::vector<UiItem>& items, std::size_t text, Colour colour,
                   const engine::GameObject* panel) {
  const PixelRect& r = items[text].rect;
  Colour sum{0, 0, 0, 1};
  int n = 0;
  for (float fx : {0.3f, 0.4f, 0.5f, 0.6f, 0.7f})
    for (float fy : {0.35f, 0.5f, 0.65f}) {
      const Vec2 p{r.x + r.w * fx, r.y + r.h * fy};
      Colour bg{0, 0, 0, 1};
      for (std::size_t j = 0; j <= text; ++j) {
        const engine::GameObject* n = items[j].node;
        if (panel != nullptr && Under(items[text].node, panel) && !Under(n, panel) && !Under(panel, n)) continue;
        if (const auto c = PaintAt(items[j], p)) bg = Over(*c, bg);
      }
      sum.r += bg.r, sum.g += bg.g, sum.b += bg.b;
      ++n;
    }
  const Colour bg{sum.r / n, sum.g / n, sum.b / n, 1};
  const float a = Luminance(Over(colour, bg)), b = Luminance(bg);
  return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f);
}

// Our texts are large (20 px and up) and mostly bold; white on the gold buttons (2.07) is the
// faintest we keep, yellow on a white card (1.4) or dark ink on a dark field (1.3) is not.
constexpr float kReadable = 2.0f;

// A text-only node with nothing to show draws nothing.
bool Blank(const engine::GameObject& n) {
  const auto* t = n.GetComponent<engine::ui::Text>();
  return t && t->text.empty() && !IsButton(n);
}

// The nearest node both lie under (either may be it); null across roots.
const engine::GameObject* CommonAncestor(const engine::GameObject* a, const engine::GameObject* b) {
  for (const engine::GameObject* x = a; x != nullptr; x = x->parent())
    for (const engine::GameObject* y = b; y != nullptr; y = y->parent())
      if (x == y) return x;
  return nullptr;
}

// A game tile's art must stay inside the tile's frame. Just inside the frame each edge is the
// card's own colour, changing slowly along it; art drawn past the edge shows there as a jump.
// The edge it is cut at, or empty.
std::string CutEdge(const UiItem& it) {
  const auto* img = it.node->GetComponent<engine::ui::Image>();
  const engine::Sprite* s = img ? img->sprite.get() : nullptr;
  if (s == nullptr || s->name.rfind("tiles/", 0) != 0 || s->width < 80 || s->height < 80) return {};
  if (s->rgba.size() < std::size_t(s->width) * s->height * 4) return {};
  auto px = [&](int x, int y) { return &s->rgba[(std::size_t(y) * s->width + x) * 4]; };
  auto jumps = [&](int x0, int y0, int dx, int dy, int n) {
    for (int k = 1; k < n; ++k) {
      const std::uint8_t* p = px(x0 + dx * (k - 1), y0 + dy * (k - 1));
      const std::uint8_t* q = px(x0 + dx * k, y0 + dy * k);
      for (int c = 0; c < 4; ++c)
        if (std::abs(int(p[c]) - int(q[c])) > 48) return true;
    }
    return false;
  };
  const int in = 6, corner = 28, w = s->width, h = s->height;
  if (jumps(w - in, corner, 0, 1, h - 2 * corner)) return "right";
  if (jumps(in - 1, corner, 0, 1, h - 2 * corner)) return "left";
  if (jumps(corner, in - 1, 1, 0, w - 2 * corner)) return "top";
  if (jumps(corner, h - in, 1, 0, w - 2 * corner)) return "bottom";
  return {};
}

// The faults of one laid-out window, one line each.
// `asSeen`: the screen as a player sees it, not with a hidden `panel` put up over it for the
// check, so controls of two groups that overlap are a fault too.
std::vector<std::string> Faults(const std::vector<UiItem>& items, int w, int h, bool asSeen,
                                const engine::GameObject* panel) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto* t = items[i].node->GetComponent<engine::ui::Text>();
    if (t == nullptr || items[i].rect.w <= 0 || items[i].rect.h <= 0) continue;
    const auto* field = items[i].node->GetComponent<engine::ui::InputField>();
    // A field is checked with the text a player types into it.
    if (t->text.empty() && field == nullptr) continue;
    if (const auto* b = items[i].node->GetComponent<engine::ui::Button>(); b && !b->interactable) continue;
    const float ratio = ContrastOver(items, i, {t->color.r, t->color.g, t->color.b, t->color.a}, panel);
    if (ratio < kReadable)
      out.push_back(PathOf(items[i].node) + " \"" + t->text + "\" is hard to read: contrast " +
                    std::to_string(ratio).substr(0, 4) + " over what is under it");
  }
  const PixelRect window{0, 0, float(w), float(h)};
  for (std::size_t i = 0; i < items.size(); ++i) {
    const UiItem& a = items[i];
    if (!IsControl(*a.node) || a.rect.w <= 0 || a.rect.h <= 0) continue;
    // A text drawn taller or wider than its box spills over its neighbours or is cut.
    if (const auto* t = a.node->GetComponent<engine::ui::Text>(); t && !t->text.empty() && !a.node->GetComponent<engine::ui::InputField>()) {
      const auto [tw, th] = SharedFonts().Extent(t->text, t->fontSize * a.unitsToPixels, t->bold,
                                                 std::max(1, static_cast<int>(std::floor(a.rect.w))));
      if (tw > a.rect.w + 2 || th > a.rect.h * 1.1f + 2)
        out.push_back(PathOf(a.node) + " \"" + t->text + "\" needs " + std::to_string(tw) + "x" + std::to_string(th) +
                      " in " + Show(a.rect));
    }
    // Inside a scroll view a row may be scrolled away; it only has to stay within the view's width.
    const PixelRect bounds = a.clipped ? PixelRect{a.clip.x, -1e6f, a.clip.w, 2e6f} : window;
    // Wholly outside is a page of a carousel waiting its turn; cut by the edge is a fault.
    if (!Inside(a.rect, bounds) && Overlaps(a.rect, bounds))
      out.push_back(PathOf(a.node) + " " + Show(a.rect) + " leaves " + Show(bounds));
    // Controls of two different groups of one view drawn over each other with nothing opaque
    // between them: a row laid over the tiles of another. A popup's own panel covers what it hides.
    for (std::size_t j = i + 1; j < items.size() && asSeen && !a.clipped && !Blank(*a.node); ++j) {
      const UiItem& b = items[j];
      if (b.clipped || b.node->parent() == a.node->parent() || !IsControl(*b.node) || Blank(*b.node) ||
          !Overlaps(a.rect, b.rect))
        continue;
      // Within one view of a screen: panels shown over a whole screen are checked on their own.
      const engine::GameObject* common = CommonAncestor(a.node, b.node);
      // Panels of the overlay layer ("parentObj") are popups stacked on each other by design.
      if (common == nullptr || common == a.node || common == b.node || common->parent() == nullptr ||
          common->name() == "parentObj")
        continue;
      const PixelRect both = a.rect.Intersect(b.rect);
      const Vec2 mid{both.x + both.w / 2, both.y + both.h / 2};
      bool covered = false;
      for (std::size_t k = i + 1; k <= j && !covered; ++k)
        if (const auto c = PaintAt(items[k], mid)) covered = c->a >= 0.75f && k != j;  // a popup's dimming counts
      if (!covered)
        out.push_back(PathOf(a.node) + " " + Show(a.rect) + " lies under " + PathOf(b.node) + " " + Show(b.rect));
    }
    if (const std::string cut = CutEdge(a); !cut.empty())
      out.push_back(PathOf(a.node) + ": its picture is cut off at the " + cut + " edge");
    for (std::size_t j = i + 1; j < items.size(); ++j) {
      const UiItem& b = items[j];
      if (b.node->parent() != a.node->parent() || !IsControl(*b.node) || !Overlaps(a.rect, b.rect)) continue;
      // A caption lying wholly on a control beside it is that control's label.
      const bool caption = IsButton(*a.node) != IsButton(*b.node) &&
                           (IsButton(*a.node) ? Inside(b.rect, a.rect) : Inside(a.rect, b.rect));
      if (!caption)
        out.push_back(PathOf(a.node) + " " + Show(a.rect) + " overlaps " + b.node->name() + " " + Show(b.rect));
    }
  }
  return out;
}

struct Shape {
  const char* name;
  int shortSide, longSide;
};
const Shape kShapes[] = {{"9:16", 540, 960}, {"9:18", 540, 1080}, {"9:20", 540, 1200}};

// A headless client with the lobby screens, the carrom screen and the result panel; no network.
struct Screens {
  engine::RecordingAudioBackend audio;
  engine::MemoryPreferenceStore prefs;
  engine::ManualClock clock;
  std::unique_ptr<engine::App> app;
  std::unique_ptr<engine::RecordingOsServices> os;
  engine::ui::LayoutLibrary layouts;
  render::AssetSprites sprites{engine::ui::AssetDir()};

  Screens() {
    app = std::make_unique<engine::App>(clock);
    os = std::make_unique<engine::RecordingOsServices>(app->mainQueue());
    layouts.SetSpriteResolver([this](const std::string& name) { return sprites.Get(name); });
    lobby::LobbyScreensDef def;
    def.qrCode = [](const std::string& address) { return render::QrCodeSprite(address); };
    def.layouts = &layouts;
    def.os = os.get();
    def.longLived = [this](engine::App& a) { core::CreateCoreObjects(a, Core()); };
    def.states = {"Maharashtra", "West Bengal"};
    def.secondsOfDay = [] { return 12 * 3600 + 30; };
    def.panels.Merge(social::SocialPanels({}));
    def.panels.Merge(rewards::RewardPanels({}));
    lobby::RegisterLobbyScreens(*app, def);
    app->RegisterScene("Carrom", [this](engine::App& a) {
      core::CreateCoreObjects(a, Core());
      carrom::CarromScreenConfig config;
      carrom::LoadCarromLayout(carrom::DefaultCarromLayoutPath(), config.layout);
      config.opponentIsComputer = true;  // its label shows over the board too
      render::CreateOverlay(a, layouts, "CarromHud", "Carrom");
      engine::GameObject* result = boardgames::CreateMatchWinPanel(a, layouts, {});
      config.showResult = [result] { result->SetActive(true); };
      render::CreateOverlayUnder(*result, layouts, "CarromCurtain", "Carrom");
      carrom::CreateCarromScreen(a, std::move(config));
    });
    app->RegisterScene(carrom::kMasterStrikeScreen, [this](engine::App& a) {
      core::CreateCoreObjects(a, Core());
      carrom::MasterStrikeConfig config;
      carrom::LoadCarromLayout(carrom::DefaultCarromLayoutPath(), config.layout);
      config.prefs = &prefs;
      carrom::CreateMasterStrikeScreen(a, layouts, std::move(config));
    });
    // The board-game frame over an empty match screen.
    app->RegisterScene("GameShell", [this](engine::App& a) {
      core::CreateCoreObjects(a, Core());
      a.CreateObject("Snake");
      boardgames::GameShellConfig c;
      c.gameName = "Snake";
      c.rulesLayout = shellRules;
      boardgames::CreateGameShell(a, layouts, c, {});
    });
  }
  std::string shellRules;
  ~Screens() { app.reset(); }
  core::CoreServices Core() { return {&prefs, nullptr, &audio, nullptr, engine::ui::AssetDir(), &layouts, {}}; }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      clock.Advance(1.0 / 60);
      app->Frame();
    }
  }
  // Every fault of the current screen at every shape, each line naming the view and the shape.
  std::vector<std::string> Check(const std::string& view, const engine::GameObject* panel = nullptr) {
    const bool asSeen = panel == nullptr;
    std::vector<std::string> all;
    const bool portrait = engine::IsPortrait(app->screen().orientation);
    for (const Shape& s : kShapes) {
      const int w = portrait ? s.shortSide : s.longSide, h = portrait ? s.longSide : s.shortSide;
      std::vector<UiItem> items;
      for (const auto& root : app->roots()) {
        // Drawn by the board view in world units.
        if (root->name() == "Carrom" || root->name() == carrom::kMasterStrikeScreen) continue;
        render::LayoutRoot(*root, w, h, items);
      }
      for (auto& f : Faults(items, w, h, asSeen, panel)) all.push_back(view + " at " + s.name + ": " + f);
    }
    return all;
  }
  // The view as loaded, then each hidden panel under `parent` shown on its own.
  void CheckPanels(const std::string& view, const std::string& parent, std::vector<std::string>& faults) {
    for (auto& f : Check(view)) faults.push_back(f);
    engine::GameObject* p = app->Find(parent);
    ASSERT_NE(p, nullptr) << parent;
    for (std::size_t i = 0; i < p->childCount(); ++i) {
      engine::GameObject* panel = p->GetChild(i);
      if (panel->activeSelf() || IsControl(*panel)) continue;
      panel->SetActive(true);
      for (auto& f : Check(view + "/" + panel->name(), panel)) faults.push_back(f);
      panel->SetActive(false);
    }
  }
};

// Rows of `templ` under `parent` with the longest texts they are given, as the lists build them.
void FillRows(Screens& s, const std::string& parent, const char* templ, int rows,
              const std::map<std::string, std::string>& texts, float step) {
  engine::GameObject* p = s.app->Find(parent);
  ASSERT_NE(p, nullptr) << parent;
  for (int i = 0; i < rows; ++i) {
    auto* row = s.layouts.Instantiate(templ, p);
    ASSERT_NE(row, nullptr) << templ;
    row->rect.anchorMin = row->rect.anchorMax = {0.5f, 1};
    row->rect.pivot = {0.5f, 1};
    row->rect.anchoredPosition = {0, -step * static_cast<float>(i)};
    for (const auto& [path, text] : texts)
      if (auto* t = row->Find(path) ? row->Find(path)->GetComponent<engine::ui::Text>() : nullptr) t->text = text;
  }
  p->rect.size.y = step * static_cast<float>(rows);
}

// Every panel the lobby opens from other folders, filled with long texts, then closed again.
void CheckLobbyPanels(Screens& s, std::vector<std::string>& faults) {
  auto* menu = lobby::MainMenuManager::Instance;
  auto each = [&](const char* name, const std::function<void(engine::GameObject*)>& fill) {
    const std::size_t open = menu->screenObj.size();
    menu->OpenNamed(name, name);
    s.Frames(2);
    ASSERT_EQ(menu->screenObj.size(), open + 1) << name << " did not open";
    engine::GameObject* panel = menu->screenObj.back();
    if (fill) fill(panel);
    s.Frames(1);
    s.CheckPanels(std::string("Main/") + name, "Main/parentObj/" + panel->name(), faults);
    menu->ClosePanel(panel);
    s.Frames(1);
  };
  each("Profile", [&](engine::GameObject* p) {
    auto set = [&](const char* path, const char* text) {
      if (auto* t = p->Find(path) ? p->Find(path)->GetComponent<engine::ui::Text>() : nullptr) t->text = text;
    };
    set("statsBox/totalPlayedGameTxt", "\u20B9 123456.75");
    set("statsBox/totalWonPlayedGameTxt", "12345");
    set("referralMsgTxt", "Invalid Refer Code");
    set("otpScreenObj/timerTxt", "29S");
    set("otpScreenObj/errorOTPTxt", "Too many wrong codes, please ask for a new code");
  });
  each("EditProfile", [&](engine::GameObject* p) {
    if (auto* t = p->Find("msg")->GetComponent<engine::ui::Text>())
      t->text = "Please enter a valid DOB in the format DD-MM-YYYY";
    auto* state = p->Find("fields/row_State/stateInput")->GetComponent<engine::ui::Dropdown>();
    state->SetValue(static_cast<int>(state->options.size()) - 1);
    for (auto& o : state->options)
      if (o.size() > state->caption().size()) state->SetValue(static_cast<int>(&o - state->options.data()));
  });
  each("Notifications", [&](engine::GameObject* p) {
    p->Find("scrollObj")->SetActive(true);
    FillRows(s, "Main/parentObj/NotificationListPanel/scrollObj/scrollParent", "panels/NotiBar", 4,
             {{"titleTxt", "Festival Carrom Cup: play the weekend rounds and win a share of the ..."},
              {"middleTitleTxt", "Every match of the festival cup counts towards the weekend table; the top ten "
                                 "players share the prize and a bonus ..."}},
             162);
  });
  each("Leaderboard", [&](engine::GameObject*) {
    FillRows(s, "Main/parentObj/LeaderBoardListPanel/scrollObj/playerDetailsPrefabParent", "panels/LeaderRow", 12,
             {{"position", "20"}, {"name", "Venkataraman S"}, {"balance", "123456.75"}}, 112);
  });
  // The Rewards tab with its calendar; the wheel screen over it; the reward dialog.
  menu->BottomMenuButtons("Rewards");
  s.Frames(2);
  s.CheckPanels("Main/rewards", "Main/dailyRewardPanel", faults);
  if (auto* strip = s.app->Find("Main/dailyRewardPanel/dateStrip"); strip && strip->childCount() > 0) {
    auto* box = strip->GetChild(0);
    for (const char* part : {"spinObj", "timerObj", "collectObj"}) box->Find(part)->SetActive(true);
    box->Find("spinObj")->SetActive(false);
    s.CheckPanels("Main/rewards/countdown box", "Main/dailyRewardPanel/dateStrip", faults);
  }
  s.app->Find("Main/spinWheelScreen")->SetActive(true);
  s.Frames(1);
  if (auto* msg = s.app->Find("Main/spinWheelScreen/msgTxt")) msg->GetComponent<engine::ui::Text>()->text =
      "Spin reward already claimed, come back later";
  // Mid-spin: the labels at every angle they pass.
  if (auto* spin = rewards::SpinManager::Instance) {
    (void)spin->wheel->Spin({});
    for (int k = 0; k < 6; ++k) {
      s.Frames(20);
      for (auto& f : s.Check("Main/wheel")) faults.push_back(f);
    }
    while (spin->wheel->spinning()) s.Frames(30);
  }
  s.app->Find("Main/spinWheelScreen")->SetActive(false);
  rewards::OpenRewardDialog(5);
  s.Frames(1);
  s.CheckPanels("Main/spin dialog", "Main/parentObj/SpinDialogPanel", faults);
  menu->ClosePanel(menu->screenObj.back());
  menu->BottomMenuButtons("Home");
  s.Frames(1);
  each("RankList", [&](engine::GameObject* p) {
    p->Find("scrollObj")->SetActive(true);
    FillRows(s, "Main/parentObj/RankListPanel/scrollObj/scrollParent", "panels/RankBar", 10,
             {{"position", "10"}, {"name", "Venkataraman Subramaniam"}}, 112);
  });
}

// The same walk in each interface language: Hindi and Bengali texts run longer and taller.
class ScreenLayout : public ::testing::TestWithParam<const char*> {};

TEST_P(ScreenLayout, EveryScreenFitsEveryPhoneShapeWithoutOverlaps) {
  Screens s;
  s.prefs.SetString("SelectedLanguage", GetParam());
  std::vector<std::string> faults;
  struct Expect {
    const char* screen;
    bool portrait;
  };
  for (const Expect& e : {Expect{"Studio", true}, Expect{"Splash", true}, Expect{"Login", true},
                          Expect{"Main", true}, Expect{"Carrom", true}, Expect{"MasterStrike", true}}) {
    s.app->LoadScene(e.screen);
    s.Frames(3);
    ASSERT_EQ(s.app->sceneName(), e.screen);
    EXPECT_EQ(engine::IsPortrait(s.app->screen().orientation), e.portrait) << e.screen;
    s.CheckPanels(e.screen, e.screen, faults);
    if (std::string(e.screen) == "Main") {
      // The tournament cards of a catalogue, then the waiting room over them.
      auto* menu = lobby::MainMenuManager::Instance;
      ASSERT_NE(menu, nullptr);
      // A long name and large balances in the header and the wallet.
      auto& p = core::DataManager::Instance->playerData;
      p.firstName = "Venkataraman";
      p.lastName = "Subramaniam";
      p.email = "venkataraman.subramaniam@example.in";
      p.balance = "123456.75";
      p.deposit = "100000.5";
      p.winings = "20456.25";
      p.bonus = "3000";
      menu->TopBarDataSet();
      s.Frames(1);
      s.CheckPanels("Main/filled", "Main", faults);
      menu->tournamentData = lobby::ParseTournaments(nlohmann::json::parse(R"([
        {"_id":"a1","name":"Free Carrom","gameType":"Carrom","mode":"1","betAmount":0,"bonusAmountDeduction":0,
         "players":"2","winner":"1","winnerRow":[0],"time":"3","complexity":"1","interval":"2","bot":true,
         "active":true,"pointValue":"0","createdAt":"2026-12-23T00:00:00.000Z","__v":0},
        {"_id":"a2","name":"Carrom Championship Weekly","gameType":"Carrom","mode":"1","betAmount":2500,
         "bonusAmountDeduction":500,"players":"2","winner":"1","winnerRow":[45000],"time":"10","complexity":"3",
         "interval":"15","bot":true,"active":true,"pointValue":"0","createdAt":"2026-12-23T00:00:00.000Z","__v":0}])"));
      // The home view with its recent-games row filled, then the mode list with its boxes.
      auto* dm = core::DataManager::Instance;
      dm->SetRecent1("Carrom");
      dm->SetRecent2("Snake");
      dm->SetRecent3("Ludo");
      dm->SetRecent4("Rummy");
      menu->ManageRecent();
      s.Frames(1);
      for (auto& f : s.Check("Main/recent games")) faults.push_back(f);
      menu->Home_CenterButton_Click(1);
      s.Frames(2);
      for (auto& f : s.Check("Main/mode list")) faults.push_back(f);
      menu->GameButtonClick("Carrom");
      s.Frames(2);
      ASSERT_EQ(menu->tour_Datas.size(), 2u);
      // Every text a card shows was written where the card controller writes it.
      std::function<void(const engine::GameObject&)> filled = [&](const engine::GameObject& n) {
        if (const auto* t = n.GetComponent<engine::ui::Text>()) {
          EXPECT_FALSE(t->text.empty()) << PathOf(&n) << " stays empty";
        }
        for (std::size_t i = 0; i < n.childCount(); ++i) filled(*n.GetChild(i));
      };
      for (const auto* card : menu->tour_Datas) filled(*card->gameObject());
      for (auto& f : s.Check("Main/tournaments")) faults.push_back(f);
      menu->OpenTournamentLoadScreen();
      s.Frames(2);
      s.CheckPanels("Main/waiting", "Main/parentObj", faults);
      while (!menu->screenObj.empty()) menu->ClosePanel(menu->screenObj.back());
      s.Frames(1);
      // The wallet's panels, one at a time, with long figures in their rows.
      menu->OpenTransactionsPanel();
      s.Frames(1);
      ASSERT_NE(lobby::TransactionsPanel::Instance, nullptr);
      lobby::TransactionsPanel::Instance->Fill(nlohmann::json::parse(R"({"success":true,"data":[
        {"_id":"t1","amount":"100000.75","transactionType":"credit","logType":"deposit","note":"Add Money",
         "paymentStatus":"SUCCESS","createdAt":"2026-12-23T10:20:30.123Z"},
        {"_id":"t2","amount":2500,"transactionType":"debit","logType":"withdraw","note":"Bank withdraw request",
         "paymentStatus":"PROCESSING","createdAt":"2026-12-23T10:20:30.123Z"}]})"));
      s.Frames(1);
      s.CheckPanels("Main/transactions", "Main/parentObj/TransactionsPanel", faults);
      while (!menu->screenObj.empty()) menu->ClosePanel(menu->screenObj.back());
      s.Frames(1);
      menu->OpenKYCPanel();
      s.Frames(1);
      s.CheckPanels("Main/kyc", "Main/parentObj/KYCVerification", faults);
      while (!menu->screenObj.empty()) menu->ClosePanel(menu->screenObj.back());
      s.Frames(1);
      menu->OpenWithdrawPanel();
      s.Frames(1);
      s.CheckPanels("Main/withdraw", "Main/parentObj/Withdraw", faults);
      s.CheckPanels("Main/withdraw", "Main/parentObj/Withdraw/rupeeView", faults);
      for (int m : {1, 2}) {
        menu->OpenWithdrawError(m);
        s.Frames(1);
        for (auto& f : s.Check("Main/withdraw prompt " + std::to_string(m))) faults.push_back(f);
        menu->ClosePanel(menu->screenObj.back());
        s.Frames(1);
      }
      menu->OpenWithdrawListPanel();
      s.Frames(1);
      ASSERT_NE(lobby::WithdrawListPanel::Instance, nullptr);
      lobby::WithdrawListPanel::Instance->Fill(nlohmann::json::parse(R"({"success":true,"data":[
        {"_id":"t2","amount":100000,"transactionType":"debit","logType":"withdraw","note":"Bank withdraw request",
         "paymentStatus":"PROCESSING","createdAt":"2026-12-23T10:20:30.123Z"}]})"));
      s.Frames(1);
      s.CheckPanels("Main/withdrawals", "Main/parentObj/WithdrawListPanel", faults);
      while (!menu->screenObj.empty()) menu->ClosePanel(menu->screenObj.back());
      s.Frames(1);
      CheckLobbyPanels(s, faults);
      // The page panel with the longest of the build's pages.
      core::LoadHelpAndPages(*core::DataManager::Instance, engine::ui::AssetDir());
      menu->Setting_Sub_ButtonClick(8);
      s.Frames(1);
      s.CheckPanels("Main/page", "Main/parentObj/PagePanel", faults);
      while (!menu->screenObj.empty()) menu->ClosePanel(menu->screenObj.back());
      s.Frames(1);
      // The offers with long coupon rows, one marked applied.
      menu->couponDatas = lobby::ParseCoupons(nlohmann::json::parse(R"([
        {"_id":"c1","name":"FESTIVALBONANZA","minAmount":100,"maxAmount":50000,"couponAmount":12345.5,"active":true,"showToAll":true},
        {"_id":"c2","name":"WELCOME50","minAmount":10000,"maxAmount":99999,"couponAmount":49.5,"active":true,"showToAll":true}])"));
      menu->GenerateCoupon(100);
      s.Frames(1);
      if (auto* mark = s.app->Find("Main/parentObj/CouponListPanel/scrollObj/scrollParent/coupon0/applied")) mark->SetActive(true);
      s.CheckPanels("Main/offers", "Main/parentObj/CouponListPanel", faults);
      while (!menu->screenObj.empty()) menu->ClosePanel(menu->screenObj.back());
      // The referral-code dialog with its longest message, and the thank-you panel of a vote.
      menu->Generate_Reffer();
      s.Frames(1);
      s.app->Find("Main/parentObj/RefferalPanel/msgTextRefer")->GetComponent<engine::ui::Text>()->text =
          "You cannot use your own referral code";
      s.CheckPanels("Main/referral code", "Main/parentObj/RefferalPanel", faults);
      while (!menu->screenObj.empty()) menu->ClosePanel(menu->screenObj.back());
      if (auto* thanks = menu->OpenPanel("panels/VoteCompletePanel")) {
        s.Frames(1);
        s.CheckPanels("Main/vote thanks", "Main/parentObj/VoteCompletePanel", faults);
        menu->ClosePanel(thanks);
      }
      // The home view with a row of polls, one voted.
      menu->BottomMenuButtons("Home");
      core::DataManager::Instance->SetPollData(":p1");  // one of them voted
      menu->BuildPolls(nlohmann::json::parse(R"([{"_id":"p1","imageUrl":""},{"_id":"p2","imageUrl":""},{"_id":"p3","imageUrl":""}])"));
      s.Frames(1);
      for (auto& f : s.Check("Main/polls")) faults.push_back(f);
      // The home banner row with its arrows, then with its notice when there is no banner.
      const auto banners = nlohmann::json::parse(R"([{"status":"active","location":"HOME","url":"","imageUrl":""},
        {"status":"active","location":"HOME","url":"","imageUrl":""},{"status":"active","location":"GAME","url":"","imageUrl":""},
        {"status":"active","location":"GAME","url":"","imageUrl":""}])");
      // The home view as the Home tab shows it, without the tournament screen left open above it.
      auto* tournaments = s.app->Find("Main/tournamentSecondObj");
      const bool tournamentsShown = tournaments && tournaments->activeSelf();
      if (tournaments) tournaments->SetActive(false);
      menu->BuildHomeBanners(banners, true);
      s.Frames(1);
      for (auto& f : s.Check("Main/home banners")) faults.push_back(f);
      menu->BuildHomeBanners(nlohmann::json::array(), true);
      s.Frames(1);
      for (auto& f : s.Check("Main/no home banner")) faults.push_back(f);
      if (tournaments) tournaments->SetActive(tournamentsShown);
      // The referral tab with reward rows.
      menu->BottomMenuButtons("Referrals");
      s.Frames(1);
      FillRows(s, "Main/referralObj/referalScroll/referalLobbyParent", "panels/referalBox", 4,
               {{"name", "Venkataraman Subramaniam"}, {"date", "31-12-2026 23:59"}, {"amount", "\u20B9 12345.5"}}, 110);
      s.app->Find("Main/referralObj/referalObject")->SetActive(false);
      s.app->Find("Main/referralObj/referTotalRewardEarnTxt")->GetComponent<engine::ui::Text>()->text = "\u20B9 123456.75";
      menu->BuildReferBanners(banners);
      s.Frames(1);
      for (auto& f : s.Check("Main/referrals")) faults.push_back(f);
      menu->BuildReferBanners(nlohmann::json::array());
      s.Frames(1);
      for (auto& f : s.Check("Main/referrals without banners")) faults.push_back(f);
      menu->BottomMenuButtons("Home");
      s.Frames(1);
      // The language panel and the settings dialog over the settings list.
      menu->Account_Setting_ButtonClick();
      menu->LanguageSelection();
      s.Frames(2);
      for (auto& f : s.Check("Main/language")) faults.push_back(f);
      menu->ClosePanel(menu->screenObj.back());
      menu->Open_Setting_Setting_ButtonClick();
      s.Frames(2);
      for (auto& f : s.Check("Main/settings dialog")) faults.push_back(f);
      menu->ClosePanel(menu->screenObj.back());
      menu->Setting_Back_ButtonClick();
      s.Frames(1);
      // Support: the help centre, its longest category and answer, the contact panel with a
      // picture and a message, the ticket list and a conversation, the social pages.
      auto* dmc = core::DataManager::Instance;
      auto closeAll = [&] {
        while (!menu->screenObj.empty()) menu->ClosePanel(menu->screenObj.back());
        s.Frames(1);
      };
      menu->OpenHelpCenter();
      s.Frames(1);
      s.CheckPanels("Main/help centre", "Main/parentObj/HelpCenterPanel", faults);
      int longest = 1;
      const std::vector<core::HelpClass>* lists[] = {&dmc->generalAccount_help, &dmc->gamePlay_help, &dmc->bonusPromotion_help,
                                                     &dmc->deposit_help, &dmc->withdrawls_help, &dmc->vipMembership_help,
                                                     &dmc->carron_help};
      for (int n = 1; n <= 7; ++n)
        if (lists[n - 1]->size() > lists[longest - 1]->size()) longest = n;
      menu->GenerateSubHelpCenterPanel(longest);
      s.Frames(1);
      s.CheckPanels("Main/help category", "Main/parentObj/SubHelpCenterPanel", faults);
      const core::HelpClass* wordiest = nullptr;
      for (const auto* l : lists)
        for (const auto& q : *l)
          if (wordiest == nullptr || q.answer.size() > wordiest->answer.size()) wordiest = &q;
      if (wordiest) menu->GenerateSubHelpCenterPage("VIP Memebership", wordiest->question, wordiest->answer);
      s.Frames(1);
      s.CheckPanels("Main/help answer", "Main/parentObj/SubHelpCenterPagePanel", faults);
      closeAll();
      menu->GenerateContact();
      s.Frames(1);
      if (auto* contact = s.app->Find("Main/parentObj/ContactUsPanel")) {
        for (const char* part : {"screenShotImg", "shadowImg", "CloseScreenShot"}) contact->Find(part)->SetActive(true);
        contact->Find("message")->GetComponent<engine::ui::Text>()->text = "Too many pictures sent today, please try tomorrow";
        auto* kind = contact->Find("issueType")->GetComponent<engine::ui::Dropdown>();
        for (std::size_t i = 0; i < kind->options.size(); ++i)
          if (kind->options[i].size() > kind->caption().size()) kind->SetValue(static_cast<int>(i));
      }
      s.Frames(1);
      s.CheckPanels("Main/contact", "Main/parentObj/ContactUsPanel", faults);
      closeAll();
      menu->OpenTicketList();
      s.Frames(1);
      s.app->Find("Main/parentObj/TicketListPanel/scrollObj")->SetActive(true);
      FillRows(s, "Main/parentObj/TicketListPanel/scrollObj/scrollParent", "panels/ticketbar", 6,
               {{"subject", "Withdrawal"}, {"description", "My withdrawal of 2500 is still processing after a week ..."},
                {"status/label", "Escalated"}}, 130);
      s.CheckPanels("Main/tickets", "Main/parentObj/TicketListPanel", faults);
      if (auto* status = menu->OpenPanel("panels/TicketStatus")) {
        status->Find("statusTxt")->GetComponent<engine::ui::Text>()->text = "Status : Escalated";
        FillRows(s, "Main/parentObj/TicketStatus/scrollObj/contentObj", "panels/ticketReplayBox", 6,
                 {{"from", "Support"}, {"reply", "Your bonus of 49.5 is on its way; it reaches the wallet within a day."}}, 110);
      }
      s.Frames(1);
      s.CheckPanels("Main/ticket", "Main/parentObj/TicketStatus", faults);
      closeAll();
      menu->OpenSocialPanel();
      s.Frames(1);
      s.CheckPanels("Main/social", "Main/parentObj/SocialProfilePanel", faults);
      closeAll();
      // Deposits: the tab with its payment-mode panel, the overlay panel, the coupon entry, the
      // premium screen, the UPI code, the result popup and the processing notices.
      menu->BottomMenuButtons("AddCash");
      s.Frames(1);
      s.CheckPanels("Main/add cash tab", "Main/addCashPanel", faults);
      s.CheckPanels("Main/add cash tab", "Main/addCashPanel/paymentModePanel", faults);
      s.CheckPanels("Main/add cash tab", "Main/addCashPanel/depositPage", faults);
      menu->OpenAddCashOverlay();
      s.Frames(1);
      s.CheckPanels("Main/add cash", "Main/parentObj/AddCashPanel", faults);
      s.CheckPanels("Main/add cash", "Main/parentObj/AddCashPanel/depositPage", faults);
      s.CheckPanels("Main/add cash", "Main/parentObj/AddCashPanel/depositPage/rupeeView/ApplyButtonClick", faults);
      menu->OpenApplyCouponPanel();
      s.Frames(1);
      for (auto& f : s.Check("Main/coupon")) faults.push_back(f);
      while (!menu->screenObj.empty()) menu->ClosePanel(menu->screenObj.back());
      menu->OpenPremiumPanel();
      s.Frames(1);
      s.CheckPanels("Main/premium", "Main/parentObj/PremiumPanel", faults);
      menu->ClosePanel(menu->screenObj.back());
      menu->ShowUpiCode("upi://pay?pa=vantrelo.sandbox@upi&pn=Vantrelo&am=100.00&cu=INR&tr=order_0123456789abcdef01234567");
      s.Frames(1);
      for (auto& f : s.Check("Main/upi code")) faults.push_back(f);
      menu->ClosePanel(menu->screenObj.back());
      s.Frames(1);
      ASSERT_NE(lobby::CashFreeManage::Instance, nullptr);
      lobby::CashFreeManage::Instance->ShowPopup("Transaction Success", "Transaction Success \n₹100000\nSucessfully loaded");
      s.Frames(1);
      for (auto& f : s.Check("Main/payment popup")) faults.push_back(f);
      lobby::CashFreeManage::Instance->PopUpOkyButtonClick();
      menu->ShowTransactionProcessingPanel();
      s.Frames(1);
      for (auto& f : s.Check("Main/processing")) faults.push_back(f);
      menu->HideTransactionProcessingPanel();
      menu->BottomMenuButtons("Home");
      s.Frames(1);
    }
    if (std::string(e.screen) == carrom::kMasterStrikeScreen) {
      // Every panel with the longest texts the screen writes into it.
      const std::string hud = carrom::kMasterStrikeHud;
      auto set = [&](const std::string& path, const char* text) {
        if (auto* n = s.app->Find(hud + "/" + path)) n->GetComponent<engine::ui::Text>()->text = text;
      };
      for (const char* panel : {"helpPanel", "infoPanel", "earlyAccessPanel", "buyChancePanel"}) {
        set(std::string(panel) + "/maxCoinsText", "50000");
        set(std::string(panel) + "/maxGemsText", "250");
        set(std::string(panel) + "/minCoinsText", "30000");
      }
      set("helpPanel/helpMessage", "Plot all coins using 3 strike");
      set("timerPanel/timerText", "23h 59m 59s");
      set("rewardPanel/rewardMessage", "You have earned 50000 coins");
      s.CheckPanels("MasterStrike/panels", hud, faults);
      // Playing: the markers, the information panel and the buttons its closed panels leave.
      auto view = [&](const char* name, std::initializer_list<const char*> shown) {
        for (const char* panel : {"helpPanel", "timerPanel", "infoPanel", "OpenChancePanel", "OpenEarlyAccessPanel",
                                  "earlyAccessPanel", "buyChancePanel", "rewardPanel", "chanceExtras"})
          s.app->Find(hud + "/" + panel)->SetActive(false);
        for (const char* panel : shown) s.app->Find(hud + "/" + panel)->SetActive(true);
        for (auto& f : s.Check(std::string("MasterStrike/") + name)) faults.push_back(f);
      };
      // As a player sees them together: waiting, playing (with the early-access markers), done.
      view("waiting", {"timerPanel", "earlyAccessPanel"});
      view("waiting, panel closed", {"timerPanel", "OpenEarlyAccessPanel"});
      view("playing", {"infoPanel", "chanceExtras"});
      view("reward", {"OpenChancePanel", "rewardPanel"});
    }
    if (std::string(e.screen) == "Carrom") {
      engine::GameObject* result = s.app->Find("MatchWinManager");
      ASSERT_NE(result, nullptr);
      result->SetActive(true);
      s.Frames(2);
      s.CheckPanels("Carrom/result", "MatchWinManager", faults);
      // The curtain behind the card and the buttons it brings over the top edge.
      s.CheckPanels("Carrom/result/curtain", "MatchWinManager/CarromCurtain", faults);
      s.app->Find("MatchWinManager/CarromCurtain/winScreen")->SetActive(true);
      s.CheckPanels("Carrom/result/curtain", "MatchWinManager/CarromCurtain/winScreen/Curtain", faults);
      s.app->Find("MatchWinManager/CarromCurtain/home")->SetActive(true);
      s.app->Find("MatchWinManager/CarromCurtain/share")->SetActive(true);
      for (auto& f : s.Check("Carrom/result/buttons")) faults.push_back(f);
      result->SetActive(false);
      s.CheckPanels("Carrom/over the board", "CarromHud", faults);
      // Banners that show only in a state of their animation, and the red lines with their texts.
      for (const char* animated : {"CarromHud/foulAnimator", "CarromHud/queenPuckAnimator", "CarromHud/queenPuckAnimatorRight"}) {
        s.app->Find(animated)->SetActive(true);
        s.CheckPanels(std::string("Carrom/") + animated, animated, faults);
      }
      for (const char* line : {"CarromHud/queenRecoverLeft", "CarromHud/queenRecoverRight"})
        s.app->Find(line)->GetComponent<engine::ui::Text>()->text = "Red not recovered";
      s.app->Find("CarromHud/queenRecoverPlayer")->SetActive(true);
      s.app->Find("CarromHud/queenRecoverOpponent")->SetActive(true);
      for (auto& f : s.Check("Carrom/red lines")) faults.push_back(f);
    }
  }
  // The board-game frame over a match screen with each game's rules, and its gift panel.
  for (const char* rules : {"panels/SnakeRules", "panels/FruitRules"}) {
    s.shellRules = rules;
    s.app->LoadScene("GameShell");
    s.Frames(3);
    auto* shell = boardgames::GameUIManager::Instance;
    auto* gifts = rewards::GiftScreen::Instance;
    ASSERT_NE(shell, nullptr) << rules;
    ASSERT_NE(gifts, nullptr) << rules;
    const std::string view = std::string("GameShell ") + rules;
    for (auto& f : s.Check(view)) faults.push_back(f);
    auto panel = [&](const char* name, engine::GameObject* obj) {
      s.Frames(1);
      for (auto& f : s.Check(view + "/" + name, obj)) faults.push_back(f);
      obj->SetActive(false);
    };
    shell->OpenLeaveScreen();
    panel("leave", shell->leaveGameScreenObj);
    shell->OpenSettingScreen();
    panel("settings", shell->settingScreenObj);
    shell->OpenRuleScreen();
    for (std::size_t page = 0; page < shell->ruleSubScreenObj.size(); ++page) {
      s.Frames(1);
      for (auto& f : s.Check(view + "/rules page " + std::to_string(page + 1), shell->ruleScreenObj)) faults.push_back(f);
      shell->Rule_Right_ButtonClick();
    }
    shell->ruleScreenObj->SetActive(false);
    shell->OpenTurnSkip();
    panel("turn skipped", shell->turnSkipScreenObj);
    gifts->GiftButtonHomeClick();
    panel("gifts", gifts->giftScreenObj);
    gifts->OpenMyGift("lemon");
    gifts->OpenOppGift("apple");
    s.Frames(50);
    for (auto& f : s.Check(view + "/gift pop-ups")) faults.push_back(f);
  }
  ASSERT_NE(core::LocalizationManager::Instance, nullptr);
  EXPECT_EQ(core::LocalizationManager::Instance->selectedLanguage, GetParam());
  std::string all;
  for (const auto& f : faults) all += "\n  " + f;
  EXPECT_TRUE(faults.empty()) << faults.size() << " layout faults in " << GetParam() << ":" << all;
}

INSTANTIATE_TEST_SUITE_P(Languages, ScreenLayout, ::testing::Values("English", "Hindi", "Bengali"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace

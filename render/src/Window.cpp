// The SDL window: the one boundary where SDL events become our input and the tree becomes pixels.
#include "render/Window.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "Painter.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "render/Camera.h"
#include "render/Sprites.h"
#include "render/UiLayout.h"

namespace render {

namespace {

using engine::GameObject;
namespace ui = engine::ui;

Rgba ToRgba(const ui::Color& c) { return {c.r, c.g, c.b, c.a}; }
Rgba Times(Rgba a, Rgba b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

const Rgba kBackdrop{0.059f, 0.082f, 0.188f, 1};  // the palette's navy
const Rgba kPressed{0.78f, 0.78f, 0.78f, 1};
const Rgba kDisabled{0.78f, 0.78f, 0.78f, 0.5f};
const Rgba kPlaceholder{0.55f, 0.58f, 0.68f, 1};

// A node pointer that knows when its object has gone.
struct NodeRef {
  GameObject* node = nullptr;
  std::weak_ptr<bool> alive;
  void Set(GameObject* n) {
    node = n;
    alive = n ? n->lifetime().Token() : std::weak_ptr<bool>();
  }
  // The token is tested before the pointer is followed, so a node whose object has gone is not
  // touched. An empty reference has an expired token and also gives null.
  GameObject* get() const {
    auto a = alive.lock();
    return a && *a && node && !node->destroyed() ? node : nullptr;
  }
  void Clear() { Set(nullptr); }
};

bool Interactive(const GameObject& n) {
  return n.GetComponent<ui::Button>() || n.GetComponent<ui::InputField>() || n.GetComponent<ui::Toggle>() ||
         n.GetComponent<ui::Dropdown>();
}

// A picture or a scroll view without a control still stops the pointer, so a panel shields what
// lies beneath it. A bare text does not, and HitTest looks on below it.
bool BlocksPointer(const GameObject& n) {
  return Interactive(n) || n.GetComponent<ui::Image>() || n.GetComponent<ui::ScrollView>();
}

void Align(ui::TextAlign a, TextAlignH& h, TextAlignV& v) {
  // The alignment values run in rows of three, horizontal first: 5 gives column 2 and row 1. The
  // order of all three enums has to keep matching this arithmetic.
  const int i = static_cast<int>(a);
  h = static_cast<TextAlignH>(i % 3);
  v = static_cast<TextAlignV>(i / 3);
}

std::string DropLastChar(const std::string& s) {
  if (s.empty()) return s;
  // Steps back over UTF-8 continuation bytes so that a whole character goes. For "a" followed by a
  // two-byte letter, the index moves from 2 to 1 and "a" remains.
  std::size_t i = s.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
  return s.substr(0, i);
}

std::size_t Utf8Length(const std::string& s) {
  std::size_t n = 0;
  // Counts the bytes that start a character, so a two-byte letter counts once.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

}  // namespace

// Drawing and input share this state: Draw leaves the laid-out items here, and the pointer methods
// search them, so a tap is judged against the picture last drawn.
struct Window::Impl {
  engine::App& app;
  WindowOptions options;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<Painter> painter;
  AssetSprites sprites{ui::AssetDir()};
  std::vector<std::unique_ptr<BoardModel>> boards;
  BoardState boardState;   // refilled every frame (keeps its room)
  // Kept as a member because the installed conversions read it between frames, long after
  // DrawBoard has returned.
  OrthoCamera camera;
  bool conversions = false;  // the pointer's world conversions are installed

  std::vector<UiItem> items;  // what the last frame drew, for hit tests
  // Neither 0 nor 1, so the first FollowSettings always applies a value.
  int vsync = -1;
  bool portrait = false;

  // View state only: what the pointer holds, which field has the keyboard, which list is open.
  NodeRef pressed;
  NodeRef scrolling;
  NodeRef focused;
  NodeRef dropdown;
  // The row's index is the option's index. DrawDropdownList fills this and PointerDown reads it,
  // so a press is matched with the rows last drawn.
  std::vector<PixelRect> dropdownRows;
  Vec2 lastPointer;
  bool pointerDown = false;

  Impl(engine::App& a, WindowOptions o) : app(a), options(std::move(o)) {}

  ~Impl() {
    // The hooks and conversions hold a plain pointer to this object, so they are removed before
    // anything they use is torn down. After that the order is the reverse of creation: the painter
    // and the frame texture need the renderer, and the renderer needs the window. The null checks
    // matter because Open also ends here when it fails halfway.
    app.SetInputHook(nullptr);
    app.SetRenderHook(nullptr);
    app.input().SetScreenToWorld(nullptr);
    app.input().SetWorldToScreen(nullptr);
    if (SDL_IsTextInputActive()) SDL_StopTextInput();
    painter.reset();
    if (frame) SDL_DestroyTexture(frame);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    TTF_Quit();
    IMG_Quit();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  void Output(int& w, int& h) const {
    // The answer is in output pixels, which can outnumber window units on high-density displays.
    // The window size is used when the renderer cannot tell.
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0) SDL_GetWindowSize(window, &w, &h);
  }

  // Follows the game's orientation and frame-rate settings.
  void FollowSettings() {
    const bool wantPortrait = engine::IsPortrait(app.screen().orientation);
    if (wantPortrait != portrait) {
      portrait = wantPortrait;
      // The options give the portrait size; landscape uses the same two numbers swapped.
      const int a = options.portraitWidth, b = options.portraitHeight;
      SDL_SetWindowSize(window, portrait ? a : b, portrait ? b : a);
    }
    // A fixed rate (a match screen's) is paced by the loop; otherwise the display's.
    const int want = app.screen().targetFrameRate > 0 ? 0 : 1;
    if (want != vsync) {
      vsync = want;
      SDL_RenderSetVSync(renderer, want);
    }
    // A resize reaches the renderer through the event queue; take it in now, and draw over
    // the whole output even if the size event has not been seen yet.
    SDL_PumpEvents();
    SDL_RenderSetViewport(renderer, nullptr);
    int w = 0, h = 0;
    Output(w, h);
    // The game is told the size in output pixels, the same units that the layout and the pointer
    // positions use.
    app.screen().width = w;
    app.screen().height = h;
  }

  // ------------------------------------------------------------------ drawing

  const BoardModel* ActiveBoard() const {
    // The first board added whose root exists and is active wins, so the order of the AddBoard
    // calls is the order of precedence.
    for (const auto& b : boards)
      if (const GameObject* root = app.FindRoot(b->RootName()); root && root->activeSelf()) return b.get();
    return nullptr;
  }

  void DrawBoard(const BoardModel& model, int w, int h) {
    BoardState& state = boardState;
    // When the model cannot be read, nothing of the board is drawn and the previous camera stays
    // in place.
    if (!model.Read(app, state)) return;
    camera = OrthoCamera(model.CameraHalfHeight(static_cast<float>(w) / h), w, h);
    const OrthoCamera& cam = camera;
    // Installed once per stretch of board frames. The lambdas read the camera member at call time,
    // so replacing it each frame needs no new installation; Draw removes them when no board is
    // active.
    if (!conversions) {
      conversions = true;
      app.input().SetScreenToWorld([this](Vec2 s) { return camera.ScreenToWorld(s); });
      app.input().SetWorldToScreen([this](Vec2 p) { return camera.WorldToScreen(p); });
    }
    // Turns a world centre and half extents into a pixel rectangle. At 100 pixels per world unit,
    // a half width of 0.5 becomes 100 pixels.
    auto rectAt = [&](Vec2 centre, float halfW, float halfH) {
      const Vec2 c = cam.WorldToScreen(centre);
      const float k = cam.scale();
      return PixelRect{c.x - halfW * k, c.y - halfH * k, 2 * halfW * k, 2 * halfH * k};
    };
    painter->Quad(sprites.Get("panels/background"), {0, 0, static_cast<float>(w), static_cast<float>(h)}, {1, 1, 1, 1});
    for (const BoardQuad& q : state.quads) {
      if (q.tint[3] <= 0) continue;
      engine::SpriteRef sprite = sprites.Get(q.sprite);
      // The fallback is looked up only when the quad's own sprite is missing and a fallback is
      // named.
      if (!sprite && !q.fallback.empty()) sprite = sprites.Get(q.fallback);
      painter->Quad(sprite, rectAt(q.centre, q.halfWidth, q.halfHeight), {q.tint[0], q.tint[1], q.tint[2], q.tint[3]},
                    q.angle);
    }
    for (const BoardText& t : state.texts)
      painter->Text(t.text, rectAt(t.centre, t.halfWidth, t.halfHeight), t.size * cam.scale(), t.bold,
                    {t.colour[0], t.colour[1], t.colour[2], t.colour[3]}, TextAlignH::Centre, TextAlignV::Middle);
  }

  void DrawItem(const UiItem& it) {
    GameObject& n = *it.node;
    // Set for each item, with null for an unclipped one, so that the clip of the item before does
    // not carry over.
    painter->SetClip(it.clipped ? &it.clip : nullptr);
    Rgba state{1, 1, 1, 1};
    if (const auto* b = n.GetComponent<ui::Button>()) {
      // Disabled takes precedence over pressed. The pressed look also needs the pointer to be over
      // the button, so sliding off shows that letting go there will not count.
      if (!b->interactable) state = kDisabled;
      else if (pressed.get() == &n && pointerDown && it.rect.Contains(lastPointer)) state = kPressed;
    }
    if (const auto* img = n.GetComponent<ui::Image>()) {
      const Rgba tint = Times(ToRgba(img->tint), state);
      PixelRect r = it.rect;
      if (img->sprite && img->preserveAspect && img->sprite->height > 0 && r.h > 0) {
        const float sa = static_cast<float>(img->sprite->width) / img->sprite->height;
        // Fits the sprite inside the rectangle and centres it. A 100 by 50 sprite has ratio 2; in
        // 300 by 100 the rectangle's ratio is 3, so the width becomes 200 and the left edge moves
        // in by 50.
        if (r.w / r.h > sa) {
          const float w = r.h * sa;
          r = {r.x + (r.w - w) / 2, r.y, w, r.h};
        } else {
          const float h = r.w / sa;
          r = {r.x, r.y + (r.h - h) / 2, r.w, h};
        }
      }
      // Two pixels of difference are still taken as square.
      const bool square = img->sprite && std::abs(img->sprite->width - img->sprite->height) <= 2;
      // A partial fill is tested first, so a panel sprite that is partly filled is not drawn as a
      // nine-slice.
      if (img->fillAmount < 1) {
        painter->Filled(img->sprite, r, tint, img->fillAmount, square);
      } else if (img->sprite && img->sprite->name.rfind("panels/", 0) == 0 && it.rotation == 0) {
        // Panels and buttons keep their round corners at any size.
        const float border = std::min(img->sprite->width, img->sprite->height) * 0.45f;
        // The borders are scaled down when two of them would not fit. For a 100 by 100 sprite the
        // border is 45; in a rectangle 45 high the limit is 45 / 90 = 0.5, even if a unit is a
        // whole pixel.
        const float scale = std::min({it.unitsToPixels, r.h / (2 * border), r.w / (2 * border)});
        // The floor keeps the scale above zero for a rectangle with no width or height.
        painter->NineSlice(img->sprite, r, tint, border, std::max(scale, 0.01f));
      } else {
        painter->Quad(img->sprite, r, tint, it.rotation);
      }
    }
    const auto* field = n.GetComponent<ui::InputField>();
    // On a node with an input field, the text component only supplies the font size, weight and
    // colour for DrawField, so its own string is not painted here.
    if (const auto* t = n.GetComponent<ui::Text>(); t && !field) {
      TextAlignH h;
      TextAlignV v;
      Align(t->alignment, h, v);
      // Text takes only the alpha of the button state: it fades with a disabled button but keeps
      // its colour on a pressed one.
      painter->Text(t->text, it.rect, t->fontSize * it.unitsToPixels, t->bold, Times(ToRgba(t->color), {1, 1, 1, state.a}), h, v);
    }
    if (field) DrawField(*field, n, it);
    if (n.GetComponent<ui::Dropdown>()) {
      // The little open mark at the right end.
      const float s = std::min(it.rect.h * 0.3f, 14.0f * it.unitsToPixels);
      painter->Text("\u25BE", {it.rect.x + it.rect.w - s * 2.2f, it.rect.y, s * 2, it.rect.h}, s * 1.6f, false,
                    {1, 1, 1, 0.85f}, TextAlignH::Centre, TextAlignV::Middle);
    }
  }

  void DrawField(const ui::InputField& f, GameObject& n, const UiItem& it) {
    const auto* t = n.GetComponent<ui::Text>();
    // Without a text component the letters follow the height of the field, and the colour falls
    // back to white.
    const float px = t ? t->fontSize * it.unitsToPixels : it.rect.h * 0.42f;
    const Rgba colour = t ? ToRgba(t->color) : Rgba{1, 1, 1, 1};
    const float pad = std::max(6.0f, it.rect.h * 0.25f);
    // The width is kept at one pixel or more, because the padding has a minimum of 6 and could use
    // up a very narrow field.
    const PixelRect inner{it.rect.x + pad, it.rect.y, std::max(1.0f, it.rect.w - 2 * pad), it.rect.h};
    std::string shown = f.text();
    if (f.contentType == ui::ContentType::Password || f.contentType == ui::ContentType::Pin) {
      shown.clear();
      // One bullet per character rather than per byte, so the mask is as long as the text the
      // player typed even when it has multi-byte letters.
      for (std::size_t i = 0; i < Utf8Length(f.text()); ++i) shown += "\u2022";
    }
    const bool hasFocus = focused.get() == &n;
    if (shown.empty()) {
      painter->Text(f.placeholder, inner, px, false, kPlaceholder, TextAlignH::Left, TextAlignV::Middle);
    } else {
      painter->Text(shown, inner, px, t && t->bold, colour, TextAlignH::Left, TextAlignV::Middle);
    }
    // The caret is on for half a second and off for the next: at 1200 ms the quotient is 2 and it
    // shows, at 700 ms it is 1 and it does not.
    if (hasFocus && (SDL_GetTicks() / 500) % 2 == 0) {
      // The caret stands after the last character, which is where TypeInto adds and removes text.
      // It measures the shown string, so in a masked field it follows the bullets.
      const float x = inner.x + (shown.empty() ? 0 : static_cast<float>(painter->Measure(shown, px, t && t->bold).x)) + 2;
      painter->Quad(nullptr, {x, it.rect.y + it.rect.h * 0.22f, std::max(1.5f, px * 0.08f), it.rect.h * 0.56f}, colour);
    }
  }

  void DrawDropdownList(int w, int h) {
    // Emptied before the early return below, so a list that closes leaves no rows behind.
    dropdownRows.clear();
    GameObject* n = dropdown.get();
    const auto* d = n ? n->GetComponent<ui::Dropdown>() : nullptr;
    const UiItem* item = nullptr;
    for (const auto& it : items)
      if (it.node == n) item = &it;
    // The list closes by itself when its control has gone, was not laid out in this frame or is
    // inactive.
    if (d == nullptr || item == nullptr || !n->activeInHierarchy()) {
      dropdown.Clear();
      return;
    }
    const DropdownListPlace place = PlaceDropdownList(item->rect, d->options.size(), h);
    const PixelRect& box = place.box;
    // Y grows upwards, so rows count down from the upper edge: with top 320 and rows of 36, the
    // first row starts at 284 and the second at 248.
    const float rowH = place.rowH, top = box.y + box.h;
    painter->SetClip(nullptr);
    // The border is a box two pixels larger on each side, painted first and then covered by the
    // list's background.
    painter->Quad(nullptr, {box.x - 2, box.y - 2, box.w + 4, box.h + 4}, {0.96f, 0.72f, 0.24f, 1});
    painter->Quad(nullptr, box, {0.145f, 0.188f, 0.416f, 1});
    for (std::size_t i = 0; i < d->options.size(); ++i) {
      const PixelRect row{box.x, top - rowH * static_cast<float>(i + 1), box.w, rowH};
      if (static_cast<int>(i) == d->value()) painter->Quad(nullptr, row, {1, 1, 1, 0.12f});
      painter->Text(d->options[i], {row.x + 12, row.y, row.w - 24, row.h}, rowH * 0.45f, false, {1, 1, 1, 1},
                    TextAlignH::Left, TextAlignV::Middle);
      dropdownRows.push_back(row);
    }
    (void)w;
  }

  // Each frame is drawn into a texture of the output's size first: the picture is then the
  // same for the screen and for a screenshot, even while the window is still being resized.
  SDL_Texture* frame = nullptr;
  int frameW = 0, frameH = 0;

  // Makes the frame texture anew when the output size changes. If creation fails the texture stays
  // null, so the next frame tries again.
  bool Target(int w, int h) {
    if (frame == nullptr || frameW != w || frameH != h) {
      if (frame) SDL_DestroyTexture(frame);
      frame = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
      frameW = w;
      frameH = h;
    }
    return frame != nullptr && SDL_SetRenderTarget(renderer, frame) == 0;
  }

  void Draw() {
    // Comes before the size is read, because it may resize the window or take in a resize that is
    // still queued.
    FollowSettings();
    int w = 0, h = 0;
    Output(w, h);
    if (!Target(w, h)) SDL_SetRenderTarget(renderer, nullptr);
    painter->SetOutputHeight(h);
    painter->BeginFrame();
    painter->SetClip(nullptr);
    SDL_SetRenderDrawColor(renderer, 15, 21, 48, 255);
    SDL_RenderClear(renderer);
    const BoardModel* board = ActiveBoard();
    if (board != nullptr) {
      DrawBoard(*board, w, h);
    } else if (conversions) {
      // Without a board there is no camera to convert with, so the conversions are withdrawn; the
      // next board frame installs them again.
      conversions = false;
      app.input().SetScreenToWorld(nullptr);
      app.input().SetWorldToScreen(nullptr);
    }
    items.clear();
    // The screen first, then the long-lived objects: their overlays (the wait overlay, the
    // connection and update panels) cover whatever screen shows.
    for (const bool persistent : {false, true})
      for (const auto& root : app.roots()) {
        if (root->persistent() != persistent) continue;
        // The active board's root has been painted by DrawBoard and must not be laid out a second
        // time as interface.
        if (board != nullptr && root->name() == board->RootName()) continue;
        LayoutRoot(*root, w, h, items);
      }
    for (const auto& it : items) DrawItem(it);
    painter->SetClip(nullptr);
    // Painted after all items and without a clip, so an open list covers its neighbours and can
    // reach outside a scroll view that holds its control.
    if (dropdown.get()) DrawDropdownList(w, h);
    painter->EndFrame();
  }

  // Shows the last drawn frame in the window.
  void Show() {
    // Draw leaves the frame texture as the target. The target has to go back to the window first,
    // since the texture is about to be copied and the window presented.
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_RenderSetViewport(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 15, 21, 48, 255);
    SDL_RenderClear(renderer);
    if (frame) SDL_RenderCopy(renderer, frame, nullptr, nullptr);
    SDL_RenderPresent(renderer);
  }

  // ------------------------------------------------------------------ input

  // The topmost node under the point that takes pointers, and the control it belongs to.
  GameObject* HitTest(Vec2 p, GameObject** scrollOut) {
    *scrollOut = nullptr;
    // Items are in paint order, so walking backwards meets the topmost first. The first one that
    // blocks the pointer settles the result, even when it belongs to no control and the answer is
    // null.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
      // The part of an item that its scroll view cuts off cannot be hit, although its rectangle
      // still reaches there.
      if (!it->rect.Contains(p) || (it->clipped && !it->clip.Contains(p))) continue;
      if (!it->node->activeInHierarchy() || !BlocksPointer(*it->node)) continue;
      GameObject* control = nullptr;
      // A picture inside a button counts as the button: the nearest interactive ancestor becomes
      // the control, and the nearest scroll view is reported separately, so one press can start
      // both a tap and a scroll.
      for (GameObject* n = it->node; n != nullptr; n = n->parent()) {
        if (!control && Interactive(*n)) control = n;
        if (!*scrollOut && n->GetComponent<ui::ScrollView>()) *scrollOut = n;
      }
      return control;
    }
    return nullptr;
  }

  // Taps and typing reach the tree as frame work (after this frame's input), and only while
  // the control still exists then.
  void Deliver(GameObject* n, std::function<void()> work) {
    // The work carries plain component pointers, so it runs only if the token still says the
    // object is alive when the queue gets to it. The token is held weakly and does not prolong
    // that life.
    app.mainQueue().Post([token = n->lifetime().Token(), work = std::move(work)] {
      auto alive = token.lock();
      if (alive && *alive) work();
    });
  }

  // Null when the node was not part of the last layout; callers have to check.
  const UiItem* ItemOf(const GameObject* n) const {
    for (const auto& it : items)
      if (it.node == n) return &it;
    return nullptr;
  }

  void Focus(GameObject* n) {
    // Focusing the same field again changes nothing, so its edit is not ended by a second tap.
    if (focused.get() == n) return;
    if (GameObject* old = focused.get())
      if (auto* f = old->GetComponent<ui::InputField>()) Deliver(old, [f] { f->EndEdit(); });
    focused.Set(n);
    if (n) {
      SDL_StartTextInput();
    } else if (SDL_IsTextInputActive()) {
      SDL_StopTextInput();
    }
  }

  void PointerDown(Vec2 p) {
    pointerDown = true;
    lastPointer = p;
    // The game's input gets the press before the interface looks at it, whether or not a control
    // or an open list then takes it.
    app.input().Feed({engine::PointerPhase::Down, p, engine::PointerSpace::Screen});
    if (GameObject* d = dropdown.get()) {
      auto* dd = d->GetComponent<ui::Dropdown>();
      for (std::size_t i = 0; i < dropdownRows.size(); ++i)
        if (dropdownRows[i].Contains(p) && dd) {
          Deliver(d, [dd, i] { dd->SetValue(static_cast<int>(i)); });
          break;
        }
      // An open list swallows the press: it picks a row or merely closes. Clearing the pressed
      // node keeps the matching release from tapping whatever lies under the list.
      dropdown.Clear();
      pressed.Clear();
      return;
    }
    GameObject* scroll = nullptr;
    GameObject* target = HitTest(p, &scroll);
    pressed.Set(target);
    scrolling.Set(scroll);
    // Pressing anything but an input field ends the current edit. A field itself gains the focus
    // on release, in PointerUp.
    if (!target || !target->GetComponent<ui::InputField>()) Focus(nullptr);
  }

  void PointerMove(Vec2 p) {
    // The old position is kept aside because the scroll below works with the distance moved since
    // the last event.
    const Vec2 before = lastPointer;
    lastPointer = p;
    app.input().Feed({engine::PointerPhase::Move, p, engine::PointerSpace::Screen});
    if (!pointerDown) return;
    GameObject* s = scrolling.get();
    auto* view = s ? s->GetComponent<ui::ScrollView>() : nullptr;
    const UiItem* vi = s ? ItemOf(s) : nullptr;
    const UiItem* ci = view && view->content ? ItemOf(view->content) : nullptr;
    if (!view || !vi || !ci) return;
    // Dragging moves the content along with the pointer. With 500 px of content in a 300 px view,
    // 50 px upwards lowers the position by 50 / 200 = 0.25, which LayoutRoot's pass turns back
    // into 50 px. The test for a positive overflow also prevents a division by zero.
    const float overY = ci->rect.h - vi->rect.h, overX = ci->rect.w - vi->rect.w;
    if (view->vertical && overY > 0) view->SetVerticalNormalizedPosition(view->verticalNormalizedPosition() - (p.y - before.y) / overY);
    if (view->horizontal && overX > 0)
      view->SetHorizontalNormalizedPosition(view->horizontalNormalizedPosition() - (p.x - before.x) / overX);
    // A drag is a scroll, not a tap.
    if (std::fabs(p.y - before.y) + std::fabs(p.x - before.x) > 0) {
      if (GameObject* t = pressed.get(); t && !t->GetComponent<ui::ScrollView>()) {
        const UiItem* ti = ItemOf(t);
        // The tap is given up once the pointer leaves the control's last drawn rectangle; small
        // movements within it still count as a tap.
        if (ti && !ti->rect.Contains(p)) pressed.Clear();
      }
    }
  }

  void PointerUp(Vec2 p) {
    pointerDown = false;
    lastPointer = p;
    app.input().Feed({engine::PointerPhase::Up, p, engine::PointerSpace::Screen});
    // Read before it is cleared, because the release ends the press whatever happens next.
    GameObject* target = pressed.get();
    pressed.Clear();
    scrolling.Clear();
    if (!target) return;
    GameObject* scroll = nullptr;
    // A tap needs the press and the release to land on the same control, and that control must
    // still be the topmost one under the pointer.
    if (HitTest(p, &scroll) != target) return;
    if (auto* b = target->GetComponent<ui::Button>()) {
      Deliver(target, [b] { b->Press(); });
    } else if (auto* t = target->GetComponent<ui::Toggle>()) {
      Deliver(target, [t] { t->Press(); });
    } else if (auto* d = target->GetComponent<ui::Dropdown>()) {
      // Opening a list and taking the focus are state of this window, so they happen at once.
      // Button and toggle presses change the game and wait in the queue.
      if (d->interactable) dropdown.Set(target);
    } else if (auto* f = target->GetComponent<ui::InputField>()) {
      if (f->interactable) Focus(target);
    }
  }

  void Wheel(float dy) {
    GameObject* scroll = nullptr;
    // Uses the last known pointer position. A positive turn moves towards 1, the top of the
    // content, by 0.08 per step, so 13 steps cross the whole range.
    HitTest(lastPointer, &scroll);
    auto* view = scroll ? scroll->GetComponent<ui::ScrollView>() : nullptr;
    if (view && view->vertical) view->SetVerticalNormalizedPosition(view->verticalNormalizedPosition() + dy * 0.08f);
  }

  // Keys are applied in order when delivered, each to the text the one before left (two
  // keys in one frame must not both start from the same old text).
  void TypeInto(std::function<std::string(const std::string&)> edit) {
    // The field is chosen when the key arrives, so a key still reaches it if the focus moves on
    // before the queue runs. Without a focused field the edit is dropped.
    GameObject* n = focused.get();
    auto* f = n ? n->GetComponent<ui::InputField>() : nullptr;
    if (!f) return;
    Deliver(n, [f, edit = std::move(edit)] { f->Type(edit(f->text())); });
  }

  Vec2 FromWindow(int x, int y) const {
    // Window coordinates may differ from output pixels on high-density displays.
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    Output(ow, oh);
    const float sx = static_cast<float>(ow) / std::max(1, ww), sy = static_cast<float>(oh) / std::max(1, wh);
    // SDL counts y downwards from the top, while the layout counts upwards from the bottom. In an
    // 800 by 600 window with 1600 by 1200 output, (100, 50) becomes (200, 1100).
    return {x * sx, oh - y * sy};
  }

  void Poll() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
          app.Quit();
          break;
        case SDL_MOUSEBUTTONDOWN:
          // SDL also reports touches as mouse events under this id. They are left out here because
          // the finger events below handle them, and one touch would otherwise tap twice.
          if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
            PointerDown(FromWindow(e.button.x, e.button.y));
          break;
        case SDL_MOUSEBUTTONUP:
          if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
            PointerUp(FromWindow(e.button.x, e.button.y));
          break;
        case SDL_MOUSEMOTION:
          if (e.motion.which != SDL_TOUCH_MOUSEID) PointerMove(FromWindow(e.motion.x, e.motion.y));
          break;
        case SDL_MOUSEWHEEL:
          Wheel(e.wheel.preciseY);
          break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
          int ow = 1, oh = 1;
          Output(ow, oh);
          // Finger positions are fractions of the window from its top-left corner, so they scale
          // straight to output pixels: 0.25 down a 1200 px output is y 900.
          const Vec2 p{e.tfinger.x * ow, oh - e.tfinger.y * oh};
          if (e.type == SDL_FINGERDOWN) PointerDown(p);
          else if (e.type == SDL_FINGERUP) PointerUp(p);
          else PointerMove(p);
          break;
        }
        case SDL_DROPFILE:
          if (e.drop.file != nullptr) {
            app.input().FeedDroppedFile(e.drop.file);
            // In SDL2 the dropped file's name belongs to the receiver of the event, so it is freed
            // once the input has been fed.
            SDL_free(e.drop.file);
          }
          break;
        case SDL_TEXTINPUT:
          // The text is copied into the lambda because the event is overwritten by the next poll,
          // while the edit runs later from the queue.
          TypeInto([typed = std::string(e.text.text)](const std::string& now) { return now + typed; });
          break;
        case SDL_KEYDOWN:
          // The game gets keys only while no field has the keyboard, so typing a name does not
          // trigger its shortcuts.
          if (focused.get() == nullptr) {
            const SDL_Keycode k = e.key.keysym.sym;
            // Letter and space key codes are their own characters.
            if (k == SDLK_SPACE || (k >= SDLK_a && k <= SDLK_z)) app.input().FeedKey(static_cast<char>(k));
          }
          if (GameObject* n = focused.get()) {
            auto* f = n->GetComponent<ui::InputField>();
            if (!f) break;
            // Backspace produces no text input event, so it is handled as a key. It goes through
            // TypeInto like letters do and keeps its place among them.
            if (e.key.keysym.sym == SDLK_BACKSPACE) TypeInto(DropLastChar);
            if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER || e.key.keysym.sym == SDLK_ESCAPE)
              Focus(nullptr);
          }
          break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) app.NotifyFocus(true);
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) app.NotifyFocus(false);
          if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) app.NotifyPause(true);
          if (e.window.event == SDL_WINDOWEVENT_RESTORED) app.NotifyPause(false);
          break;
        default:
          break;
      }
    }
  }
};

namespace {
// True when the machine has no graphics device node: its OpenGL is then a software rasteriser
// that maps a compiler of some 60 MB into the process, and SDL's own software renderer draws
// the same pictures in a fraction of that memory (a virtual display, a server without a GPU).
bool NoGraphicsDevice() {
#ifdef __linux__
  // With an error code, a path that cannot be examined counts as absent instead of throwing.
  // Either of the two nodes is enough to count as a graphics device.
  std::error_code ec;
  for (const char* node : {"/dev/dri", "/dev/nvidiactl"}) {
    if (std::filesystem::exists(node, ec)) return false;
  }
  return true;
#else
  return false;
#endif
}
}  // namespace

std::unique_ptr<Window> Window::Open(engine::App& app, const WindowOptions& options, std::string& error) {
  // A render driver named by the user (SDL's own variable) is theirs to choose.
  const char* namedDriver = SDL_getenv("SDL_RENDER_DRIVER");
  // An empty variable is treated like an unset one. The probe runs only when the user has named no
  // driver.
  const bool software = (namedDriver == nullptr || *namedDriver == '\0') && NoGraphicsDevice();
  // Without this SDL would still draw the software renderer's window through OpenGL.
  if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("no display: ") + SDL_GetError();
    return nullptr;
  }
  // With no display to reach, SDL settles on an invisible stand-in; the player would get a
  // program running without a window, so that is no display unless it was asked for by name.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy") && (wanted == nullptr || *wanted == '\0')) {
    // The Impl does not exist yet, so the video subsystem has to be closed by hand here. Later
    // failures leave that to its destructor.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    error = "no display: only the invisible " + driver + " video driver could start";
    return nullptr;
  }
  // From here on, an early return destroys the Impl, which releases whatever has been created by
  // then.
  auto impl = std::make_unique<Impl>(app, options);
  // IMG_Init returns the set of formats that are ready, so the PNG bit is tested instead of
  // comparing with zero.
  if (TTF_Init() != 0 || (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
    error = std::string("font or picture library: ") + SDL_GetError();
    return nullptr;
  }
  impl->portrait = engine::IsPortrait(app.screen().orientation);
  const int a = options.portraitWidth, b = options.portraitHeight;
  // High-density output is allowed, so the renderer may have more pixels than the window has
  // units; Output and FromWindow exist to bridge that.
  Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  impl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  impl->portrait ? a : b, impl->portrait ? b : a, flags);
  if (impl->window == nullptr) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  if (!software) {
    // Target textures are asked for because Draw paints each frame into one.
    impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  }
  // Reached both when software drawing was chosen above and when the accelerated renderer could
  // not be created.
  if (impl->renderer == nullptr) impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
  if (impl->renderer == nullptr) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    return nullptr;
  }
  impl->painter = std::make_unique<Painter>(impl->renderer);
  // Moving the unique_ptr into the Window does not move the Impl itself, so this pointer stays
  // valid until its destructor, which removes both hooks.
  Impl* raw = impl.get();
  app.SetInputHook([raw] { raw->Poll(); });
  app.SetRenderHook([raw] {
    raw->Draw();
    raw->Show();
  });
  return std::unique_ptr<Window>(new Window(std::move(impl)));
}

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, after Impl is complete, because the unique_ptr needs the full type to delete it.
Window::~Window() = default;

void Window::AddBoard(std::unique_ptr<BoardModel> model) {
  // The window takes ownership. A null model is ignored, so ActiveBoard can follow each pointer
  // without a check.
  if (model) impl_->boards.push_back(std::move(model));
}

void Window::Present() {
  impl_->Draw();
  impl_->Show();
}

int Window::width() const {
  int w = 0, h = 0;
  impl_->Output(w, h);
  return w;
}

int Window::height() const {
  int w = 0, h = 0;
  impl_->Output(w, h);
  return h;
}

bool Window::Screenshot(const std::string& path, std::string& error) {
  // Draws a fresh frame rather than reusing the last one, and does not present it, so the window
  // keeps showing what it showed.
  impl_->Draw();
  int w = 0, h = 0;
  impl_->Output(w, h);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (s == nullptr) {
    error = SDL_GetError();
    return false;
  }
  // Draw left the frame texture as the target (when there is one): read it back as drawn.
  const bool read = SDL_RenderReadPixels(impl_->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) == 0;
  // The target is put back only after the pixels have been read, since reading takes them from
  // whatever target is current.
  SDL_SetRenderTarget(impl_->renderer, nullptr);
  // Nothing is written when the read failed, so a blank picture does not end up at the path.
  const bool saved = read && IMG_SavePNG(s, path.c_str()) == 0;
  if (!saved) error = std::string(read ? "cannot write " + path + ": " : "cannot read the frame: ") + SDL_GetError();
  SDL_FreeSurface(s);
  return saved;
}

}  // namespace render

// Layout rects: roots fill windows of every phone shape, edge-anchored parts reach the edges.
#include <gtest/gtest.h>

#include "engine/runtime/App.h"
#include "engine/ui/ScrollView.h"
#include "render/UiLayout.h"

namespace {

using engine::GameObject;
using render::LayoutRoot;
using render::UiItem;

// Lays out small object trees with LayoutRoot and checks the pixel rectangles that come back, then
// checks where PlaceDropdownList puts a list of rows. The fixture's hand-moved clock and app own
// the objects, and a test passes a root, a window size and an empty vector to be filled. Item then
// picks a result by node name. The expected numbers put y = 0 at the bottom of the window, with y
// growing upwards.
class UiLayout : public ::testing::Test {
 protected:
  engine::ManualClock clock;
  engine::App app{clock};

  // A 720x1280 portrait root with a header stretched across the top and a button at the bottom.
  GameObject* MakeScreen() {
    GameObject* root = app.CreateObject("Main");
    root->rect.size = {720, 1280};
    // Both anchors sit on the parent's top edge but span its full width, so a width of 0 means no
    // difference from the parent, while 120 is a real height in root units.
    GameObject* header = root->CreateChild("header");
    header->rect.anchorMin = {0, 1};
    header->rect.anchorMax = {1, 1};
    header->rect.pivot = {0.5f, 1};
    header->rect.size = {0, 120};
    GameObject* play = root->CreateChild("play");
    play->rect.anchorMin = play->rect.anchorMax = {0.5f, 0};
    play->rect.pivot = {0.5f, 0};
    play->rect.anchoredPosition = {0, 40};
    play->rect.size = {400, 100};
    // The inactive object gets an active child, so the item count also shows that a whole branch
    // is dropped and not just the object switched off.
    GameObject* inactive = root->CreateChild("hidden");
    inactive->SetActive(false);
    inactive->CreateChild("below");
    return root;
  }

  // The result refers into the caller's vector, so it is valid only until that vector is cleared
  // or grown. A missing name is reported as a non-fatal failure, because gtest's fatal macros
  // cannot be used in a function that returns a value. The list must not be empty, since the
  // fallback is its first item.
  static const UiItem& Item(const std::vector<UiItem>& items, const std::string& name) {
    for (const auto& it : items)
      if (it.node->name() == name) return it;
    ADD_FAILURE() << name << " not laid out";
    return items.front();
  }
};

TEST_F(UiLayout, HeaderAndFooterStayAtTheEdgesOfEveryPhoneShape) {
  GameObject* root = MakeScreen();
  struct Case {
    int w, h;
  };
  for (const Case c : {Case{1080, 1920}, Case{1080, 2160}, Case{1080, 2400}, Case{540, 960}}) {
    std::vector<UiItem> items;
    LayoutRoot(*root, c.w, c.h, items);
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    ASSERT_EQ(items.size(), 3u);  // the inactive branch is left out
    // Scale follows the width alone: 1080 wide gives 1.5 pixels per unit, so the 120-unit header
    // is 180 pixels high and the button starts 60 pixels up. At 540 wide the factor is 0.75,
    // giving 90 and 30.
    const float k = c.w / 720.0f;
    const auto& rootItem = Item(items, "Main");
    EXPECT_NEAR(rootItem.rect.w, c.w, 0.01);
    EXPECT_NEAR(rootItem.rect.h, c.h, 0.01);
    const auto& header = Item(items, "header");
    EXPECT_NEAR(header.rect.x, 0, 0.01);
    EXPECT_NEAR(header.rect.w, c.w, 0.01);
    EXPECT_NEAR(header.rect.y + header.rect.h, c.h, 0.01);
    EXPECT_NEAR(header.rect.h, 120 * k, 0.01);
    const auto& play = Item(items, "play");
    EXPECT_NEAR(play.rect.y, 40 * k, 0.01);
    EXPECT_NEAR(play.rect.x + play.rect.w / 2, c.w / 2.0f, 0.01);
    // Nothing overlaps: the button ends below the header.
    EXPECT_LT(play.rect.y + play.rect.h, header.rect.y);
  }
}

// The width sets the scale even when the root is wider than tall: 540 / 1280 is about 0.42 pixels
// per unit. The rectangle still fills the full 960 pixels of height, where 720 units at that scale
// would cover just about 304.
TEST_F(UiLayout, LandscapeRootInAPortraitWindowKeepsItsWidth) {
  GameObject* root = app.CreateObject("Studio");
  root->rect.size = {1280, 720};
  std::vector<UiItem> items;
  LayoutRoot(*root, 540, 960, items);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_NEAR(items[0].rect.w, 540, 0.01);
  EXPECT_NEAR(items[0].rect.h, 960, 0.01);
  EXPECT_NEAR(items[0].unitsToPixels, 540.0f / 1280, 1e-5);
}

TEST_F(UiLayout, ScrollViewClipsAndMovesItsContent) {
  GameObject* root = app.CreateObject("List");
  root->rect.size = {400, 400};
  GameObject* view = root->CreateChild("view");
  view->rect.size = {200, 100};
  GameObject* content = view->CreateChild("content");
  // The content hangs from the view's top edge and is 300 high in a view of 100, so 200 units lie
  // outside the clip at either end of the scroll.
  content->rect.anchorMin = content->rect.anchorMax = {0.5f, 1};
  content->rect.pivot = {0.5f, 1};
  content->rect.size = {200, 300};
  auto* scroll = view->AddComponent<engine::ui::ScrollView>();
  scroll->content = content;

  std::vector<UiItem> items;
  // Window and root are both 400 square, so a unit is a pixel. The view is centred and covers y
  // 150 to 250, which is the clip checked below.
  LayoutRoot(*root, 400, 400, items);
  const auto& top = Item(items, "content");
  EXPECT_TRUE(top.clipped);
  EXPECT_NEAR(top.clip.y, 150, 0.01);
  EXPECT_NEAR(top.clip.h, 100, 0.01);
  EXPECT_NEAR(top.rect.y + top.rect.h, 250, 0.01);  // the list starts at the view's top

  scroll->SetVerticalNormalizedPosition(0);  // scrolled to the end
  // Clearing the vector ends the life of the item behind top, so the content is looked up again
  // after the second layout.
  items.clear();
  LayoutRoot(*root, 400, 400, items);
  EXPECT_NEAR(Item(items, "content").rect.y, 150, 0.01);  // its bottom meets the view's bottom
}

}  // namespace

namespace {

TEST(DropdownList, OpensWholeInsideTheWindow) {
  struct Case {
    const char* what;
    render::PixelRect field;
    std::size_t rows;
    int windowH;
    float rowH;  // 0: not fixed here
    // A value of 0 leaves the top edge unchecked, as it does for the row height. Three rows of 54
    // make 162: under a field at y 500 the box spans 338 to 500, while under one at y 100 it would
    // reach -62, so it goes above, from 160 to 322.
    float boxTop;
  } cases[] = {
      {"short list under the field", {100, 500, 300, 60}, 3, 960, 54, 500},
      {"no room under: over the field", {100, 100, 300, 60}, 3, 960, 54, 160 + 162},
      {"twelve states in a landscape window", {100, 200, 420, 60}, 12, 540, 0, 540 - 8},
      {"a long list from a field at the top", {100, 900, 300, 60}, 40, 960, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const render::DropdownListPlace p = render::PlaceDropdownList(c.field, c.rows, c.windowH);
    EXPECT_GE(p.box.y, 8 - 1e-3f);
    EXPECT_LE(p.box.y + p.box.h, c.windowH - 8 + 1e-3f);
    // Rows shrink together when the list is too long. Twelve rows of 54 need 648 pixels, but a
    // 540-pixel window with margins of 8 leaves 524, so a row can be at most about 43.7 high.
    EXPECT_NEAR(p.box.h, p.rowH * static_cast<float>(c.rows), 1e-3f);
    EXPECT_EQ(p.box.x, c.field.x);
    EXPECT_EQ(p.box.w, c.field.w);
    if (c.rowH > 0) EXPECT_FLOAT_EQ(p.rowH, c.rowH);
    if (c.boxTop > 0) EXPECT_FLOAT_EQ(p.box.y + p.box.h, c.boxTop);
  }
}

}  // namespace

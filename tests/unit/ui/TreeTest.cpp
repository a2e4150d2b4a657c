// Lookup by path and by name, activity down the tree, placement arithmetic.
#include <gtest/gtest.h>

#include "engine/ui/Geometry.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"

using namespace engine;
using namespace engine::ui;
using nlohmann::json;

namespace {
struct Tree {
  ManualClock clock;
  App app{clock};
  LayoutLibrary lib{"/nonexistent"};
  Node* root = nullptr;
  Tree() {
    root = lib.BuildRoot(app, json::parse(R"({
      "name": "Login",
      "children": [
        {"name": "mobileLoginScreenObj", "active": false, "children": [
          {"name": "mobileInput"},
          {"name": "row", "children": [{"name": "label", "components": {"text": {"text": "first"}}}]},
          {"name": "row", "children": [{"name": "label", "components": {"text": {"text": "second"}}}]}
        ]},
        {"name": "msgText", "components": {"text": {"text": "hello"}}}
      ]})"));
  }
};
}  // namespace

TEST(Tree, PathsTakeTheFirstChildOfEachName) {
  Tree t;
  ASSERT_NE(t.root, nullptr);
  Node* input = t.app.Find("Login/mobileLoginScreenObj/mobileInput");
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->Path(), "Login/mobileLoginScreenObj/mobileInput");
  Node* label = t.root->Find("mobileLoginScreenObj/row/label");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetComponent<Text>()->text, "first");
  EXPECT_EQ(t.root->Find("mobileLoginScreenObj/nothing"), nullptr);
  EXPECT_EQ(t.app.Find("Other/msgText"), nullptr);
  EXPECT_EQ(t.root->FindDeep("label"), label);
  EXPECT_EQ(t.root->FindDeep("msgText"), t.root->GetChild(1));

  // The second row is reachable by position, as templates keep child order.
  Node* rows = t.root->FindChild("mobileLoginScreenObj");
  EXPECT_EQ(rows->GetChild(2)->Find("label")->GetComponent<Text>()->text, "second");
  // A destroyed node is not found any more, though it holds its place until the frame ends.
  Destroy(rows->GetChild(1));
  EXPECT_EQ(t.root->Find("mobileLoginScreenObj/row/label")->GetComponent<Text>()->text, "second");
}

TEST(Tree, ActiveInHierarchyFollowsEveryAncestor) {
  Tree t;
  Node* panel = t.root->FindChild("mobileLoginScreenObj");
  Node* input = panel->FindChild("mobileInput");
  EXPECT_TRUE(input->activeSelf());
  EXPECT_FALSE(input->activeInHierarchy());
  panel->SetActive(true);
  EXPECT_TRUE(input->activeInHierarchy());
  t.root->SetActive(false);
  EXPECT_FALSE(input->activeInHierarchy());
  EXPECT_TRUE(panel->activeSelf());
}

TEST(Tree, WorldPositionsThroughAnchorsPivotsAndScales) {
  ManualClock clock;
  App app(clock);
  Node* root = app.CreateObject("Main");
  root->rect.size = {1000, 500};
  Node* bar = root->CreateChild("bar");
  bar->rect.anchorMin = {0, 1};  // stretched along the top edge
  bar->rect.anchorMax = {1, 1};
  bar->rect.pivot = {0.5f, 1};
  bar->rect.size = {0, 80};
  bar->rect.scale = {2, 2};
  Node* icon = bar->CreateChild("icon");
  icon->rect.anchorMin = icon->rect.anchorMax = {0, 0.5f};
  icon->rect.anchoredPosition = {10, 0};

  EXPECT_EQ(RectSize(*bar), (Vec2{1000, 80}));
  EXPECT_EQ(WorldPosition(*bar), (Vec2{0, 250}));  // top centre of the root
  // Icon pivot: bar's left edge (500 left of its pivot) + 10, half way down (40), times 2.
  EXPECT_EQ(WorldPosition(*icon), (Vec2{-980, 170}));
  SetWorldPosition(*icon, {0, 0});
  EXPECT_EQ(WorldPosition(*icon), (Vec2{0, 0}));
  EXPECT_EQ(icon->rect.anchoredPosition, (Vec2{500, -85}));
}

// Layout files: templates with overrides, components read from JSON, broken input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"

using namespace engine;
using namespace engine::ui;
namespace fs = std::filesystem;

namespace {
// Checks how layout JSON becomes a node tree, with templates either written to a temporary folder
// or passed in as parsed JSON. A LayoutDir has to outlive the library that reads from it, since
// its destructor deletes the folder. Each test builds a clock, an app on that clock and a library,
// then looks at the nodes and components that come out. Failures are read from the library's error
// text as well as from null results.
struct LayoutDir {
  fs::path dir;
  LayoutDir() {
    // The test's name is part of the folder name, so the tests here that write files don't share a
    // folder within one run.
    dir = fs::temp_directory_path() / ("vantrelo_ui_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                       "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Creating the nested folder also creates the one above it, so Write can store plain names as
    // well as names like "rows/TourRow".
    fs::create_directories(dir / "rows");
  }
  ~LayoutDir() { fs::remove_all(dir); }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(dir / (name + ".json")) << text;
  }
};
}  // namespace

// Lobby uses one template twice. The first use changes only the name; the second also changes
// activity and position, so the checks on row1 show which values come from the override and which
// from the template.
TEST(Layout, TemplatesAreMadeUnderTheParentWithOverrides) {
  LayoutDir d;
  d.Write("rows/TourRow", R"({
    "name": "TourRow", "rect": {"size": [600, 90], "pos": [0, 0]},
    "components": {"image": {"sprite": "card", "tint": "#FF000080"}},
    "children": [
      {"name": "title", "components": {"text": {"text": "Carrom", "fontSize": 30, "color": [0, 1, 0, 1], "alignment": "MiddleLeft"}}},
      {"name": "Tour_Second_PlayButtonClick", "components": {"button": {"interactable": false}}}
    ]})");
  d.Write("Lobby", R"({
    "name": "Main",
    "children": [
      {"name": "list", "components": {"scroll": {"content": "view/content", "horizontal": true}},
       "children": [{"name": "view", "children": [{"name": "content", "children": [
         {"template": "rows/TourRow", "name": "row0"},
         {"template": "rows/TourRow", "name": "row1", "active": false, "rect": {"pos": [0, -100]}}
       ]}]}]}
    ]})");
  ManualClock clock;
  App app(clock);
  LayoutLibrary lib(d.dir);
  Node* main = lib.InstantiateRoot(app, "Lobby");
  ASSERT_NE(main, nullptr) << lib.error();
  EXPECT_TRUE(lib.error().empty());

  // The scroll component names its content by the path "view/content", relative to its own node,
  // and that path has to end up as a pointer to the built child.
  auto* scroll = main->FindChild("list")->GetComponent<ScrollView>();
  ASSERT_NE(scroll, nullptr);
  ASSERT_NE(scroll->content, nullptr);
  EXPECT_EQ(scroll->content->name(), "content");
  EXPECT_TRUE(scroll->horizontal);

  // An inactive node still counts as a child, so row1 is at index 1 although it is switched off.
  Node* row1 = scroll->content->GetChild(1);
  EXPECT_EQ(row1->name(), "row1");
  EXPECT_FALSE(row1->activeSelf());
  EXPECT_EQ(row1->rect.anchoredPosition, (Vec2{0, -100}));
  EXPECT_EQ(row1->rect.size, (Vec2{600, 90}));  // rect members not overridden stay
  Text* title = row1->GetChild(0)->GetComponent<Text>();
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text, "Carrom");
  EXPECT_EQ(title->fontSize, 30);
  EXPECT_EQ(title->color, (Color{0, 1, 0, 1}));
  EXPECT_EQ(title->alignment, TextAlign::MiddleLeft);
  auto* image = row1->GetComponent<Image>();
  ASSERT_NE(image, nullptr);
  ASSERT_NE(image->sprite, nullptr);
  EXPECT_EQ(image->sprite->name, "card");
  // The last two digits of "#FF000080" are the alpha: 0x80 is 128, and 128 / 255 is about 0.502.
  EXPECT_NEAR(image->tint.a, 128 / 255.0f, 1e-6);
  EXPECT_FALSE(app.Find("Main/list/view/content/row0/Tour_Second_PlayButtonClick")->GetComponent<Button>()->interactable);

  // The same template under another parent, by name.
  Node* again = lib.Instantiate("rows/TourRow", scroll->content);
  ASSERT_NE(again, nullptr);
  // row0 and row1 hold places 0 and 1, so the new node is appended at 2.
  EXPECT_EQ(again->GetSiblingIndex(), 2u);
  // No override is given in this call, so the template's own name stays.
  EXPECT_EQ(again->name(), "TourRow");
}

TEST(Layout, EveryComponentKindIsRead) {
  ManualClock clock;
  App app(clock);
  // The JSON is handed over directly and names no template, so the folder doesn't need to exist.
  LayoutLibrary lib("/nonexistent");
  Node* n = lib.BuildRoot(app, nlohmann::json::parse(R"({
    "name": "Form",
    "components": {
      "input": {"text": "98", "characterLimit": 10, "contentType": "integer", "readOnly": true},
      "dropdown": {"options": ["Hindi", "English", "Bengali"], "value": 1, "caption": "label"},
      "animator": {"initial": "idle", "states": {"show": {"duration": 0.5, "next": "idle"}},
                   "transitions": [{"trigger": "show", "to": "show"}]}
    },
    "children": [{"name": "label", "components": {"text": {}}}]})"));
  ASSERT_NE(n, nullptr);
  auto* in = n->GetComponent<InputField>();
  EXPECT_EQ(in->text(), "98");
  EXPECT_EQ(in->characterLimit, 10);
  EXPECT_EQ(in->contentType, ContentType::IntegerNumber);
  EXPECT_TRUE(in->readOnly);
  auto* dd = n->GetComponent<Dropdown>();
  EXPECT_EQ(dd->value(), 1);
  // Value 1 counts from zero and selects "English". The label's own text component is empty in the
  // JSON, so the word can only have come from the dropdown through its caption path.
  EXPECT_EQ(n->Find("label")->GetComponent<Text>()->text, "English");
  auto* anim = n->GetComponent<Animator>();
  EXPECT_EQ(anim->currentState(), "idle");
  // The transition in the JSON has no source state, and the trigger still takes effect from
  // "idle".
  anim->SetTrigger("show");
  EXPECT_EQ(anim->currentState(), "show");
}

// A passcode field spelt by the kind's own name once took any text and showed it in the clear.
TEST(Layout, FieldKindsAreReadInEitherSpellingAndAnyCase) {
  // "pinned" guards against matching by prefix: it begins like "pin" but must fall back to
  // Standard.
  const std::pair<const char*, ContentType> cases[] = {
      {"pin", ContentType::Pin},
      {"Pin", ContentType::Pin},
      {"integer", ContentType::IntegerNumber},
      {"IntegerNumber", ContentType::IntegerNumber},
      {"DecimalNumber", ContentType::DecimalNumber},
      {"EmailAddress", ContentType::EmailAddress},
      {"Alphanumeric", ContentType::Alphanumeric},
      {"NAME", ContentType::Name},
      {"Password", ContentType::Password},
      {"pinned", ContentType::Standard},
  };
  ManualClock clock;
  App app(clock);
  LayoutLibrary lib("/nonexistent");
  for (const auto& [spelling, kind] : cases) {
    Node* n = lib.BuildRoot(app, nlohmann::json{{"name", "F"},
                                                {"components", {{"input", {{"contentType", spelling}}}}}});
    ASSERT_NE(n, nullptr) << spelling;
    EXPECT_EQ(n->GetComponent<InputField>()->contentType, kind) << spelling;
  }
}

// Only a layout that can't be loaded at all gives null. Trouble further down leaves a usable node
// and a message in error().
TEST(Layout, BrokenInputIsReportedNotFatal) {
  LayoutDir d;
  // The template includes itself, so expansion ends only through the depth limit.
  d.Write("Loop", R"({"name": "Loop", "children": [{"template": "Loop"}]})");
  d.Write("Bad", R"({"name": )");
  // Nearly every value here has the wrong type or shape, so the checks below show what a node
  // keeps when its settings can't be used.
  d.Write("Odd", R"({"name": "Odd", "active": "yes", "rect": {"size": "big", "pos": [1]},
                     "components": {"text": {"text": 5, "fontSize": "x", "color": "#GG0000"}},
                     "children": [{"template": "Missing"}, {"name": "kept"}]})");
  ManualClock clock;
  App app(clock);
  LayoutLibrary lib(d.dir);
  Node* parent = app.CreateObject("root");

  EXPECT_EQ(lib.Instantiate("Bad", parent), nullptr);
  EXPECT_NE(lib.error().find("not a JSON object"), std::string::npos);
  EXPECT_EQ(lib.Instantiate("Nothing", parent), nullptr);
  EXPECT_EQ(lib.Instantiate("../escape", parent), nullptr);
  // A name that climbs out of the folder is refused as a name, with a different message from the
  // one for a missing template.
  EXPECT_NE(lib.error().find("bad layout name"), std::string::npos);

  // The outer node is still returned when the nesting is cut off, so callers have to read error()
  // to notice.
  Node* loop = lib.Instantiate("Loop", parent);
  ASSERT_NE(loop, nullptr);
  EXPECT_NE(lib.error().find("too deep"), std::string::npos);

  Node* odd = lib.Instantiate("Odd", parent);
  ASSERT_NE(odd, nullptr);
  // This message comes from the missing child template; its sibling "kept" is built all the same.
  EXPECT_NE(lib.error().find("not found"), std::string::npos);
  EXPECT_TRUE(odd->activeSelf());
  // A string is no size, so the rect stays at 100 by 100.
  EXPECT_EQ(odd->rect.size, (Vec2{100, 100}));
  auto* t = odd->GetComponent<Text>();
  EXPECT_EQ(t->text, "");
  EXPECT_EQ(t->fontSize, 24);
  // G is not a hex digit, so "#GG0000" is not applied and the text stays black.
  EXPECT_EQ(t->color, kBlack);
  EXPECT_NE(odd->FindChild("kept"), nullptr);
}

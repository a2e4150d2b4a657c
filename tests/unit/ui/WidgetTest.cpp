// Buttons, listeners, input fields, dropdowns and toggles as game code uses them.
#include <gtest/gtest.h>

#include "engine/runtime/App.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

using namespace engine;
using namespace engine::ui;

// Exercises the widgets through the calls game code makes and records what their events report.
// Listeners append to local vectors or counters, so the checks cover how often and in what order
// they ran as well as the final value. Notices are expected for real changes only, and presses
// count only when the widget is interactable and active in the tree.
TEST(Listeners, RemovalTakesEffectAtOnceAndAdditionsWaitForTheNextCall) {
  ManualClock clock;
  App app(clock);
  auto* button = app.CreateObject("Mobile_Number_Next_Button")->AddComponent<Button>();
  std::vector<std::string> calls;
  Event<>::Id second = 0;
  button->onClick.AddListener([&] {
    calls.push_back("first");
    // The id is captured by reference because it is assigned only after this listener has been
    // added; by the time of the press it holds the real value.
    button->onClick.RemoveListener(second);
    button->onClick.AddListener([&] { calls.push_back("late"); });
  });
  second = button->onClick.AddListener([&] { calls.push_back("second"); });
  EXPECT_TRUE(button->Press());
  // "second" was removed before its turn, and "late" was added too late for this press.
  EXPECT_EQ(calls, std::vector<std::string>{"first"});
  calls.clear();
  button->onClick.RemoveAllListeners();
  // The count includes the "late" listener added during the press, so that one is gone too.
  EXPECT_EQ(button->onClick.listenerCount(), 0u);
  EXPECT_TRUE(button->Press());
  EXPECT_TRUE(calls.empty());

  // A listener that clears the list while it runs stops the rest of that call.
  button->onClick.AddListener([&] {
    calls.push_back("a");
    button->onClick.RemoveAllListeners();
  });
  button->onClick.AddListener([&] { calls.push_back("b"); });
  button->Press();
  EXPECT_EQ(calls, std::vector<std::string>{"a"});
}

TEST(Listeners, AButtonThatATapCannotReachDoesNothing) {
  ManualClock clock;
  App app(clock);
  Node* panel = app.CreateObject("panel");
  auto* button = panel->CreateChild("ok")->AddComponent<Button>();
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  button->interactable = false;
  EXPECT_FALSE(button->Press());
  // Restored first, so that the inactive panel alone explains the next refusal.
  button->interactable = true;
  panel->SetActive(false);
  EXPECT_FALSE(button->Press());
  panel->SetActive(true);
  EXPECT_TRUE(button->Press());
  // Of the three presses only the last got through; the refused ones must not be delivered later.
  EXPECT_EQ(clicks, 1);
}

TEST(InputField, TypingIsFilteredLimitedAndNotified) {
  struct Case {
    ContentType type;
    int limit;
    const char* typed;
    const char* shown;
  };
  // Filtering comes before the limit: "12a345" loses its letter, giving 12345, and is then cut to
  // 1234. Cutting first would leave 123. A limit of 0 means no limit. A minus sign counts only at
  // the front, so "-12-3" becomes "-123", and only the first decimal point is kept.
  const Case cases[] = {
      {ContentType::IntegerNumber, 10, "98765 43210x", "9876543210"},
      {ContentType::IntegerNumber, 0, "-12-3", "-123"},
      {ContentType::DecimalNumber, 0, "12.5.0", "12.50"},
      {ContentType::Pin, 4, "12a345", "1234"},
      {ContentType::Alphanumeric, 0, "AB-12 cd", "AB12cd"},
      {ContentType::Standard, 3, "नमस्ते", "नमस"},  // whole characters, never half of one
      {ContentType::Standard, 0, "two\nlines", "twolines"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ManualClock clock;
    App app(clock);
    auto* field = app.CreateObject("mobileInput")->AddComponent<InputField>();
    field->contentType = c.type;
    field->characterLimit = c.limit;
    std::vector<std::string> changes, ends;
    field->onValueChanged.AddListener([&](const std::string& t) { changes.push_back(t); });
    field->onEndEdit.AddListener([&](const std::string& t) { ends.push_back(t); });
    EXPECT_TRUE(field->Type(c.typed));
    field->EndEdit();
    EXPECT_EQ(field->text(), c.shown);
    // One call to Type gives one notice carrying the finished text, not one for each character.
    EXPECT_EQ(changes, std::vector<std::string>{c.shown});
    EXPECT_EQ(ends, std::vector<std::string>{c.shown});
  }
}

TEST(InputField, LockedFieldsRefuseTypingButCodeMaySetThem) {
  ManualClock clock;
  App app(clock);
  auto* field = app.CreateObject("f")->AddComponent<InputField>();
  int changes = 0;
  field->onValueChanged.AddListener([&](const std::string&) { ++changes; });
  field->readOnly = true;
  // The refusal shows in the return value, and the text stays as it was.
  EXPECT_FALSE(field->Type("123"));
  EXPECT_EQ(field->text(), "");
  field->SetText("set by code");
  field->SetText("set by code");  // unchanged: no second notice
  EXPECT_EQ(changes, 1);
  // This replaces the text too, but the listener doesn't run, so the count stays at 1.
  field->SetTextWithoutNotify("quiet");
  EXPECT_EQ(changes, 1);
}

TEST(Dropdown, ValueIsClampedAndCaptionFollows) {
  ManualClock clock;
  App app(clock);
  Node* n = app.CreateObject("lang");
  auto* label = n->CreateChild("Label")->AddComponent<Text>();
  auto* dd = n->AddComponent<Dropdown>();
  dd->captionText = label;
  dd->AddOptions({"English", "Hindi", "Bengali"});
  std::vector<int> changes;
  // Added after the options, so the list holds only what the SetValue calls cause.
  dd->onValueChanged.AddListener([&](int v) { changes.push_back(v); });
  dd->SetValue(2);
  dd->SetValue(7);  // clamped to 2: no change
  // Clamped to 0, which differs from 2 and so is reported as 0, not as -1.
  dd->SetValue(-1);
  EXPECT_EQ(changes, (std::vector<int>{2, 0}));
  EXPECT_EQ(label->text, "English");
  dd->ClearOptions();
  // With no options left there is nothing to select, and the caption is empty rather than stale.
  EXPECT_EQ(dd->caption(), "");
}

TEST(Toggle, NotifiesOnlyOnChange) {
  ManualClock clock;
  App app(clock);
  auto* t = app.CreateObject("sound")->AddComponent<Toggle>();
  std::vector<bool> seen;
  t->onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
  // The toggle starts off, so this is a change and is reported; the same call again is not.
  t->SetIsOn(true);
  t->SetIsOn(true);
  // A press flips the state to off, which gives the second and last notice.
  t->Press();
  t->interactable = false;
  // Not interactable, so the state stays off and nothing is added to the list.
  t->Press();
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  EXPECT_FALSE(t->isOn());
}

// Keeps the selected control of a scroll view in sight for keyboard and controller navigation.
#pragma once

#include <functional>
#include <vector>

#include "engine/runtime/Behaviour.h"
#include "engine/runtime/GameObject.h"
#include "engine/ui/ScrollView.h"

namespace lobby {

// Explicit up/down links of one control (null: no link that way).
struct ControlNavigation {
  engine::GameObject* selectOnUp = nullptr;
  engine::GameObject* selectOnDown = nullptr;
};

// No side effects. The normalised vertical target for control i of n: 1 is the top.
float ScrollTargetFor(int index, int count);

// On an object with a ScrollView. The controls are the nodes with a Button, InputField,
// Toggle or Dropdown below the view's content (the view itself when it has none).
class ScrollRectAutoScroll : public engine::Behaviour {
 public:
  float scrollSpeed = 10;
  bool mouseOver = false;
  engine::GameObject* selectOnTop = nullptr;
  engine::GameObject* selectOnBottom = nullptr;
  engine::ui::ScrollView* m_ScrollRect = nullptr;
  std::vector<engine::GameObject*> m_Selectables;
  std::vector<engine::GameObject*> m_SelectableList;  // the controls the links were made for
  std::vector<ControlNavigation> m_NavigationList;    // one per entry of m_SelectableList
  float m_NextScrollPosition = 1;

  // The control that has the selection now (the input layer's); null: none.
  std::function<engine::GameObject*()> selected;

  void Awake() override;
  void Start() override;
  void Update() override;

  // Collects the view's controls again (call when the view is shown or its list changes).
  void Refresh();
  // Links every control up to the previous and down to the next one.
  void RemakeNavigation();
  // Targets the selected control; `quick` jumps there at once.
  void ScrollToSelected(bool quick);
  // Moves the view toward the target (every frame).
  void InputScroll();
  // Pointer enter / exit: while over the view the player scrolls it, not the selection.
  void OnPointerEnter();
  void OnPointerExit();

  // No side effects. The links made for control, or none.
  ControlNavigation NavigationOf(const engine::GameObject* control) const;

 private:
  int SelectedIndex() const;
};

}  // namespace lobby

// Navigation scrolling of a scroll view.
#include "lobby/ScrollRectAutoScroll.h"

#include <algorithm>

#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Toggle.h"

namespace lobby {

namespace {

// Keeps the selected control in view by easing a scroll view towards it, and links the controls
// for up and down navigation. Refresh gathers the controls and must run again when the content
// changes, as the lists hold plain pointers. Each frame Update either adopts the position the
// pointer has set or moves towards the selected control's place in the list.
bool IsControl(const engine::GameObject* node) {
  return node->GetComponent<engine::ui::Button>() || node->GetComponent<engine::ui::InputField>() ||
         node->GetComponent<engine::ui::Toggle>() || node->GetComponent<engine::ui::Dropdown>();
}

// Parents come before their children, so list order is tree order; a destroyed node is skipped
// with its whole subtree.
void Collect(engine::GameObject* node, std::vector<engine::GameObject*>& out) {
  for (std::size_t i = 0; i < node->childCount(); ++i) {
    engine::GameObject* child = node->GetChild(i);
    if (child->destroyed()) continue;
    if (IsControl(child)) out.push_back(child);
    Collect(child, out);
  }
}

}  // namespace

// Position 1 is the top and 0 the bottom: of five controls, index 1 gives 1 - 1/4 = 0.75. The
// early return also avoids dividing by zero for a single control.
float ScrollTargetFor(int index, int count) {
  if (count <= 1 || index < 0) return 1;
  return 1 - static_cast<float>(index) / static_cast<float>(count - 1);
}

void ScrollRectAutoScroll::Awake() { m_ScrollRect = gameObject()->GetComponent<engine::ui::ScrollView>(); }

void ScrollRectAutoScroll::Start() {
  Refresh();
  ScrollToSelected(true);
}

void ScrollRectAutoScroll::Refresh() {
  m_Selectables.clear();
  if (m_ScrollRect == nullptr) return;
  Collect(m_ScrollRect->content ? m_ScrollRect->content : gameObject(), m_Selectables);
  RemakeNavigation();
}

void ScrollRectAutoScroll::RemakeNavigation() {
  m_SelectableList = m_Selectables;
  const std::size_t n = m_SelectableList.size();
  // Starting from empty entries leaves the first control without an up link and the last without a
  // down link.
  m_NavigationList.assign(n, {});
  for (std::size_t i = 0; i < n; ++i) {
    ControlNavigation& nav = m_NavigationList[i];
    if (i > 0) nav.selectOnUp = m_SelectableList[i - 1];
    if (i + 1 < n) nav.selectOnDown = m_SelectableList[i + 1];
  }
  // Runs after the loop so that the outside control becomes the first one's up link.
  if (n > 0 && selectOnTop != nullptr) m_NavigationList.front().selectOnUp = selectOnTop;
}

ControlNavigation ScrollRectAutoScroll::NavigationOf(const engine::GameObject* control) const {
  // The two lists share indices, so they must be rebuilt together, as RemakeNavigation does.
  for (std::size_t i = 0; i < m_SelectableList.size(); ++i)
    if (m_SelectableList[i] == control) return m_NavigationList[i];
  return {};
}

int ScrollRectAutoScroll::SelectedIndex() const {
  engine::GameObject* current = selected ? selected() : nullptr;
  if (current == nullptr) return -1;
  auto it = std::find(m_Selectables.begin(), m_Selectables.end(), current);
  return it == m_Selectables.end() ? -1 : static_cast<int>(it - m_Selectables.begin());
}

void ScrollRectAutoScroll::ScrollToSelected(bool quick) {
  const int i = SelectedIndex();
  if (i < 0 || m_ScrollRect == nullptr) return;
  // Without quick only the target moves, and InputScroll covers the distance over later frames.
  m_NextScrollPosition = ScrollTargetFor(i, static_cast<int>(m_Selectables.size()));
  if (quick) m_ScrollRect->SetVerticalNormalizedPosition(m_NextScrollPosition);
}

void ScrollRectAutoScroll::Update() { InputScroll(); }

void ScrollRectAutoScroll::InputScroll() {
  if (m_ScrollRect == nullptr) return;
  if (mouseOver) {
    // The player drags the view: its position is the new target.
    m_NextScrollPosition = m_ScrollRect->verticalNormalizedPosition();
    return;
  }
  ScrollToSelected(false);
  const float now = m_ScrollRect->verticalNormalizedPosition();
  // The step is a share of the remaining gap: speed 10 at 0.02 s closes a fifth of it. The clamp
  // makes a very long frame land on the target instead of passing it.
  const float step = std::clamp(scrollSpeed * static_cast<float>(time().deltaTime), 0.0f, 1.0f);
  m_ScrollRect->SetVerticalNormalizedPosition(now + (m_NextScrollPosition - now) * step);
}

void ScrollRectAutoScroll::OnPointerEnter() { mouseOver = true; }

void ScrollRectAutoScroll::OnPointerExit() {
  mouseOver = false;
  // With nothing selected the target stays where the pointer left the view, so it does not jump.
  ScrollToSelected(false);
}

}  // namespace lobby

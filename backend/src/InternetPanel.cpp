// The no-connection and update panel.
#include "backend/InternetPanel.h"

#include <algorithm>

#include "core/DataManager.h"
#include "core/SoundManager.h"
#include "engine/log/DebugLog.h"
#include "engine/runtime/App.h"
#include "engine/ui/Button.h"

namespace backend {

namespace {

void ButtonSound() {
  if (core::SoundManager::Instance) core::SoundManager::Instance->ButtonClick();
}

// Finds the named node below root and makes fn its only click handler. A missing node or button is
// skipped, so one component can serve templates with different sets of buttons.
void OnButton(engine::GameObject* root, const char* name, std::function<void()> fn) {
  auto* node = root->FindDeep(name);
  auto* button = node ? node->GetComponent<engine::ui::Button>() : nullptr;
  if (button == nullptr) return;
  button->onClick.RemoveAllListeners();
  (void)button->onClick.AddListener(std::move(fn));
}

}  // namespace

void InternetPanel::Awake() {
  Instance = this;
  if (screenStack)
    if (auto* stack = screenStack()) stack->push_back(gameObject());
  OnButton(gameObject(), "BackButtonClick", [this] { BackButtonClick(); });
  OnButton(gameObject(), "UpdateButtonClick", [this] { UpdateButtonClick(); });
  OnButton(gameObject(), "CloseButtonClick", [this] { CloseButtonClick(); });
}

void InternetPanel::OnDestroy() {
  // A newer panel may have taken Instance since, and its claim must survive this one's end.
  if (Instance == this) Instance = nullptr;
  LeaveStack();  // however it goes, the lobby must not keep a dangling entry
}

void InternetPanel::LeaveStack() {
  if (!screenStack) return;
  // Erasing an absent entry does nothing, so Close, UpdateButtonClick and OnDestroy can each call
  // this for the same panel. The list is asked for afresh because it is null when the lobby isn't
  // showing.
  if (auto* stack = screenStack()) std::erase(*stack, gameObject());
}

void InternetPanel::Close() {
  LeaveStack();
  engine::Destroy(gameObject());
}

void InternetPanel::BackButtonClick() {
  ButtonSound();
  // Without OS services the state can't be read, and the panel closes as if online.
  if (os_ != nullptr && os_->InternetReachability() == engine::Reachability::NotReachable) {
    engine::Log().Line("Error. Check internet connection!");
    return;
  }
  Close();
}

void InternetPanel::UpdateButtonClick() {
  ButtonSound();
  // Only the list entry goes here; the panel object itself is not destroyed.
  LeaveStack();
  auto* dm = core::DataManager::Instance;
  if (os_ != nullptr && dm != nullptr && !dm->appLink.empty()) os_->OpenAddress(dm->appLink);
}

void InternetPanel::CloseButtonClick() {
  ButtonSound();
  Close();
}

}  // namespace backend

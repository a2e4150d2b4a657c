// The premium screen.
#include "lobby/PremiumPanel.h"

#include "lobby/CashFreeManage.h"
#include "lobby/MainMenuManager.h"
#include "lobby/UiBinding.h"

namespace lobby {

// Wires two plan tabs, two purchase buttons, a product link and the back button. The tabs swap
// which of plan1 and plan2 is visible, while a purchase asks the payment singleton for a token and
// then closes the panel, even when that singleton is absent.
void PremiumPanel::Awake() {
  auto* root = gameObject();
  for (int p = 1; p <= 2; ++p) {
    // p is captured by value because the click comes after the loop variable is gone.
    OnClick(root, "TopButtonClick" + std::to_string(p), [this, p] { TopButtonClick(p); });
    OnClick(root, "BottomButtonClick" + std::to_string(p), [this, p] { BottomButtonClick(p); });
  }
  OnClick(root, "VideoButtonClick", [this] { VideoButtonClick(); });
  OnClick(root, "BackButtonClick", [this] {
    // ButtonClick is called here, not inside BackButtonClick, as BottomButtonClick ends there too
    // and has already called it.
    ButtonClick();
    BackButtonClick();
  });
  SetActive(root, "plan1", true);
  SetActive(root, "plan2", false);
}

void PremiumPanel::TopButtonClick(int plan) {
  ButtonClick();
  SetActive(gameObject(), "plan1", plan == 1);
  SetActive(gameObject(), "plan2", plan == 2);
}

void PremiumPanel::BottomButtonClick(int plan) {
  ButtonClick();
  if (auto* pay = CashFreeManage::Instance) {
    if (plan == 1) pay->getToken(49, "none", true, "month");
    if (plan == 2) pay->getToken(499, "none", true, "year");
  }
  BackButtonClick();
}

void PremiumPanel::VideoButtonClick() {
  ButtonClick();
  auto* pay = CashFreeManage::Instance;
  auto* menu = MainMenuManager::Instance;
  if (pay && menu && menu->def().os && !pay->def().productPageUrl.empty()) menu->def().os->OpenAddress(pay->def().productPageUrl);
}

void PremiumPanel::BackButtonClick() {
  CloseLobbyPanel(gameObject());
}

}  // namespace lobby

// The coupon entry.
#include "lobby/ApplyCouponCodePanel.h"

#include "contract/NumberText.h"
#include "engine/ui/InputField.h"
#include "lobby/AddCashPanel.h"
#include "lobby/CashFreeManage.h"
#include "lobby/MainMenuManager.h"
#include "lobby/UiBinding.h"

namespace lobby {

// Checks a typed coupon code against the lobby's couponDatas and the amount the player has entered
// to add. A match puts the coupon's id into CashFreeManage::couponId, refreshes the labels of the
// add-cash views and closes the panel. Otherwise Message tells the player why, and the panel stays
// open.
void ApplyCouponCodePanel::Awake() {
  OnClick(gameObject(), "ApplyButtonClick", [this] { ApplyButtonClick(); });
  OnClick(gameObject(), "BackButtonClick", [this] { BackButtonClick(); });
  SetText(gameObject(), "messageTxt", "");
}

void ApplyCouponCodePanel::Message(const std::string& text, const std::vector<std::string>& figures) {
  SetText(gameObject(), "messageTxt", text, figures);
  // Without this, the timer of an earlier message would wipe the new one too soon.
  CancelInvoke("ClearMessage");
  Invoke("ClearMessage", kMessageSeconds, [this] { SetText(gameObject(), "messageTxt", ""); });
}

void ApplyCouponCodePanel::ApplyButtonClick() {
  ButtonClick();
  auto* menu = MainMenuManager::Instance;
  auto* field = Part<engine::ui::InputField>(gameObject(), "codeInput");
  const std::string code = field ? field->text() : std::string();
  if (code.empty()) {
    Message("Please Enter A Coupon");
    return;
  }
  if (menu == nullptr) return;
  // The open add-cash panel's amount, else the tab's.
  std::string typed;
  for (auto* o : menu->screenObj)
    if (auto* p = o->GetComponent<AddCashPanel>()) typed = p->CustomAmount();
  bool panelOpen = false;
  for (auto* o : menu->screenObj) panelOpen = panelOpen || o->GetComponent<AddCashPanel>() != nullptr;
  // The tab counts only when no add-cash panel is open. An open panel with an empty field leads to
  // the message below, even if the tab holds an amount.
  if (!panelOpen)
    if (auto* tab = menu->AddCashTab()) typed = tab->CustomAmount();
  if (typed.empty()) {
    Message("Please Enter a Amount");
    return;
  }
  const double amount = contract::ParseNumber(typed).value_or(0.0);
  bool named = false;
  for (const auto& c : menu->couponDatas) {
    if (c.name != code) continue;
    named = true;
    if (amount >= c.minAmount && amount <= c.maxAmount) {
      if (auto* pay = CashFreeManage::Instance) pay->couponId = c.id;
      for (auto* p : menu->OpenAddCashPanels()) p->UpdateCouponName();
      if (auto* tab = menu->AddCashTab()) tab->UpdateCouponName();
      menu->ClosePanel(gameObject());
      return;
    }
    // The loop goes on after this, so another coupon of the same name whose range fits the amount
    // can still be applied.
    Message("Please Amount \xE2\x82\xB9{0} - \xE2\x82\xB9{1}", {contract::FloatText(c.minAmount), contract::FloatText(c.maxAmount)});
  }
  if (!named) Message("Invalid Coupon");
}

void ApplyCouponCodePanel::BackButtonClick() {
  ButtonClick();
  CloseLobbyPanel(gameObject());
}

}  // namespace lobby

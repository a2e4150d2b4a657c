// The UPI code panel.
#include "lobby/UpiCodePanel.h"

#include "engine/ui/Image.h"
#include "lobby/CashFreeManage.h"
#include "lobby/MainMenuManager.h"
#include "lobby/UiBinding.h"

namespace lobby {

// Shows address_ as text and as a picture that the qrCode hook makes from it. Awake reads address_
// once, so it must be set before then.
void UpiCodePanel::Awake() {
  OnClick(gameObject(), "BackButtonClick", [this] { BackButtonClick(); });
  SetText(gameObject(), "addressTxt", address_);
  auto* pay = CashFreeManage::Instance;
  auto* image = Part<engine::ui::Image>(gameObject(), "qrImage");
  if (image != nullptr && pay != nullptr && pay->def().qrCode) image->sprite = pay->def().qrCode(address_);
  // Tests the sprite itself, so a hook that returns nothing hides the node as well.
  SetActive(gameObject(), "qrImage", image != nullptr && image->sprite != nullptr);
}

void UpiCodePanel::BackButtonClick() {
  ButtonClick();
  CloseLobbyPanel(gameObject());
}

}  // namespace lobby

// The withdrawal prompt.
#include "lobby/WithdrawError.h"

#include "lobby/MainMenuManager.h"
#include "lobby/UiBinding.h"

namespace lobby {

// Shows a prompt whose one button leads to the KYC panel or the profile page: ShowMessage stores
// the number, and BackButtonClick later reads it to choose between them.
void WithdrawError::Awake() {
  OnClick(gameObject(), "BackButtonClick", [this] { BackButtonClick(); });
}

void WithdrawError::ShowMessage(int number) {
  message = number;
  if (number == 1) {
    SetText(gameObject(), "message", "Please complete your \nprofile.After Redeem a coin.");
    SetText(gameObject(), "BackButtonClick/label", "Edit Profile");
  } else if (number == 2) {
    SetText(gameObject(), "message", "Please complete your \nKYC.After Redeem a coin.");
    SetText(gameObject(), "BackButtonClick/label", "Edit KYC");
  }
}

void WithdrawError::BackButtonClick() {
  ButtonClick();
  auto* menu = MainMenuManager::Instance;
  gameObject()->SetActive(false);
  if (menu != nullptr) {
    // Taken out before Destroy, so screenObj keeps no pointer to a destroyed object.
    std::erase(menu->screenObj, gameObject());
    // Every number but 2 leads to the profile page.
    if (message == 2)
      menu->OpenKYCPanel();
    else
      menu->OpenProfilePage();
  }
  engine::Destroy(gameObject());
}

}  // namespace lobby

// The low-balance prompt.
#include "lobby/LowBalanceErrorPanel.h"

#include "core/DataManager.h"
#include "lobby/MainMenuManager.h"
#include "lobby/UiBinding.h"

namespace lobby {

// Closes the low-balance prompt and gives up the room behind it. Both buttons run the same cleanup
// in Leave and differ only in the lobby tab they open afterwards, AddCash or Home.
void LowBalanceErrorPanel::Awake() {
  OnClick(gameObject(), "BackButtonClick", [this] { BackButtonClick(); });
  OnClick(gameObject(), "AddCashButtonClick", [this] { ShopButtonClick(); });
}

void LowBalanceErrorPanel::Leave() {
  ButtonClick();
  auto* menu = MainMenuManager::Instance;
  // Cleared before the menu test, so the list is emptied even when no lobby exists.
  if (auto* dm = core::DataManager::Instance) dm->joinPlayerDatas.clear();
  if (menu == nullptr) return;
  const auto& rooms = menu->def().rooms;
  // Each room hook is optional and is tested on its own, so an unset one does not stop the rest.
  if (rooms.forgetRoom) rooms.forgetRoom();
  if (rooms.setBots) rooms.setBots(false, 0);
  if (rooms.setConnectBot) rooms.setConnectBot(false);
  if (rooms.leaveRoom) rooms.leaveRoom();
  menu->ClosePanel(gameObject());
  SetActive(menu->gameObject(), "tournamentSecondObj", false);
  SetActive(menu->gameObject(), "bottomPanel", true);
}

void LowBalanceErrorPanel::ShopButtonClick() {
  Leave();
  if (auto* menu = MainMenuManager::Instance) menu->BottomMenuButtons("AddCash");
}

void LowBalanceErrorPanel::BackButtonClick() {
  Leave();
  if (auto* menu = MainMenuManager::Instance) menu->BottomMenuButtons("Home");
}

}  // namespace lobby

// The lobby's ways into the wallet panels.
#include "lobby/MainMenuManager.h"
#include "lobby/KYCVerification.h"
#include "lobby/TransactionsPanel.h"
#include "lobby/UiBinding.h"

namespace lobby {

void MainMenuManager::Account_AllTran_ButtonClick() {
  ButtonClick();
  OpenTransactionsPanel();
}

void MainMenuManager::OpenTransactionsPanel() {
  if (auto* panel = OpenPanel("panels/TransactionsPanel")) panel->AddComponent<TransactionsPanel>(def_.layouts);
}

void MainMenuManager::OpenKYCPanel() {
  if (auto* panel = OpenPanel("panels/KYCVerification")) panel->AddComponent<KYCVerification>();
}

}  // namespace lobby

// The lobby's ways into the wallet panels.
#include "lobby/MainMenuManager.h"
#include "contract/NumberText.h"
#include "core/DataManager.h"
#include "engine/log/DebugLog.h"
#include "lobby/KYCVerification.h"
#include "lobby/TransactionListStore.h"
#include "lobby/Withdraw.h"
#include "lobby/WithdrawError.h"
#include "lobby/WithdrawListPanel.h"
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

void MainMenuManager::GetTrans() {
  auto* dm = core::DataManager::Instance;
  if (dm == nullptr || !dm->hasBackend()) return;
  dm->backend().Send(core::BackendRequest::Get("/api/v1/transactions/player"), lifetime(),
                     [this](const core::BackendAnswer& a) {
                       if (a.transportError) return;
                       const auto& data = a.data();
                       bool pending = false;
                       for (const auto& e : ParseTransactionList(data))
                         pending = pending || (e.logType == "withdraw" && e.paymentStatus == "PROCESSING");
                       isWithdraw = pending;
                     });
}

void MainMenuManager::Account_Withdraw_ButtonClick() {
  ButtonClick();
  auto* dm = core::DataManager::Instance;
  if (dm == nullptr) return;
  if (dm->playerData.phone.empty()) {
    Getdata();
    OpenWithdrawError(1);
  } else if (dm->playerData.kycStatus == "notverified") {
    OpenWithdrawError(2);
  } else {
    OpenWithdrawPanel();
  }
}

void MainMenuManager::SettingWithdrawals() {
  ButtonClick();
  engine::Log().Line("Withdrawals");
  auto* dm = core::DataManager::Instance;
  if (dm == nullptr) return;
  if (dm->playerData.phone.empty()) {
    Getdata();
    OpenWithdrawError(0);
  } else if (contract::ParseNumber(dm->playerData.winings).value_or(0.0) >= 25) {
    // The fixed 25 of this entry, not the service's minimum.
    OpenWithdrawPanel();
  } else {
    auto* panel = gameObject()->Find("settingPanel");
    SetActive(panel, "settingError", true);
    Invoke("SettingErrorClose", 1.75, [panel] { SetActive(panel, "settingError", false); });
  }
}

void MainMenuManager::OpenWithdrawPanel() {
  if (auto* panel = OpenPanel("panels/Withdraw")) panel->AddComponent<Withdraw>();
}

void MainMenuManager::OpenWithdrawListPanel() {
  if (auto* panel = OpenPanel("panels/WithdrawListPanel")) panel->AddComponent<WithdrawListPanel>(def_.layouts);
}

void MainMenuManager::OpenWithdrawError(int message) {
  auto* panel = OpenPanel("panels/WithdrawError");
  if (panel == nullptr) return;
  auto* prompt = panel->AddComponent<WithdrawError>();
  prompt->ShowMessage(message);
}

void MainMenuManager::OpenProfilePage() { OpenPlaceholder("Profile"); }

}  // namespace lobby

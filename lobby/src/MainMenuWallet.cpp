// The lobby's ways into the wallet panels.
#include "lobby/MainMenuManager.h"
#include "contract/NumberText.h"
#include "core/DataManager.h"
#include "engine/log/DebugLog.h"
#include "lobby/AddCashPanel.h"
#include "lobby/ApplyCouponCodePanel.h"
#include "lobby/CouponListPanel.h"
#include "lobby/KYCVerification.h"
#include "lobby/PremiumPanel.h"
#include "lobby/UpiCodePanel.h"
#include "lobby/TransactionListStore.h"
#include "lobby/Withdraw.h"
#include "lobby/WithdrawError.h"
#include "lobby/WithdrawListPanel.h"
#include "lobby/TransactionsPanel.h"
#include "lobby/UiBinding.h"

namespace lobby {

// Leads the player into the wallet: transactions, identity check, withdrawals, deposits, coupons
// and the premium panel. Most entries open a layout and attach its component, while the withdrawal
// entries first look at the player data and may show a prompt instead. Adding cash exists twice,
// as a lobby tab and as an overlay panel; OpenAddCashPanels and ShowTransError find both forms
// through the tab's path and screenObj. Answers from the service are kept in members such as
// isWithdraw and couponDatas.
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
  dm->backend().Send(core::BackendRequest::Get(kPlayerTransactionsPath), lifetime(),
                     [this](const core::BackendAnswer& a) {
                       // A failed request leaves isWithdraw at its last known value.
                       if (a.transportError) return;
                       const auto& data = a.data();
                       // Gathered in a local and stored once after the loop, so an empty list
                       // clears the flag and one withdrawal in "PROCESSING" is enough to set it.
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
  // The phone is asked for before the identity check, so a player lacking both sees message 1 and
  // not message 2.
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
  auto* dm = core::DataManager::Instance;
  if (dm == nullptr) return;
  // Same phone check as on the account page, but with message 0 for this entry.
  if (dm->playerData.phone.empty()) {
    Getdata();
    OpenWithdrawError(0);
  } else if (contract::ParseNumber(dm->playerData.winings).value_or(0.0) >= 25) {
    // The fixed 25 of this entry, not the service's minimum.
    OpenWithdrawPanel();
  } else {
    // Winnings below 25, or text that is not a number and so counts as 0, bring up this notice for
    // 1.75 seconds: "24.99" stops here and "25" opens the panel.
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

void MainMenuManager::OpenProfilePage() { OpenNamed("Profile", "Profile"); }

// --- Deposits ---

void MainMenuManager::GetCoupons() {
  engine::Log().Line("Enter the Coupon");
  auto* dm = core::DataManager::Instance;
  if (dm == nullptr || !dm->hasBackend()) return;
  dm->backend().Send(core::BackendRequest::Get("/api/v1/players/couponlist/bonus"), lifetime(),
                     [this](const core::BackendAnswer& a) {
                       if (a.transportError) return;
                       engine::Log().Line("Coupn Text : ", a.body);
                       // Parsed coupons are added behind those already in couponDatas.
                       for (auto& c : ParseCoupons(a.data())) couponDatas.push_back(std::move(c));
                     });
}

void MainMenuManager::Top_Wallet_ButtonClick() {
  ButtonClick();
  engine::Log().Line("Wallet Button Click");
  OpenAddCashOverlay();
}

void MainMenuManager::Account_AddCash_ButtonClick() {
  ButtonClick();
  OpenAddCashOverlay();
}

void MainMenuManager::OpenAddCashOverlay() {
  // The flag tells the component which form it serves: false for this overlay, true for the
  // lobby's tab.
  if (auto* panel = OpenPanel("panels/AddCashPanel")) panel->AddComponent<AddCashPanel>(false);
}

// Null until OpenAddCashPanel has attached the component for the first time, even though the tab
// object itself is part of the lobby.
AddCashPanel* MainMenuManager::AddCashTab() const {
  auto* tab = gameObject()->Find("addCashPanel");
  return tab ? tab->GetComponent<AddCashPanel>() : nullptr;
}

void MainMenuManager::OpenAddCashPanel() {
  AllPanelOff();
  auto* tab = gameObject()->Find("addCashPanel");
  if (tab == nullptr) return;
  // The first opening returns early so that its opening work does not run twice; later openings
  // find the component in place and have to call OnOpen themselves.
  if (tab->GetComponent<AddCashPanel>() == nullptr) {
    // Its controller wakes with the first showing and runs its opening there.
    tab->AddComponent<AddCashPanel>(true);
    tab->SetActive(true);
    return;
  }
  // The tab is made visible before OnOpen, the same order in which the first showing wakes it.
  tab->SetActive(true);
  AddCashTab()->OnOpen();
}

// Overlays take precedence: the tab is added only when no overlay holds an AddCashPanel, and the
// result is empty when neither exists.
std::vector<AddCashPanel*> MainMenuManager::OpenAddCashPanels() const {
  std::vector<AddCashPanel*> out;
  for (auto* o : screenObj)
    if (auto* p = o->GetComponent<AddCashPanel>()) out.push_back(p);
  if (out.empty())
    if (auto* tab = AddCashTab()) out.push_back(tab);
  return out;
}

void MainMenuManager::RefreshAddCashBalances() {
  for (auto* p : OpenAddCashPanels()) p->RefreshBalance();
}

// Writes the text to the tab and to every open overlay, whichever of them is in front, and clears
// it after 2 seconds.
void MainMenuManager::ShowTransError(const std::string& text) {
  std::vector<engine::GameObject*> lines{gameObject()->Find("addCashPanel")};
  for (auto* o : screenObj)
    if (o->GetComponent<AddCashPanel>()) lines.push_back(o);
  for (auto* l : lines) SetText(l, "transErrorTxt", text);
  // Drops the running timer so a new message gets its full time: one shown 1.5 seconds after
  // another is cleared at 3.5 and not at 2.
  CancelInvoke("ClearTransError");
  Invoke("ClearTransError", 2, [this] {
    // The panels are looked up again because overlays may have opened or closed during the wait.
    SetText(gameObject()->Find("addCashPanel"), "transErrorTxt", "");
    for (auto* o : screenObj)
      if (o->GetComponent<AddCashPanel>()) SetText(o, "transErrorTxt", "");
  });
}

void MainMenuManager::ShowTransactionProcessingPanel() {
  // Both objects are switched together here and in HideTransactionProcessingPanel, so the two
  // methods have to name the same pair.
  SetActive(gameObject(), "transactionProcessingPanel/processingPanel1", true);
  SetActive(gameObject(), "transactionProcessingPanel/processingPanel2", true);
}

void MainMenuManager::HideTransactionProcessingPanel() {
  SetActive(gameObject(), "transactionProcessingPanel/processingPanel1", false);
  SetActive(gameObject(), "transactionProcessingPanel/processingPanel2", false);
}

void MainMenuManager::AlreadyDonePaymentButton() {
  // The reference form belongs to the tab; a payment from the overlay panel brings the tab up.
  if (!gameObject()->Find("addCashPanel") || !gameObject()->Find("addCashPanel")->activeSelf()) OpenAddCashPanel();
  // The tab is fetched after the possible opening above, since that opening may be what attaches
  // its component. A tab already on show is not opened again, so OnOpen does not run a second
  // time.
  if (auto* tab = AddCashTab()) tab->AlreadyDonePaymentButton();
}

void MainMenuManager::ShowUpiCode(const std::string& address) {
  if (auto* panel = OpenPanel("panels/UpiCodePanel")) panel->AddComponent<UpiCodePanel>(address);
}

void MainMenuManager::OpenApplyCouponPanel() {
  if (auto* panel = OpenPanel("panels/ApplyCouponCodePanel")) panel->AddComponent<ApplyCouponCodePanel>();
}

void MainMenuManager::GenerateCoupon(float amount) {
  engine::Log().Line("Coupon list for ", contract::FloatText(amount));
  // This panel is built directly under parentObj without OpenPanel, so the checks on both pointers
  // are made here.
  if (def_.layouts == nullptr || parentObj == nullptr) return;
  auto* panel = def_.layouts->Instantiate("panels/CouponListPanel", parentObj);
  if (panel == nullptr) return;
  // The panel joins the overlay list itself as it wakes.
  panel->AddComponent<CouponListPanel>(def_.layouts)->amount = amount;
}

void MainMenuManager::OpenPremiumPanel() {
  if (auto* panel = OpenPanel("panels/PremiumPanel")) panel->AddComponent<PremiumPanel>();
}

}  // namespace lobby

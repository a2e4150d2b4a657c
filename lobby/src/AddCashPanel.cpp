// The add-cash panel and the lobby's add-cash tab.
#include "lobby/AddCashPanel.h"

#include <cmath>

#include "contract/NumberText.h"
#include "core/DataManager.h"
#include "engine/log/DebugLog.h"
#include "engine/ui/InputField.h"
#include "lobby/CashFreeManage.h"
#include "lobby/MainMenuManager.h"
#include "lobby/UiBinding.h"

namespace lobby {

namespace {

// Lets the player pay money in, either on a panel of its own or, when lobbyTab_ is set, on a tab
// of the lobby. The panel sends the chosen amount straight to CashFreeManage::getToken; the tab
// keeps it in amount, shows the payment modes and sends it from SelectPaymentMode. Both use the
// coupon held in CashFreeManage::couponId, which typing another amount can drop. A payment made by
// hand ends in SubmitTransId, which sends the reference the player typed.
constexpr const char* kRupee = "depositPage/rupeeView/";
constexpr const char* kCustom = "depositPage/rupeeView/customAmount";
constexpr const char* kMode = "paymentModePanel/";

CashFreeManage* Pay() { return CashFreeManage::Instance; }

// 49 and 499 are the premium prices. Other amounts give an empty plan, which SelectPaymentMode
// takes as an ordinary deposit.
std::string Plan(int rupees) { return rupees == 49 ? "month" : rupees == 499 ? "year" : ""; }

}  // namespace

void AddCashPanel::Awake() {
  auto* root = gameObject();
  for (int b = 1; b <= 6; ++b)
    OnClick(root, std::string(kRupee) + "Addcash_Money_ButtonClick" + std::to_string(b), [this, b] { Addcash_Money_ButtonClick(b); });
  OnClick(root, std::string(kRupee) + "AddCash_Custom_ButtonClick", [this] { AddCash_Custom_ButtonClick(); });
  OnClick(root, std::string(kRupee) + "AddCash_Offer_ButtonClick", [this] { AddCash_Offer_ButtonClick(); });
  OnClick(root, std::string(kRupee) + "ApplyButtonClick", [this] { ApplyButtonClick(); });
  OnClick(root, "AddCash_Explore_ButtonClick", [this] { AddCash_Explore_ButtonClick(); });
  for (int t = 1; t <= 2; ++t)
    OnClick(root, "AddCash_Crypto_ButtonClick" + std::to_string(t), [this, t] { AddCash_Crypto_ButtonClick(t); });
  OnClick(root, "SwitchButtonClick", [this] { SwitchButtonClick(); });
  OnClick(root, "BackButtonClick", [this] { BackButtonClick(); });
  OnClick(root, "withdrawPage/WithdrawButton", [] {
    if (auto* menu = MainMenuManager::Instance) menu->Account_Withdraw_ButtonClick();
  });
  if (auto* f = Part<engine::ui::InputField>(root, kCustom))
    f->onValueChanged.AddListener([this](const std::string& text) { AddCash_CustomAmount_Dynamic(text); });
  // Only the tab has the step of choosing a payment mode, so the separate panel leaves these parts
  // alone.
  if (lobbyTab_) {
    for (int n = 1; n <= 3; ++n)
      OnClick(root, std::string(kMode) + "modeSelection/SelectPaymentMode" + std::to_string(n), [this, n] { SelectPaymentMode(n); });
    OnClick(root, std::string(kMode) + "ClosePaymentMode", [this] {
      ButtonClick();
      ClosePaymentMode();
    });
    OnClick(root, std::string(kMode) + "referenceForm/SubmitTransIdButton", [this] { SubmitTransIdButton(); });
    SetActive(root, "paymentModePanel", false);
  }
  OnOpen();
}

// Puts the view back to its first state: no amount, rupees, the deposit page. Awake ends with it,
// so the controls are already wired by then.
void AddCashPanel::OnOpen() {
  amount = 0;
  rupeeView_ = true;
  auto* root = gameObject();
  RefreshBalance();
  SetActive(root, "depositPage/rupeeView", true);
  SetActive(root, "depositPage/otherView", false);
  SetText(root, "SwitchButtonClick/label", "Switch To VXT");
  AddCash_Crypto_ButtonClick(0);
  // The tab starts without a coupon, while the separate panel keeps the one already applied.
  // UpdateCouponName comes after this so that the label fits either case.
  if (lobbyTab_ && Pay() != nullptr) Pay()->couponId.clear();
  UpdateCouponName();
}

void AddCashPanel::RefreshBalance() {
  if (auto* dm = core::DataManager::Instance) SetText(gameObject(), "balanceTxt", dm->playerData.balance);
}

std::string AddCashPanel::CustomAmount() const {
  auto* f = Part<engine::ui::InputField>(gameObject(), kCustom);
  return f ? f->text() : std::string();
}

void AddCashPanel::Addcash_Money_ButtonClick(int button) {
  ButtonClick();
  // Buttons count from 1 and the amount tables from 0, so button 3 reads index 2; the check keeps
  // the index within 0 .. 5.
  if (button < 1 || button > 6) return;
  if (lobbyTab_) {
    amount = static_cast<float>(kTabAmounts[button - 1]);
    OpenPaymentMode();
    return;
  }
  const int rupees = kPanelAmounts[button - 1];
  // Buttons 5 and 6 buy premium, with the plan taken from the price. Fixed amounts on the panel go
  // without a coupon, which the request writes as "none".
  if (Pay()) Pay()->getToken(rupees, "none", button >= 5, Plan(rupees));
}

void AddCashPanel::AddCash_Custom_ButtonClick() {
  ButtonClick();
  const std::string typed = CustomAmount();
  if (typed.empty()) {
    if (lobbyTab_) engine::Log().Line("Please enter an amount");
    return;
  }
  // Whole rupees: the fraction is cut off (99.9 pays 99).
  const double value = std::trunc(contract::ParseNumber(typed).value_or(0.0));
  // The typed amount has been read by now. Emptying the field without a notification keeps
  // AddCash_CustomAmount_Dynamic from running in the middle of the payment.
  if (auto* f = Part<engine::ui::InputField>(gameObject(), kCustom)) f->SetTextWithoutNotify("");
  if (lobbyTab_) {
    amount = static_cast<float>(value);
    OpenPaymentMode();
    return;
  }
  if (Pay()) Pay()->getToken(static_cast<int>(value), Pay()->couponId.empty() ? "none" : Pay()->couponId, false, "");
}

// Runs when the custom amount changes and drops the applied coupon once the amount is outside its
// range. Both ends belong to the range: for a coupon from 100 to 500, 500 keeps it and 501 clears
// it. An emptied field leaves the coupon applied.
void AddCashPanel::AddCash_CustomAmount_Dynamic(const std::string& text) {
  auto* pay = Pay();
  if (text.empty() || pay == nullptr) {
    UpdateCouponName();
    return;
  }
  const double typed = contract::ParseNumber(text).value_or(0.0);
  if (auto* menu = MainMenuManager::Instance; menu && !pay->couponId.empty())
    for (const auto& c : menu->couponDatas)
      if (c.id == pay->couponId && (typed < c.minAmount || typed > c.maxAmount)) {
        pay->couponId.clear();
        UpdateCouponName();
      }
}

// Shows either the apply prompt or the coupon's name, depending on couponId. Nothing watches
// couponId here, so code that changes it has to call this afterwards.
void AddCashPanel::UpdateCouponName() {
  auto* root = gameObject();
  const std::string id = Pay() ? Pay()->couponId : std::string();
  const std::string apply = std::string(kRupee) + "ApplyButtonClick/applyText";
  const std::string coupon = std::string(kRupee) + "ApplyButtonClick/couponText";
  SetActive(root, apply, id.empty());
  SetActive(root, coupon, !id.empty());
  if (id.empty()) return;
  // An id that is not in couponDatas leaves the label with its earlier text.
  if (auto* menu = MainMenuManager::Instance)
    for (const auto& c : menu->couponDatas)
      if (c.id == id) SetText(root, coupon, "{0} Applied", {c.name});
}

void AddCashPanel::AddCash_Offer_ButtonClick() {
  ButtonClick();
  // An empty or unreadable amount is passed on as 0.
  const double typed = contract::ParseNumber(CustomAmount()).value_or(0.0);
  if (auto* menu = MainMenuManager::Instance) menu->GenerateCoupon(static_cast<float>(typed));
}

void AddCashPanel::ApplyButtonClick() {
  ButtonClick();
  if (auto* menu = MainMenuManager::Instance) menu->OpenApplyCouponPanel();
}

// Tab 0 is the silent call from OnOpen: it shows the deposit page as tab 1 does, but without the
// click sound. Tab 2 shows the withdraw page.
void AddCashPanel::AddCash_Crypto_ButtonClick(int tab) {
  if (tab != 0) ButtonClick();
  const bool deposit = tab != 2;
  auto* root = gameObject();
  SetActive(root, "depositPage", deposit);
  SetActive(root, "withdrawPage", !deposit);
  SetActive(root, "AddCash_Crypto_ButtonClick1/highlight", deposit);
  SetActive(root, "AddCash_Crypto_ButtonClick2/highlight", !deposit);
}

void AddCashPanel::SwitchButtonClick() {
  ButtonClick();
  rupeeView_ = !rupeeView_;
  auto* root = gameObject();
  SetActive(root, "depositPage/rupeeView", rupeeView_);
  SetActive(root, "depositPage/otherView", !rupeeView_);
  SetText(root, "SwitchButtonClick/label", rupeeView_ ? "Switch To VXT" : "Switch To INR");
  // Coming back to rupees starts over: the chosen amount is dropped and the balance is read again
  // from playerData.
  if (rupeeView_) {
    amount = 0;
    RefreshBalance();
  }
}

void AddCashPanel::AddCash_Explore_ButtonClick() {
  ButtonClick();
  if (auto* menu = MainMenuManager::Instance) menu->OpenPremiumPanel();
}

void AddCashPanel::BackButtonClick() {
  ButtonClick();
  auto* menu = MainMenuManager::Instance;
  if (lobbyTab_) {
    // The tab is a view of the lobby: back is the home view.
    if (menu) menu->BottomMenuButtons("Home");
    return;
  }
  CloseLobbyPanel(gameObject());
}

// Sets every part of the panel to the first step, because an earlier payment may have left the
// reference form showing; ClosePaymentMode hides only the panel around it.
void AddCashPanel::OpenPaymentMode() {
  auto* root = gameObject();
  SetActive(root, "paymentModePanel", true);
  SetActive(root, std::string(kMode) + "modeSelection", true);
  SetActive(root, std::string(kMode) + "referenceForm", false);
  SetActive(root, std::string(kMode) + "completionPopup", false);
  SetText(root, std::string(kMode) + "modeSelection/amountTxt", "\xE2\x82\xB9 " + contract::FloatText(amount));
}

void AddCashPanel::SelectPaymentMode(int button) {
  ButtonClick();
  auto* menu = MainMenuManager::Instance;
  // getToken reads this choice through ModeNow, so it has to be set before the call below.
  if (menu) menu->selectedPaymentMode = button == 3 ? PaymentMode::Manual : button == 2 ? PaymentMode::Cashfree : PaymentMode::Upi;
  const int rupees = static_cast<int>(amount);
  const std::string plan = Plan(rupees);
  // A coupon applied on this tab goes with its deposit, so its bonus is not lost on the way.
  const std::string coupon = Pay() && !Pay()->couponId.empty() ? Pay()->couponId : "none";
  // A plan takes the place of a coupon: 499 goes out as premium "year" with "none", while 200 goes
  // out as a deposit with the applied coupon.
  if (Pay()) Pay()->getToken(rupees, plan.empty() ? coupon : "none", !plan.empty(), plan);
  // Button 3 keeps the panel open, since the reference form inside it is needed once the player
  // has paid.
  if (button != 3) ClosePaymentMode();
}

// Also sets amount back to 0, so a caller that still needs the figure must copy it first, as
// SelectPaymentMode does with rupees.
void AddCashPanel::ClosePaymentMode() {
  SetText(gameObject(), std::string(kMode) + "modeSelection/amountTxt", "0");
  amount = 0;
  SetActive(gameObject(), "paymentModePanel", false);
}

void AddCashPanel::AlreadyDonePaymentButton() {
  auto* root = gameObject();
  SetActive(root, "paymentModePanel", true);
  SetActive(root, std::string(kMode) + "modeSelection", false);
  SetActive(root, std::string(kMode) + "referenceForm", true);
}

// Shows a text for a while. The timer is named after the label's path, so a new text on the same
// label cancels the pending clear and stays for its full time, while the other labels keep their
// own timers.
void AddCashPanel::Line(const char* path, const std::string& text, double seconds) {
  SetText(gameObject(), path, text);
  const std::string name = std::string("Clear ") + path;
  CancelInvoke(name);
  Invoke(name, seconds, [this, p = std::string(path)] { SetText(gameObject(), p, ""); });
}

void AddCashPanel::SubmitTransIdButton() {
  ButtonClick();
  SubmitTransId();
}

// Sends the typed payment ID together with cashFreeId, which getToken stores from the answer to a
// manual payment. Without that earlier request there is no matching id to send.
void AddCashPanel::SubmitTransId() {
  auto* dm = core::DataManager::Instance;
  auto* field = Part<engine::ui::InputField>(gameObject(), std::string(kMode) + "referenceForm/transIdInput");
  if (dm == nullptr || field == nullptr) return;
  if (field->text().empty()) {
    Line("transErrorTxt", "Please enter ID.", 2);
    return;
  }
  if (!dm->hasBackend()) return;
  dm->backend().Send(core::BackendRequest::Form("/api/v1/players/paymentadd", {{"id", dm->cashFreeId}, {"paymentId", field->text()}}),
                     lifetime(), [this](const core::BackendAnswer& a) {
                       // The field is looked up again because the answer comes later, when the one
                       // found before sending may be gone.
                       auto* field = Part<engine::ui::InputField>(gameObject(), std::string(kMode) + "referenceForm/transIdInput");
                       if (a.transportError) {
                         engine::Log().Line(a.errorText);
                         if (field) field->SetText("");
                         return;
                       }
                       const bool ok = a.SuccessIsTrue();
                       Line("transInfoTxt", ok ? "Transaction Success Money will be reflected in your wallet soon"
                                               : "Transaction Failed Please Try Again Later.", 2);
                       SetActive(gameObject(), std::string(kMode) + "completionPopup", true);
                       // The popup stays for 1.5 seconds and then closes together with the whole
                       // payment panel, which also resets amount.
                       Invoke("CloseCompletion", 1.5, [this] {
                         SetActive(gameObject(), std::string(kMode) + "completionPopup", false);
                         ClosePaymentMode();
                       });
                       // Only an accepted ID is removed; after a refusal it stays in the field for
                       // another try.
                       if (ok && field) field->SetText("");
                     });
}

}  // namespace lobby

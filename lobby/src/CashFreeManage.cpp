// Payment requests and their confirmation.
#include "lobby/CashFreeManage.h"

#include <cmath>

#include "contract/NumberText.h"
#include "core/DataManager.h"
#include "core/PrefKeys.h"
#include "engine/log/DebugLog.h"
#include "engine/runtime/SingleInstance.h"
#include "lobby/AddCashPanel.h"
#include "lobby/LobbyData.h"
#include "lobby/MainMenuManager.h"
#include "lobby/UiBinding.h"
#include "realtime/TestSocketIO.h"

namespace lobby {

namespace {

// Asks the backend for a payment, opens the address it answers with, and finds out afterwards
// whether the money arrived. getToken starts a payment along the chosen mode and leaves its id in
// transactionId; when the player returns to the game, the focus and pause handlers call
// getorderstatus, which compares balances and shows the popup. Premium bought through SendPremium
// takes its own path: getPreToken fetches a token, upi_pay trades it for a link, and
// GetMembershipStatus reads the result. Answers are read through TextOf, which gives an empty text
// for a missing member or one that is neither text nor number.
std::string TextOf(const nlohmann::json& o, const char* key) {
  if (!o.is_object()) return {};
  auto it = o.find(key);
  if (it == o.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number()) return contract::DoubleText(it->get<double>());
  return {};
}

// Rounds to whole paise so that amounts can be compared exactly: 99.99 * 100 may come out just
// under 9999 as a double, and rounding gives 9999.
long long Paise(double rupees) { return std::llround(rupees * 100); }

// The number picks both the address in PathOf and the branch of getToken that reads the answer, so
// the values of PaymentMode must stay in line with both.
int ModeNow() {
  // The lobby's choice; without a lobby the payment goes through the gateway page.
  return MainMenuManager::Instance ? static_cast<int>(MainMenuManager::Instance->selectedPaymentMode)
                                   : static_cast<int>(PaymentMode::Cashfree);
}

}  // namespace

// A mode without a case gives an empty path. A new one needs a case here and a branch in
// getToken's answer, since each service names its fields differently.
std::string CashFreeManage::PathOf(int mode) {
  switch (mode) {
    case 0: return "/api/v1/payments/acos/payin";
    case 1: return "/api/v1/payments/cashfree/token";
    case 2: return "/api/v1/payments/upiman/getlink";
    default: return {};
  }
}

void CashFreeManage::Awake() {
  if (!engine::ClaimInstance(this, Instance)) return;
  OnClick(gameObject(), "popUpObj/PopUpOkyButtonClick", [this] { PopUpOkyButtonClick(); });
  SetActive(gameObject(), "popUpObj", false);
}

void CashFreeManage::OnDestroy() { engine::ReleaseInstance(this, Instance); }

void CashFreeManage::OnApplicationFocus(bool focused) {
  // A second copy, which Awake stops at ClaimInstance, must not ask as well. isRun is set by
  // getToken and stays set until an answer settles the payment.
  if (Instance != this || !focused || !isRun) return;
  getorderstatus();
}

void CashFreeManage::OnApplicationPause(bool paused) {
  // isTransInProcess is set only by mode 0, once its request was accepted, so the other modes do
  // not bring up the processing panel.
  if (Instance != this || paused || !isTransInProcess) return;
  getorderstatus();
  if (auto* menu = MainMenuManager::Instance) menu->ShowTransactionProcessingPanel();
}

void CashFreeManage::Open(const std::string& address) {
  // Kept before the branch, so it holds the last address whether it was shown as a code or handed
  // to the system.
  lastOpened = address;
  // A upi: address has no handler on a desktop; the lobby shows it as a code to scan.
  if (address.rfind("upi:", 0) == 0) {
    if (auto* menu = MainMenuManager::Instance) menu->ShowUpiCode(address);
    return;
  }
  if (def_.os != nullptr) def_.os->OpenAddress(address);
}

void CashFreeManage::ShowTransError(const std::string& text) {
  if (auto* menu = MainMenuManager::Instance) menu->ShowTransError(text);
}

// Starts a payment of whole rupees. A premium purchase sends plan and leaves coupon out; a deposit
// sends coupon, which callers set to "none" when there is none.
void CashFreeManage::getToken(int amount, const std::string& coupon, bool premium, const std::string& plan) {
  auto* dm = Data();
  if (dm == nullptr) return;
  if (auto* sio = realtime::TestSocketIO::Instace) sio->SendUserId();
  isRun = true;
  // The mode is read once and captured below, so choosing another while the request is under way
  // cannot make the answer be read in the wrong form.
  const int mode = ModeNow();
  paymentLink = PathOf(mode);
  // The popup names the amount of this payment whatever the mode's answer carries.
  amount_order = std::to_string(amount);
  engine::FormFields fields{{"amount", std::to_string(amount)}};
  if (premium) {
    fields.Add("note", "Add Premium").Add("membership_id", plan);
  } else {
    fields.Add("note", "Add Money").Add("coupon_id", coupon);
  }
  if (!dm->hasBackend()) return;
  dm->backend().Send(core::BackendRequest::Form(paymentLink, fields).WithOverlay(), lifetime(),
                     [this, mode](const core::BackendAnswer& a) {
                       if (a.transportError) {
                         engine::Log().Line(a.errorText);
                         ShowTransError(a.errorText);
                         return;
                       }
                       // A refused payment (a spent coupon, an amount out of range) says why
                       // on the screen the player paid from, instead of nothing opening.
                       if (!a.SuccessIsTrue() && !a.error().empty()) ShowTransError(a.error());
                       const auto& data = a.data();
                       if (mode == 0) {
                         // A refusal has already been shown above; stopping here keeps the state
                         // of the previous payment and opens nothing.
                         if (!a.SuccessIsTrue()) return;
                         isTransInProcess = true;
                         transactionId = TextOf(data, "id");
                         // The link sits one level deeper, in a "data" object inside data. The
                         // is_object check comes first because value() throws on JSON that is not
                         // an object.
                         Open(TextOf(data.is_object() ? data.value("data", nlohmann::json()) : nlohmann::json(), "UPIURL"));
                       } else if (mode == 1) {
                         if (!a.SuccessIsTrue()) {
                           engine::Log().Line("Failed to process CashFree payment: ", a.body);
                           return;
                         }
                         // Only an open order can be paid. This check also proves that data is an
                         // object, since TextOf gives an empty text otherwise, so value() below
                         // cannot throw for its type.
                         if (TextOf(data, "order_status") != "ACTIVE") return;
                         appid = TextOf(data, "cf_order_id");
                         orderid = TextOf(data, "order_id");
                         // Replaces the amount set before the request with the order's own figure,
                         // which the popup then shows.
                         amount_order = TextOf(data, "order_amount");
                         notifyUrl = TextOf(data.value("order_meta", nlohmann::json()), "notify_url");
                         // The confirmation asks about this order.
                         transactionId = orderid;
                         Open(TextOf(data, "payment_link"));
                       } else if (mode == 2) {
                         if (!a.SuccessIsTrue()) return;
                         // The add-cash panel's SubmitTransId sends this id along with the
                         // reference the player types.
                         Data()->cashFreeId = TextOf(data, "id");
                         transactionId = Data()->cashFreeId;
                         Open(TextOf(data, "url"));
                         if (auto* menu = MainMenuManager::Instance) menu->AlreadyDonePaymentButton();
                       }
                     });
}

// Overwrites all four balances. A field the answer lacks becomes empty and does not keep its old
// value, so this is called only with the data of a successful answer.
void CashFreeManage::BalancesFrom(const nlohmann::json& data) {
  auto& p = Data()->playerData;
  p.balance = TextOf(data, "balance");
  p.deposit = TextOf(data, "deposit");
  p.winings = TextOf(data, "winings");
  p.bonus = TextOf(data, "bonus");
}

// Asks whether the payment in transactionId has arrived. A transport error or a refusal shows
// nothing and leaves isRun set.
void CashFreeManage::getorderstatus() {
  auto* dm = Data();
  if (dm == nullptr || !dm->hasBackend()) return;
  dm->backend().Send(core::BackendRequest::Form("/api/v1/players/addMoney", {{"orderId", transactionId}}), lifetime(),
                     [this](const core::BackendAnswer& a) {
                       if (a.transportError) {
                         engine::Log().Line(a.errorText);
                         return;
                       }
                       // Not yet: isRun stays, so the next return asks again.
                       if (!a.SuccessIsTrue()) return;
                       const auto& data = a.data();
                       const double now = contract::ParseNumber(TextOf(data, "balance")).value_or(0.0);
                       isRun = false;
                       auto* dm = Data();
                       // The balance from before the payment. It has to be read before
                       // BalancesFrom overwrites it, or the two would come out equal.
                       const double held = contract::ParseNumber(dm->playerData.balance).value_or(0.0);
                       // The verdict rests on the balance: with 100 held, an answer of "100.00" is
                       // the same 10000 paise and shows the failure popup, while 150 goes on to
                       // the success popup.
                       if (Paise(now) == Paise(held)) {
                         ShowPopup("Transaction Failed", "Transaction Fail \n\xE2\x82\xB9{0}\nfail to load", {amount_order});
                         return;
                       }
                       BalancesFrom(data);
                       auto* menu = MainMenuManager::Instance;
                       if (menu != nullptr) menu->Getdata();
                       ShowPopup("Transaction Success", "Transaction Success \n\xE2\x82\xB9{0}\nSucessfully loaded", {amount_order});
                       if (menu != nullptr) {
                         menu->RefreshAddCashBalances();
                         menu->UpdateUICallAPI();
                       }
                     });
}

// Plan 1 is a month for 49 and plan 2 a year for 499, the same pairs as Plan in the add-cash
// panel; they have to change together. Another number does nothing.
void CashFreeManage::SendPremium(int plan) {
  if (plan == 1) getPreToken(49, "month");
  if (plan == 2) getPreToken(499, "year");
}

// First step of a premium purchase. It sets isRun1 and not isRun, so returning to the game does
// not start getorderstatus for it.
void CashFreeManage::getPreToken(int amount, const std::string& plan) {
  auto* dm = Data();
  if (dm == nullptr || !dm->hasBackend()) return;
  isRun1 = true;
  dm->backend().Send(core::BackendRequest::Form("/api/v1/payments/cashfree/token",
                                                {{"amount", std::to_string(amount)}, {"note", "Add Premium"}, {"membership_id", plan}})
                         .WithOverlay(),
                     lifetime(), [this](const core::BackendAnswer& a) {
                       if (a.transportError) {
                         engine::Log().Line(a.errorText);
                         return;
                       }
                       const auto& data = a.data();
                       if (TextOf(data, "status") != "OK") return;
                       // upi_pay reads these members, so they must be filled before it is called;
                       // only the token is handed over directly.
                       appid = TextOf(data, "appId");
                       orderid = TextOf(data, "orderId");
                       amount_order = TextOf(data, "orderAmount");
                       notifyUrl = TextOf(data, "notifyUrl");
                       upi_pay(TextOf(data, "cftoken"));
                     });
}

// Second step: sends the order and its token to the gateway and opens the link that comes back.
// For player id "p1" and amount "49" the order note reads "p1_49-purchase".
void CashFreeManage::upi_pay(const std::string& token) {
  auto* dm = Data();
  if (dm == nullptr || !dm->hasBackend()) return;
  const auto& p = dm->playerData;
  core::BackendRequest r = core::BackendRequest::Form(def_.gatewayUpiUrl, {{"appId", appid},
                                                                {"orderId", orderid},
                                                                {"source", "app-sdk"},
                                                                {"tokenData", token},
                                                                {"orderAmount", amount_order},
                                                                {"orderCurrency", "INR"},
                                                                {"notifyUrl", notifyUrl},
                                                                {"orderNote", dm->prefs().GetString(core::prefkey::kPlayerId) + "_" +
                                                                                  amount_order + "-purchase"},
                                                                {"customerEmail", p.email},
                                                                {"customerPhone", p.phone}});
  // This request goes to the gateway's own address and not to a backend path, so it carries no
  // player authorization.
  r.WithAuth(core::Auth::None).Secret("tokenData").WithOverlay();
  dm->backend().Send(r, lifetime(), [this](const core::BackendAnswer& a) {
    if (a.transportError) {
      engine::Log().Line(a.errorText);
      return;
    }
    // The gateway puts status and payLink at the top level of its answer, hence envelope here
    // where the other requests read data().
    if (TextOf(a.envelope, "status") != "OK") return;
    // Stored before the link opens, so the order id is already in the preferences when the player
    // leaves to pay.
    Data()->prefs().SetString(core::prefkey::kOrderId, orderid);
    Open(TextOf(a.envelope, "payLink"));
  });
}

// Reads the outcome of the premium order in orderid. An error or a refusal changes nothing, and
// isRun1 stays set.
void CashFreeManage::GetMembershipStatus() {
  auto* dm = Data();
  if (dm == nullptr || !dm->hasBackend()) return;
  dm->backend().Send(core::BackendRequest::Form("/api/v1/players/membership", {{"orderId", orderid}}).WithOverlay(), lifetime(),
                     [this](const core::BackendAnswer& a) {
                       if (a.transportError || !a.SuccessIsTrue()) return;
                       const auto& data = a.data();
                       BalancesFrom(data);
                       auto* dm = Data();
                       dm->playerData.membership = TextOf(data, "membership");
                       isRun1 = false;
                       // The balances and the membership are taken over in either case; a
                       // membership still at "free" means the purchase did not go through.
                       if (dm->playerData.membership == "free") {
                         ShowPopup("Transaction Failed", "Transaction Fail \n\xE2\x82\xB9{0}\nfail to load", {amount_order});
                         return;
                       }
                       ShowPopup("Transaction Success", "Transaction Success \n\xE2\x82\xB9{0}\nSucessfully loaded", {amount_order});
                       if (auto* menu = MainMenuManager::Instance) {
                         menu->RefreshAddCashBalances();
                         menu->UpdateUICallAPI();
                       }
                     });
}

// Fills in the title and the text before showing the popup, so the previous result is never seen.
// figures go into the slots of text, such as "{0}" for the amount.
void CashFreeManage::ShowPopup(const std::string& title, const std::string& text, const std::vector<std::string>& figures) {
  SetText(gameObject(), "popUpObj/popUpTitleObj", title);
  SetText(gameObject(), "popUpObj/popUpTxt", text, figures);
  SetActive(gameObject(), "popUpObj", true);
}

void CashFreeManage::PopUpOkyButtonClick() {
  ButtonClick();
  SetActive(gameObject(), "popUpObj", false);
}

}  // namespace lobby

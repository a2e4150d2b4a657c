// The withdraw panel.
#include "lobby/Withdraw.h"

#include "contract/NumberText.h"
#include "core/DataManager.h"
#include "lobby/LobbyData.h"
#include "core/PrefKeys.h"
#include "engine/log/DebugLog.h"
#include "engine/ui/InputField.h"
#include "lobby/MainMenuManager.h"
#include "lobby/TransactionListStore.h"
#include "lobby/UiBinding.h"

namespace lobby {

namespace {


// Takes a withdrawal request through one of three forms: UPI, wallet or bank. requesttype checks
// the input and stops at the first problem; UPI then goes straight to sendwithrequest, while the
// wallet and bank forms first post their details and send the withdrawal from that answer's
// callback. kMethods holds the node paths and request values of each form, and its index is the
// type passed between the methods. A successful request refreshes the menu's data and closes the
// panel.
struct Method {
  const char* form;
  const char* amount;
  const char* message;
  const char* note;
  const char* to;
};
// The order is fixed: 0 is UPI, 1 wallet and 2 bank, and requesttype, sendwithrequest and the save
// methods use these numbers directly.
constexpr Method kMethods[] = {
    {"rupeeView/upiForm", "rupeeView/upiForm/upiamount", "rupeeView/upiForm/UPImsg", "UPI withdraw", "upi"},
    {"rupeeView/walletForm", "rupeeView/walletForm/walletamount", "rupeeView/walletForm/wallletMSG", "wallet withdraw", "wallet"},
    {"rupeeView/bankForm", "rupeeView/bankForm/bankamount", "rupeeView/bankForm/Bankmsg", "Bank withdraw request", "bank"},
};

// Data() must not be null here or in Minimum; requesttype and sendwithrequest test it first. An
// unreadable balance counts as 0, so the form answers that the balance is too low.
double Balance() { return contract::ParseNumber(StripQuotes(Data()->playerData.balance)).value_or(0.0); }
std::string Minimum() { return contract::FloatText(Data()->minimumWithdrawAmount); }
// Without a menu, no request counts as pending.
bool Pending() { return MainMenuManager::Instance != nullptr && MainMenuManager::Instance->isWithdraw; }

}  // namespace

void Withdraw::Awake() {
  instace = this;
  auto* root = gameObject();
  // These buttons count from 1, whereas requesttype below counts from 0; FirstDialogBtn makes up
  // the difference.
  for (int m = 1; m <= 3; ++m) OnClick(root, "rupeeView/basicPage/FirstDialogBtn" + std::to_string(m), [this, m] { FirstDialogBtn(m); });
  for (int t = 0; t < 3; ++t)
    OnClick(root, std::string(kMethods[t].form) + "/requestButton", [this, t] { requesttype(t); });
  OnClick(root, "rupeeView/upiForm/Close_UPI_Dialog", [this] { Close_UPI_Dialog(); });
  OnClick(root, "rupeeView/walletForm/Close_Wallet_Dialog", [this] { Close_Wallet_Dialog(); });
  OnClick(root, "rupeeView/bankForm/Close_Bankt_Dialog", [this] { Close_Bankt_Dialog(); });
  OnClick(root, "SwitchButtonClick", [this] { SwitchButtonClick(); });
  OnClick(root, "rupeeView/basicPage/WithdrawStatusButtonClick", [this] { WithdrawStatusButtonClick(); });
  OnClick(root, "BackButtonClick", [this] { BackButtonClick(); });
  SetActive(root, "rupeeView", true);
  SetActive(root, "otherView", false);
  ShowBasic();
}

// A panel opened later may already hold instace, and its pointer must stay.
void Withdraw::OnDestroy() {
  if (instace == this) instace = nullptr;
}

// Shows the method choice and hides the three forms, so that no form is left open beneath it.
void Withdraw::ShowBasic() {
  auto* root = gameObject();
  SetActive(root, "rupeeView/basicPage", true);
  for (const auto& m : kMethods) SetActive(root, m.form, false);
}

// A missing field reads as empty, so the checks treat it as not filled in.
std::string Withdraw::Field(const char* path) const {
  auto* f = Part<engine::ui::InputField>(gameObject(), path);
  return f ? f->text() : std::string();
}

// type indexes kMethods without a test, so callers must pass 0 to 2. An empty text clears the
// line.
void Withdraw::Message(int type, const std::string& text, const std::vector<std::string>& figures) {
  SetText(gameObject(), kMethods[type].message, text, figures);
}

void Withdraw::FirstDialogBtn(int method) {
  ButtonClick();
  if (method < 1 || method > 3) return;
  auto* root = gameObject();
  SetActive(root, "rupeeView/basicPage", false);
  SetActive(root, kMethods[method - 1].form, true);
  // Only the UPI form starts blank; the other two keep what was typed earlier.
  if (method == 1) {
    for (const char* f : {"rupeeView/upiForm/upiamount", "rupeeView/upiForm/address"})
      if (auto* field = Part<engine::ui::InputField>(root, f)) field->SetText("");
    if (auto* id = Part<engine::ui::InputField>(root, "rupeeView/upiForm/address")) id->readOnly = false;
    Message(0, "");
  }
}

void Withdraw::Close_UPI_Dialog() {
  ButtonClick();
  ShowBasic();
}
void Withdraw::Close_Wallet_Dialog() {
  ButtonClick();
  ShowBasic();
}
void Withdraw::Close_Bankt_Dialog() {
  ButtonClick();
  ShowBasic();
}

void Withdraw::SwitchButtonClick() {
  ButtonClick();
  rupeeView_ = !rupeeView_;
  auto* root = gameObject();
  SetActive(root, "rupeeView", rupeeView_);
  SetActive(root, "otherView", !rupeeView_);
  // The label names the view the next press leads to, not the one on screen.
  SetText(root, "SwitchButtonClick/label", rupeeView_ ? "Switch To VXT" : "Switch To INR");
  // Coming back to the rupee view starts at the method choice, even if a form was open when the
  // player left it.
  if (rupeeView_) ShowBasic();
}

void Withdraw::WithdrawStatusButtonClick() {
  ButtonClick();
  if (auto* menu = MainMenuManager::Instance) menu->OpenWithdrawListPanel();
}

void Withdraw::BackButtonClick() {
  ButtonClick();
  Close();
}

// Shared by the back button and by a request that succeeded.
void Withdraw::Close() {
  CloseLobbyPanel(gameObject());
}

// Each form has its own order of checks, and the player sees just the first one that fails.
// Nothing is sent until all of them pass.
void Withdraw::requesttype(int type) {
  ButtonClick();
  auto* dm = Data();
  if (dm == nullptr || type < 0 || type > 2) return;
  const bool premium = dm->isPremiumMember;
  const double minimum = dm->minimumWithdrawAmount;
  const std::string amountText = Field(kMethods[type].amount);
  // Text that is not a number becomes 0 and is caught by the amount <= 0 tests.
  const double amount = contract::ParseNumber(amountText).value_or(0.0);
  const double balance = Balance();
  // Returns true so that "condition && stop(...)" shows the message and makes the if return. When
  // the condition is false, && skips the call and no message appears.
  auto stop = [&](const std::string& text, const std::vector<std::string>& figures = {}) {
    Message(type, text, figures);
    return true;
  };
  // The checks common to the three forms, in the order each form asks them.
  auto tooLow = [&] { return balance <= 0 && stop("Your Balance is too low"); };
  auto overBalance = [&] { return premium && amount > balance && stop("Withdraw amount cannot exceed your balance"); };
  auto pending = [&] { return Pending() && stop("Already withdraw request is pending"); };
  if (type == 0) {
    if ((amountText.empty() || amount <= 0) && stop("Enter amount")) return;
    if (Field("rupeeView/upiForm/address").empty() && stop("Enter UPI ID")) return;
    if (tooLow()) return;
    // The minimum does not apply to premium members: with a minimum of 100, an amount of 50 stops
    // here for others and goes on for them.
    if (!premium && amount < minimum && stop("Enter amount more then {0}", {Minimum()})) return;
    // || asks the balance first; the pending check runs only if that one passes.
    if (overBalance() || pending()) return;
    sendwithrequest(0);
  } else if (type == 1) {
    // The wallet and bank forms ask for a pending request before looking at any field; the UPI
    // form asks last.
    if (pending()) return;
    if (Field("rupeeView/walletForm/walletname").empty() && stop("Enter Wallet Name")) return;
    if (amountText.empty() && stop("Enter Amount")) return;
    if (Field("rupeeView/walletForm/walletnumber").empty() && stop("Enter wallet number")) return;
    if (tooLow()) return;
    // One message covers zero, unreadable and too small amounts; an empty field was already
    // answered above with its own.
    if ((amount <= 0 || (!premium && amount < minimum)) && stop("Enter amount must be greater then {0}", {Minimum()})) return;
    if (overBalance()) return;
    Savewalletdetails();
  } else {
    if (pending()) return;
    if (Field("rupeeView/bankForm/bankname").empty() && stop("Please Add Bank Name")) return;
    if (Field("rupeeView/bankForm/ifsc").empty() && stop("Please Add IFSC Code")) return;
    if (Field("rupeeView/bankForm/accoutnumber").empty() && stop("Please Add Account Number")) return;
    if (Field("rupeeView/bankForm/accountname").empty() && stop("Please Add Account Name")) return;
    if (tooLow()) return;
    if ((amountText.empty() || amount <= 0) && stop("Enter amount")) return;
    if (!premium && amount < minimum && stop("Enter amount more then {0}", {Minimum()})) return;
    if (overBalance()) return;
    savebankdetails();
  }
}

// Uses dm without a null test, so it must be reached through requesttype, which has made that
// test. The same holds for savebankdetails.
void Withdraw::Savewalletdetails() {
  auto* dm = Data();
  if (!dm->hasBackend()) return;
  auto request = core::BackendRequest::Form("/api/v1/players/wallet", {{"walletName", Field("rupeeView/walletForm/walletname")},
                                                                       {"walletAddress", Field("rupeeView/walletForm/walletnumber")}});
  // Any answer lets the request go: the service refuses it when the details were not kept.
  dm->backend().Send(request.WithOverlay(), lifetime(), [this](const core::BackendAnswer& a) {
    if (a.transportError) {
      engine::Log().Line(a.errorText);
      return;
    }
    sendwithrequest(1);
  });
}

// Unlike the wallet, the bank details must be accepted before the withdrawal is sent; a refusal
// ends here with the service's message.
void Withdraw::savebankdetails() {
  auto* dm = Data();
  if (!dm->hasBackend()) return;
  // The form reads no bank address, so a single space is sent for it.
  auto request = core::BackendRequest::Form("/api/v1/players/bank", {{"bankAddress", " "},
                                                                     {"bankIfc", Field("rupeeView/bankForm/ifsc")},
                                                                     {"bankName", Field("rupeeView/bankForm/bankname")},
                                                                     {"bankAccount", Field("rupeeView/bankForm/accoutnumber")},
                                                                     {"bankAccountHolder", Field("rupeeView/bankForm/accountname")}});
  dm->backend().Send(request.WithOverlay(), lifetime(), [this](const core::BackendAnswer& a) {
    if (a.transportError) {
      engine::Log().Line("Bank Details===:::", a.errorText);
      return;
    }
    // Fetched again because the callback runs later and does not capture the outer dm.
    auto* dm = Data();
    if (a.SuccessIsTrue()) {
      // Records whether bank details are accepted, 1 or 0, before the withdrawal itself goes out.
      dm->SetBankValue(1);
      sendwithrequest(2);
    } else {
      dm->SetBankValue(0);
      // The player learns why the details were refused (an IFSC or a holder name the service
      // does not take) instead of a form that silently does nothing.
      Message(2, a.error());
    }
  });
}

// Reads the amount from the field again instead of receiving it. For wallet and bank this happens
// once the details have been answered, so it sends what the field holds at that moment.
void Withdraw::sendwithrequest(int type) {
  auto* dm = Data();
  if (dm == nullptr || type < 0 || type > 2) return;
  const std::string amountText = Field(kMethods[type].amount);
  const double amount = contract::ParseNumber(amountText).value_or(0.0);
  // Repeats the check because the field can change while the details are being saved: a 500 edited
  // to 5 would otherwise go out below a minimum of 100.
  if (amountText.empty() || (!dm->isPremiumMember && amount < dm->minimumWithdrawAmount)) {
    Message(type, "Enter amount greater then {0}", {Minimum()});
    return;
  }
  if (!dm->hasBackend()) return;
  // Sends the parsed number written out again, not the typed text, so the service gets one number
  // format.
  engine::FormFields fields{{"amount", contract::DoubleText(amount)}, {"note", kMethods[type].note}, {"to", kMethods[type].to}};
  // Wallet and bank details have already gone out in their own requests; the UPI ID has no such
  // step and travels with this one.
  if (type == 0) fields.Add("upiId", Field("rupeeView/upiForm/address"));
  dm->backend().Send(core::BackendRequest::Form("/api/v1/players/withdraw/request", fields).WithOverlay(), lifetime(),
                     [this, type](const core::BackendAnswer& a) {
                       // Both failures leave the form open with its fields as they are, so the
                       // player can correct them and try again.
                       if (a.transportError) {
                         Message(type, a.errorText);
                         return;
                       }
                       if (!a.SuccessIsTrue()) {
                         Message(type, a.error());
                         return;
                       }
                       Message(type, "Request send successfull");
                       auto* menu = MainMenuManager::Instance;
                       if (menu != nullptr) {
                         // Asks the menu for fresh transactions and player data, since the new
                         // request can change both.
                         menu->GetTrans();
                         menu->Getdata();
                       }
                       // Comes last because the steps before it still use this panel.
                       Close();
                     });
}

}  // namespace lobby

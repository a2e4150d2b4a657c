// The add-cash screen: fixed amounts, a custom amount with its coupon, the premium plans. The
// same controller runs the overlay panel (pays at once) and the lobby's add-cash tab (asks
// for the payment mode first).
#pragma once

#include <string>

#include "engine/runtime/Behaviour.h"

namespace lobby {

class AddCashPanel : public engine::Behaviour {
 public:
  // lobbyTab: the lobby's own tab (never in the overlay list, opened again and again).
  explicit AddCashPanel(bool lobbyTab = false) : lobbyTab_(lobbyTab) {}

  static constexpr int kPanelAmounts[6] = {10, 50, 100, 500, 49, 499};
  static constexpr int kTabAmounts[6] = {100, 200, 100, 500, 49, 499};

  float amount = 0;  // the stored amount (the tab's choice before the payment mode)

  // Wires the controls, then the housekeeping of an opening.
  void Awake() override;
  // Stored amount 0, balance line, rupee view, deposit tab, the coupon label; the tab also
  // clears the coupon and its switch text.
  void OnOpen();

  void Addcash_Money_ButtonClick(int button);
  void AddCash_Custom_ButtonClick();
  void AddCash_CustomAmount_Dynamic(const std::string& text);
  void AddCash_Offer_ButtonClick();
  void ApplyButtonClick();
  void AddCash_Crypto_ButtonClick(int tab);
  void SwitchButtonClick();
  void AddCash_Explore_ButtonClick();
  void BackButtonClick();

  // The lobby tab's payment-mode panel.
  void OpenPaymentMode();
  void SelectPaymentMode(int button);
  void ClosePaymentMode();
  void AlreadyDonePaymentButton();
  void SubmitTransIdButton();
  void SubmitTransId();

  // The balance line := the record's balance.
  void RefreshBalance();
  // The coupon label: "apply" without a coupon, else its name + " Applied".
  void UpdateCouponName();
  // The typed custom amount (empty when none).
  std::string CustomAmount() const;
  bool lobbyTab() const { return lobbyTab_; }

 private:
  void Line(const char* path, const std::string& text, double seconds);

  bool lobbyTab_;
  bool rupeeView_ = true;
};

}  // namespace lobby

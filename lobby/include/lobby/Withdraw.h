// The withdraw panel: winnings to a UPI id, a wallet or a bank account, each form with its checks.
#pragma once

#include <string>
#include <vector>

#include "engine/runtime/Behaviour.h"

namespace lobby {

class Withdraw : public engine::Behaviour {
 public:
  static inline Withdraw* instace = nullptr;

  // Claims instace, wires the controls, shows the rupee view's basic page.
  void Awake() override;
  void OnDestroy() override;

  // 1 UPI, 2 wallet, 3 bank: hides the basic page and shows that form.
  void FirstDialogBtn(int method);
  // 0 UPI, 1 wallet, 2 bank: the form's checks, then its request.
  void requesttype(int type);
  void Close_UPI_Dialog();
  void Close_Wallet_Dialog();
  void Close_Bankt_Dialog();
  void SwitchButtonClick();
  void WithdrawStatusButtonClick();
  void BackButtonClick();

  // The withdrawal request of a method after its checks (and saved details).
  void sendwithrequest(int type);

 private:
  void ShowBasic();
  void Close();
  void Savewalletdetails();
  void savebankdetails();
  std::string Field(const char* path) const;
  void Message(int type, const std::string& text, const std::vector<std::string>& figures = {});

  bool rupeeView_ = true;
};

}  // namespace lobby

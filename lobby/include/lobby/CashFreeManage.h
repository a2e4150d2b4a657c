// The payments of the whole run: payment requests by mode, the premium token, and the
// confirmation when the player comes back from the payment app or page.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/gfx/Sprite.h"
#include "engine/os/OsServices.h"
#include "engine/runtime/Behaviour.h"

namespace lobby {

enum class PaymentMode { Upi = 0, Cashfree = 1, Manual = 2 };

struct CashFreeManageDef {
  engine::OsServices* os = nullptr;  // opens the payment links; null: nothing opens
  // The gateway's UPI submit endpoint (a setting): a whole address, or a path on the service's host.
  std::string gatewayUpiUrl = "/sandbox/gateway/submit";
  std::string productPageUrl;        // the premium screen's video button; empty: nothing opens
  // A upi: address as a picture to scan (a desktop has no UPI app); null: the address alone.
  std::function<engine::SpriteRef(const std::string&)> qrCode;
};

class CashFreeManage : public engine::Behaviour {
 public:
  static inline CashFreeManage* Instance = nullptr;

  explicit CashFreeManage(CashFreeManageDef def = {}) : def_(std::move(def)) {}

  std::string couponId, paymentLink, transactionId;
  std::string appid, orderid, amount_order, notifyUrl;
  bool isRun = false, isTransInProcess = false, isRun1 = false;
  // Every address this object opened, last one last (the desktop shows upi: ones as a code).
  std::string lastOpened;

  // Claims Instance and survives screen changes; a later copy goes. Wires the popup's button.
  void Awake() override;
  void OnDestroy() override;
  // Focus regained with a payment asked for: the deposit confirmation.
  void OnApplicationFocus(bool focused) override;
  // Back from the background after a UPI link: the confirmation and the lobby's processing panels.
  void OnApplicationPause(bool paused) override;

  // The payment request of the chosen mode. premium: "membership_id" := plan, else a deposit
  // with "coupon_id" := coupon. The answer opens the mode's link.
  void getToken(int amount, const std::string& coupon, bool premium, const std::string& plan);
  // The deposit confirmation of transactionId, without wait overlay.
  void getorderstatus();
  // 1 "month" at ₹49, 2 "year" at ₹499, through the gateway token.
  void SendPremium(int plan);
  void getPreToken(int amount, const std::string& plan);
  void upi_pay(const std::string& token);
  void GetMembershipStatus();
  void PopUpOkyButtonClick();
  // The result popup with its title and text.
  void ShowPopup(const std::string& title, const std::string& text, const std::vector<std::string>& figures = {});

  // No side effects. The backend path of a mode; empty outside 0 to 2.
  static std::string PathOf(int mode);
  const CashFreeManageDef& def() const { return def_; }

 private:
  void Open(const std::string& address);
  void ShowTransError(const std::string& text);
  void BalancesFrom(const nlohmann::json& data);

  CashFreeManageDef def_;
};

}  // namespace lobby

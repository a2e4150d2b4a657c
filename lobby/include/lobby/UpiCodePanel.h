// A upi: payment link on a desktop: its QR code for a phone's UPI app, the address beside it.
#pragma once

#include <string>

#include "engine/runtime/Behaviour.h"

namespace lobby {

class UpiCodePanel : public engine::Behaviour {
 public:
  explicit UpiCodePanel(std::string address) : address_(std::move(address)) {}

  // The code from the payments object's maker (none without one) and the address as text.
  void Awake() override;
  void BackButtonClick();
  const std::string& address() const { return address_; }

 private:
  std::string address_;
};

}  // namespace lobby

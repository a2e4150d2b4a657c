// The profile page: name, e-mail, balance, device statistics, picture, sharing, referral
// and the phone check by code.
#pragma once

#include <string>

#include "engine/runtime/Behaviour.h"
#include "social/SocialPanels.h"

namespace social {

class EditProfileUP : public engine::Behaviour {
 public:
  static inline EditProfileUP* Instance = nullptr;

  explicit EditProfileUP(const SocialDef& def);

  float timerValue = 30;
  float secondsCount = 0;
  bool isOpenOTP = false;
  std::string sendStr, reSendStr;
  std::string mobileNo;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  void EditButtonClick();
  void WalletButtonClick();
  void Refer_ButtonClick();
  void BackButtonClick();
  // Shows the code box for `number` (ten digits) with the send caption.
  void OpenOTPScreen(const std::string& number);
  void SendButtonClick();
  void OTPVerifyButtonClick();
  void RefferSendServer(const std::string& code);

 private:
  void Fill();
  void ShowOtpError(const std::string& text);
  void ShowReferral(const std::string& text);
};

}  // namespace social

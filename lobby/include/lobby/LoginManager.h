// The sign-in screen "Login": phone path with code and passcode, Google path, referral dialog.
#pragma once

#include <string>
#include <vector>

#include "core/BackendAnswer.h"
#include "engine/os/GoogleSignIn.h"
#include "engine/os/OsServices.h"
#include "engine/runtime/Behaviour.h"

namespace lobby {

#ifndef VANTRELO_LOGIN_TEST_MODE
#define VANTRELO_LOGIN_TEST_MODE 0
#endif
// Developer builds only: sign-in skips the code and passcode requests.
inline constexpr bool kBuildTestMode = VANTRELO_LOGIN_TEST_MODE != 0;

struct LoginManagerDef {
  engine::OsServices* os = nullptr;          // device id, the terms page; null: empty id
  engine::GoogleSignIn* google = nullptr;    // null: the Google button does nothing
  std::string termUrl;                       // terms of service page
  std::string stateLookupUrl;                // reverse-geocoding endpoint; empty: no lookup
  std::vector<std::string> states;           // the about-you drop-down's state names
};

// Lives on the screen's root "Login" and finds its parts by name when it wakes.
class LoginManager : public engine::Behaviour {
 public:
  static inline LoginManager* Instance = nullptr;

  explicit LoginManager(LoginManagerDef def) : def_(std::move(def)) {}

  // Seconds before each message line is cleared.
  static constexpr double kMsgSeconds = 3.0, kDropDownMsgSeconds = 2.5, kErrorMsgSeconds = 5.0;

  bool isMobileTick = false;
  bool isRestrictedState = false;
  bool testMode = kBuildTestMode;
  std::string googleUserName, googleUserEmail;
  std::string termUrl;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // --- Controls ---
  void LoginButtonClick();
  void SignUpButtonClick();
  void MobileTickButtonClick();
  void TermsServiceButtonClick();
  void Mobile_Number_Next_Button();
  void CloseMobileNumberButtonClick();
  void OTPInputCustomManage(const std::string& text);
  void OTPNextButtonClick();
  void About_NextButtonClick();
  void OpenPinDialog(int mode);
  void PinDialogButtonClick(const std::string& buttonText);
  void ClosePinDialogClick();
  void OpenRefferalDialog();
  void RefferButtonClick();
  void SkipButtonClick();
  void SignInWithGoogle();

  // "LoginValue" := "Y", the loading panel, then "Main".
  void LoadSceneMainMenu();
  void CheckStateInfo();

 private:
  // What the passcode button does ("VERIFY" sets, "PROCEED" checks), whatever language its label
  // is drawn in.
  std::string pinButtonText_ = "PROCEED";
  void Message(const char* path, const std::string& text, double clearAfter);
  std::string Typed(const char* path) const;
  std::string DeviceId() const;
  void CheckUserListPhone(const std::string& typed);
  void RigisterNewUser(const std::string& phone);
  void OTPVerify(const std::string& code);
  void Profiledatasave(const std::string& name, const std::string& caption);
  engine::Routine SendPin(bool set, std::string pin);
  void GetUserEmail(const std::string& firebaseToken, const std::string& firstName, const std::string& picture,
                    const std::string& deviceToken);
  void RigisterNewUserEmail(const core::BackendAnswer& answer);
  void Show(const char* path, bool on);
  void Store(std::string_view key, const std::string& value);
  void StoreSignIn(const core::BackendAnswer& answer);

  LoginManagerDef def_;
};

}  // namespace lobby

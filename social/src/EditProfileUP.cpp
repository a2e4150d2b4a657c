// The profile page.
#include "social/EditProfileUP.h"

#include <cmath>

#include "contract/NumberText.h"
#include "core/ClockText.h"
#include "core/DataManager.h"
#include "core/PrefKeys.h"
#include "engine/log/DebugLog.h"
#include "LobbyParts.h"

namespace social {

namespace {
// Shows the player's profile and runs the phone check in a box on the same page. Awake ties the
// buttons and fills the labels from the DataManager. OpenOTPScreen stores the typed number in
// mobileNo, which the send and verify requests both read, so the box has to be opened first.
// Sending hides the send button and starts a countdown; Update runs it down and then offers the
// button again. A verified code closes the box and makes the lobby fetch its data anew. Messages
// are wiped by timed calls.
constexpr const char* kOtp = "otpScreenObj";
constexpr const char* kSend = "otpScreenObj/sendBtnObj";
constexpr const char* kTimer = "otpScreenObj/timerTxt";
constexpr const char* kOtpError = "otpScreenObj/errorOTPTxt";
constexpr const char* kReferMsg = "referralMsgTxt";
}  // namespace

EditProfileUP::EditProfileUP(const SocialDef& def)
    : timerValue(def.timerValue), sendStr(def.sendStr), reSendStr(def.reSendStr) {}

void EditProfileUP::Awake() {
  // The first live page holds Instance; a second one leaves it alone.
  if (Instance == nullptr) Instance = this;
  auto* root = gameObject();
  OnClick(root, "EditButtonClick", [this] { EditButtonClick(); });
  OnClick(root, "balanceBox/WalletButtonClick", [this] { WalletButtonClick(); });
  OnClick(root, "Refer_ButtonClick", [this] { Refer_ButtonClick(); });
  OnClick(root, "BackButtonClick", [this] { BackButtonClick(); });
  OnClick(root, "RefferSendButtonClick", [this] {
    ButtonClick();
    auto* field = lobby::Part<engine::ui::InputField>(gameObject(), "referralInput");
    RefferSendServer(field ? field->text() : std::string());
  });
  // The page's own way into the code box: the number typed beside its button.
  OnClick(root, "VerifyPhoneButtonClick", [this] {
    ButtonClick();
    auto* field = lobby::Part<engine::ui::InputField>(gameObject(), "phoneInput");
    const std::string number = field ? field->text() : std::string();
    // Only the length is tested. The number is kept without its country prefix, which both
    // requests add later, so 10 characters become 12 on the wire.
    if (number.size() != 10) {
      ShowReferral("Please Enter The Valid Number");
      return;
    }
    OpenOTPScreen(number);
  });
  OnClick(root, "otpScreenObj/sendBtnObj", [this] { SendButtonClick(); });
  OnClick(root, "otpScreenObj/OTPVerifyButtonClick", [this] { OTPVerifyButtonClick(); });
  OnClick(root, "otpScreenObj/CloseOTPButtonClick", [this] {
    ButtonClick();
    SetActive(gameObject(), kOtp, false);
  });
  // ShowOtpError and ShowReferral schedule these two by name, so the strings here and there have
  // to match.
  Expose("ClearOtpError", [this] { SetText(gameObject(), kOtpError, ""); });
  Expose("ClearReferral", [this] { SetText(gameObject(), kReferMsg, ""); });
  Fill();
}

void EditProfileUP::OnDestroy() {
  // A page that never became Instance must not clear the pointer of the one that did.
  if (Instance == this) Instance = nullptr;
}

void EditProfileUP::Fill() {
  auto* dm = Data();
  if (dm == nullptr) return;
  auto* root = gameObject();
  const auto& p = dm->playerData;
  // The escaped bytes are the rupee sign in UTF-8.
  SetText(root, "statsBox/totalPlayedGameTxt", "\xE2\x82\xB9 " + contract::FloatText(dm->GetWonMoneyGame()));
  SetText(root, "statsBox/totalWonPlayedGameTxt", std::to_string(dm->GetPlayedGame()));
  SetText(root, "nameTxt", p.firstName);
  SetText(root, "profileNameTxt", p.firstName);
  SetText(root, "emailTxt", p.email);
  SetText(root, "balanceBox/balanceTxt", "\xE2\x82\xB9 " + p.balance);
  // A stored phone of 12 characters beginning with 91 is shown as its last 10, the form the verify
  // button accepts; any other value is shown unchanged. The text is set without raising the
  // field's change event.
  if (auto* field = lobby::Part<engine::ui::InputField>(root, "phoneInput"))
    field->SetTextWithoutNotify(p.phone.size() == 12 && p.phone.starts_with("91") ? p.phone.substr(2) : p.phone);
  dm->LoadProfileImage(dm->prefs().GetString(core::prefkey::kProfileURL),
                       lobby::Part<engine::ui::Image>(root, "ProfileImage"));
}

void EditProfileUP::EditButtonClick() {
  ButtonClick();
  if (auto* menu = Menu()) {
    menu->OpenNamed("EditProfile", "Edit Profile");
    menu->ClosePanel(gameObject());
  }
}

void EditProfileUP::WalletButtonClick() {
  ButtonClick();
  if (auto* menu = Menu()) {
    menu->ClosePanel(gameObject());
    menu->BottomMenuButtons("AddCash");
  }
}

void EditProfileUP::BackButtonClick() {
  ButtonClick();
  if (auto* menu = Menu()) menu->ClosePanel(gameObject());
}

void EditProfileUP::Refer_ButtonClick() {
  ButtonClick();
  auto* dm = Data();
  auto* menu = Menu();
  // The link and code come from the DataManager and the share sheet from the menu's definition; if
  // one is absent, nothing is shared.
  if (dm == nullptr || menu == nullptr || menu->def().os == nullptr) return;
  menu->def().os->ShareText("Download Latest Quellix Vantrelo apk from Link Here : \n\n" + dm->appLink +
                            " \n\nUse this referral code :" + dm->playerData.refer_code);
}

void EditProfileUP::RefferSendServer(const std::string& code) {
  auto* dm = Data();
  if (dm == nullptr || !dm->hasBackend()) return;
  engine::FormFields fields;
  fields.Add("referId", code);
  // The callback captures a bare this, so it is valid only while the page exists; keep passing
  // lifetime() with it. Success shows no message, and every kind of failure shows the same one.
  dm->backend().Send(core::BackendRequest::Form("/api/v1/players/refer", std::move(fields)).WithOverlay(), lifetime(),
                     [this](const core::BackendAnswer& a) {
                       if (!a.transportError && a.SuccessIsTrue()) return;
                       ShowReferral("Invalid Refer Code");
                     });
}

void EditProfileUP::ShowReferral(const std::string& text) {
  SetText(gameObject(), kReferMsg, text);
  // The pending wipe is dropped first, so each message gets its full 3 seconds. With messages at 0
  // s and 2 s, the second stays until 5 s instead of vanishing at 3 s.
  CancelInvoke("ClearReferral");
  Invoke("ClearReferral", 3);
}

void EditProfileUP::OpenOTPScreen(const std::string& number) {
  SetActive(gameObject(), kOtp, true);
  // Update leaves the resend caption on this button after a countdown, so opening the box puts the
  // first caption back.
  SetText(gameObject(), std::string(kSend) + "/caption", sendStr);
  SetActive(gameObject(), kSend, true);
  mobileNo = number;
}

void EditProfileUP::SendButtonClick() {
  ButtonClick();
  SetActive(gameObject(), kSend, false);
  // The countdown starts before the request and does not depend on its answer: after a failed send
  // the button still stays hidden until the time is up.
  secondsCount = timerValue;
  isOpenOTP = true;
  auto* dm = Data();
  if (dm == nullptr || !dm->hasBackend()) return;
  engine::FormFields fields;
  fields.Add("phone", "91" + mobileNo);
  dm->backend().Send(core::BackendRequest::Form("/api/v1/players/sendotp", std::move(fields)), lifetime(),
                     [this](const core::BackendAnswer& a) {
                       // On a transport failure the answer's own error text is preferred, with the
                       // transport's text as the fallback when it is empty.
                       if (a.transportError) ShowOtpError(a.error().empty() ? a.errorText : a.error());
                       else if (!a.SuccessIsTrue()) ShowOtpError(a.error());
                     });
}

void EditProfileUP::Update() {
  // isOpenOTP means that a countdown is running, not that the box is visible.
  if (!isOpenOTP) return;
  if (secondsCount > 0) {
    secondsCount -= static_cast<float>(time().deltaTime);
    // Clamped so the label cannot show a negative number. The frame that reaches zero still writes
    // 0S; the next one falls through to the reset below.
    if (secondsCount < 0) secondsCount = 0;
    // The label shows seconds within the minute: 75.4 left gives 15.4 and reads 15S, while 29.6
    // reads 30S.
    const double shown = core::RoundHalfEven(std::fmod(static_cast<double>(secondsCount), 60.0));
    SetText(gameObject(), kTimer, std::to_string(static_cast<int>(shown)) + "S");
    return;
  }
  SetText(gameObject(), kTimer, "");
  SetText(gameObject(), std::string(kSend) + "/caption", reSendStr);
  SetActive(gameObject(), kSend, true);
  // Cleared last, so the reset runs once per countdown and later frames return at the top.
  isOpenOTP = false;
}

void EditProfileUP::OTPVerifyButtonClick() {
  ButtonClick();
  auto* field = lobby::Part<engine::ui::InputField>(gameObject(), "otpScreenObj/otpField");
  const std::string code = field ? field->text() : std::string();
  // A missing field counts as empty text, and a code of any length but 4 is turned down before a
  // request is built.
  if (code.size() != 4) {
    ShowOtpError("Please Enter OTP");
    return;
  }
  auto* dm = Data();
  if (dm == nullptr || !dm->hasBackend()) return;
  engine::FormFields fields;
  // The number comes from mobileNo, not from the input field, so editing the field after the box
  // has opened does not change what is verified.
  fields.Add("phone", "91" + mobileNo).Add("code", code);
  // The one request under /auth/ that carries the bearer header: it changes this account's phone.
  auto request = core::BackendRequest::Form("/api/v1/auth/player/verify", std::move(fields))
                     .WithAuth(core::Auth::Bearer)
                     .WithOverlay()
                     .Secret("code");
  dm->backend().Send(request, lifetime(), [this](const core::BackendAnswer& a) {
    if (!a.transportError && a.SuccessIsTrue()) {
      SetActive(gameObject(), kOtp, false);
      // The verified number is the account's now; the lobby's record catches up.
      if (auto* menu = Menu()) menu->Getdata();
      return;
    }
    // The box stays open on failure, so the player can type another code.
    ShowOtpError(a.error().empty() ? a.errorText : a.error());
  });
}

void EditProfileUP::ShowOtpError(const std::string& text) {
  SetText(gameObject(), kOtpError, text);
  CancelInvoke("ClearOtpError");
  Invoke("ClearOtpError", 4);
}

}  // namespace social

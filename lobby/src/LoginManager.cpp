// Sign-in: the phone path, the Google path, the referral dialog and the state lookup.
#include "lobby/LoginManager.h"

#include "core/LocalizedText.h"

#include "core/DataManager.h"
#include "lobby/LobbyData.h"
#include "core/PrefKeys.h"
#include "core/WaitPanelManager.h"
#include "engine/log/DebugLog.h"
#include "engine/net/http/HttpClient.h"
#include "engine/runtime/App.h"
#include "engine/ui/Dropdown.h"
#include "lobby/LoginChecks.h"
#include "lobby/StartupScreens.h"
#include "lobby/UiBinding.h"

namespace lobby {

namespace {

// Drives the sign-in screen from the first tap to the main scene. The phone path looks the number
// up: a new number goes through registration, OTP, profile and a new passcode, while a known one
// is asked for its passcode. The Google path registers the account's email and needs neither OTP
// nor passcode. The steps hand over through the prefs, which hold the player id, token and state
// fields, and the paths meet in LoadSceneMainMenu. The constants below are object paths under the
// screen's root and must match the layout.
constexpr const char* kFirst = "ludoSignFirstScreenObj";
constexpr const char* kMobile = "mobileLoginScreenObj";
constexpr const char* kMobileInput = "mobileLoginScreenObj/mobileInput";
constexpr const char* kTick = "mobileLoginScreenObj/MobileTickButtonClick/tickImage";
constexpr const char* kMsg = "mobileLoginScreenObj/msgText";
constexpr const char* kOtp = "otpScreenObj";
constexpr const char* kOtpInput = "otpScreenObj/otpBoxInput";
constexpr const char* kOtpTick = "otpScreenObj/tickImageObj";
constexpr const char* kOtpMsg = "otpScreenObj/msgOtpTxt";
constexpr const char* kAbout = "aboutTellScreenObj";
constexpr const char* kNameInput = "aboutTellScreenObj/nameInput";
constexpr const char* kStateDrop = "aboutTellScreenObj/stateDropDown";
constexpr const char* kDropMsg = "aboutTellScreenObj/msgDropDown";
constexpr const char* kPin = "pinDialog";
constexpr const char* kPinTitle = "pinDialog/pinDialogTitle";
constexpr const char* kPinButton = "pinDialog/PinDialogButtonClick";
constexpr const char* kPinButtonTxt = "pinDialog/PinDialogButtonClick/pinButtonTxt";
constexpr const char* kPinInput = "pinDialog/pinInputField";
constexpr const char* kPinMsg = "pinDialog/msgTextPin";
constexpr const char* kRefer = "refferalDialog";
constexpr const char* kReferInput = "refferalDialog/refferalField";
constexpr const char* kReferMsg = "refferalDialog/msgTextRefer";
constexpr const char* kLoading = "loadingPanel";
constexpr const char* kErrorMsg = "errorMSGTxt";

// The phone registration carries no Firebase token; the service expects this placeholder.
constexpr const char* kPhoneFirebasePlaceholder = "pqtrwvk";


// Does nothing when there is no wait panel. The answers to requests built with WithOverlay pass
// false before they look at the outcome, so the panel is closed after a failed transfer or a
// refusal too.
void OpenOverlay(bool open) {
  if (auto* w = core::WaitPanelManager::Instance) open ? w->OpenPanel() : w->ClosePanel();
}

}  // namespace

void LoginManager::Awake() {
  // The first live manager keeps the slot; a later one still wires its own buttons below but does
  // not replace it.
  if (Instance == nullptr) Instance = this;
  termUrl = def_.termUrl;
  auto* root = gameObject();
  OnClick(root, "ludoSignFirstScreenObj/LoginButtonClick", [this] { LoginButtonClick(); });
  OnClick(root, "ludoSignFirstScreenObj/SignUpButtonClick", [this] { SignUpButtonClick(); });
  OnClick(root, "ludoSignFirstScreenObj/SignInWithGoogle", [this] { SignInWithGoogle(); });
  OnClick(root, "mobileLoginScreenObj/MobileTickButtonClick", [this] { MobileTickButtonClick(); });
  OnClick(root, "mobileLoginScreenObj/TermsServiceButtonClick", [this] { TermsServiceButtonClick(); });
  OnClick(root, "mobileLoginScreenObj/Mobile_Number_Next_Button", [this] { Mobile_Number_Next_Button(); });
  OnClick(root, "mobileLoginScreenObj/CloseMobileNumberButtonClick", [this] { CloseMobileNumberButtonClick(); });
  OnClick(root, "otpScreenObj/OTPNextButtonClick", [this] { OTPNextButtonClick(); });
  OnClick(root, "aboutTellScreenObj/About_NextButtonClick", [this] { About_NextButtonClick(); });
  // The lambda reads pinButtonText_ at the tap, not at this point, so one button can serve both
  // modes that OpenPinDialog sets.
  OnClick(root, kPinButton, [this] { PinDialogButtonClick(pinButtonText_); });
  OnClick(root, "pinDialog/ClosePinDialogClick", [this] { ClosePinDialogClick(); });
  OnClick(root, "refferalDialog/RefferButtonClick", [this] { RefferButtonClick(); });
  OnClick(root, "refferalDialog/SkipButtonClick", [this] { SkipButtonClick(); });
  // The OTP is sent by typing, not by a button: each change of the field goes to
  // OTPInputCustomManage, which waits for the full length.
  if (auto* otp = Part<engine::ui::InputField>(root, kOtpInput))
    (void)otp->onValueChanged.AddListener([this](const std::string& text) { OTPInputCustomManage(text); });
  // With an empty state list the dropdown keeps the options it got from the layout.
  if (auto* drop = Part<engine::ui::Dropdown>(root, kStateDrop); drop && !def_.states.empty()) {
    drop->ClearOptions();
    drop->AddOptions(def_.states);
    drop->RefreshShownValue();
  }
  CheckStateInfo();
}

void LoginManager::OnDestroy() {
  // Only the holder clears the slot, so destroying a second manager leaves the first one
  // reachable.
  if (Instance == this) Instance = nullptr;
}

void LoginManager::Start() {
  // LoadSceneMainMenu writes this "Y" at the end of a sign-in, so a player who has finished one
  // skips the forms here.
  if (Data() && Data()->GetLoginValue() == "Y") {
    Data()->prefs().SetInt(core::prefkey::kOpenReffer, 1);
    Show(kMobile, false);
    Show(kFirst, false);
    app().LoadScene(kMainScreen);
    return;
  }
  Show(kFirst, true);
}

void LoginManager::Show(const char* path, bool on) { SetActive(gameObject(), path, on); }

void LoginManager::Store(std::string_view key, const std::string& value) {
  // Without a data manager the value is dropped and the caller is not told.
  if (Data()) Data()->prefs().SetString(key, value);
}

// Shared by the OTP, passcode and Google answers, which carry the id and the token under the same
// two names. It has to run before the main scene is loaded.
void LoginManager::StoreSignIn(const core::BackendAnswer& answer) {
  Store(core::prefkey::kPlayerId, answer.Text("playerId"));
  Store(core::prefkey::kToken, answer.Text("token"));
}

// Shows a text and, when clearAfter is positive, blanks it after that many seconds. The timer's
// name contains the label's path, so a message on the OTP label does not disturb the one pending
// on the phone label.
void LoginManager::Message(const char* path, const std::string& text, double clearAfter) {
  SetText(gameObject(), path, text);
  const std::string timer = std::string("MsgOff:") + path;
  // The older timer has to go first, or it would blank the new text too early: with a 3 s limit, a
  // second message shown after 2 s would last only 1 s. It also lets a text with clearAfter 0
  // stay.
  CancelInvoke(timer);
  // The lambda keeps the bare pointer until the timer fires, so path must outlive the call. The
  // constants above do; the c_str() of a temporary string would not.
  if (clearAfter > 0) Invoke(timer, clearAfter, [this, path] { SetText(gameObject(), path, ""); });
}

// A missing field reads as empty text, so callers treat it as if nothing was typed.
std::string LoginManager::Typed(const char* path) const {
  auto* field = Part<engine::ui::InputField>(gameObject(), path);
  return field ? field->text() : std::string();
}

std::string LoginManager::DeviceId() const { return def_.os ? def_.os->DeviceUniqueId() : std::string(); }

// The common exit of the phone, Google and referral steps. The login value is set before the scene
// is loaded, so the next Start finds it.
void LoginManager::LoadSceneMainMenu() {
  if (Data()) Data()->SetLoginValue("Y");
  Show(kLoading, true);
  app().LoadScene(kMainScreen);
}

// --- State lookup ---

void LoginManager::CheckStateInfo() {
  // The lookup is optional: without an address, a data manager or an HTTP client, sign-in goes on
  // and the stored state fields keep their earlier values.
  if (def_.stateLookupUrl.empty() || !Data() || Data()->def().http == nullptr) return;
  Data()->def().http->Send(engine::HttpRequest::Get(def_.stateLookupUrl), lifetime(),
                           Bind([this](const engine::HttpResponse& r) {
                             if (r.error) {
                               engine::Log().Line("State lookup error: ", r.errorText);
                               return;
                             }
                             // Parsing with exceptions off turns a malformed body into a discarded
                             // value, which is not an object and so ends at the next test instead
                             // of throwing.
                             const auto j = nlohmann::json::parse(r.body, nullptr, false);
                             if (!j.is_object()) return;
                             // Accepts a field as text or as a number: a latitude sent as 12.5 is
                             // stored as "12.5". A missing key gives an empty string.
                             auto text = [&](const char* k) {
                               auto it = j.find(k);
                               if (it == j.end()) return std::string();
                               return it->is_string() ? it->get<std::string>() : it->dump();
                             };
                             const std::string code = text("principalSubdivisionCode");
                             // Tested before anything is stored, so a listed state leaves the
                             // earlier state and coordinates in the prefs untouched.
                             if (IsRestrictedState(code)) {
                               isRestrictedState = true;
                               engine::Log().Line("Not Authorized to access this app");
                               return;
                             }
                             Store(core::prefkey::kPrincipalSubdivision, text("principalSubdivision"));
                             Store(core::prefkey::kPrincipalSubdivisionCode, code);
                             Store(core::prefkey::kLatitude, text("latitude"));
                             Store(core::prefkey::kLongitude, text("longitude"));
                           }));
}

// --- Phone path ---

void LoginManager::LoginButtonClick() {
  ButtonClick();
  Show(kFirst, false);
  Show(kMobile, true);
}

void LoginManager::SignUpButtonClick() { engine::Log().Line("Sign up button clicked"); }

void LoginManager::MobileTickButtonClick() {
  ButtonClick();
  // This flag is what Mobile_Number_Next_Button checks; the tick image only follows it.
  isMobileTick = !isMobileTick;
  Show(kTick, isMobileTick);
}

void LoginManager::TermsServiceButtonClick() {
  ButtonClick();
  if (def_.os && !termUrl.empty()) def_.os->OpenAddress(termUrl);
}

void LoginManager::Mobile_Number_Next_Button() {
  const std::string typed = Typed(kMobileInput);
  // The terms are tested before the number, so with the box unticked and a short number the player
  // is told about the terms first.
  if (auto msg = MobileNextMessage(isMobileTick, typed)) {
    Message(kMsg, *msg, kMsgSeconds);
    return;
  }
  ButtonClick();
  CheckUserListPhone(typed);
}

void LoginManager::CloseMobileNumberButtonClick() {
  ButtonClick();
  Show(kMobile, false);
  // The number and the message are cleared so that the form opens blank next time. The tick is not
  // reset and keeps its last state.
  if (auto* field = Part<engine::ui::InputField>(gameObject(), kMobileInput)) field->SetText("");
  SetText(gameObject(), kMsg, "");
  Show(kFirst, true);
}

void LoginManager::CheckUserListPhone(const std::string& typed) {
  // Guards callers that do not come through Mobile_Number_Next_Button. After that button it cannot
  // fail, because both checks want at least ten characters.
  if (auto msg = LookupMessage(typed)) {
    Message(kMsg, *msg, kMsgSeconds);
    return;
  }
  if (!Data() || !Data()->hasBackend()) return;
  // The service gets the country code in front and no plus sign: "1234567890" becomes
  // "911234567890". The input field keeps the short form, and OTPVerify adds the same prefix
  // again.
  const std::string phone = "91" + typed;
  Data()->backend().Send(core::BackendRequest::Get("/api/v1/auth/getbyphone", {{"phone", phone}, {"deviceToken", DeviceId()}}),
                         lifetime(), [this, phone](const core::BackendAnswer& a) {
                           // A new number comes back as "Player not found" (the service also marks it
                           // with a not-found status), so the envelope is read before the transport flag.
                           if (a.error() == "Player not found") {
                             // Registration starts only from this answer; a number the service
                             // knows goes to the passcode dialog instead.
                             RigisterNewUser(phone);
                             return;
                           }
                           if (a.transportError) {
                             engine::Log().Line("Phone lookup error: ", a.errorText);
                             return;
                           }
                           const auto& d = a.data();
                           std::string id;
                           // The type is tested before get, because nlohmann throws when a value
                           // is not of the requested type.
                           if (d.is_object() && d.contains("_id") && d["_id"].is_string()) id = d["_id"].get<std::string>();
                           // Stored before the dialog opens, because SendPin reads the id back
                           // from the prefs to say whose passcode is being checked.
                           Store(core::prefkey::kPlayerId, id);
                           Show(kFirst, false);
                           Show(kMobile, false);
                           OpenPinDialog(2);
                         });
}

// Expects the number with its country code, and uses Data() without a test because the lookup that
// calls it has already made one. Another caller must make sure that a data manager with a backend
// exists.
void LoginManager::RigisterNewUser(const std::string& phone) {
  Data()->backend().Send(
      core::BackendRequest::Json("/api/v1/auth/player/register", {{"phone", phone},
                                                                  {"deviceToken", DeviceId()},
                                                                  {"countryCode", "91"},
                                                                  {"firebaseToken", kPhoneFirebasePlaceholder}})
          .WithOverlay(),
      lifetime(), [this](const core::BackendAnswer& a) {
        OpenOverlay(false);
        if (a.transportError) {
          engine::Log().Line("Registration error: ", a.errorText);
          Show(kLoading, false);
          return;
        }
        if (!a.SuccessIsTrue()) return;
        Show(kMobile, false);
        Show(kOtp, true);
        // OTPNextButtonClick takes a visible tick as an accepted code, so a tick from an earlier
        // round must be hidden before a new code is typed.
        Show(kOtpTick, false);
        // Emptied without notifying, so the reset itself does not run OTPInputCustomManage.
        if (auto* f = Part<engine::ui::InputField>(gameObject(), kOtpInput)) f->SetTextWithoutNotify("");
        // This notice stays until it is replaced.
        Message(kMsg, "You will recieve OTP code shortly.", 0);
      });
}

void LoginManager::OTPInputCustomManage(const std::string& text) {
  // Runs on each change, so "123" waits and "1234" is sent at once. Deleting the last digit and
  // typing another sends the new code as well.
  if (text.size() == 4) OTPVerify(text);
}

void LoginManager::OTPVerify(const std::string& code) {
  ButtonClick();
  if (testMode) {
    LoadSceneMainMenu();
    return;
  }
  if (!Data() || !Data()->hasBackend()) return;
  // Read again from the phone form, which is hidden by now but still holds its text. Clearing that
  // field after registration would send a bare "91" here.
  const std::string typed = Typed(kMobileInput);
  Data()->backend().Send(core::BackendRequest::Json("/api/v1/auth/player/verify", {{"phone", "91" + typed},
                                                                                   {"code", code},
                                                                                   {"deviceType", "android"},
                                                                                   {"deviceToken", DeviceId()},
                                                                                   {"gamecode", "TeenPatti"}})
                             .Secret("code"),
                         lifetime(), [this, typed](const core::BackendAnswer& a) {
                           // An error status is a failed transfer, whatever its body says.
                           if (a.transportError) {
                             engine::Log().Line("OTP verification error: ", a.errorText);
                             Show(kLoading, false);
                             return;
                           }
                           if (!a.SuccessIsNotFalse()) {
                             Message(kOtpMsg, a.error(), kMsgSeconds);
                             return;
                           }
                           // Kept as typed, without the country code that the request carried.
                           Store(core::prefkey::kMobileNumber, typed);
                           Message(kOtpMsg, " ", kMsgSeconds);
                           // The tick is the state that lets OTPNextButtonClick move on; the OTP
                           // screen stays open until the player presses that button.
                           Show(kOtpTick, true);
                           StoreSignIn(a);
                           Invoke("HideMobile", 1.0, [this] { Show(kMobile, false); });
                         });
}

void LoginManager::OTPNextButtonClick() {
  ButtonClick();
  // This button does not send the code, since typing the fourth digit already did. It only looks
  // for the tick that OTPVerify shows after an accepted code, and otherwise answers with a
  // message.
  auto* tick = gameObject()->Find(kOtpTick);
  if (tick && tick->activeSelf()) {
    Show(kOtp, false);
    Show(kAbout, true);
    // Prefilled with the name left by a Google sign-in on this screen, if there was one; the
    // player can still change it.
    if (auto* f = Part<engine::ui::InputField>(gameObject(), kNameInput)) f->SetTextWithoutNotify(googleUserName);
    return;
  }
  Message(kOtpMsg, OtpNextMessage(Typed(kOtpInput)), kMsgSeconds);
}

void LoginManager::About_NextButtonClick() {
  ButtonClick();
  const std::string name = Typed(kNameInput);
  if (name.empty()) {
    Message(kDropMsg, "Please enter your name", kDropDownMsgSeconds);
    return;
  }
  auto* drop = Part<engine::ui::Dropdown>(gameObject(), kStateDrop);
  // Only the name is required: without a dropdown the caption goes out empty.
  Profiledatasave(name, drop ? drop->caption() : std::string());
}

void LoginManager::Profiledatasave(const std::string& name, const std::string& caption) {
  if (!Data() || !Data()->hasBackend()) return;
  engine::FormFields fields;
  fields.Add("firstName", name);
  // RigisterNewUserEmail sets this value to 1 after a Google registration, and only then is the
  // email part of the form.
  if (Data()->GetLoginEmail() == 1) fields.Add("email", googleUserEmail);
  fields.Add("picture", caption);
  Data()->backend().Send(core::BackendRequest::Form("/api/v1/players/profile", std::move(fields)).WithOverlay(),
                         lifetime(), [this](const core::BackendAnswer& a) {
                           OpenOverlay(false);
                           if (a.transportError) {
                             engine::Log().Line("Name save error: ", a.errorText);
                             return;
                           }
                           const auto& d = a.data();
                           // The local name changes only when the answer brings one as text; the
                           // passcode dialog opens either way.
                           if (d.is_object() && d.contains("firstName") && d["firstName"].is_string())
                             Data()->playerData.firstName = d["firstName"].get<std::string>();
                           OpenPinDialog(1);
                         });
}

// --- Passcode dialog ---

void LoginManager::OpenPinDialog(int mode) {
  // Mode 1 sets a new passcode after the profile form, mode 2 asks a known player for the existing
  // one. The form is hidden in both, though only mode 1 comes from it.
  Show(kAbout, false);
  Show(kPin, true);
  // Any other value still shows the dialog, but with the labels and the button text of the last
  // valid mode.
  if (mode != 1 && mode != 2) return;
  // This text is also the dialog's mode: PinDialogButtonClick compares it to choose between
  // setting and checking. It is kept apart from the label, which shows it localized, so a
  // translation cannot break the comparison. Changing either word means changing it there too.
  pinButtonText_ = mode == 1 ? "VERIFY" : "PROCEED";
  if (auto* title = gameObject()->Find(kPinTitle)) core::SetLocalizedText(*title, mode == 1 ? "SET PASSCODE" : "ENTER PASSCODE");
  if (auto* label = gameObject()->Find(kPinButtonTxt)) core::SetLocalizedText(*label, pinButtonText_);
}

void LoginManager::PinDialogButtonClick(const std::string& buttonText) {
  ButtonClick();
  const bool set = buttonText == "VERIFY";
  // A text that names neither mode is ignored, so nothing is sent with an unclear purpose.
  if (!set && buttonText != "PROCEED") return;
  if (testMode) {
    LoadSceneMainMenu();
    return;
  }
  const std::string pin = Typed(kPinInput);
  if (auto msg = PinMessage(pin)) {
    // Zero seconds keeps this text up until the next message on the label replaces it.
    Message(kPinMsg, *msg, 0);
    return;
  }
  (void)StartCoroutine(SendPin(set, pin));
}

// Sets or checks the passcode, then opens the main scene. The pin is taken by value because the
// coroutine goes on after the button handler has returned; a reference to the handler's local
// string would dangle after the first co_await.
engine::Routine LoginManager::SendPin(bool set, std::string pin) {
  co_await engine::NextFrame{};
  // Tested after the wait for the next frame, so the result still holds when the request is built
  // below.
  if (!Data() || !Data()->hasBackend()) co_return;
  Show(kLoading, true);
  // Setting a passcode follows OTPVerify, which has stored a token, so that request uses Bearer.
  // Checking one happens before sign-in is complete: it names the player by the id from the phone
  // lookup, and the token comes only with its answer.
  core::BackendRequest request =
      set ? core::BackendRequest::Json("/api/v1/players/pin", {{"pin", pin}}).WithAuth(core::Auth::Bearer)
          : core::BackendRequest::Json("/api/v1/players/checkpin",
                                       {{"pin", pin},
                                        {"token", ""},
                                        {"playerId", Data()->prefs().GetString(core::prefkey::kPlayerId)}})
                .WithAuth(core::Auth::None);
  request.Secret("pin");
  const core::BackendAnswer a = co_await Data()->backend().Request(request, lifetime());
  // Hidden before the outcome is read, so after an error the player is back at the dialog with its
  // message. On success LoadSceneMainMenu shows it again.
  Show(kLoading, false);
  if (a.transportError) {
    engine::Log().Line(set ? "Pin set error: " : "Pin check error: ", a.errorText);
    co_return;
  }
  if (!a.SuccessIsNotFalse()) {
    Message(kPinMsg, a.error(), 0);
    co_return;
  }
  if (set) {
    Message(kPinMsg, "Set Pin Successfully", 0);
    // Gives the player a second to read the notice before the dialog and the scene go.
    co_await engine::WaitSeconds{1.0};
    Show(kPin, false);
  } else {
    Message(kPinMsg, "Login Successfully", 0);
    // Only the check stores an id and a token here; after setting a passcode, the ones from
    // OTPVerify stay in use.
    StoreSignIn(a);
    co_await engine::WaitSeconds{1.0};
  }
  LoadSceneMainMenu();
}

void LoginManager::ClosePinDialogClick() {
  ButtonClick();
  // Both modes return to the first screen, whichever form led here. The typed passcode and the
  // stored player id are left as they are.
  Show(kPin, false);
  Show(kFirst, true);
}

// --- Referral dialog ---

void LoginManager::OpenRefferalDialog() { Show(kRefer, true); }

void LoginManager::RefferButtonClick() {
  ButtonClick();
  const std::string code = Typed(kReferInput);
  // Only an empty code is stopped here; whether a code exists is for the service to decide.
  if (code.empty()) {
    Message(kReferMsg, "Please Enter Refer Code", kMsgSeconds);
    return;
  }
  if (!Data() || !Data()->hasBackend()) return;
  Data()->backend().Send(core::BackendRequest::Form("/api/v1/players/refer", {{"referId", code}}).WithOverlay(),
                         lifetime(), [this](const core::BackendAnswer& a) {
                           OpenOverlay(false);
                           if (!a.transportError && a.SuccessIsTrue()) {
                             LoadSceneMainMenu();
                             return;
                           }
                           // A failed transfer and a refused code end in the same message, and the
                           // dialog stays open for another try or for Skip.
                           Message(kReferMsg, "Invalid Refer Code", kMsgSeconds);
                         });
}

void LoginManager::SkipButtonClick() {
  ButtonClick();
  LoadSceneMainMenu();
}

// --- Google path ---

void LoginManager::SignInWithGoogle() {
  ButtonClick();
  auto* google = def_.google;
  if (google == nullptr) return;
  // On a desktop host one answer supplies the token, email, name and picture, and there is no
  // Firebase step. Elsewhere the account's token is first exchanged with Firebase.
  if (google->IsDesktopHost()) {
    // No Google services here: the configured test account stands in.
    google->SignIn(Bind([this](const engine::GoogleSignInResult& r) {
      if (r.status != engine::SignInStatus::Success) return;
      Store(core::prefkey::kProfileURL, r.account.pictureUrl);
      // Set before the call below, because GetUserEmail takes the email from this member and not
      // from an argument.
      googleUserEmail = r.account.email;
      googleUserName = r.account.displayName;
      GetUserEmail(r.account.idToken, r.account.displayName, r.account.pictureUrl, DeviceId());
    }));
    return;
  }
  engine::Log().Line("Calling SignIn");
  google->SignIn(Bind([this, google](const engine::GoogleSignInResult& r) {
    if (r.status == engine::SignInStatus::Canceled) {
      engine::Log().Line("Canceled");
      return;
    }
    if (r.status == engine::SignInStatus::Faulted) {
      engine::Log().Line("Got Error: ", r.error);
      return;
    }
    // Copied because the Firebase callback runs later, when the reference r may no longer be
    // valid; the inner lambda then captures these copies by value.
    const std::string idToken = r.account.idToken, picture = r.account.pictureUrl;
    Store(core::prefkey::kProfileURL, picture);
    google->AuthenticateWithFirebase(idToken, Bind([this, idToken, picture](const engine::GoogleSignInResult& f) {
      if (f.status == engine::SignInStatus::Canceled) {
        engine::Log().Line("SignInWithCredentialAsync was canceled.");
        return;
      }
      if (f.status == engine::SignInStatus::Faulted) {
        engine::Log().Line("SignInWithCredentialAsync encountered an error: ", f.error);
        return;
      }
      // From here the email and the name are those of the Firebase answer, while the token and the
      // picture remain those of the first answer.
      googleUserEmail = f.account.email;
      googleUserName = f.account.displayName;
      GetUserEmail(idToken, f.account.displayName, picture, DeviceId());
    }));
  }));
}

void LoginManager::GetUserEmail(const std::string& firebaseToken, const std::string& firstName,
                                const std::string& picture, const std::string& deviceToken) {
  if (!Data() || !Data()->hasBackend()) return;
  // The state and the coordinates are whatever the prefs hold at this moment. The request does not
  // wait for CheckStateInfo, which may still be under way.
  const auto& p = Data()->prefs();
  Data()->backend().Send(
      core::BackendRequest::Json("/api/v1/auth/player/registeremail",
                                 {{"email", googleUserEmail},
                                  {"deviceToken", deviceToken},
                                  {"countryCode", "91"},
                                  {"firebaseToken", firebaseToken},
                                  {"firstName", firstName},
                                  {"picture", picture},
                                  {"stateCode", p.GetString(core::prefkey::kPrincipalSubdivisionCode)},
                                  {"stateName", p.GetString(core::prefkey::kPrincipalSubdivision)},
                                  {"latitude", p.GetString(core::prefkey::kLatitude)},
                                  {"longitude", p.GetString(core::prefkey::kLongitude)}})
          .Secret("firebaseToken")
          .WithOverlay(),
      lifetime(), [this](const core::BackendAnswer& a) { RigisterNewUserEmail(a); });
}

void LoginManager::RigisterNewUserEmail(const core::BackendAnswer& a) {
  OpenOverlay(false);
  if (a.transportError) {
    engine::Log().Line("Google registration error: ", a.errorText);
    Show(kLoading, false);
    return;
  }
  if (a.SuccessIsTrue()) {
    StoreSignIn(a);
    Show(kFirst, false);
    // Marks the login as one by email, which is what makes Profiledatasave add the address to its
    // form.
    Data()->SetLoginEmail(1);
    // Start writes 1 under the same key for a player who is already signed in; a fresh Google
    // sign-in writes 0.
    Data()->prefs().SetInt(core::prefkey::kOpenReffer, 0);
    LoadSceneMainMenu();
    return;
  }
  // The first screen is hidden only on success, so after a refusal the player can try again from
  // there.
  Message(kErrorMsg, a.error(), kErrorMsgSeconds);
}

}  // namespace lobby

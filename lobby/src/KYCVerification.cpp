// The KYC panel.
#include "lobby/KYCVerification.h"

#include <algorithm>
#include <cctype>

#include "core/DataManager.h"
#include "lobby/LobbyData.h"
#include "core/PrefKeys.h"
#include "engine/log/DebugLog.h"
#include "lobby/MainMenuManager.h"
#include "lobby/UiBinding.h"

namespace lobby {

namespace {


// The preference keys and form fields of one document.
struct Doc {
  const char* prefix;  // node names: <prefix>NameInput, <prefix>NumberInput, ...
  // Views do not own their text, so the keys must outlive the Doc; the same holds for the char
  // pointers.
  std::string_view statusKey, numberKey, nameKey;
  const char* path;    // submission path
  const char* nameField;
  const char* numberField;
  const char* statusMember;  // of the profile answer
};
// The prefix "pan" is also the doc string that DocOf compares and that LoadSavedData passes on, so
// the two must stay equal.
const Doc kPan{"pan", core::prefkey::kPANVerificationStatus, core::prefkey::kPANNumber, core::prefkey::kPANName,
               "/api/v1/players/profile/pan", "panName", "panNumber", "panStatus"};
const Doc kAadhar{"aadhar", core::prefkey::kAadharVerificationStatus, core::prefkey::kAadharNumber,
                  core::prefkey::kAadharName, "/api/v1/players/profile/aadhaar", "aadharName", "aadharNumber",
                  "aadharStatus"};
// Every string other than "pan" falls to Aadhar, so a third document would need its own branch
// here.
const Doc& DocOf(const std::string& doc) { return doc == "pan" ? kPan : kAadhar; }

std::string PagePath(const Doc& d) { return std::string(d.prefix) + "Page/"; }
// Input(kPan, "NameInput") gives "panPage/panNameInput"; the layout's node names have to follow
// this scheme.
std::string Input(const Doc& d, const char* what) { return PagePath(d) + d.prefix + what; }

// ^[A-Z]{5}[0-9]{4}[A-Z]$, written out.
bool PanPattern(const std::string& s) {
  if (s.size() != 10) return false;
  for (std::size_t i = 0; i < 10; ++i) {
    const bool letter = s[i] >= 'A' && s[i] <= 'Z', digit = s[i] >= '0' && s[i] <= '9';
    // Indexes 5 to 8 must be digits and the rest capitals: ABCDE1234F passes, while ABCD12345F
    // fails at index 4.
    if ((i >= 5 && i < 9) ? !digit : !letter) return false;
  }
  return true;
}

std::string Upper(std::string s) {
  // The unsigned char parameter matters, because toupper is undefined for negative char values
  // other than EOF.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

}  // namespace

// Sets up the first page and the handlers, then asks for the saved state last. Both documents
// share the code below through their Doc, so their node paths differ only by prefix.
void KYCVerification::Awake() {
  Instance = this;
  ShowPage("selectionPage");
  auto* root = gameObject();
  OnClick(root, "selectionPage/PanButton", [this] { OnPanVerificationButtonClick(); });
  OnClick(root, "selectionPage/AadharButton", [this] { OnAadharVerificationButtonClick(); });
  OnClick(root, "BackButtonClick", [this] { OnBackButtonClick(); });
  OnClick(root, Input(kPan, "VerifyButton"), [this] { OnPanVerifyButtonClick(); });
  OnClick(root, Input(kAadhar, "VerifyButton"), [this] { OnAadharVerifyButtonClick(); });
  for (const Doc* d : {&kPan, &kAadhar}) OnClick(root, PagePath(*d) + "BackToSelection", [this] { BackToSelection(); });
  if (auto* f = Part<engine::ui::InputField>(root, Input(kPan, "NumberInput")))
    f->onValueChanged.AddListener([this](const std::string& text) { OnInputValueChanged(text); });
  // ShowError schedules the clearing by this name, so the two strings must match.
  Expose("ClearError", [this] { SetText(gameObject(), "errorText", ""); });
  LoadSavedData();
}

void KYCVerification::OnDestroy() {
  // The check keeps the pointer of a newer panel that took over Instance before this one was
  // destroyed.
  if (Instance == this) Instance = nullptr;
}

void KYCVerification::ShowPage(const char* page) {
  // Wrapping p in a std::string compares the text; two bare char pointers would compare addresses.
  // Exactly the page with the matching name stays active.
  for (const char* p : {"selectionPage", "panPage", "aadharPage"}) SetActive(gameObject(), p, std::string(p) == page);
}

// Fetches the profile and applies the status of both documents. A transport error, a refusal or
// data that is no object leaves the panel as it was.
void KYCVerification::LoadSavedData() {
  auto* dm = Data();
  if (dm == nullptr || !dm->hasBackend()) return;
  dm->backend().Send(core::BackendRequest::Get("/api/v1/players/profile"), lifetime(), [this](const core::BackendAnswer& a) {
    if (a.transportError) {
      engine::Log().Line(a.errorText);
      return;
    }
    if (!a.SuccessIsTrue()) return;
    const auto& data = a.data();
    if (!data.is_object()) return;
    for (const Doc* d : {&kPan, &kAadhar}) {
      auto it = data.find(d->statusMember);
      // A missing or non-string status goes on as empty text, and ApplyStatus then decides from
      // the saved preferences.
      ApplyStatus(d->prefix, it != data.end() && it->is_string() ? it->get<std::string>() : std::string());
    }
  });
}

// Chooses the state in order: the service's "verified" wins, then a locally saved name and number
// mean the document was submitted, and otherwise it counts as not submitted. With an empty status
// and both keys present the result is UnderReview; with one key missing it is NotSubmitted.
void KYCVerification::ApplyStatus(const std::string& doc, const std::string& status) {
  const Doc& d = DocOf(doc);
  auto& prefs = Data()->prefs();
  // The fields are filled from the preferences, not from the profile answer, which supplies only
  // the status here.
  auto fill = [&] {
    if (auto* f = Part<engine::ui::InputField>(gameObject(), Input(d, "NameInput"))) f->SetText(prefs.GetString(d.nameKey));
    if (auto* f = Part<engine::ui::InputField>(gameObject(), Input(d, "NumberInput")))
      f->SetText(prefs.GetString(d.numberKey));
  };
  if (status == "verified") {
    fill();
    SetState(doc, DocState::Verified);
  } else if (prefs.HasKey(d.nameKey) && prefs.HasKey(d.numberKey)) {
    fill();
    SetState(doc, DocState::UnderReview);
  } else {
    SetState(doc, DocState::NotSubmitted);
  }
}

void KYCVerification::SetState(const std::string& doc, DocState state) {
  const Doc& d = DocOf(doc);
  auto* root = gameObject();
  const std::string button = Input(d, "VerifyButton");
  if (auto* b = Part<engine::ui::Button>(root, button)) {
    // Only NotSubmitted leaves the button usable, which prevents a second submission while one is
    // under review or already verified.
    b->interactable = state == DocState::NotSubmitted;
    if (auto* caption = b->gameObject()->GetChild(0))
      if (auto* t = caption->GetComponent<engine::ui::Text>())
        t->text = state == DocState::NotSubmitted ? "Verify" : state == DocState::UnderReview ? "Processing" : "Verified";
  }
  SetActive(root, Input(d, "VerifiedObj"), state == DocState::Verified);
}

void KYCVerification::OnPanVerificationButtonClick() {
  ButtonClick();
  ShowPage("panPage");
}

void KYCVerification::OnAadharVerificationButtonClick() {
  ButtonClick();
  ShowPage("aadharPage");
}

void KYCVerification::BackToSelection() {
  ButtonClick();
  ShowPage("selectionPage");
}

void KYCVerification::OnBackButtonClick() {
  ButtonClick();
  ShowPage("selectionPage");
  // Both documents' inputs are emptied before closing, so typed numbers do not linger in the
  // fields.
  for (const Doc* d : {&kPan, &kAadhar})
    for (const char* what : {"NameInput", "NumberInput"})
      if (auto* f = Part<engine::ui::InputField>(gameObject(), Input(*d, what))) f->SetText("");
  SetText(gameObject(), "errorText", "");
  CloseLobbyPanel(gameObject());
}

void KYCVerification::OnInputValueChanged(const std::string& text) {
  // Keeps the PAN in capitals during typing, since PanPattern accepts only A to Z.
  if (auto* f = Part<engine::ui::InputField>(gameObject(), Input(kPan, "NumberInput"))) f->SetText(Upper(text));
}

void KYCVerification::ShowError(const std::string& message) {
  SetText(gameObject(), "errorText", message);
  // Cancels the clearing left from an earlier message, which would otherwise wipe the new one
  // before errorMessageDuration has passed.
  CancelInvoke("ClearError");
  Invoke("ClearError", errorMessageDuration);
}

void KYCVerification::OnPanVerifyButtonClick() {
  ButtonClick();
  auto* number = Part<engine::ui::InputField>(gameObject(), Input(kPan, "NumberInput"));
  auto* name = Part<engine::ui::InputField>(gameObject(), Input(kPan, "NameInput"));
  if (number == nullptr || name == nullptr) return;
  // Capitals are applied again before the checks, so the tested text is also the text submitted:
  // abcde1234f goes out as ABCDE1234F.
  number->SetText(Upper(number->text()));
  // The empty check comes before the pattern, so a blank field gets the message about missing
  // information rather than the one about format.
  if (name->text().empty() || number->text().empty()) {
    ShowError("Please enter the required information.");
    return;
  }
  if (!PanPattern(number->text())) {
    ShowError("Invalid PAN format. Please enter a valid PAN number.");
    return;
  }
  Submit("pan", name->text(), number->text());
  ShowError("PAN verification successful!");
}

void KYCVerification::OnAadharVerifyButtonClick() {
  ButtonClick();
  auto* number = Part<engine::ui::InputField>(gameObject(), Input(kAadhar, "NumberInput"));
  auto* name = Part<engine::ui::InputField>(gameObject(), Input(kAadhar, "NameInput"));
  if (number == nullptr || name == nullptr) return;
  // Unlike the PAN, this number is taken as typed, with no change of case.
  if (name->text().empty() || number->text().empty()) {
    ShowError("Please enter the required information.");
    return;
  }
  // Twelve characters; what they are is the service's to judge.
  if (number->text().size() != 12) {
    ShowError("Invalid Aadhar format. Please enter a valid Aadhar number.");
    return;
  }
  Submit("aadhar", name->text(), number->text());
  ShowError("Aadhar verification successful!");
}

// Posts the name and number to the document's own path and returns before the answer is known. The
// callback holds copies of all three strings because the caller's may be gone by then.
void KYCVerification::Submit(const std::string& doc, const std::string& name, const std::string& number) {
  auto* dm = Data();
  if (dm == nullptr || !dm->hasBackend()) return;
  const Doc& d = DocOf(doc);
  dm->backend().Send(core::BackendRequest::Form(d.path, {{d.nameField, name}, {d.numberField, number}}), lifetime(),
                     [this, doc, name, number](const core::BackendAnswer& a) {
                       if (a.transportError) {
                         engine::Log().Line(a.errorText);
                         return;
                       }
                       const Doc& d = DocOf(doc);
                       if (a.SuccessIsTrue()) {
                         auto& prefs = Data()->prefs();
                         // The preferences are written only after the service accepts, so a
                         // refused submission leaves no trace. The saved name and number are what
                         // ApplyStatus later reads as a submission under review.
                         prefs.SetInt(d.statusKey, 1);
                         prefs.SetString(d.numberKey, number);
                         prefs.SetString(d.nameKey, name);
                         prefs.Save();
                         // Switches the button to "Processing" at once, without fetching the
                         // profile again.
                         SetState(doc, DocState::UnderReview);
                         if (auto* menu = MainMenuManager::Instance) menu->ShowSuccessPopup();
                       } else {
                         ShowError(a.error());
                       }
                     });
}

}  // namespace lobby

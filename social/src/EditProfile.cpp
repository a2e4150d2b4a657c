// The profile editor and its save.
#include "social/EditProfile.h"

#include "core/DataManager.h"
#include "core/PrefKeys.h"
#include "engine/log/DebugLog.h"
#include "engine/ui/Dropdown.h"
#include "social/ProfileRules.h"
#include "LobbyParts.h"

namespace social {

namespace {
// Paths from the panel's root to its inputs. Filling and saving share them, so a renamed row in
// the layout needs changing only here.
constexpr const char* kFirst = "fields/row_Firstname/firstNameInput";
constexpr const char* kLast = "fields/row_Lastname/lastNameInput";
constexpr const char* kEmail = "fields/row_Email/emailInput";
constexpr const char* kDob = "fields/row_Dateofbirth/dateOfBirthInput";
constexpr const char* kGender = "fields/row_Gender/genderDrop";
constexpr const char* kMobile = "fields/row_Mobile/mobileInput";
constexpr const char* kPan = "fields/row_PAN/panInput";
constexpr const char* kAadhar = "fields/row_Aadhaar/aadharInput";
constexpr const char* kState = "fields/row_State/stateInput";
}  // namespace

// Members are initialised in the order they are declared, and ano comes before def_, so def.ano is
// read before def is moved.
EditProfile::EditProfile(SocialDef def) : ano(def.ano), def_(std::move(def)) {}

// The states must be in the drop-down before StartDataSet runs, because it looks for the player's
// state among those options.
void EditProfile::Awake() {
  // The first live editor keeps the slot; OnDestroy clears it only if it holds that same editor.
  if (Instance == nullptr) Instance = this;
  auto* root = gameObject();
  if (auto* state = Part<engine::ui::Dropdown>(root, kState)) {
    state->ClearOptions();
    state->AddOptions(def_.states.empty() ? IndianStates() : def_.states);
    state->RefreshShownValue();
  }
  if (auto* gender = Part<engine::ui::Dropdown>(root, kGender))
    (void)gender->onValueChanged.AddListener([this](int v) { DropDownGetValue(v); });
  OnClick(root, "SaveProfileButtonClick", [this] { SaveProfileButtonClick(); });
  OnClick(root, "BackButtonClick", [this] { BackButtonClick(); });
  OnClick(root, "fields/row_Dateofbirth/OpenBirthDateButton", [this] { OpenBirthDateButton(); });
  // Message schedules this action by its name, so both strings must stay the same.
  Expose("ClearMsg", [this] { SetText(gameObject(), "msg", ""); });
  StartDataSet();
}

void EditProfile::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

// A missing input reads as empty text, so for a required field the save stops with that field's
// message.
std::string EditProfile::Field(const char* name) const {
  auto* f = Part<engine::ui::InputField>(gameObject(), name);
  return f ? f->text() : std::string();
}

// Fills the form from the player record without firing change events. It runs on waking and again
// from OpenProfileSection, so it must be repeatable.
void EditProfile::StartDataSet() {
  auto* dm = Data();
  if (dm == nullptr) return;
  auto* root = gameObject();
  SetText(root, "msg", "");
  const auto& p = dm->playerData;
  if (auto* state = Part<engine::ui::Dropdown>(root, kState)) {
    // An unknown state leaves the drop-down's selection as it was. If two options are equal, the
    // later one wins.
    int match = -1;
    for (std::size_t i = 0; i < state->options.size(); ++i)
      if (state->options[i] == p.state) match = static_cast<int>(i);
    if (match >= 0) state->SetValueWithoutNotify(match);
    state->RefreshShownValue();
  }
  auto set = [&](const char* path, const std::string& text) {
    if (auto* f = Part<engine::ui::InputField>(root, path)) f->SetTextWithoutNotify(text);
  };
  set(kFirst, p.firstName);
  set(kLast, p.lastName);
  set(kEmail, p.email);
  set(kMobile, p.phone);
  set(kPan, p.panNumber);
  set(kAadhar, p.aadharNumber);
  geneder = p.gender;
  if (auto* gender = Part<engine::ui::Dropdown>(root, kGender)) {
    // An unrecognised gender shows as option 0. No change event fires, so geneder keeps the
    // record's text until the user picks an option or saves.
    gender->SetValueWithoutNotify(GenderIndex(p.gender));
    gender->RefreshShownValue();
  }
  // A Google account keeps its address; a phone account keeps its number (changed only by code).
  const bool google = dm->GetLoginEmail() == 1;
  if (auto* f = Part<engine::ui::InputField>(root, kEmail)) f->readOnly = google;
  if (auto* f = Part<engine::ui::InputField>(root, kMobile)) f->readOnly = !google;
  // The stored word "none" shows as a blank field, while an empty date leaves the field untouched.
  if (!p.dob.empty()) set(kDob, p.dob == "none" ? std::string() : p.dob);
  LoadProfileData();
}

// Rebuilds the avatar row from the layout's children. The first button stands for the account
// picture and the following ones for dm->avatars in order.
void EditProfile::LoadProfileData() {
  auto* dm = Data();
  auto* row = gameObject()->Find("avatarButtons");
  if (dm == nullptr || row == nullptr) return;
  selectedAvatarIndex = dm->prefs().GetInt(core::prefkey::kSelectedAvatarIndex, -1);
  avatarButtons.clear();
  for (std::size_t k = 0; k < row->childCount(); ++k) {
    auto* node = row->GetChild(k);
    auto* button = node->GetComponent<engine::ui::Button>();
    if (button == nullptr) continue;
    // Taken before the button is added, so the first gets -1 and the second 0. Children without a
    // button are skipped and use up no number.
    const int index = static_cast<int>(avatarButtons.size()) - 1;
    avatarButtons.push_back(button);
    auto* picture = node->childCount() > 0 ? node->GetChild(0)->GetComponent<engine::ui::Image>() : nullptr;
    if (index == -1) {
      const std::string url = dm->prefs().GetString(core::prefkey::kProfileURL);
      if (!url.empty()) dm->GetImages(url, picture);
    } else if (index < static_cast<int>(dm->avatars.size())) {
      if (picture) picture->sprite = dm->avatars[index];
    } else {
      engine::Log().Line("Avatar for index ", index, " is not available.");
    }
    // This method runs on every refill; without the removal, listeners would pile up and one tap
    // would select several times.
    button->onClick.RemoveAllListeners();
    (void)button->onClick.AddListener([this, index] {
      ButtonClick();
      SelectAvatar(index);
    });
  }
  ShowMarks();
}

void EditProfile::ShowMarks() {
  for (std::size_t k = 0; k < avatarButtons.size(); ++k) {
    auto* node = avatarButtons[k]->gameObject();
    // The second child is the selection mark. List positions run one ahead of avatar indexes: with
    // index 2 selected, the button at position 3 is marked.
    if (node->childCount() > 1) node->GetChild(1)->SetActive(static_cast<int>(k) - 1 == selectedAvatarIndex);
  }
}

// Stores the choice at once, without waiting for the save button. The top bar is refreshed last,
// after the new sprite is set.
void EditProfile::SelectAvatar(int index) {
  auto* dm = Data();
  if (dm == nullptr) return;
  selectedAvatarIndex = index;
  dm->prefs().SetInt(core::prefkey::kSelectedAvatarIndex, index);
  dm->prefs().Save();
  ShowMarks();
  const bool avatar = index >= 0 && index < static_cast<int>(dm->avatars.size());
  // Index -1, or one past the loaded avatars, sets no avatar sprite.
  dm->SetSelectedAvatarSprite(avatar ? dm->avatars[index] : nullptr);
  if (auto* menu = Menu()) menu->TopBarDataSet();
}

void EditProfile::DropDownGetValue(int option) { geneder = GenderName(option); }

void EditProfile::DropDownCheckButton(engine::GameObject* dropdown) {
  // The opened list is expected as the last child. If that child has another name, nothing is
  // resized.
  if (dropdown == nullptr || dropdown->childCount() == 0) return;
  auto* list = dropdown->GetChild(dropdown->childCount() - 1);
  if (list->name() == "Dropdown List") list->rect.size.y = 286;
}

void EditProfile::OpenBirthDateButton() { ButtonClick(); }

// Refills from the record, so edits not yet saved are replaced.
void EditProfile::OpenProfileSection() {
  ButtonClick();
  StartDataSet();
}

void EditProfile::Message(const std::string& text) {
  SetText(gameObject(), "msg", text);
  // Drops the timer of an earlier message. Otherwise a message shown 2 seconds after another would
  // vanish after half a second instead of 2.5.
  CancelInvoke("ClearMsg");
  Invoke("ClearMsg", 2.5);
}

// Checks the fields in order and stops at the first failure, before the record is touched. Then it
// updates the record, builds the form from it and sends that to the backend.
void EditProfile::SaveProfileButtonClick() {
  ButtonClick();
  auto* dm = Data();
  if (dm == nullptr) return;
  const std::string first = Field(kFirst), last = Field(kLast), email = Field(kEmail), dob = Field(kDob),
                    phone = Field(kMobile);
  if (first.empty()) return Message("Please Fill First Name Field");
  if (last.empty()) return Message("Please Fill Last Name Field");
  if (email.empty()) return Message("Please Fill Email Field");
  // Today comes from the def's clock, so a supplied clock decides which dates count as future.
  if (!IsValidDOB(dob, core::LocalNow(def_.clock))) return Message("Please enter a valid DOB in the format DD-MM-YYYY");
  if (phone.size() <= 9) return Message("Please Enter The Valid Number");
  // Read from the drop-down itself, because filling the form does not fire the listener that sets
  // geneder.
  if (auto* gender = Part<engine::ui::Dropdown>(gameObject(), kGender)) geneder = GenderName(gender->value());
  auto& p = dm->playerData;
  p.firstName = first;
  p.lastName = last;
  p.gender = geneder;
  p.panNumber = Field(kPan);
  p.email = email;
  p.aadharNumber = Field(kAadhar);
  if (auto* state = Part<engine::ui::Dropdown>(gameObject(), kState)) p.state = state->caption();
  p.country = "91";
  p.phone = phone;
  p.dob = dob;
  dm->SetAvatarValue(ano);
  // Without a backend the save ends here, with the values held in the record and the panel still
  // open.
  if (!dm->hasBackend()) return;
  // PAN and Aadhaar stay in the record: their submission is the KYC page's.
  engine::FormFields fields;
  fields.Add("firstName", p.firstName)
      .Add("lastName", p.lastName)
      .Add("gender", p.gender)
      .Add("email", p.email)
      .Add("state", p.state)
      .Add("dob", p.dob)
      .Add("country", p.country)
      .Add("phone", p.phone);
  // The answer arrives later and its callback uses this panel, which is why lifetime() goes along
  // with the request.
  dm->backend().Send(core::BackendRequest::Form("/api/v1/players/profile", std::move(fields)).WithOverlay(), lifetime(),
                     [this](const core::BackendAnswer& a) {
                       if (a.transportError) {
                         engine::Log().Line(a.errorText);
                         return;
                       }
                       auto* menu = Menu();
                       // A refusal carries an empty "data" too: mapping it would blank the record.
                       if (a.SuccessIsNotFalse() && a.data().is_object() && menu != nullptr) {
                         // The server's version of the profile is mapped into the record first;
                         // closing the panel comes last, and nothing here uses the panel
                         // afterwards.
                         menu->record().Setplayerdata(a.data(), core::PlayerRecord::Mapping::Save);
                         menu->ShowSuccessPopup();
                         menu->ClosePanel(gameObject());
                         return;
                       }
                       // Reached by a refusal, and also when the answer has no data object or
                       // there is no menu to take it.
                       Message(a.error());
                     });
}

void EditProfile::BackButtonClick() {
  ButtonClick();
  if (auto* menu = Menu()) menu->ClosePanel(gameObject());
}

}  // namespace social

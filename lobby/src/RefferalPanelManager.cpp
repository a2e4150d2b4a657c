// The referral-code dialog.
#include "lobby/RefferalPanelManager.h"

#include "lobby/LobbyData.h"
#include "lobby/UiBinding.h"

namespace lobby {

namespace {
// Reads a referral code, sends it to the backend and reports the outcome in one text line.
// RefferButtonClick stops an empty code, SendRefferal handles the answer, and both report through
// Message. The dialog removes itself after success or on back.
constexpr const char* kReferMsgText = "msgTextRefer";
}  // namespace

void RefferalPanelManager::Awake() {
  OnClick(gameObject(), "RefferButtonClick", [this] { RefferButtonClick(); });
  OnClick(gameObject(), "BackButtonClick", [this] { BackButtonClick(); });
  SetText(gameObject(), kReferMsgText, "");
}

void RefferalPanelManager::RefferButtonClick() {
  ButtonClick();
  auto* field = Part<engine::ui::InputField>(gameObject(), "refferalField");
  const std::string code = field ? field->text() : std::string();
  if (code.empty()) {
    Message("Please Enter Refer Code", true);
    return;
  }
  SendRefferal(code);
}

void RefferalPanelManager::SendRefferal(const std::string& code) {
  auto* dm = Data();
  // Without a backend the click ends here and the message line stays as it was.
  if (dm == nullptr || !dm->hasBackend()) return;
  dm->backend().Send(core::BackendRequest::Form("/api/v1/players/refer", {{"referId", code}}).WithOverlay(), lifetime(),
                     [this](const core::BackendAnswer& a) {
                       if (a.transportError) {
                         Message("Invalid Refer Code", true);
                       } else if (a.SuccessIsTrue()) {
                         Message("Code Applied!", false);
                         // The delay leaves the success text readable before the dialog goes;
                         // Message was told not to clear it.
                         Invoke("CloseApplied", 1.5, [this] {
                           // Delisted before being destroyed, so screenObj keeps no pointer to a
                           // dead dialog.
                           if (auto* menu = Menu()) std::erase(menu->screenObj, gameObject());
                           engine::Destroy(gameObject());
                         });
                       } else {
                         Message(a.error(), true);
                       }
                     });
}

void RefferalPanelManager::Message(const std::string& text, bool clears) {
  SetText(gameObject(), kReferMsgText, text);
  // Without this, an older timer would blank a newer text: errors at 0 s and 2 s would both vanish
  // at 3 s instead of the second lasting until 5 s.
  CancelInvoke("ReferMessageTxtNull");
  if (clears) Invoke("ReferMessageTxtNull", 3, [this] { SetText(gameObject(), kReferMsgText, ""); });
}

void RefferalPanelManager::BackButtonClick() {
  ButtonClick();
  if (auto* menu = Menu()) std::erase(menu->screenObj, gameObject());
  engine::Destroy(gameObject());
}

}  // namespace lobby

// The contact panel.
#include "lobby/ContactUsPanel.h"

#include <fstream>
#include <sstream>

#include "engine/log/DebugLog.h"
#include "engine/runtime/App.h"
#include "engine/ui/Dropdown.h"
#include "lobby/LobbyData.h"
#include "lobby/UiBinding.h"

namespace lobby {

// Gathers a support ticket from the panel's fields, with an optional picture, and posts it to the
// backend as a form. Pictures come from the picker behind the plus button or from dropped files
// polled in Update, and both routes end in AttachPicture. The shared state is path1: empty means
// no attachment, and the file's bytes are read only when the ticket is sent.
// RaiseATicketButttonClick checks the fields before SendSupportMSg builds the request, and the
// answer arrives later in a callback that writes to the message text.
void ContactUsPanel::Awake() {
  auto* root = gameObject();
  OnClick(root, "RaiseATicketButttonClick", [this] { RaiseATicketButttonClick(); });
  OnClick(root, "PlusButtonClick", [this] { PlusButtonClick(); });
  OnClick(root, "CloseScreenShot", [this] { CloseScreenShot(); });
  OnClick(root, "BackButtonClick", [this] { BackButtonClick(); });
  // The dialog's back button shares the panel's handler, so leaving the dialog closes the whole
  // panel.
  OnClick(root, "ticketReceiveDialog/BackButtonClick", [this] { BackButtonClick(); });
  SetActive(root, "ticketReceiveDialog", false);
  CloseScreenShot();
  Message("");
}

void ContactUsPanel::Update() {
  // Each accepted file replaces the one before, so of several dropped together the last that loads
  // as a picture stays.
  for (const auto& path : app().input().DroppedFiles()) AttachPicture(path);
}

void ContactUsPanel::Message(const std::string& text) { SetText(gameObject(), "message", text); }

void ContactUsPanel::RaiseATicketButttonClick() {
  ButtonClick();
  auto* kind = Part<engine::ui::Dropdown>(gameObject(), "issueType");
  auto* sub = Part<engine::ui::InputField>(gameObject(), "subIssueType");
  auto* details = Part<engine::ui::InputField>(gameObject(), "issueDetails");
  // A missing node counts as an empty field, and only the first gap is reported.
  if (kind == nullptr || kind->caption().empty()) {
    Message("Please fill the your issue");
  } else if (sub == nullptr || sub->text().empty()) {
    Message("Please fill the your sub issue");
  } else if (details == nullptr || details->text().empty()) {
    Message("Please fill the issue details");
  } else {
    engine::Log().Line("Raise A Ticket");
    SendSupportMSg();
  }
}

void ContactUsPanel::SendSupportMSg() {
  auto* dm = Data();
  if (dm == nullptr || !dm->hasBackend()) return;
  auto* kind = Part<engine::ui::Dropdown>(gameObject(), "issueType");
  auto* details = Part<engine::ui::InputField>(gameObject(), "issueDetails");
  engine::FormFields fields;
  fields.Add("subject", kind ? kind->caption() : std::string());
  fields.Add("description", details ? details->text() : std::string());
  auto request = core::BackendRequest::Form("/api/v1/players/ticket/add", std::move(fields)).WithOverlay();
  if (!path1.empty()) {
    // Opened in binary so the picture's bytes go out unchanged on every platform.
    std::ifstream in(path1, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // A picture that cannot be read stops the sending before anything goes.
    if (!in.good() && !in.eof()) {
      Message("The picture could not be read");
      return;
    }
    const std::string player = dm->prefs().GetString("playerId");
    // The name sent is built from the player id and not from the chosen path: id 42 gives
    // 42Ticket.jpg.
    request.files.push_back({"file", player + "Ticket.jpg", bytes.str(), "application/octet-stream"});
  }
  // The callback captures this and touches the panel's nodes, so it must not run once the panel is
  // gone.
  dm->backend().Send(std::move(request), lifetime(), [this](const core::BackendAnswer& a) {
    engine::Log().Line("Support ", a.body);
    if (a.transportError) return;
    if (a.SuccessIsTrue()) {
      Message("Request Send successfull");
      SetActive(gameObject(), "ticketReceiveDialog", true);
      isSend = true;
      return;
    }
    // The player reads why the service turned the ticket down (a picture it does not take).
    Message(a.error());
  });
}

void ContactUsPanel::PlusButtonClick() {
  ButtonClick();
  auto* menu = Menu();
  if (menu == nullptr || menu->def().os == nullptr) return;
  menu->def().os->PickPicture(Bind([this](const std::string& path) {
    // An empty path attaches nothing and leaves an earlier picture in place.
    if (!path.empty()) AttachPicture(path);
  }));
}

void ContactUsPanel::AttachPicture(const std::string& path) {
  engine::Log().Line("String Path : ", path);
  // Only a picture is attached: any other file is turned away here, before it is sent.
  engine::SpriteRef picture = Data() ? Data()->LoadPictureFile(path) : nullptr;
  // Null covers both a missing data manager and a file that did not load. Returning before path1
  // changes keeps the previous attachment.
  if (!picture) {
    Message("Please choose a picture (JPEG or PNG)");
    return;
  }
  path1 = path;
  SetActive(gameObject(), "screenShotImg", true);
  SetActive(gameObject(), "shadowImg", true);
  SetActive(gameObject(), "CloseScreenShot", true);
  if (auto* img = Part<engine::ui::Image>(gameObject(), "screenShotImg")) img->sprite = std::move(picture);
}

void ContactUsPanel::CloseScreenShot() {
  // Clearing path1 is what drops the attachment; hiding the nodes only makes the view agree.
  path1.clear();
  SetActive(gameObject(), "screenShotImg", false);
  SetActive(gameObject(), "shadowImg", false);
  SetActive(gameObject(), "CloseScreenShot", false);
}

void ContactUsPanel::BackButtonClick() {
  ButtonClick();
  if (auto* menu = Menu()) menu->ClosePanel(gameObject());
}

}  // namespace lobby

// Raising a support ticket: the issue kind, a sub-issue, the details and an optional picture
// (chosen with the file dialog or dropped on the window).
#pragma once

#include <string>

#include "engine/runtime/Behaviour.h"

namespace lobby {

class ContactUsPanel : public engine::Behaviour {
 public:
  std::string path1;  // the attached picture's file; empty when none
  bool isSend = false;

  void Awake() override;
  // A file dropped on the window while the panel shows is attached as the picture.
  void Update() override;
  // The first empty field says so in `message`; otherwise SendSupportMSg.
  void RaiseATicketButttonClick();
  // Posts the ticket (multipart with the picture when there is one). Success shows
  // "Request Send successfull" and the received dialog; a refusal shows the service's reason.
  void SendSupportMSg();
  void PlusButtonClick();
  void AttachPicture(const std::string& path);
  void CloseScreenShot();
  void BackButtonClick();

 private:
  void Message(const std::string& text);
};

}  // namespace lobby

// The KYC panel: PAN and Aadhaar details sent to the service, each document's state shown.
#pragma once

#include <string>

#include "engine/runtime/Behaviour.h"

namespace lobby {

class KYCVerification : public engine::Behaviour {
 public:
  static inline KYCVerification* Instance = nullptr;

  enum class DocState { NotSubmitted, UnderReview, Verified };

  float errorMessageDuration = 1;

  // Selection page shown, both document pages hidden, controls wired, status fetched.
  void Awake() override;
  void OnDestroy() override;

  // GET the profile; each document takes the state its status and this device's records give.
  void LoadSavedData();
  void OnPanVerificationButtonClick();
  void OnAadharVerificationButtonClick();
  void BackToSelection();
  void OnBackButtonClick();
  void OnPanVerifyButtonClick();
  void OnAadharVerifyButtonClick();
  // The PAN field's text in upper case.
  void OnInputValueChanged(const std::string& text);

  // Caption, usability and verified mark of one document ("pan" or "aadhar").
  void SetState(const std::string& doc, DocState state);

 private:
  void ShowPage(const char* page);
  void ShowError(const std::string& message);
  void ApplyStatus(const std::string& doc, const std::string& status);
  void Submit(const std::string& doc, const std::string& name, const std::string& number);
};

}  // namespace lobby

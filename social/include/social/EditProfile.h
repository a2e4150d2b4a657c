// The profile editor: names, gender, e-mail, date of birth, phone, PAN, Aadhaar, state, avatar.
#pragma once

#include <string>
#include <vector>

#include "engine/runtime/Behaviour.h"
#include "engine/ui/Button.h"
#include "social/SocialPanels.h"

namespace social {

class EditProfile : public engine::Behaviour {
 public:
  static inline EditProfile* Instance = nullptr;

  explicit EditProfile(SocialDef def);

  std::string geneder;
  std::vector<engine::ui::Button*> avatarButtons;
  int selectedAvatarIndex = -1;
  int ano = 0;

  void Awake() override;
  void OnDestroy() override;

  void StartDataSet();
  void SaveProfileButtonClick();
  void BackButtonClick();
  void DropDownGetValue(int option);
  // The opened drop-down's list is given the height of a few options.
  static void DropDownCheckButton(engine::GameObject* dropdown);
  void OpenBirthDateButton();
  void OpenProfileSection();
  // index -1: the account picture; k >= 0: avatars[k].
  void SelectAvatar(int index);

 private:
  void LoadProfileData();
  void ShowMarks();
  void Message(const std::string& text);
  std::string Field(const char* name) const;

  SocialDef def_;
};

}  // namespace social

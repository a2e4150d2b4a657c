// One notice of the list: a bar that collapses and expands.
#pragma once

#include <string>

#include "engine/runtime/Behaviour.h"

namespace social {

class NotiBarManage : public engine::Behaviour {
 public:
  engine::GameObject* titleTxt = nullptr;
  engine::GameObject* middleTitleTxt = nullptr;
  engine::GameObject* moreObj = nullptr;
  std::string url;

  void Awake() override;

  void MoreButtonClick();
  // Collapses every bar of the open list except `keep`.
  static void HideButtonClick(NotiBarManage* keep);
  void Hide();
  bool expanded() const;
};

}  // namespace social

// The notice list: collapsible bars with pictures and links, and clearing them all.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/runtime/Behaviour.h"
#include "social/SocialPanels.h"

namespace social {

class NotiBarManage;

class NotificationListPanel : public engine::Behaviour {
 public:
  static inline NotificationListPanel* Instance = nullptr;

  explicit NotificationListPanel(SocialDef def) : def_(std::move(def)) {}

  // The bars of the open list, in the order received.
  std::vector<NotiBarManage*> notiBarManages;
  // Seconds before the list takes its new height after a bar changed.
  static constexpr double kSizeMaintainDelay = 0.01;

  void Awake() override;
  void OnDestroy() override;

  void Getnotification();
  void NotificationsButtonClick(const std::string& link);
  void Cleat_Notification_Button();
  void BackButtonClick();
  // Stacks the bars top to bottom and gives the list their height (`autoHeight` on).
  void SizeMaintain();
  bool autoHeight = true;

 private:
  void Build(const nlohmann::json& notices);
  void ClearBars();

  SocialDef def_;
};

}  // namespace social

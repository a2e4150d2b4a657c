// The lobby's openers of this folder's panels.
#include "social/SocialPanels.h"

#include "engine/log/DebugLog.h"
#include "lobby/MainMenuManager.h"
#include "social/EditProfile.h"
#include "social/EditProfileUP.h"
#include "social/LeaderBoardListPanel.h"
#include "social/NotificationF.h"
#include "social/NotificationListPanel.h"
#include "social/RankListPanel.h"

namespace social {

// Supplies the lobby with the openers of the social panels, and a fixed list of Indian states
// followed by the union territories. SocialPanels wraps the definition in one shared constant
// object, and each opener that needs it keeps a reference. Open creates a panel from its template
// and attaches the controller, whose Awake then does the rest. The list is built on first use and
// returned by reference.
const std::vector<std::string>& IndianStates() {
  static const std::vector<std::string> kStates = {
      "Andhra Pradesh", "Arunachal Pradesh", "Assam", "Bihar", "Chhattisgarh", "Goa", "Gujarat", "Haryana",
      "Himachal Pradesh", "Jharkhand", "Karnataka", "Kerala", "Madhya Pradesh", "Maharashtra", "Manipur",
      "Meghalaya", "Mizoram", "Nagaland", "Odisha", "Punjab", "Rajasthan", "Sikkim", "Tamil Nadu", "Telangana",
      "Tripura", "Uttar Pradesh", "Uttarakhand", "West Bengal", "Andaman and Nicobar Islands", "Chandigarh",
      "Dadra and Nagar Haveli and Daman and Diu", "Delhi", "Jammu and Kashmir", "Ladakh", "Lakshadweep",
      "Puducherry"};
  return kStates;
}

namespace {
// Opens template `name` on the lobby's stack with controller T.
template <typename T, typename... Args>
void Open(lobby::MainMenuManager& menu, const char* name, Args&&... args) {
  auto* panel = menu.OpenPanel(std::string("panels/") + name);
  // Without a panel there is nothing to attach a controller to, so the call ends quietly.
  if (panel == nullptr) return;
  panel->AddComponent<T>(std::forward<Args>(args)...);
}
}  // namespace

lobby::LobbyPanels SocialPanels(SocialDef def) {
  lobby::LobbyPanels panels;
  // The openers run long after this function has returned, so they hold the definition by shared
  // pointer rather than by reference to a local.
  auto shared = std::make_shared<const SocialDef>(std::move(def));
  panels.openers["Profile"] = [shared](lobby::MainMenuManager& m) { Open<EditProfileUP>(m, "EditProfileUP", *shared); };
  panels.openers["EditProfile"] = [shared](lobby::MainMenuManager& m) { Open<EditProfile>(m, "EditProfile", *shared); };
  panels.openers["Notifications"] = [shared](lobby::MainMenuManager& m) {
    if (NotificationListPanel::Instance != nullptr) return;  // one list at a time
    Open<NotificationListPanel>(m, "NotificationListPanel", *shared);
  };
  panels.openers["Leaderboard"] = [](lobby::MainMenuManager& m) { Open<LeaderBoardListPanel>(m, "LeaderBoardListPanel"); };
  panels.openers["RankList"] = [shared](lobby::MainMenuManager& m) {
    // The ranking page hides itself on back and keeps its Instance, so a second opening revives it
    // instead of stacking another copy.
    if (RankListPanel::Instance != nullptr) {
      RankListPanel::Instance->Reopen();
      return;
    }
    // Hands over the source of random numbers; when it is empty, the page uses its own generator.
    Open<RankListPanel>(m, "RankListPanel", shared->random);
  };
  // Push registration is attached to the menu's own object, not to a panel, and only when a push
  // service was supplied.
  if (shared->push != nullptr)
    panels.attach.push_back([shared](lobby::MainMenuManager& m) { m.gameObject()->AddComponent<NotificationF>(shared->push); });
  return panels;
}

}  // namespace social

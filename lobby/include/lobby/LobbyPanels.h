// Panels whose controllers live outside the lobby folder, opened by the lobby's own controls.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace lobby {

class MainMenuManager;

struct LobbyPanels {
  using Opener = std::function<void(MainMenuManager&)>;
  // By name ("Profile", "Notifications", "Leaderboard", "DailyReward", ...). A control whose
  // name has no opener shows the plain placeholder panel.
  std::map<std::string, Opener> openers;
  // Run once as the lobby wakes, after its own controls are bound: objects of their own.
  std::vector<Opener> attach;

  // Adds other's openers (replacing same names) and attach steps.
  void Merge(const LobbyPanels& other) {
    for (const auto& [name, open] : other.openers) openers[name] = open;
    attach.insert(attach.end(), other.attach.begin(), other.attach.end());
  }
};

}  // namespace lobby

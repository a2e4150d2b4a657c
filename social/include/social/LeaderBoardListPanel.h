// The top winners: one row per player with position, picture, name and amount won.
#pragma once

#include "engine/runtime/Behaviour.h"

namespace social {

class LeaderBoardListPanel : public engine::Behaviour {
 public:
  static inline LeaderBoardListPanel* Instance = nullptr;

  void Awake() override;
  void OnDestroy() override;

  // Deletes every row, then fetches the list afresh.
  void GetLeaderBoard();
  void BackButtonClick();
  void RankButtonClick();

 private:
  void Status(const std::string& text);
};

}  // namespace social

// The game ranking: the first ten players, each with a random avatar picture.
#pragma once

#include <functional>
#include <vector>

#include "engine/gfx/Sprite.h"
#include "engine/runtime/Behaviour.h"

namespace social {

class RankListPanel : public engine::Behaviour {
 public:
  static inline RankListPanel* Instance = nullptr;
  static constexpr std::size_t kRows = 10;

  explicit RankListPanel(std::function<int(int, int)> random) : random_(std::move(random)) {}

  std::vector<engine::SpriteRef> allAvatarImg;

  void Awake() override;
  void OnDestroy() override;

  // Shows the screen again (it is kept when hidden) and fetches the list.
  void Reopen();
  void Getnotification();
  void BackButtonClick();

 private:
  std::function<int(int, int)> random_;
};

}  // namespace social

// The 24-hour countdown between two spins, kept in the preference store across runs.
#pragma once

#include <string>

#include "core/LocalClock.h"
#include "engine/runtime/Behaviour.h"
#include "engine/ui/Button.h"

namespace rewards {

// Long-lived: the first instance registers itself and stays across screens.
class DailyReward : public engine::Behaviour {
 public:
  static inline DailyReward* Instance = nullptr;
  static constexpr float kDaySeconds = 86400;

  explicit DailyReward(core::LocalClock clock) : clock_(std::move(clock)) {}

  std::string SystemTime, GameTime;
  int flag = 0;
  static constexpr int novalue[3] = {3600, 60, 1};
  float secondsCount = 0;
  int totalDayDiff = 0;
  std::string timeShow;
  bool isPause = false;

  // The claim button lives with the lobby; it is given when the lobby wakes and forgotten with it.
  void SetClaimButton(engine::ui::Button* button);
  // No side effects. Whether the countdown allows a spin now (the claim button's state).
  bool ClaimAllowed() const { return claimAllowed_; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  // After a winning spin: 24 hours from now, the countdown keys deleted.
  void ClaimButton();
  void RestartTimer();
  void DeleteKey();
  void addOneHours();
  void add10Minute();
  void add1Minute();

  // No side effects. "HH:mm:ss" of a countdown in seconds (seconds rounded half to even and
  // carried, so it never reads ":60").
  static std::string CountdownText(float seconds);
  // No side effects. Seconds of an "HH:mm:ss" text; 0 for anything else.
  static int TimeTextSeconds(const std::string& text);

 private:
  void StartSteps();
  void TimeStartHandle();
  void Save();
  void Shorten(float by);
  void SetClaimInteractable(bool on);

  core::LocalClock clock_;
  bool claimAllowed_ = false;
  engine::ui::Button* claimButton_ = nullptr;
  std::weak_ptr<bool> claimAlive_;
};

}  // namespace rewards

// The Master Strike screen ("MasterStrike"): three pieces, a few strikes, one free attempt a day
// and a reward of coins or gems shown for the pieces pocketed. No opponent and no messages.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "carrom/CarromBoard.h"
#include "carrom/StrikerHost.h"
#include "engine/gfx/Sprite.h"
#include "engine/runtime/App.h"
#include "engine/runtime/Behaviour.h"
#include "engine/runtime/Clock.h"
#include "engine/store/PreferenceStore.h"
#include "engine/ui/Layout.h"

namespace carrom {

class HoleHandler;
class LevelManager;
class MasterStrikeStrikerAnimator;
class OfflineStriker;
class StrikerMover;

// The reward earned: type 0 none, 1 coins, 2 gems; mode 0 free, 1 bought, 2 early-access attempt.
struct Reward {
  int type = 0;
  int mode = 0;
  int amount = 0;
  friend bool operator==(const Reward&, const Reward&) = default;
};

// LevelManager's strikes and reward bounds, by mode (free, bought, early access).
struct MasterStrikeLevels {
  int initialChance = 3;
  int earlyAccessChance = 5;
  std::array<int, 3> maxCoins{7500, 25000, 50000};  // all three pocketed
  std::array<int, 3> maxGems{10, 125, 250};         // two
  std::array<int, 3> minCoins{500, 15000, 30000};   // one
};
MasterStrikeLevels LevelsOf(const LevelManager& level);

// Candidate spots of the first, second and third piece.
struct MasterStrikeSpots {
  std::vector<Vec2> firstPucks, secondPucks, thirdPucks;
};
// Reads the three lists; a bad point is skipped. False (spots untouched) when the text is not an
// object or a list ends up empty.
bool ParseMasterStrikeSpots(const std::string& text, MasterStrikeSpots& out);
// The spots shipped with the game (assets/carrom/master_strike.json), else one spot each.
MasterStrikeSpots DefaultMasterStrikeSpots();

// The wall clock in 100-nanosecond ticks since 0001-01-01 (UTC), the unit "master_strike_time" is
// kept in. No side effects.
std::int64_t DeviceTicks();
// A tick source that reads `clock` (the runtime's, manual in tests): `ticksAtZero` plus its
// seconds. The clock must outlive the source.
std::function<std::int64_t()> TicksFromClock(const engine::Clock& clock, std::int64_t ticksAtZero);

struct MasterStrikeConfig {
  CarromLayout layout;
  MasterStrikeSpots spots = DefaultMasterStrikeSpots();
  MasterStrikeLevels levels;
  int strikerIndex = 0;      // preference "striker"
  bool audioEnabled = true;  // preference "audio" equals 1
  // "master_strike_time", "chance" and the record of the last attempt; none: nothing is kept.
  engine::PreferenceStore* prefs = nullptr;
  std::function<std::int64_t()> nowTicks;          // empty: DeviceTicks
  std::function<int(int lo, int hi)> randomRange;  // lo..hi inclusive; empty: a library source
  std::function<void(const std::string& name, float volume)> playSound;
  std::function<void(const std::string& name)> stopSound;
  std::function<void()> buttonClick;  // SoundManager.ButtonClick
  std::function<void(const std::string& line)> log;
  std::function<engine::SpriteRef(const std::string& name)> picture;
};

// The screen, its panels' layout and root, and the preference keys of its record.
inline constexpr const char* kMasterStrikeScreen = "MasterStrike";
inline constexpr const char* kMasterStrikeHud = "MasterStrikeHud";  // the panels' layout and root
// The last finished attempt as this device records it: pieces pocketed, reward type and amount.
inline constexpr const char* kMasterStrikePocketedKey = "master_stiker";
inline constexpr const char* kMasterStrikeRewardTypeKey = "master_strike_reward_type";
inline constexpr const char* kMasterStrikeRewardAmountKey = "master_strike_reward_amount";

// Lives on the root "MasterStrike", which holds the board's objects in world units; its panels
// are the root "MasterStrikeHud". The first instance is Instance. Main thread only.
class MasterStrikeManager : public engine::Behaviour, public StrikerHost {
 public:
  static inline MasterStrikeManager* Instance = nullptr;
  static constexpr int MAX_COINS = 7500;
  static constexpr int MAX_GEMS = 10;
  static constexpr int MIN_COINS = 500;
  static constexpr int BOUGHT_MASTER_STRIKER = 3;
  static constexpr const char* CHANCE = "chance";
  static constexpr const char* KEY_TIME = "master_strike_time";
  // A free start before any was recorded (the year 2019: the first attempt is ready).
  static constexpr std::int64_t kNeverPlayed = 636913312439118356;

  explicit MasterStrikeManager(MasterStrikeConfig config);
  ~MasterStrikeManager() override;

  int STRIKE_CHANCE = 3, STRIKE_CHANCE_EARLY = 5;
  std::vector<Vec2> firstPucks, secondPucks, thirdPucks;
  std::vector<BodyId> pucks;  // the pieces still on the board
  int chance = 0;
  int goaled = 0;
  int minCoins = MIN_COINS, maxCoins = MAX_COINS, maxGems = MAX_GEMS;
  Reward reward;
  std::int64_t lasttime = kNeverPlayed;
  bool isShownRewarded = false;
  bool showHelpTimerPanel = true;
  std::int64_t waitMiliSeconds = 86400000;
  bool canMoveStriker = true;
  bool canShoot = false;  // the striker may be shot (from PlayFree to the end of the attempt)
  engine::ui::Color chanceAvaibale = engine::ui::kWhite;
  engine::ui::Color chanceUnAvaibale{0.3f, 0.3f, 0.3f, 0.6f};

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // Buttons.
  void PlayFree();
  void PlayAgain();
  void GoToHome();
  void CollectReward();
  void OpenChancePanel();
  void CloseFinishedPanel();
  void OpenEarlyAccessPanel();
  void CloseEarlyAccessPanel();
  void BuyMoreRounds();
  void BuyPaidShots();

  // From the pockets: a piece went in (counted once; removed 1 s later). A striker is not counted.
  void GoaledPuck(BodyId piece);
  // From the striker's animator, once a shot has stopped.
  bool AllPucksStopped();
  void SetPlayerReward();
  void FinishedChance();
  void IsMasterStrikeOver();
  bool CanMoveStriker() const { return canMoveStriker; }

  // No side effects. Milliseconds until the next free attempt; below 0 when it is ready.
  std::int64_t RemainingMilliseconds() const;
  bool IsReady() const { return RemainingMilliseconds() < 0; }
  // No side effects. "Hh MMm SSs" of a wait.
  static std::string WaitText(std::int64_t milliseconds);
  // No side effects. The reward table: pieces pocketed and mode to a reward; type 0 for none.
  static Reward RewardFor(int pocketed, int mode, const MasterStrikeLevels& levels);

  BodyId playerStriker = 0;
  OfflineStriker* myStriker = nullptr;
  MasterStrikeStrikerAnimator* strikerAnimator = nullptr;
  StrikerMover* strikerMover = nullptr;

  // StrikerHost.
  PhysicsWorld& World() override { return *world_; }
  CarromBoard& Board() override { return *board_; }
  bool AudioEnabled() const override { return config_.audioEnabled; }
  engine::GameObject* ObjectOf(BodyId body) const override;
  void Place(BodyId body, Vec2 position) override;
  void SetTint(BodyId body, engine::ui::Color tint) override;
  void PlayEffect(const std::string& name, float volume = 1.0f) override;
  void StopSound(const std::string& name) override;
  void Log(const std::string& line) override;
  engine::ui::Color PocketTint() const override { return {0.35f, 0.35f, 0.35f, 1.0f}; }
  bool SliderFree() const override;
  bool PlayerTurn() const override;
  bool IsRemoteStriker(BodyId striker) const override { return striker != playerStriker; }
  void ShotStarting(BodyId striker) override;
  void ShotReleased(BodyId /*striker*/, Vec2 /*velocity*/) override {}
  void Pocketed(BodyId body) override { GoaledPuck(body); }

  const MasterStrikeConfig& Config() const { return config_; }
  engine::GameObject* Hud() const { return hud_; }

 private:
  void MakePieces();
  void MakeStriker();
  void MakeSlider();
  void Bind(const char* path, void (MasterStrikeManager::*method)());
  engine::GameObject* Panel(const std::string& path) const;
  void Show(const std::string& path, bool shown);
  void SetText(const std::string& path, const std::string& text);
  void WriteBounds(const std::string& panel, int mode);
  void ShowHelp();
  void UpdatePanels();
  void ShowReward();
  void RecordAttempt();
  void Click();
  std::int64_t Now() const;
  int Draw(int lo, int hi);

  MasterStrikeConfig config_;
  std::unique_ptr<PhysicsWorld> world_;
  std::unique_ptr<CarromBoard> board_;
  std::vector<HoleHandler*> holes_;
  std::map<BodyId, engine::GameObject*> objects_;
  std::vector<BodyId> counted_;  // pieces already counted in goaled
  int pieces_ = 0;               // pieces placed at the start
  std::vector<engine::physics::Subscription> pieceSounds_;
  engine::GameObject* hud_ = nullptr;
  std::uint64_t drawState_ = 0;
};

// Builds the screen: the panels' layout as the root "MasterStrikeHud", then the root
// "MasterStrike" with the manager. Null (layouts.error() says why) when the layout is missing.
// Main thread, while a screen builds.
MasterStrikeManager* CreateMasterStrikeScreen(engine::App& app, engine::ui::LayoutLibrary& layouts,
                                              MasterStrikeConfig config);

}  // namespace carrom

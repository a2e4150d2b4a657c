// The frame every board-game match screen shares: leave with confirmation, settings, paged rules,
// the turn-skipped notice, the game-status check, and the gift picker.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/runtime/App.h"
#include "engine/runtime/Behaviour.h"
#include "engine/store/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"

namespace boardgames {

// What the frame needs from the rest of the run; each may be left empty (that step is skipped).
struct GameShellHooks {
  std::function<void()> click;  // the button click sound
  std::function<void()> stopLobbyMusic, startLobbyMusic;
  // TestSocketIO.LeaveRoom, then BotManager.isBotAvalible and isConnectBot := false.
  std::function<void()> leaveRoom;
  std::function<void()> loadLobby;           // the lobby screen ("Main")
  engine::PreferenceStore* prefs = nullptr;  // "SoundValue", "VibrationValue"
  std::function<int()> modeType;             // DataManager.modeType
  // Asks the backend for the room's game status; `done` gets "data"."status", or nothing on an
  // HTTP or network failure. The wait overlay is the hook's to show and close.
  std::function<void(std::function<void(std::optional<std::string>)> done)> gameStatus;
  std::function<void(const std::string& line)> log;
};

// One match screen's use of the frame.
struct GameShellConfig {
  std::string gameName;       // the game of the screen ("Snake")
  std::string rulesLayout;    // a layout whose children are the rules pages, in order
  float barFromTop = 40;      // the button bar's distance from the top edge (screen units)
  bool potObjectAvoid = true; // false: the pot shows in mode 3 tournaments
  // Where a gift pops up beside our avatar and beside theirs (from the screen's centre, 720 x 1280).
  engine::Vec2 myGiftAt{-120, -400}, theirGiftAt{-120, 400};
};

// Lives on the frame's root "GameUIManager" (layout "panels/GameShell") and binds its parts by
// name. The first one is Instance. Main thread only.
class GameUIManager : public engine::Behaviour {
 public:
  static inline GameUIManager* Instance = nullptr;

  GameUIManager(GameShellConfig config, GameShellHooks hooks);

  engine::GameObject* settingScreenObj = nullptr;
  engine::ui::Image* settingSoundImg = nullptr;
  engine::ui::Image* settingVibrationImg = nullptr;
  engine::SpriteRef settingSoundOn, settingSoundOff, settingVibrationOn, settingVibrationOff;
  engine::GameObject* leaveGameScreenObj = nullptr;
  engine::GameObject* ruleScreenObj = nullptr;
  std::vector<engine::GameObject*> ruleSubScreenObj;
  engine::ui::Button* ruleLeftBtn = nullptr;
  engine::ui::Button* ruleRightBtn = nullptr;
  int ruleScreenNo = 0;
  engine::GameObject* turnSkipScreenObj = nullptr;
  engine::ui::Text* turnSkipTitleTxt = nullptr;
  engine::ui::Text* turnSkipSubtitleTxt = nullptr;
  engine::GameObject* potObj = nullptr;
  engine::ui::Text* potTxt = nullptr;
  bool potObjectAvoid = true;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void HomeButtonClick();
  void OpenLeaveScreen();
  void Leave_KeepPlaying_ButtonClick();
  void Leave_LeaveGame_ButtonClick();
  void SettingButtonClick();
  void OpenSettingScreen();
  void Setting_Sound_ButtonClick();
  void Setting_Vibration_ButtonClick();
  void Setting_LeaveMatch_ButtonClick();
  void Setting_Close_ButtonClick();
  void ListButtonClick();
  void OpenRuleScreen();
  void Rule_Left_ButtonClick();
  void Rule_Right_ButtonClick();
  void Rule_Close_ButtonClick();
  void RuleSubScreenSet();
  void ScoreButtonClick();
  // Shown with its title and two lines, hidden 1.75 s later.
  void OpenTurnSkip();
  void CloseTurnSkip();
  void GetGameStatus();

  const GameShellConfig& config() const { return config_; }

 private:
  void Click();
  void Leave();
  // The switch shows its off picture when the stored value is 1; a press flips both.
  void Flip(engine::ui::Image* img, const engine::SpriteRef& on, const engine::SpriteRef& off, std::string_view key);

  GameShellConfig config_;
  GameShellHooks hooks_;
};

// One gift of the picker (build-time data).
struct GiftBox {
  std::string giftName;
  int giftNo = 0;
  std::string giftId;
  float price = 0;
  std::string giftSprite;  // picture name under assets/images
};

// The gifts every match screen offers, in picker order. They are free: a gift is a greeting.
const std::vector<GiftBox>& MatchGifts();

// The picker's buttons, made from `giftBoxes` in order inside `giftBoxParent` from the layout
// `giftBox` (its first child the name, the second the price, the third the picture). A chosen
// gift goes to `chosen` (the gift panel's send); on "Poker" screens the picker also hides.
class GiftSendManager : public engine::Behaviour {
 public:
  static inline GiftSendManager* Instance = nullptr;

  GiftSendManager(engine::ui::LayoutLibrary& layouts, std::vector<GiftBox> boxes, std::string game,
                  std::function<void()> click, std::function<void(const GiftBox&)> chosen);

  std::vector<GiftBox> giftBoxes;
  std::string giftBox = "panels/GiftBox";
  engine::GameObject* giftBoxParent = nullptr;
  std::string gameName;

  void Start() override;
  void OnDestroy() override;
  void GiftBtnClick(const GiftBox& gift);
  void CloseButtonClick();

 private:
  engine::ui::LayoutLibrary& layouts_;
  std::function<void()> click_;
  std::function<void(const GiftBox&)> chosen_;
};

inline constexpr const char* kGameShellRoot = "GameUIManager";
inline constexpr const char* kGameShellLayout = "panels/GameShell";

// Makes the frame as a root of the current screen, over the match screen made before it, and the
// gift panel (rewards::GiftScreen, filled by a GiftSendManager with MatchGifts) over the frame;
// a gift sent goes out through `sendGift`. Null (and layouts.error() says why) when the layout
// cannot be made. Main thread.
GameUIManager* CreateGameShell(engine::App& app, engine::ui::LayoutLibrary& layouts, GameShellConfig config,
                               GameShellHooks hooks, std::function<void(const std::string& giftId)> sendGift = nullptr);

}  // namespace boardgames

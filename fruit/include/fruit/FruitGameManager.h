// The fruit match screen's controller: the match clock, both scores, the score messages, the
// computer opponent's score, the play on the field, and the result once the clock is out.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/gfx/Sprite.h"
#include "engine/runtime/Behaviour.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/App.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "fruit/FruitPlay.h"

namespace fruit {

// Who sends: the fields every fruit message starts with, read at the moment of sending.
struct FruitSender {
  std::string playerId, tournamentId, roomId;
  int playerNo = 0;
};

// What the screen needs from the room side; each may be left empty and that step is skipped.
struct FruitHooks {
  std::function<void(const std::string& ev, const nlohmann::ordered_json& data)> relay;  // Senddata
  std::function<FruitSender()> sender;
  std::function<bool()> isConnectBot;  // BotManager.isConnectBot
  std::function<int()> botType;        // BotManager.botType
  // A whole number from lo to hi, both included (the computer's draws); empty: a library source.
  std::function<int(int lo, int hi)> randomRange;
  std::function<void()> stopLobbyMusic;
  std::function<void()> showResult;  // makes the result panel show
  std::function<engine::SpriteRef(const std::string& name)> picture;
};

// The final scores the result panel decides from.
struct FruitResult {
  int playerScore = 0, opponentScore = 0;
  bool otherLeft = false;
};

struct FruitScreenConfig {
  float playTimeMinutes = 1.0f;  // TestSocketIO.playTime
  std::string roomName;          // seeds the throws; both phones of a room share it
  FruitHooks hooks;
};

// How long a phone whose clock ran out waits for the other's final score before it shows the
// result with the last score it has, in seconds of game time. The other phone's clock may have
// started a little later (its waiting room let go later) or its message may be on its way.
inline constexpr double kFinalScoreWait = 6.0;

// Lives on the screen's root "Fruit". The first instance is Instance. Main thread only.
class FruitGameManager : public engine::Behaviour {
 public:
  static inline FruitGameManager* Instance = nullptr;

  explicit FruitGameManager(FruitScreenConfig config);

  float secondsCount = 0;
  std::int32_t flag = 0;
  std::int32_t playerScoreCnt1 = 0, playerScoreCnt2 = 0;
  engine::ui::Text* playerScoreTxt1 = nullptr;
  engine::ui::Text* playerScoreTxt2 = nullptr;
  engine::ui::Text* timerTxt = nullptr;
  engine::ui::Text* playerNameTxt1 = nullptr;
  engine::ui::Text* playerNameTxt2 = nullptr;
  engine::ui::Image* playerProfile1 = nullptr;
  engine::ui::Image* playerProfile2 = nullptr;
  engine::GameObject* winScreenObj = nullptr;  // set by whoever makes the result panel

  // The clock from playTime, the score texts; Instance.
  void Awake() override;
  // The lobby music stops, the panels fill, isDiceClick := (local seat is 1).
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnDestroy() override;

  // The local score is now `score`: shown; sent to the room, or answered by the computer's.
  void CurrentScoreManage(int score);
  // The opponent's score is now `score`: shown.
  void FruitReceiveData(int score);
  // The opponent's score as its clock ran out: shown, and the result no longer waits for it.
  void FruitReceiveFinal(int score);
  // Shows the result panel.
  void WinUserShow();
  // A relayed message from the room: "FruitChangeData" goes to FruitReceiveData and
  // "FruitFinalScore" to FruitReceiveFinal, when it passes the filter: another player's id, our
  // tournament and room, "PlayerNo" naming our seat, "Score" a whole number of at least 0.
  // False when it is not taken.
  bool Receive(const std::string& ev, const nlohmann::json& data);
  // The other seat left the room during the match: its play stops and the result shows at once,
  // a walk-over. After the result has shown it changes nothing.
  void OtherLeft();
  // The final scores, once the result shows, and only the first time (a second result panel of
  // the same match pays nothing); nothing before.
  std::optional<FruitResult> TakeResult();

  // No side effects. "PlayerNo" of a message from seat `seat`: the other seat of a pair.
  static int OtherSeat(int seat);
  // The computer's score for a local score (the table by botType); `current` for other types.
  // Draws through `range` (lo, hi inclusive).
  static int ComputerScore(int botType, int localScore, int current, const std::function<int(int, int)>& range);

  FruitPlay& play() { return play_; }
  const FruitPlay& play() const { return play_; }
  // The final scores were settled: the clock is out and the other phone's final score came (or
  // the wait ended, or there is no other phone).
  bool resultShown() const { return resultShown_; }
  bool otherFinalReceived() const { return otherFinal_; }

  // Field metres to window pixels (bottom-left origin) of a window that size, and back; the
  // field fills the portrait screen the way the screen's layout does.
  static Vec2 FieldToScreen(Vec2 field, int width, int height);
  static Vec2 ScreenToField(Vec2 screen, int width, int height);

 private:
  void BindElements();
  void Timer();
  void TimeOver();
  void Send(const char* ev, int score);
  void FollowPointer();
  void ShowTrail(Vec2 from, Vec2 to);
  void ShowItems();
  void OnSlice(const FruitSlice& slice);
  int Draw(int lo, int hi);
  bool AgainstComputer() const;

  FruitScreenConfig config_;
  FruitPlay play_;
  engine::GameObject* field_ = nullptr;
  std::map<int, engine::GameObject*> shown_;  // item id → its picture
  std::optional<Vec2> lastPointer_;
  bool otherFinal_ = false;
  bool otherLeft_ = false;
  bool resultShown_ = false;
  bool resultTaken_ = false;
  std::uint64_t drawState_ = 0;
};

// Names of the screen, its layout under assets/ui and the field node that holds the items.
inline constexpr const char* kFruitScreen = "Fruit";
inline constexpr const char* kFruitField = "field";

// Builds the screen: its layout as the root "Fruit" with its controller. Null (layouts.error()
// says why) when the layout cannot be made. Main thread, while a screen builds.
FruitGameManager* CreateFruitScreen(engine::App& app, engine::ui::LayoutLibrary& layouts, FruitScreenConfig config);

}  // namespace fruit

// The match result panel: win, tie or loss, the ranking rows, the winnings and the leaderboard report.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "boardgames/MatchWinLeaderData.h"
#include "boardgames/WinDataSend.h"
#include "engine/runtime/App.h"
#include "engine/runtime/Behaviour.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"

namespace boardgames {

// What the panel needs from the room side (real-time channel, computer players, wallet).
// Each may be left empty: that step is then skipped.
struct MatchWinHooks {
  std::function<std::string()> roomId;  // TestSocketIO.roomid
  std::function<bool()> isConnectBot;   // BotManager.isConnectBot
  // TestSocketIO: roomid and userdata := empty, playTime := 0; BotManager: isBotAvalible and
  // isConnectBot := false.
  std::function<void()> clearRoom;
  std::function<void()> leaveRoom;  // TestSocketIO.LeaveRoom, after clearRoom
  // DataManager.AddAmount(amount, room id, note, log type, commission, status).
  std::function<void(float, const std::string&, const std::string&, const std::string&, float, const std::string&)>
      addAmount;
  // DataManager.SendLeaderBoardData(player id, amount won, tournament id, winner, game id, note,
  // players, status).
  std::function<void(const std::string&, float, const std::string&, int, const std::string&, const std::string&,
                     const std::string&, const std::string&)>
      sendLeaderBoardData;
};

enum class MatchOutcome { Win, Tie, Loss };

// How a two-player match ended, as its game hands it to the panel.
struct MatchScores {
  int playerScore = 0, opponentScore = 0;  // shown in the rows
  bool otherLeft = false;                  // a walk-over: the other row reads "Left"
  MatchOutcome outcome = MatchOutcome::Tie;
};
// The result of the match on the current screen, once: later calls give nothing, so a second
// panel of the same match pays nothing.
using MatchScoresSource = std::function<std::optional<MatchScores>()>;

// Lives on the result panel's root. Its Awake runs when the panel first shows: the elements
// are bound by name, the effects hidden, and MatchDataGet runs. DataManager, SoundManager and
// the screen's registered result are read at that moment. Main thread only.
class MatchWinManager : public engine::Behaviour {
 public:
  static inline MatchWinManager* Instance = nullptr;

  explicit MatchWinManager(MatchWinHooks hooks = {});

  // Elements (null when the layout lacks one). Rows are "rowObj (i)" with their children.
  engine::ui::Text* rankTxtMain = nullptr;
  engine::ui::Image* profileImgMain = nullptr;
  engine::ui::Text* wonTitleMain = nullptr;
  engine::GameObject* topBlast = nullptr;
  engine::GameObject* bottomBlast = nullptr;
  std::vector<engine::GameObject*> rowObj;
  std::vector<engine::ui::Text*> rankTxt;
  std::vector<engine::ui::Image*> profileImg;
  std::vector<engine::ui::Text*> profileNameTxt;
  std::vector<engine::ui::Text*> scoreTxt;
  std::vector<engine::ui::Text*> winTxt;

  MatchWinLeaderData leaderData1, leaderData2;
  WinDataSend winDataSend;
  std::string gameName;

  void Awake() override;
  void OnDestroy() override;

  // Win sound, fresh records; on a screen with a registered result (carrom's registers from its
  // socket manager) DataSetGame of that screen. Other screens compute nothing.
  void MatchDataGet();
  // DataSetGame of the carrom screen: once per match (CarromSocketManager.isOpenWin).
  void DataSetCarrom();
  // The registered result of the game on `screen`, when it gives one and the room is of two:
  // outcome, texts, credit and report.
  void DataSetGame(const std::string& screen);
  // The same for any two-player match: texts, ranking rows, credit and leaderboard report.
  void DataSetTwoPlayer(const MatchScores& scores);
  // The game whose screen is named `screen` ends its matches on this panel; its name goes into
  // the notes ("Win Snake-room"). Main thread; an empty source takes the screen off.
  static void RegisterGame(const std::string& screen, MatchScoresSource source);
  // Click, DataReset, the lobby, the lobby music.
  void HomeButtonClick();
  // Click, DataReset, the lobby.
  void PayAgainButtonClick();
  // Clears the match context and room state, then leaves the room (whose id is empty by then).
  void DataReset();
  // No side effects. More than 7 characters: the first 5 and "...".
  static std::string UserNameStringManage(const std::string& name);
  // The picture at address into slot (DataManager.GetImages); a failure leaves the slot.
  void GetImages(const std::string& address, engine::ui::Image* slot);

  // No side effects. The outcome from the final scores; the opponent leaving is a win.
  static MatchOutcome Decide(int playerScore, int opponentScore, bool otherLeft);

 private:
  void BindElements();
  void ShowEffects(bool shown);
  void LoadLobby();
  void SetRow(std::size_t row, const std::string& rank, const std::string& picture, const std::string& name,
              const std::string& score, const std::string& prize);

  MatchWinHooks hooks_;
};

// Name of the panel's root and of its layout under assets/ui.
inline constexpr const char* kMatchWinRoot = "MatchWinManager";
inline constexpr const char* kMatchWinLayout = "panels/MatchWin";

// Makes the panel as an inactive root of the current screen, with its manager; showing the
// root (SetActive(true)) computes the result. Null (and layouts.error() says why) when the
// layout cannot be made. Main thread.
engine::GameObject* CreateMatchWinPanel(engine::App& app, engine::ui::LayoutLibrary& layouts, MatchWinHooks hooks);

}  // namespace boardgames

// The snakes-and-ladders match on the run's connection, computer players, wallet and sounds.
#include "snake/SnakeRealtime.h"

#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "boardgames/GameShellWiring.h"
#include "boardgames/MatchWinManager.h"
#include "boardgames/MatchWinWiring.h"
#include "contract/SnakeMessages.h"
#include "core/DataManager.h"
#include "core/InterfaceText.h"
#include "core/JoinPlayerData.h"
#include "core/SoundManager.h"
#include "engine/log/DebugLog.h"
#include "realtime/BotManager.h"
#include "realtime/TestSocketIO.h"

namespace snake {

namespace {

using SoundCall = void (core::SoundManager::*)();

// The Part's sound names, played by the sound player's own operations.
void PlaySnakeSound(const std::string& name) {
  // Names are matched by exact text. A name missing from this table plays nothing and raises no
  // error, so a new sound needs a row here as well as its operation on the sound player.
  static const std::pair<const char*, SoundCall> kSounds[] = {
      {"RollDice_Start_Sound", &core::SoundManager::RollDice_Start_Sound},
      {"RollDice_Stop_Sound", &core::SoundManager::RollDice_Stop_Sound},
      {"TickTimerSound", &core::SoundManager::TickTimerSound},
      {"TickTimerStop", &core::SoundManager::TickTimerStop},
      {"TimeOutSound", &core::SoundManager::TimeOutSound},
      {"TokenMoveSound", &core::SoundManager::TokenMoveSound},
      {"TokenKillSound", &core::SoundManager::TokenKillSound},
      {"UserTurnSound", &core::SoundManager::UserTurnSound},
  };
  // Looked up on each call, so a match without a sound player stays silent.
  core::SoundManager* sm = core::SoundManager::Instance;
  if (sm == nullptr) return;
  for (const auto& [n, call] : kSounds)
    if (name == n) (sm->*call)();
}

// Tie leaves the switch by break and shares the final return, which gives a value outside the
// three cases the same answer.
boardgames::MatchOutcome PanelOutcome(SnakeOutcome o) {
  switch (o) {
    case SnakeOutcome::Win:
      return boardgames::MatchOutcome::Win;
    case SnakeOutcome::Loss:
      return boardgames::MatchOutcome::Loss;
    case SnakeOutcome::Tie:
      break;
  }
  return boardgames::MatchOutcome::Tie;
}

struct EarlyMessage {
  std::string ev;
  nlohmann::json data;
};
// Messages that came before the screen started; the filter drops any of another room.
std::vector<EarlyMessage>& Early() {
  // A function-local static is built on first use, so the queue exists whenever the first message
  // arrives, whatever the order in which other globals are set up.
  static std::vector<EarlyMessage> early;
  return early;
}
// Upper bound of the queue. Once 16 messages wait, later ones are dropped and the oldest are kept.
constexpr std::size_t kEarlyKept = 16;

}  // namespace

// Routes one message from the connection: straight to the manager once it has started, otherwise
// into the queue that SnakeTakeEarlyMessages empties. A manager that exists but has not started
// still counts as too early.
void SnakeRoomMessage(const std::string& ev, const nlohmann::json& data) {
  SnakeManager* m = SnakeManager::Instance;
  if (m != nullptr && m->Started()) {
    m->Handle(ev, data);
    return;
  }
  // The event name and data are copied, since the references belong to the caller and the entry
  // must outlast this call.
  if (Early().size() < kEarlyKept) Early().push_back({ev, data});
}

realtime::GameDef SnakeGame() {
  realtime::GameDef def;
  def.gameType = contract::snake::kGameType;
  def.screen = contract::snake::kGameType;
  def.receives.assign(std::begin(contract::snake::kReceived), std::end(contract::snake::kReceived));
  def.onMessage = SnakeRoomMessage;
  def.onOpponentLeft = SnakeOpponentLeft;
  return def;
}

// Replays the queued messages in the order they arrived. SnakeConfigFromRealtime hands this over
// as the config's started callback.
void SnakeTakeEarlyMessages(SnakeManager& m) {
  std::vector<EarlyMessage> early;
  // The swap empties the shared queue before anything is handled. A message queued during Handle
  // then goes into the fresh queue and cannot disturb the vector being looped over.
  early.swap(Early());
  for (const EarlyMessage& e : early) m.Handle(e.ev, e.data);
}

void SnakeOpponentLeft() {
  if (SnakeManager::Instance) SnakeManager::Instance->OtherPlayerLeft();
}

// Builds the config from whichever singletons exist; a missing one leaves the config's own
// defaults in place. The callbacks look their singletons up again at each call instead of keeping
// pointers.
SnakeConfig SnakeConfigFromRealtime() {
  SnakeConfig c;
  realtime::TestSocketIO* io = realtime::TestSocketIO::Instace;
  // Zero, a negative time or no connection gives a match of 5 minutes.
  c.playTimeMinutes = io != nullptr && io->playTime > 0 ? io->playTime : 5.0f;
  if (const core::DataManager* dm = core::DataManager::Instance) {
    c.playerNo = dm->playerNo == 2 ? 2 : 1;  // opened without a seat: play seat 1
    c.twoPlayer = dm->isTwoPlayer;
  }
  if (const realtime::BotManager* bots = realtime::BotManager::Instance) {
    c.opponentIsComputer = bots->isConnectBot;
    c.botType = bots->botType;
  }
  // With no connection at the time of the call, the message is dropped.
  c.relay = [](const std::string& ev, const nlohmann::ordered_json& data) {
    if (realtime::TestSocketIO::Instace) realtime::TestSocketIO::Instace->Senddata(ev, data);
  };
  // Read afresh for each use, so a room or tournament id that changes after the config is built is
  // still picked up. Missing sources give empty strings.
  c.sender = [] {
    const core::DataManager* dm = core::DataManager::Instance;
    realtime::TestSocketIO* io = realtime::TestSocketIO::Instace;
    return SnakeSender{dm ? dm->playerData._id : std::string(), dm ? dm->tournamentID : std::string(),
                       io ? io->roomid : std::string()};
  };
  c.playSound = PlaySnakeSound;
  c.log = [](const std::string& line) { engine::Log().Line(line); };
  c.stopLobbyMusic = [] {
    if (core::SoundManager::Instance) core::SoundManager::Instance->StopBackgroundMusic();
  };
  c.started = SnakeTakeEarlyMessages;
  return c;
}

SnakePlayers SnakePlayersFromCore() {
  SnakePlayers p;
  const core::DataManager* dm = core::DataManager::Instance;
  if (dm == nullptr) return p;
  const auto& seats = dm->joinPlayerDatas;
  const auto mine = static_cast<std::size_t>(core::LocalPosition(dm->playerNo));
  const auto theirs = static_cast<std::size_t>(core::OpponentPosition(dm->playerNo));
  // A position outside the seat list leaves that name empty, as when the opponent has not joined
  // yet.
  if (mine < seats.size()) p.playerNameTxt1 = seats[mine].userName;
  if (theirs < seats.size()) p.playerNameTxt2 = seats[theirs].userName;
  p.opponentIsComputer = realtime::BotManager::Instance != nullptr && realtime::BotManager::Instance->isConnectBot;
  p.computerLabel = core::InterfaceText("computer_opponent");
  return p;
}

// Builds the match in a fixed order: config, result source, screen, shell, then the win panel on
// top. The returned object is the screen's root, not the panel.
engine::GameObject* CreateSnakeMatch(engine::App& app, engine::ui::LayoutLibrary& layouts,
                                     std::function<engine::SpriteRef(const std::string&)> picture,
                                     const std::function<void(SnakeConfig&)>& adjust) {
  SnakeConfig config = SnakeConfigFromRealtime();
  config.picture = std::move(picture);
  // The panel takes this match's result once; a later panel of the same match takes nothing.
  auto taken = std::make_shared<bool>(false);
  // The flag is shared with this callback alone, so every match made here starts with a result
  // that has not been taken.
  boardgames::MatchWinManager::RegisterGame("Snake", [taken]() -> std::optional<boardgames::MatchScores> {
    SnakeManager* m = SnakeManager::Instance;
    // The flag is set only after these checks pass, so asking before the result is shown does not
    // use it up.
    if (*taken || m == nullptr || !m->ResultShown()) return std::nullopt;
    *taken = true;
    const SnakeResult& r = m->Result();
    return boardgames::MatchScores{r.localCell, r.opponentCell, r.reason == SnakeEnd::OpponentLeft, PanelOutcome(r.outcome)};
  });
  // Made last, so that it covers the board and the frame.
  auto panel = std::make_shared<engine::GameObject*>(nullptr);
  // Keeps the callback already in the config, so that the wrapper below can run it before opening
  // the panel.
  auto shown = config.showResult;
  // The panel does not exist yet, so the callback captures a shared slot that is filled after the
  // screen is made. Until then the slot is null and only the earlier callback runs.
  config.showResult = [panel, shown](const SnakeResult& r) {
    if (shown) shown(r);
    if (*panel != nullptr) (*panel)->SetActive(true);
  };
  // Runs after the wrapping, so it sees the final config. An adjustment that replaces showResult
  // must call the old one, or the win panel will not open.
  if (adjust) adjust(config);
  // The config is moved away here; any change to it must come earlier.
  engine::GameObject* screen = CreateSnakeScreen(app, std::move(config), SnakePlayersFromCore());
  boardgames::CreateGameShellFromRealtime(app, layouts, SnakeShellConfig());
  *panel = boardgames::CreateMatchWinPanel(app, layouts, boardgames::MatchWinHooksFromRealtime());
  return screen;
}

boardgames::GameShellConfig SnakeShellConfig() {
  boardgames::GameShellConfig c;
  c.gameName = contract::snake::kGameType;
  c.rulesLayout = "panels/SnakeRules";
  c.barFromTop = 40;
  // Beside the avatars, clear of the board, the die and the button bar.
  c.myGiftAt = {-140, -520};
  c.theirGiftAt = {-140, 520};
  return c;
}

}  // namespace snake

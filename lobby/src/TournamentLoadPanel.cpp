// The waiting room.
#include "lobby/TournamentLoadPanel.h"

#include "contract/NumberText.h"
#include "core/DataManager.h"
#include "core/PrefKeys.h"
#include "engine/log/DebugLog.h"
#include "engine/runtime/App.h"
#include "engine/ui/Image.h"
#include "lobby/MainMenuManager.h"
#include "lobby/TourSchedule.h"
#include "lobby/UiBinding.h"

namespace lobby {

// Runs the waiting room: it shows the seated players and the stake, counts secondsCount down, then
// starts the match scene once. The first panel becomes Instance; a later one marks itself
// duplicate_ and asks for its own destruction, and Start and Update then skip it. At zero,
// OpenAPlayMode loads the scene when two players are ready or bots are connected; otherwise, if
// isTournamentLoadAvaliable is set, ConnectToBot seats an opponent first.
void TournamentLoadPanel::Awake() {
  if (Instance != nullptr && Instance != this) {
    duplicate_ = true;
    engine::Destroy(gameObject());
    return;
  }
  Instance = this;
  OnClick(gameObject(), "BackButtonClick", [this] { BackButtonClick(); });
}

// A duplicate being destroyed must not clear the pointer to the panel that stays.
void TournamentLoadPanel::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void TournamentLoadPanel::Start() {
  // A duplicate must neither count another played game nor enter screenObj.
  if (duplicate_) return;
  if (auto* dm = core::DataManager::Instance) dm->SetPlayedGame(dm->GetPlayedGame() + 1);
  // BackButtonClick takes this entry out again before the panel is destroyed.
  if (auto* lobby = MainMenuManager::Instance) lobby->screenObj.push_back(gameObject());
  OpenTournamentLoad();
}

void TournamentLoadPanel::OpenTournamentLoad() {
  auto* dm = core::DataManager::Instance;
  if (dm == nullptr) return;
  auto* root = gameObject();
  winAmount = contract::FloatText(dm->winAmount);
  SetText(root, "winAmount", RupeeText(dm->winAmount));
  const std::string stake = contract::FloatText(dm->tourEntryMoney);
  const auto& seats = dm->joinPlayerDatas;
  auto fill = [&](const std::string& slot, std::size_t record) {
    // A seat with no record yet keeps the slot's present name and picture, so the panel can be
    // drawn with fewer players than slots.
    if (record >= seats.size()) return;
    SetText(root, slot + "/name", UserNameStringManage(seats[record].userName));
    if (!seats[record].pPicture.empty())
      if (auto* img = Part<engine::ui::Image>(root, slot + "/profile")) dm->GetImages(seats[record].pPicture, img);
  };
  if (dm->isTwoPlayer) {
    SetActive(root, "player2Obj", true);
    SetActive(root, "player4Obj", false);
    // For playerNo 2 or 3, slot1 shows record 1 and slot2 record 0; any other number keeps the
    // list order. 1 - i is the other of the two.
    const std::size_t i = (dm->playerNo == 2 || dm->playerNo == 3) ? 1 : 0;
    for (int k = 1; k <= 2; ++k) SetText(root, "player2Obj/slot" + std::to_string(k) + "/amount", stake);
    fill("player2Obj/slot1", i);
    fill("player2Obj/slot2", 1 - i);
  } else if (dm->isFourPlayer) {
    SetActive(root, "player2Obj", false);
    SetActive(root, "player4Obj", true);
    for (int k = 1; k <= 4; ++k) {
      SetText(root, "player4Obj/slot" + std::to_string(k) + "/amount", stake);
      // Slots count from 1 and records from 0, so slot3 shows seats[2].
      fill("player4Obj/slot" + std::to_string(k), static_cast<std::size_t>(k - 1));
    }
  } else {
    SetActive(root, "player2Obj", false);
    SetActive(root, "player4Obj", true);
  }
}

void TournamentLoadPanel::Update() {
  if (duplicate_) return;
  if (secondsCount > 0) {
    secondsCount -= time().deltaTime;
    // The last step can pass below zero, so the shown value is held at 0.
    SetText(gameObject(), "timeTxt", kStartDelayPattern, {StartDelaySeconds(secondsCount < 0 ? 0 : secondsCount)});
    return;
  }
  // Update keeps running after the countdown, so this flag is what stops a second scene load. It
  // is set before OpenAPlayMode is called.
  if (isTourEnter) return;
  auto* dm = core::DataManager::Instance;
  if (dm && dm->gameType == "BubbleShooter") return;  // that game is not part of this client
  isTourEnter = true;
  OpenAPlayMode();
}

void TournamentLoadPanel::OpenAPlayMode() {
  engine::Log().Line("Enter The Play Mode");
  auto* lobby = MainMenuManager::Instance;
  if (lobby == nullptr) return;
  const auto& rooms = lobby->def().rooms;
  // Calling an empty std::function throws, so the hook is tested before it is asked.
  const bool connectBot = rooms.isConnectBot && rooms.isConnectBot();
  if (isTwoPlayerReady || connectBot) {
    (void)StartCoroutine(lobby->LoadScene());
  } else if (isTournamentLoadAvaliable) {
    ConnectToBot();
  }
}

void TournamentLoadPanel::ConnectToBot() {
  engine::Log().Line("Enter The check connect bot");
  auto* lobby = MainMenuManager::Instance;
  auto* dm = core::DataManager::Instance;
  if (lobby == nullptr || dm == nullptr) return;
  // This opponent's id ends with "Ludo" whatever the game; the one seated while loading takes the game's type.
  if (lobby->def().rooms.seatOneBot) lobby->def().rooms.seatOneBot("Ludo");
  (void)StartCoroutine(lobby->LoadScene());
}

// Seats the opponent without loading the scene, unlike ConnectToBot. True means that seatOneBot
// was really called; a missing menu, data manager or hook, or isTournamentLoadAvaliable not set,
// gives false.
bool TournamentLoadPanel::SecondPlayerEnterBot() {
  auto* lobby = MainMenuManager::Instance;
  auto* dm = core::DataManager::Instance;
  if (lobby == nullptr || dm == nullptr) return false;
  if (isTournamentLoadAvaliable && lobby->def().rooms.seatOneBot) {
    lobby->def().rooms.seatOneBot(dm->gameType);
    return true;
  }
  return false;
}

void TournamentLoadPanel::BackButtonClick() {
  ButtonClick();
  auto* lobby = MainMenuManager::Instance;
  if (lobby) {
    // Comes before Destroy so that screenObj keeps no pointer to a destroyed panel.
    std::erase(lobby->screenObj, gameObject());
    lobby->TopBarDataSet();
  }
  // Hides the panel at once, whenever the destruction itself takes effect.
  gameObject()->SetActive(false);
  engine::Destroy(gameObject());
}

}  // namespace lobby

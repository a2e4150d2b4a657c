// The lobby's rules pages, mode list and success pop-up.
#include "core/DataManager.h"
#include "engine/log/DebugLog.h"
#include "engine/runtime/App.h"
#include "engine/ui/Tween.h"
#include "lobby/MainMenuManager.h"
#include "lobby/TourSchedule.h"
#include "lobby/Tour_Data.h"
#include "lobby/UiBinding.h"

namespace lobby {

namespace {

// Drives three parts of the lobby: paging through the rules, listing the tournaments of one mode
// and popping up a success message. BindModeControls wires the buttons to their handlers. The
// rules handlers change ruleScreenNo and then call RuleScreenShow, which redraws from that number.
// Choosing a mode stores it in DataManager and leads to OpenLobbyPanel, which builds its boxes
// from tournamentData, so that data has to be loaded before a box can appear. The pop-up carries
// its own DestroyAfter and needs no closing call.
constexpr const char* kRuleScreen = "ruleScreenObj";
constexpr const char* kRulePages = "ruleScreenObj/ruleSubScreenObj";
constexpr const char* kLobbyList = "lobbyPanel/lobbyList";
constexpr const char* kLobbyMessage = "lobbyPanel/lobbyList/lobbyObj";
// Box number k sits at 340 - 170 * k, so the first three boxes are at 340, 170 and 0.
constexpr float kFirstBoxY = 340, kBoxStep = 170;

// Removes its object after a delay of game time.
class DestroyAfter : public engine::Behaviour {
 public:
  explicit DestroyAfter(double seconds) : seconds_(seconds) {}
  void Start() override {
    // The countdown begins in Start; the constructor only keeps the number of seconds.
    Invoke("Destroy", seconds_, [this] { engine::Destroy(gameObject()); });
  }

 private:
  double seconds_;
};

}  // namespace

void MainMenuManager::BindModeControls() {
  auto* root = gameObject();
  OnClick(root, "tournamentSecondObj/Tour_Second_RuleButtonClick", [this] { Tour_Second_RuleButtonClick(); });
  OnClick(root, "ruleScreenObj/ruleLeftBtn", [this] { Rule_Left_ButtonClick(); });
  OnClick(root, "ruleScreenObj/ruleRightBtn", [this] { Rule_Right_ButtonClick(); });
  OnClick(root, "ruleScreenObj/Rule_Close_ButtonClick", [this] { Rule_Close_ButtonClick(); });
  OnClick(root, "lobbyPanel/Lobby_Back_ButtonClick", [this] { Lobby_Back_ButtonClick(); });
  // The mode is captured by value, so each button keeps its own number after the loop has moved
  // on.
  for (int mode = 1; mode <= 3; ++mode)
    OnClick(root, "homeView/Home_CenterButton_Click/" + std::to_string(mode), [this, mode] { Home_CenterButton_Click(mode); });
}

// --- Rules pages ---

void MainMenuManager::RuleScreenShow() {
  auto* pages = gameObject()->Find(kRulePages);
  // Missing pages count as none, which leaves the loop below nothing to touch.
  const int n = pages ? static_cast<int>(pages->childCount()) : 0;
  for (int i = 0; i < n; ++i) pages->GetChild(static_cast<std::size_t>(i))->SetActive(i == ruleScreenNo);
  auto* left = Part<engine::ui::Button>(gameObject(), "ruleScreenObj/ruleLeftBtn");
  auto* right = Part<engine::ui::Button>(gameObject(), "ruleScreenObj/ruleRightBtn");
  // With three pages, page 0 disables only the left button, page 1 neither, and page 2 only the
  // right one.
  const bool last = ruleScreenNo == n - 1 && ruleScreenNo != 0;
  if (left) left->interactable = ruleScreenNo != 0;
  if (right) right->interactable = !last;
}

void MainMenuManager::Tour_Second_RuleButtonClick() {
  ButtonClick();
  // Closing leaves the page number as it was, so each opening goes back to the first page before
  // drawing.
  ruleScreenNo = 0;
  SetActive(gameObject(), kRuleScreen, true);
  RuleScreenShow();
}

void MainMenuManager::Rule_Left_ButtonClick() {
  ButtonClick();
  // Holds the lower bound here as well, without relying on the button having been disabled.
  if (ruleScreenNo == 0) return;
  --ruleScreenNo;
  RuleScreenShow();
}

void MainMenuManager::Rule_Right_ButtonClick() {
  ButtonClick();
  auto* pages = gameObject()->Find(kRulePages);
  // A single page leaves the right button enabled; there is nothing to step to.
  if (pages == nullptr || ruleScreenNo + 1 >= static_cast<int>(pages->childCount())) return;
  ++ruleScreenNo;
  RuleScreenShow();
}

void MainMenuManager::Rule_Close_ButtonClick() {
  ButtonClick();
  SetActive(gameObject(), kRuleScreen, false);
}

// --- Mode list ---

void MainMenuManager::Home_CenterButton_Click(int mode) {
  if (mode < 1 || mode > 3) return;
  ButtonClick();
  // The mode is stored before the panel opens; the list itself is filtered by the argument, so it
  // works without a DataManager too.
  if (auto* dm = core::DataManager::Instance) dm->modeType = mode;
  OpenLobbyPanel(mode);
}

void MainMenuManager::OpenLobbyPanel(int m) {
  AllPanelOff();
  auto* root = gameObject();
  SetActive(root, "lobbyPanel", true);
  auto* list = root->Find(kLobbyList);
  if (list == nullptr) return;
  // Starts at 1 to keep the first child, which has to be lobbyObj: the message lines below look it
  // up again after the old boxes are gone.
  for (std::size_t i = 1; i < list->childCount(); ++i) engine::Destroy(list->GetChild(i));
  SetActive(root, kLobbyMessage, true);
  SetText(root, kLobbyMessage, "Load Tournament...");
  if (!tournamentData.empty()) {
    SetActive(root, kLobbyMessage, false);
    const auto* dm = core::DataManager::Instance;
    // Counts boxes built, not tournaments read, so skipped entries leave no gap in the names or
    // positions.
    int made = 0;
    for (const auto& t : tournamentData) {
      if (t.mode != m || !t.active || def_.layouts == nullptr) continue;
      auto* box = def_.layouts->Instantiate("panels/LobbyBox", list);
      if (box == nullptr) {
        engine::Log().Line("panel panels/LobbyBox: ", def_.layouts->error());
        // Boxes made before the failure stay on show; if there were none, the empty message below
        // appears.
        break;
      }
      box->SetName("box" + std::to_string(made));
      box->rect.anchoredPosition = {0, kFirstBoxY - kBoxStep * static_cast<float>(made)};
      // A box only shows the tournament: no entry from here and no countdown.
      auto* c = box->AddComponent<Tour_Data>();
      c->enabled = false;
      c->id = t._id;
      c->betAmount = t.betAmount;
      c->gameTiming = c->playTime = t.time;
      c->createDate = t.createdAt;
      c->interval = t.interval;
      const std::string players = std::to_string(t.players);
      SetText(box, "titleTxt", "{0} vs {0} Battle", {players});
      // The free button needs a stake of 0 and a tournament other than the one DataManager holds
      // as current.
      if (t.betAmount == 0 && !(dm && dm->tournamentID == t._id)) c->FreeButtonShow();
      SetText(box, "timeTxt", MatchLengthText(t.time));
      SetText(box, "joiningPlayers", "{0} Joined", {players});
      ++made;
    }
    if (made > 0) return;
  }
  // Reached with no data, no match for the mode or no box built. The message may have been hidden
  // above, so it is switched on again.
  SetActive(root, kLobbyMessage, true);
  SetText(root, kLobbyMessage, "No Tournament Available...");
}

void MainMenuManager::Lobby_Back_ButtonClick() {
  ButtonClick();
  SetActive(gameObject(), "lobbyPanel", false);
  OpenHome();
}

// --- Success pop-up ---

void MainMenuManager::ShowSuccessPopup() {
  if (def_.layouts == nullptr || parentObj == nullptr) return;
  auto* popup = def_.layouts->Instantiate("panels/SuccessPopup", parentObj);
  if (popup == nullptr) {
    engine::Log().Line("panel panels/SuccessPopup: ", def_.layouts->error());
    return;
  }
  // The tween grows the pop-up from its present scale, so it has to start at nothing; OutBack
  // overshoots full size slightly and then settles.
  popup->rect.scale = {0, 0};
  engine::ui::Tweens(app()).Scale(popup, {1, 1}, 0.3)->SetEase(engine::ui::Ease::OutBack);
  popup->AddComponent<DestroyAfter>(popupDuration);
}

}  // namespace lobby

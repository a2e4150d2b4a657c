// The lobby's reward tab, the spin-wheel screen and their opener.
#include "rewards/RewardPanels.h"

#include "core/DataManager.h"
#include "core/SoundManager.h"
#include "engine/log/DebugLog.h"
#include "engine/runtime/App.h"
#include "engine/ui/Text.h"
#include "lobby/MainMenuManager.h"
#include "lobby/UiBinding.h"
#include "rewards/DailyReward.h"
#include "rewards/DateBox.h"
#include "rewards/RewardCalendar.h"
#include "rewards/RewardPanelsInternal.h"
#include "rewards/SpinManager.h"

namespace rewards {

using lobby::SetActive;
using lobby::SetText;

namespace {
// Builds the reward tab and the wheel screen into the lobby and redraws the calendar from the
// stored claims. RewardPanels hands the lobby an attach step, which makes both panels hidden, and
// an opener, which shows the tab and calls GenerateDate. From the tab, the claim button leads to
// OpenSpinWhellScreen, and the wheel's back button returns through OpenDailyReward. The steps find
// the panels by name through Lobby each time, so the names set in Attach must match these
// constants, and a missing lobby or panel gives null.
constexpr const char* kPanel = "dailyRewardPanel";
constexpr const char* kWheelScreen = "spinWheelScreen";
constexpr float kBoxStepX = 136, kBoxStepY = 100, kTopRow = 250;
constexpr int kColumns = 5;
constexpr double kMessageSeconds = 4;

lobby::MainMenuManager* Menu() { return lobby::MainMenuManager::Instance; }
engine::GameObject* Lobby(const char* path) { return Menu() ? Menu()->gameObject()->Find(path) : nullptr; }

// Puts `node` just before the lobby's child `before`, so what comes after still draws over it.
void PlaceBefore(engine::GameObject* node, const char* before) {
  auto* root = node->parent();
  if (auto* b = root ? root->FindChild(before) : nullptr) node->SetSiblingIndex(b->GetSiblingIndex());
}

void Attach(lobby::MainMenuManager& menu, const std::shared_ptr<const RewardsDef>& def) {
  engine::App& app = menu.app();
  // The countdown is made once and kept across screens. A later lobby finds it running, so the
  // clock in that lobby's def is not used.
  if (DailyReward::Instance == nullptr) {
    auto* keeper = app.CreateObject("DailyReward");
    engine::DontDestroyOnLoad(keeper);
    keeper->AddComponent<DailyReward>(def->clock);
  }
  auto* layouts = menu.def().layouts;
  auto* root = menu.gameObject();
  // Checked after the countdown is made, so the wait runs even in a lobby that cannot build
  // panels.
  if (layouts == nullptr) return;
  if (auto* panel = layouts->Instantiate("panels/DailyRewardPanel", root)) {
    panel->SetName(kPanel);
    panel->SetActive(false);
    PlaceBefore(panel, "bottomPanel");
    lobby::OnClick(panel, "isClaimButton", [] {
      lobby::ButtonClick();
      OpenSpinWhellScreen();
    });
    // A new panel means a new button; handing it over also gives it the current claim state at
    // once.
    if (DailyReward::Instance) DailyReward::Instance->SetClaimButton(lobby::Part<engine::ui::Button>(panel, "isClaimButton"));
    // The countdown line follows the long-lived countdown.
    panel->AddComponent<CountdownLine>();
  } else {
    engine::Log().Line("panel panels/DailyRewardPanel: ", layouts->error());
  }
  if (auto* screen = layouts->Instantiate("panels/SpinWheelScreen", root)) {
    screen->SetName(kWheelScreen);
    screen->SetActive(false);
    PlaceBefore(screen, "parentObj");
    screen->AddComponent<SpinScreenOff>();
    if (auto* node = screen->Find("wheel")) {
      auto* wheel = node->AddComponent<engine::ui::PrizeWheel>();
      // The order must match RewardOf, which turns the index of the stopped segment into the
      // reward.
      wheel->segments = WheelSegments();
      wheel->spinSeconds = def->spinSeconds;
      wheel->labelRadius = 205;  // neighbouring labels clear each other at every angle
      if (def->seed) wheel->Seed(*def->seed);
      // Labels are bound by index, "label0" to "label7" for the eight segments, so what is painted
      // on the wheel comes from the same table as the draw.
      for (std::size_t i = 0; i < wheel->segments.size(); ++i)
        SetText(node, "label" + std::to_string(i), wheel->segments[i].label);
    }
    screen->AddComponent<SpinManager>();
    lobby::OnClick(screen, "BackButtonClick", [] {
      lobby::ButtonClick();
      OpenDailyReward();
    });
  }
}

}  // namespace

// The tab's countdown text, as the long-lived countdown shows it.
void CountdownLine::Update() {
  if (DailyReward::Instance == nullptr) return;
  // The text is assigned when it differs, not on each frame.
  if (auto* t = lobby::Part<engine::ui::Text>(gameObject(), "timeShow"); t && t->text != DailyReward::Instance->timeShow)
    t->text = DailyReward::Instance->timeShow;
}

const std::vector<engine::ui::WheelSegment>& WheelSegments() {
  // Index order is what decides the reward; the chances favour the small prizes.
  static const std::vector<engine::ui::WheelSegment> kSegments = {
      {"Try Again", "0", 20}, {"\xE2\x82\xB9" "1", "1", 20}, {"\xE2\x82\xB9" "2", "2", 15}, {"\xE2\x82\xB9" "3", "3", 8},
      {"Oops!", "0", 20},     {"\xE2\x82\xB9" "4", "4", 5},  {"\xE2\x82\xB9" "1", "1", 10}, {"\xE2\x82\xB9" "5", "5", 2}};
  // The chances add up to 100: the two losing segments hold 40, the two segments of 1 hold 30
  // together, and the 5 holds 2.
  return kSegments;
}

void OpenSpinWhellScreen() {
  if (core::SoundManager::Instance) core::SoundManager::Instance->StopBackgroundMusic();
  if (auto* screen = Lobby(kWheelScreen)) {
    // Clears what an earlier visit may have left, as the screen is hidden and shown again, not
    // rebuilt.
    SetText(screen, "msgTxt", "");
    screen->SetActive(true);
  }
}

void OpenDailyReward() {
  if (auto* menu = Menu()) menu->BottomMenuButtons("Rewards");
}

void SpinMessage(const std::string& text) {
  auto* menu = Menu();
  auto* screen = Lobby(kWheelScreen);
  if (menu == nullptr || screen == nullptr) return;
  SetText(screen, "msgTxt", text);
  // Drops the timer of an earlier message. Without this, a message set 3 seconds after another
  // would vanish after 1 second instead of 4.
  menu->CancelInvoke("ClearSpinMessage");
  menu->Invoke("ClearSpinMessage", kMessageSeconds, [] {
    // The screen is looked up again when the timer fires, because it may be gone by then.
    if (auto* s = Lobby(kWheelScreen)) SetText(s, "msgTxt", "");
  });
}

void GenerateDate() {
  auto* dm = core::DataManager::Instance;
  auto* menu = Menu();
  if (dm == nullptr || menu == nullptr || menu->def().layouts == nullptr) return;
  // Hidden is called just when the wheel was showing, so redrawing the strip from the tab does not
  // restart the music.
  if (auto* screen = Lobby(kWheelScreen); screen && screen->activeSelf()) {
    screen->SetActive(false);
    if (auto* off = screen->GetComponent<SpinScreenOff>()) off->Hidden();
  }
  auto* strip = Lobby("dailyRewardPanel/dateStrip");
  if (strip == nullptr) return;
  // Going up by index relies on Destroy leaving the child in the list during this loop; if it
  // shrank, every second box would be skipped.
  for (std::size_t i = 0; i < strip->childCount(); ++i) engine::Destroy(strip->GetChild(i));
  const int days = dm->thisMonthDays;
  // -1 stands for no claim, which makes day 0 the next day below.
  const int last = dm->GetDayValue(0) == 0 ? -1 : LastClaimedDay();
  auto place = [](engine::GameObject* n, int day) {
    // Columns run from -2 to 2 around the centre and rows go downwards: day 7 has column 2 and row
    // 1, so it stands at x = 0 and y = 250 - 100 = 150.
    n->rect.anchoredPosition = {kBoxStepX * static_cast<float>(day % kColumns - kColumns / 2),
                                kTopRow - kBoxStepY * static_cast<float>(day / kColumns)};
  };
  for (int no = 0; no < days; ++no) {
    auto* node = menu->def().layouts->Instantiate("panels/DateBox", strip);
    if (node == nullptr) break;
    node->SetName("day" + std::to_string(no + 1));
    place(node, no);
    auto* box = node->AddComponent<DateBox>();
    SetText(node, "dateTxt", "Day {0}", {std::to_string(no + 1)});
    const bool claimed = no <= last;
    SetText(node, "moneyTxt", claimed ? "\xE2\x82\xB9" + std::to_string(dm->GetDayRewardValue(no)) : "Please Wait...");
    SetText(node, "simpleTitleTxt", claimed ? "Collected" : "Spin Time");
    SetActive(node, "collectObj", claimed);
    SetActive(node, "spinObj", false);
    // At most one box runs the timer. With last = 4 it is the sixth box, "day6"; when the last day
    // is claimed no box matches and none counts.
    box->isTimerOn = no == last + 1;
    SetActive(node, "timerObj", box->isTimerOn);
    // With no claim yet, last is -1 and no marker is made.
    if (no == last) {
      // The marker between the last claimed day and the next one.
      const nlohmann::json marker = {{"name", "next"},
                                     {"rect", {{"size", {24, 24}}}},
                                     {"components", {{"image", {{"sprite", "icons/chevron_right"}}}}}};
      if (auto* next = menu->def().layouts->Build(marker, strip)) {
        place(next, no);
        // Half a step of 136 moves the marker 68 to the right, midway between two boxes of a row.
        next->rect.anchoredPosition.x += kBoxStepX / 2;
      }
    }
  }
}

void OpenRewardDialog(int reward) {
  auto* menu = Menu();
  if (menu == nullptr) return;
  auto* panel = menu->OpenPanel("panels/SpinDialogPanel");
  if (panel == nullptr) return;
  auto* dialog = panel->AddComponent<SpinDialogPanel>();
  // Set before Show, which takes no amount of its own.
  dialog->earnAmount = reward;
  dialog->Show();
}

lobby::LobbyPanels RewardPanels(RewardsDef def) {
  lobby::LobbyPanels panels;
  // The attach step outlives this call and may run for several lobbies, so the settings are shared
  // and constant, not borrowed from `def`.
  auto shared = std::make_shared<const RewardsDef>(std::move(def));
  panels.attach.push_back([shared](lobby::MainMenuManager& m) { Attach(m, shared); });
  panels.openers["DailyReward"] = [](lobby::MainMenuManager&) {
    // The tab is shown first; GenerateDate then rebuilds its strip from the stored claims, so a
    // claim made since the last visit appears.
    SetActive(Menu() ? Menu()->gameObject() : nullptr, kPanel, true);
    GenerateDate();
  };
  return panels;
}

}  // namespace rewards

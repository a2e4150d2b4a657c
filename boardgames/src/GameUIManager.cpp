// The board-game frame: leave with confirmation, settings, rules pages, turn-skipped notice, the
// game-status check and the gift picker.
#include "boardgames/GameUIManager.h"

#include <utility>

#include "core/InterfaceText.h"
#include "core/PrefKeys.h"
#include "rewards/GiftScreen.h"

namespace boardgames {

namespace {

// How long the turn-skipped notice stays up before it closes itself.
constexpr double kTurnSkipSeconds = 1.75;

// Null when the root, the node or the component is missing, so a layout may leave out elements as
// long as users of the result test for null.
template <typename T>
T* ShellPart(engine::GameObject* root, std::string_view path) {
  engine::GameObject* node = root != nullptr ? root->Find(path) : nullptr;
  return node != nullptr ? node->GetComponent<T>() : nullptr;
}

void ShellShow(engine::GameObject* obj, bool shown) {
  if (obj != nullptr) obj->SetActive(shown);
}

}  // namespace

GameUIManager::GameUIManager(GameShellConfig config, GameShellHooks hooks)
    : potObjectAvoid(config.potObjectAvoid), config_(std::move(config)), hooks_(std::move(hooks)) {}

void GameUIManager::Awake() {
  // The first live frame keeps the slot; a second one does not take it over. MatchWinManager does
  // the opposite and lets the newest win.
  if (Instance == nullptr) Instance = this;
  if (hooks_.stopLobbyMusic) hooks_.stopLobbyMusic();
  engine::GameObject* root = gameObject();
  settingScreenObj = root->FindChild("settingScreenObj");
  settingSoundImg = ShellPart<engine::ui::Image>(root, "settingScreenObj/settingSoundImg");
  settingVibrationImg = ShellPart<engine::ui::Image>(root, "settingScreenObj/settingVibrationImg");
  leaveGameScreenObj = root->FindChild("leaveGameScreenObj");
  ruleScreenObj = root->FindChild("ruleScreenObj");
  ruleLeftBtn = ShellPart<engine::ui::Button>(root, "ruleScreenObj/Rule_Left_ButtonClick");
  ruleRightBtn = ShellPart<engine::ui::Button>(root, "ruleScreenObj/Rule_Right_ButtonClick");
  // Two levels are walked because the pages sit inside a rules layout that CreateGameShell puts
  // under this node. One layout holding four pages gives four entries, in child order, and
  // ruleScreenNo indexes that flat list.
  if (engine::GameObject* pages = root->Find("ruleScreenObj/pages"))
    for (std::size_t i = 0; i < pages->childCount(); ++i)
      for (std::size_t j = 0; j < pages->GetChild(i)->childCount(); ++j)
        ruleSubScreenObj.push_back(pages->GetChild(i)->GetChild(j));
  turnSkipScreenObj = root->FindChild("turnSkipScreenObj");
  turnSkipTitleTxt = ShellPart<engine::ui::Text>(root, "turnSkipScreenObj/turnSkipTitleTxt");
  turnSkipSubtitleTxt = ShellPart<engine::ui::Text>(root, "turnSkipScreenObj/turnSkipSubtitleTxt");
  potObj = root->Find("bar/potObj");
  potTxt = ShellPart<engine::ui::Text>(root, "bar/potObj/potTxt");

  // Connects a button by its path to a member function. A path without a button is skipped, so
  // that action is simply not offered by the layout.
  auto on = [&](std::string_view path, void (GameUIManager::*fn)()) {
    if (auto* b = ShellPart<engine::ui::Button>(root, path)) b->onClick.AddListener([this, fn] { (this->*fn)(); });
  };
  on("bar/HomeButtonClick", &GameUIManager::HomeButtonClick);
  on("bar/SettingButtonClick", &GameUIManager::SettingButtonClick);
  on("bar/ListButtonClick", &GameUIManager::ListButtonClick);
  on("leaveGameScreenObj/Leave_KeepPlaying_ButtonClick", &GameUIManager::Leave_KeepPlaying_ButtonClick);
  on("leaveGameScreenObj/Leave_LeaveGame_ButtonClick", &GameUIManager::Leave_LeaveGame_ButtonClick);
  // The sound and vibration pictures are themselves the buttons, so the image that Flip changes is
  // the one being pressed.
  on("settingScreenObj/settingSoundImg", &GameUIManager::Setting_Sound_ButtonClick);
  on("settingScreenObj/settingVibrationImg", &GameUIManager::Setting_Vibration_ButtonClick);
  on("settingScreenObj/Setting_LeaveMatch_ButtonClick", &GameUIManager::Setting_LeaveMatch_ButtonClick);
  on("settingScreenObj/Setting_Close_ButtonClick", &GameUIManager::Setting_Close_ButtonClick);
  on("ruleScreenObj/Rule_Left_ButtonClick", &GameUIManager::Rule_Left_ButtonClick);
  on("ruleScreenObj/Rule_Right_ButtonClick", &GameUIManager::Rule_Right_ButtonClick);
  on("ruleScreenObj/Rule_Close_ButtonClick", &GameUIManager::Rule_Close_ButtonClick);
  // The whole notice is a button: a tap anywhere on it closes it before its timer does.
  on("turnSkipScreenObj", &GameUIManager::CloseTurnSkip);
  for (engine::GameObject* panel : {settingScreenObj, leaveGameScreenObj, ruleScreenObj, turnSkipScreenObj})
    ShellShow(panel, false);
}

void GameUIManager::Start() {
  // A layout without potTxt hides the whole pot, as a pot without its number would say nothing.
  // The mode is not asked for when the config already rules the pot out.
  const bool potShown = !potObjectAvoid && hooks_.modeType && hooks_.modeType() == 3 && potTxt != nullptr;
  if (potShown) potTxt->text = "25";
  ShellShow(potObj, potShown);
}

void GameUIManager::OnDestroy() {
  // Only the holder clears the slot, so destroying a second frame leaves the first one reachable.
  if (Instance == this) Instance = nullptr;
}

void GameUIManager::Click() {
  if (hooks_.click) hooks_.click();
}

void GameUIManager::HomeButtonClick() {
  Click();
  OpenLeaveScreen();
}

// Makes no click sound, so code can open the screen without a press; HomeButtonClick adds the
// sound. The settings, rules and turn-skip screens are split the same way.
void GameUIManager::OpenLeaveScreen() { ShellShow(leaveGameScreenObj, true); }

void GameUIManager::Leave_KeepPlaying_ButtonClick() {
  Click();
  ShellShow(leaveGameScreenObj, false);
}

// Leaving the room hands the other seat its walk-over; this phone goes back to the lobby.
void GameUIManager::Leave() {
  // The room is left before the lobby is asked for, while this screen's objects are still there.
  if (hooks_.leaveRoom) hooks_.leaveRoom();
  if (hooks_.loadLobby) hooks_.loadLobby();
}

void GameUIManager::Leave_LeaveGame_ButtonClick() {
  Click();
  Leave();
}

void GameUIManager::SettingButtonClick() {
  Click();
  OpenSettingScreen();
}

void GameUIManager::OpenSettingScreen() {
  ShellShow(settingScreenObj, true);
  auto show = [this](engine::ui::Image* img, const engine::SpriteRef& on, const engine::SpriteRef& off,
                     std::string_view key) {
    // The stored value is inverted: 1 means off, other values mean on. Without prefs the "on"
    // picture shows.
    if (img != nullptr) img->sprite = hooks_.prefs != nullptr && hooks_.prefs->GetInt(key) == 1 ? off : on;
  };
  show(settingSoundImg, settingSoundOn, settingSoundOff, core::prefkey::kSoundValue);
  show(settingVibrationImg, settingVibrationOn, settingVibrationOff, core::prefkey::kVibrationValue);
}

// Switches a setting by the picture now showing and stores the matching value. From "on", a press
// shows off and stores 1; the next press shows on and stores 0. OpenSettingScreen must have set
// the picture first, because a picture that is neither of the two changes nothing.
void GameUIManager::Flip(engine::ui::Image* img, const engine::SpriteRef& on, const engine::SpriteRef& off,
                         std::string_view key) {
  if (img == nullptr) return;
  // Without two distinct pictures (a build without them) the stored value tells which shows.
  const bool showingOn = on != off ? img->sprite == on : hooks_.prefs == nullptr || hooks_.prefs->GetInt(key) != 1;
  // With two distinct pictures both tests can be false, which is the case that does nothing. With
  // equal pictures exactly one of them is true, so a press still flips the stored value.
  const bool showingOff = on != off ? img->sprite == off : !showingOn;
  if (showingOn) {
    img->sprite = off;
    if (hooks_.prefs) hooks_.prefs->SetInt(key, 1);
  } else if (showingOff) {
    img->sprite = on;
    if (hooks_.prefs) hooks_.prefs->SetInt(key, 0);
  }
}

void GameUIManager::Setting_Sound_ButtonClick() {
  Click();
  Flip(settingSoundImg, settingSoundOn, settingSoundOff, core::prefkey::kSoundValue);
}

void GameUIManager::Setting_Vibration_ButtonClick() {
  Click();
  Flip(settingVibrationImg, settingVibrationOn, settingVibrationOff, core::prefkey::kVibrationValue);
}

void GameUIManager::Setting_LeaveMatch_ButtonClick() {
  Click();
  Leave();
  // Awake stopped the lobby music for the match, so it is started again on the way out.
  if (hooks_.startLobbyMusic) hooks_.startLobbyMusic();
}

void GameUIManager::Setting_Close_ButtonClick() {
  Click();
  ShellShow(settingScreenObj, false);
}

void GameUIManager::ListButtonClick() {
  Click();
  OpenRuleScreen();
}

void GameUIManager::OpenRuleScreen() {
  // The rules open at the first page each time, wherever the reader stopped before.
  ruleScreenNo = 0;
  ShellShow(ruleScreenObj, true);
  RuleSubScreenSet();
}

void GameUIManager::Rule_Left_ButtonClick() {
  Click();
  // Stops at the first page instead of wrapping round; the pages are refreshed even when the
  // number did not change.
  if (ruleScreenNo > 0) --ruleScreenNo;
  RuleSubScreenSet();
}

void GameUIManager::Rule_Right_ButtonClick() {
  Click();
  // The size is cast to int to keep the comparison signed. With three pages the number goes 0, 1,
  // 2 and then stays at 2; with no pages it stays at 0.
  if (ruleScreenNo + 1 < static_cast<int>(ruleSubScreenObj.size())) ++ruleScreenNo;
  RuleSubScreenSet();
}

void GameUIManager::Rule_Close_ButtonClick() {
  Click();
  ShellShow(ruleScreenObj, false);
}

// Only the current page shows; left is off on the first page, right on the last of several.
void GameUIManager::RuleSubScreenSet() {
  const int pages = static_cast<int>(ruleSubScreenObj.size());
  for (int i = 0; i < pages; ++i) ShellShow(ruleSubScreenObj[static_cast<std::size_t>(i)], i == ruleScreenNo);
  // With no pages, last compares 0 with -1 and is false, so the state is that of a first page and
  // nothing is indexed.
  const bool first = ruleScreenNo == 0, last = ruleScreenNo == pages - 1;
  if (ruleLeftBtn != nullptr) ruleLeftBtn->interactable = !first;
  // With three pages, right is on at 0 and 1 and off at 2. A single page is both first and last,
  // and there right stays on, though Rule_Right_ButtonClick has nowhere to go.
  if (ruleRightBtn != nullptr) ruleRightBtn->interactable = first || !last;
}

void GameUIManager::ScoreButtonClick() {
  Click();
  OpenTurnSkip();
}

void GameUIManager::OpenTurnSkip() {
  if (turnSkipTitleTxt != nullptr) turnSkipTitleTxt->text = core::InterfaceText("Turn Skipped");
  if (turnSkipSubtitleTxt != nullptr)
    turnSkipSubtitleTxt->text = core::InterfaceText("Third 6 in row, can't be played.\nNext players turn.");
  ShellShow(turnSkipScreenObj, true);
  // The timed close runs the same method as a tap on the notice, its click sound included.
  Invoke("CloseTurnSkip", kTurnSkipSeconds, [this] { CloseTurnSkip(); });
}

void GameUIManager::CloseTurnSkip() {
  Click();
  ShellShow(turnSkipScreenObj, false);
}

// Only "paid" ends the match here: the room was settled without this phone (it was away).
void GameUIManager::GetGameStatus() {
  // The hook may answer later or not at all, so nothing after this call can count on a result.
  if (!hooks_.gameStatus) return;
  hooks_.gameStatus(Bind([this](std::optional<std::string> status) {
    // A missing value means the request itself failed and is logged. Empty text means an answer
    // without a status; it is ignored, as is any status other than "paid", and the match goes on.
    if (!status) {
      if (hooks_.log) hooks_.log("Game status: the request failed");
      return;
    }
    if (*status == "paid" && hooks_.loadLobby) hooks_.loadLobby();
  }));
}

// --- the gift picker

const std::vector<GiftBox>& MatchGifts() {
  // Built on first use and kept for the whole run, so the returned reference stays valid. The
  // picker makes its buttons from this list and ReceiveGiftMessage looks up giftNo in it, so
  // numbers must stay unique: each matching entry would be shown.
  static const std::vector<GiftBox> gifts = {
      {"Apple", 1, "apple", 0, "fruit/apple"}, {"Orange", 2, "orange", 0, "fruit/orange"},
      {"Melon", 3, "melon", 0, "fruit/melon"}, {"Lemon", 4, "lemon", 0, "fruit/lemon"},
      {"Plum", 5, "plum", 0, "fruit/plum"},    {"Coin", 6, "coin", 0, "icons/coin"},
  };
  return gifts;
}

GiftSendManager::GiftSendManager(engine::ui::LayoutLibrary& layouts, std::vector<GiftBox> boxes, std::string game,
                                 std::function<void()> click, std::function<void(const GiftBox&)> chosen)
    : giftBoxes(std::move(boxes)),
      gameName(std::move(game)),
      layouts_(layouts),
      click_(std::move(click)),
      chosen_(std::move(chosen)) {}

// The buttons are made here and not in the constructor, because giftBoxParent is assigned only
// after the component has been added. Without a container there are no buttons.
void GiftSendManager::Start() {
  if (Instance == nullptr) Instance = this;
  if (giftBoxParent == nullptr) return;
  // gift must stay a reference: its address minus the start of the vector is the index that places
  // the button, and a copy would break that arithmetic.
  for (const GiftBox& gift : giftBoxes) {
    engine::GameObject* button = layouts_.Instantiate(giftBox, giftBoxParent);
    // Each button comes from the same layout, so after one failure the rest are not tried.
    if (button == nullptr) return;
    // Three to a row, from the top left of the container.
    const auto at = static_cast<int>(&gift - giftBoxes.data());
    // Columns are 200 apart and rows 205. The fifth gift has index 4, so column 1 and row 1: x is
    // -200 + 200 = 0 and y is 100 - 205 = -105.
    button->rect.anchoredPosition = {-200.0f + 200.0f * static_cast<float>(at % 3), 100.0f - 205.0f * static_cast<float>(at / 3)};
    // The children are taken by position: name, price, picture. A layout that reorders them gets
    // wrong or missing contents; one with fewer than three keeps its own look but can still be
    // pressed.
    if (button->childCount() >= 3) {
      if (auto* name = button->GetChild(0)->GetComponent<engine::ui::Text>()) name->text = core::InterfaceText(gift.giftName);
      // A gift costs nothing: its price reads "Free".
      if (auto* price = button->GetChild(1)->GetComponent<engine::ui::Text>())
        price->text = gift.price > 0 ? std::to_string(static_cast<int>(gift.price)) : core::InterfaceText("Free");
      if (auto* img = button->GetChild(2)->GetComponent<engine::ui::Image>()) img->sprite = layouts_.Picture(gift.giftSprite);
    }
    // The gift is captured by value, so the handler does not depend on giftBoxes staying unchanged
    // after the buttons are made.
    if (auto* b = button->GetComponent<engine::ui::Button>()) b->onClick.AddListener([this, gift] { GiftBtnClick(gift); });
  }
}

void GiftSendManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void GiftSendManager::GiftBtnClick(const GiftBox& gift) {
  if (click_) click_();
  // In this game the choice also closes the picker, by hiding the container's parent, before the
  // gift is passed on. In other games the picker leaves the panel as it is.
  if (gameName == "Poker" && giftBoxParent != nullptr && giftBoxParent->parent() != nullptr)
    giftBoxParent->parent()->SetActive(false);
  if (chosen_) chosen_(gift);
}

void GiftSendManager::CloseButtonClick() {
  if (giftBoxParent != nullptr && giftBoxParent->parent() != nullptr) giftBoxParent->parent()->SetActive(false);
}

// Builds the frame, then the gift screen, then the manager and the picker that link them. Returns
// null only when the frame's own layout cannot be made; a missing gift screen just leaves the
// frame without gifts.
GameUIManager* CreateGameShell(engine::App& app, engine::ui::LayoutLibrary& layouts, GameShellConfig config,
                               GameShellHooks hooks, std::function<void(const std::string& giftId)> sendGift) {
  engine::GameObject* root = layouts.InstantiateRoot(app, kGameShellLayout);
  if (root == nullptr) return nullptr;
  // The y axis points up, so a distance from the top is set as a negative offset: 40 becomes -40.
  if (engine::GameObject* bar = root->FindChild("bar")) bar->rect.anchoredPosition.y = -config.barFromTop;
  // The rules go in before the manager is added, because its Awake collects the pages once and
  // would not see later ones.
  if (engine::GameObject* pages = root->Find("ruleScreenObj/pages"); pages != nullptr && !config.rulesLayout.empty())
    layouts.Instantiate(config.rulesLayout, pages);

  // The gift panel over the frame, its buttons made by the picker.
  std::vector<rewards::GiftCard> cards;
  for (const GiftBox& g : MatchGifts()) cards.push_back({g.giftId, layouts.Picture(g.giftSprite)});
  // click and log are copied because hooks is used again for the manager and the picker; sendGift
  // has no further use here and is moved.
  rewards::GiftScreenHooks giftHooks{hooks.click, hooks.log, std::move(sendGift)};
  rewards::GiftScreen* gifts = rewards::CreateGiftScreen(app, layouts, std::move(cards), std::move(giftHooks),
                                                         config.myGiftAt, config.theirGiftAt);
  // Copied before config is moved into the manager on the next line, since the picker still needs
  // the name.
  const std::string game = config.gameName;
  auto* manager = root->AddComponent<GameUIManager>(std::move(config), hooks);
  // The pictures may be set after the component is added because they are first needed when the
  // settings open.
  manager->settingSoundOn = layouts.Picture("icons/sound_on");
  manager->settingSoundOff = layouts.Picture("icons/sound_off");
  manager->settingVibrationOn = layouts.Picture("icons/vibration_on");
  manager->settingVibrationOff = layouts.Picture("icons/vibration_off");
  if (gifts != nullptr) {
    // The picker sits on the gift screen's own object and hands it only the id of the chosen gift.
    auto* picker = gifts->gameObject()->AddComponent<GiftSendManager>(
        layouts, MatchGifts(), game, hooks.click, [gifts](const GiftBox& g) { gifts->GiftButtonClick(g.giftId); });
    // Must be set before the picker's Start runs, which returns at once when there is no
    // container.
    picker->giftBoxParent = gifts->giftCardParent;
    if (auto* open = ShellPart<engine::ui::Button>(root, "bar/GiftButtonClick"))
      open->onClick.AddListener([gifts] { gifts->GiftButtonHomeClick(); });
  }
  return manager;
}

}  // namespace boardgames

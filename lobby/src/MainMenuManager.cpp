// The lobby controller.
#include "lobby/MainMenuManager.h"

#include <cmath>

#include "contract/NumberText.h"
#include "core/DataManager.h"
#include "core/InterfaceText.h"
#include "core/LocalizationManager.h"
#include "core/LocalizedText.h"
#include "lobby/LobbyData.h"
#include "core/PrefKeys.h"
#include "core/SoundManager.h"
#include "core/WaitPanelManager.h"
#include "engine/log/DebugLog.h"
#include "engine/runtime/App.h"
#include "engine/ui/Image.h"
#include "engine/ui/Tween.h"
#include "lobby/AccountSoundButton.h"
#include "lobby/LowBalanceErrorPanel.h"
#include "lobby/StartupScreens.h"
#include "lobby/Tour_Data.h"
#include "lobby/TourSchedule.h"
#include "lobby/TournamentLoadPanel.h"
#include "lobby/UiBinding.h"

namespace lobby {

namespace {


// These names do double duty: BindControls and SelectTab look them up as children of bottomPanel,
// and BottomMenuButtons compares against the same texts. A renamed tab has to change in the
// layout, here and in that chain of comparisons.
constexpr const char* kTabs[] = {"Home", "AddCash", "Referrals", "Rewards", "Wallet"};
constexpr const char* kTourScreen = "tournamentSecondObj";
constexpr const char* kCardRow = "tournamentSecondObj/cardRow";

// Numeric members arrive as numbers or numeric texts.
std::optional<double> Number(const nlohmann::json& o, const char* key, bool textAllowed) {
  // Absent and null members count as 0, so leaving a number out is not an error. Only a wrong type
  // or a text that ParseNumber rejects gives nullopt, and ParseTournaments acts on that
  // difference.
  auto it = o.find(key);
  if (it == o.end() || it->is_null()) return 0.0;
  if (it->is_number()) return it->get<double>();
  if (textAllowed && it->is_string()) return contract::ParseNumber(it->get<std::string>());
  return std::nullopt;
}

std::string TextOf(const nlohmann::json& o, const char* key) {
  auto it = o.find(key);
  if (it == o.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  // A number is turned into its JSON text, so an id sent as 7 becomes "7". Objects, arrays,
  // booleans and null come back empty, just like a missing key.
  if (it->is_number()) return it->dump();
  return {};
}

bool BoolOf(const nlohmann::json& o, const char* key) {
  auto it = o.find(key);
  // Only a real JSON true counts. The text "true" or the number 1 reads as false, which for
  // "active" means the tournament is not listed.
  return it != o.end() && it->is_boolean() && it->get<bool>();
}

// Balances are kept as texts; one that does not parse counts as 0, so it can never help to cover
// an entry fee.
double Amount(const std::string& text) { return contract::ParseNumber(text).value_or(0.0); }

}  // namespace

// Reads the catalogue entry by entry and keeps the active ones in their order. The first malformed
// entry ends the reading, and the entries accepted before it are still returned. Anything but an
// array gives an empty list.
std::vector<TournamentData> ParseTournaments(const nlohmann::json& data) {
  std::vector<TournamentData> out;
  if (!data.is_array()) return out;
  for (const auto& e : data) {
    if (!e.is_object()) break;
    TournamentData t;
    t.bot = BoolOf(e, "bot");
    t.active = BoolOf(e, "active");
    t._id = TextOf(e, "_id");
    t.name = TextOf(e, "name");
    const auto mode = Number(e, "mode", true), bet = Number(e, "betAmount", true), players = Number(e, "players", true),
               winner = Number(e, "winner", true), time = Number(e, "time", true),
               complexity = Number(e, "complexity", true), interval = Number(e, "interval", true),
               bonus = Number(e, "bonusAmountDeduction", true), point = Number(e, "pointValue", true);
    // With mode "2" and no bonusAmountDeduction the entry passes, as 2 and 0. With betAmount true
    // it fails, because a boolean is neither a number nor a numeric text, and reading stops there.
    if (!mode || !bet || !players || !winner || !time || !complexity || !interval || !bonus || !point) break;
    // The casts to int drop the fraction: a mode of 2.9 becomes 2.
    t.mode = static_cast<int>(*mode);
    t.betAmount = static_cast<float>(*bet);
    t.players = static_cast<int>(*players);
    t.winner = static_cast<int>(*winner);
    t.time = static_cast<float>(*time);
    t.complexity = static_cast<int>(*complexity);
    t.interval = static_cast<int>(*interval);
    t.bonusAmountDeduction = static_cast<float>(*bonus);
    t.pointValue = static_cast<float>(*point);
    if (auto it = e.find("winnerRow"); it != e.end() && it->is_array())
      for (const auto& w : *it) {
        // Each prize is kept as text for display and also added to the total. The row ["50", 30]
        // is stored as "50" and "30" and adds 80. A prize that is neither text nor number keeps
        // its place as an empty text and adds 0.
        const std::string text = w.is_string() ? w.get<std::string>() : (w.is_number() ? w.dump() : std::string());
        t.winnerRow.push_back(text);
        t.totalWinAmount += static_cast<float>(contract::ParseNumber(text).value_or(0.0));
      }
    t._v = TextOf(e, "__v");
    t.createdAt = TextOf(e, "createdAt");
    t.updatedAt = TextOf(e, "updatedAt");
    t.gameType = TextOf(e, "gameType");
    // Inactive entries are dropped only here, after their numbers were checked, so a malformed
    // inactive entry ends the reading too. The move is fine because t is not used again.
    if (t.active) out.push_back(std::move(t));
  }
  return out;
}

// An entry that names its game is matched by that name and m is ignored. One without a name falls
// back to its mode: with mode 1 it is listed under whichever game is open while m is 1.
bool ListedUnder(const TournamentData& t, const std::string& gameType, int m) {
  if (!t.active) return false;
  return t.gameType.empty() ? t.mode == m : t.gameType == gameType;
}

// The player record gets two callbacks into this lobby, one redrawing the header and balances and
// one the profile ring. They capture this, which is why lifetime() is passed along with them.
MainMenuManager::MainMenuManager(MainMenuDef def)
    : def_(std::move(def)), record_(lifetime(), {[this] { TopBarDataSet(); }, [this](bool premium) { ProfileRing(premium); }}) {}

// Order matters here. Instance and parentObj are set before the attach hooks run, because
// CloseLobbyPanel goes through Instance and OpenPanel returns null without parentObj. An Instance
// that is already set is not replaced.
void MainMenuManager::Awake() {
  if (Instance == nullptr) Instance = this;
  parentObj = gameObject()->Find("parentObj");
  BindControls();
  for (const auto& attach : def_.panels.attach) attach(*this);
  if (def_.rooms.attachLobby) def_.rooms.attachLobby(this);
  Getdata();
  TopBarDataSet();
  GetPolls();
  GetCoupons();
  GetTrans();
  // The lobby is laid out for a phone held upright; a match left it in landscape.
  if (!engine::IsPortrait(app().screen().orientation)) app().screen().orientation = engine::Orientation::Portrait;
}

void MainMenuManager::OnDestroy() {
  // The room side was given a raw pointer to this lobby in Awake; passing null takes it back
  // before the object goes away.
  if (def_.rooms.attachLobby) def_.rooms.attachLobby(nullptr);
  // Instance is cleared only by the lobby it points to, so destroying another one leaves it in
  // place.
  if (Instance == this) Instance = nullptr;
}

void MainMenuManager::Start() {
  // A match that paused the game left the time scale at 0.
  if (std::abs(app().timeScale() - 1) > 0.1) app().SetTimeScale(1);
  // A fresh install has no "OpenReffer" yet: it reads 0, so the first lobby start offers the code.
  if (auto* dm = Data(); dm && dm->prefs().GetInt(core::prefkey::kOpenReffer) == 0) {
    Generate_Reffer();
    // Written straight after the offer, so later starts read 1 and skip it.
    // Setting_LeaveGame_ButtonClick wipes the preferences, after which the next lobby start offers
    // the code again.
    dm->prefs().SetInt(core::prefkey::kOpenReffer, 1);
  }
  if (core::SoundManager::Instance) core::SoundManager::Instance->StopAllSound();
  // Seats from the last match must not survive: Tour_Second_BackButtonClick takes a non-empty list
  // to mean that a room is joined and would ask before leaving.
  if (Data()) Data()->joinPlayerDatas.clear();
  UpdateUI();
  // OpenHome does not touch the tab bar, so the highlight is set separately.
  SelectTab("Home");
  OpenHome();
}

void MainMenuManager::BindControls() {
  auto* root = gameObject();
  for (const char* tab : kTabs) {
    // The lambda captures its own std::string, so the click does not depend on the loop variable.
    const std::string name = tab;
    OnClick(root, "bottomPanel/" + name, [this, name] { BottomButtonClick(name); });
  }
  OnClick(root, "homeView/bannerhomeLeftBtn", [this] { Home_Banner_Left_ButtonClick(); });
  OnClick(root, "homeView/bannerhomeRightBtn", [this] { Home_Banner_Right_ButtonClick(); });
  if (auto* games = root->Find("homeView/GameButtonClick"))
    for (std::size_t i = 0; i < games->childCount(); ++i) {
      // The child's name in the layout is the game type itself. It travels through GameButtonClick
      // into DataManager's gameType, where it filters the tournaments, becomes the screen title
      // and later names the scene to load.
      const std::string type = games->GetChild(i)->name();
      OnClick(games, type, [this, type] { GameButtonClick(type); });
    }
  OnClick(root, "header/Top_Wallet_ButtonClick", [this] { Top_Wallet_ButtonClick(); });
  OnClick(root, "header/Top_Notification_ButtonClick", [this] {
    ButtonClick();
    engine::Log().Line("Notification Button Click");
    OpenNamed("Notifications", "Notifications");
  });
  OnClick(root, "header/Top_Winner_ButtonClick", [this] {
    ButtonClick();
    OpenNamed("Leaderboard", "Leaderboard");
  });
  OnClick(root, "header/Top_Edit_Account", [this] {
    ButtonClick();
    OpenNamed("Profile", "Profile");
  });
  OnClick(root, "homeView/RefreshButtonClick", [this] { RefreshButtonClick(); });
  OnClick(root, "referralObj/Refer_Whatsapp_ButtonClick", [this] { Refer_Whatsapp_ButtonClick(); });
  OnClick(root, "referralObj/Refer_ShareVia_ButtonClick", [this] { Refer_ShareVia_ButtonClick(); });
  OnClick(root, "accountPanel/Account_Setting_ButtonClick", [this] { Account_Setting_ButtonClick(); });
  OnClick(root, "accountPanel/Account_AddCash_ButtonClick", [this] { Account_AddCash_ButtonClick(); });
  OnClick(root, "accountPanel/Account_AllTran_ButtonClick", [this] { Account_AllTran_ButtonClick(); });
  OnClick(root, "accountPanel/Account_Withdraw_ButtonClick", [this] { Account_Withdraw_ButtonClick(); });
  OnClick(root, "settingPanel/Setting_Back_ButtonClick", [this] { Setting_Back_ButtonClick(); });
  OnClick(root, "settingPanel/Setting_LeaveGame_ButtonClick", [this] { Setting_LeaveGame_ButtonClick(); });
  OnClick(root, "tournamentSecondObj/Tour_Second_BackButtonClick", [this] { Tour_Second_BackButtonClick(); });
  OnClick(root, "tournamentSecondObj/tourRightBtn", [this] { Second_Tournament_Right_ButtonClick(); });
  OnClick(root, "tournamentSecondObj/tourLeftBtn", [this] { Second_Tournament_Left_ButtonClick(); });
  BindModeControls();
  BindSettingControls();
}

// --- Header, tabs, wallet ---

void MainMenuManager::Getdata() {
  engine::Log().Line("Enter The Get Data");
  record_.GetPlayerdata();
}

// Draws the header from the player data held at this moment and ends with the account panel, so
// one call brings both up to date. It sends no request.
void MainMenuManager::TopBarDataSet() {
  auto* dm = Data();
  if (dm == nullptr) return;
  auto* root = gameObject();
  const std::string picture = dm->prefs().GetString(core::prefkey::kProfileURL);
  if (auto* img = Part<engine::ui::Image>(root, "header/profileTopImg")) {
    dm->profileTopImg = img;
    // Remembered once, before LoadProfileImage is first given this image, so that the layout's own
    // picture can be put back later.
    if (!builtInPicture_) builtInPicture_ = img->sprite;
    // A chosen avatar shows even without an account picture; giving it up shows the built-in one.
    if (picture.empty() && !dm->selectedAvatarSprite) img->sprite = builtInPicture_;
    else dm->LoadProfileImage(picture, img);
  }
  engine::Log().Line("Profile picture: ", picture);
  const auto& p = dm->playerData;
  SetText(root, "header/loudLearTopTxt",
          p.firstName.empty() ? dm->GetDefaultPlayerName() : p.firstName + " " + p.lastName);
  SetText(root, "header/accountTopTxt", p.email);
  // An empty balance leaves the last shown amount in the header instead of blanking it.
  if (!p.balance.empty()) SetText(root, "header/Top_Wallet_ButtonClick/balanceTopTxt", p.balance);
  UpdateAccountBalance();
}

void MainMenuManager::UpdateAccountBalance() {
  auto* dm = Data();
  if (dm == nullptr) return;
  auto* root = gameObject();
  const auto& p = dm->playerData;
  SetText(root, "accountPanel/accountTotalBalanceTxt", RupeeText(p.balance));
  SetText(root, "accountPanel/accountDepositTxt", RupeeText(p.deposit));
  SetText(root, "accountPanel/accountWinningsTxt", RupeeText(p.winings));
  SetText(root, "accountPanel/accountBonusTxt", RupeeText(p.bonus));
  // Premium members can always press withdraw; others need winnings of at least the minimum. With
  // a minimum of 100, "100" enables the button and "99.5" does not. An unreadable amount counts as
  // 0.
  if (auto* b = Part<engine::ui::Button>(root, "accountPanel/Account_Withdraw_ButtonClick"))
    b->interactable = dm->isPremiumMember || Amount(p.winings) >= dm->minimumWithdrawAmount;
}

// Hides the lobby's standing panels and asks for the notification dot again. Callers show their
// own panel afterwards, since one shown before this call could be hidden by it. The tournament
// screen and the panels opened under parentObj are not covered.
void MainMenuManager::AllPanelOff() {
  GetNotifications();
  auto* root = gameObject();
  for (const char* p : {"accountPanel", "lobbyPanel", "settingPanel", "dailyRewardPanel", "addCashPanel", "referralObj"}) SetActive(root, p, false);
  SetActive(root, "homeView", false);
}

// Coming home fetches the player record, catalogue and banners afresh and rebuilds the recent
// games, so the home view is not left on what an earlier visit loaded. homeView is turned on after
// AllPanelOff, which turns it off.
void MainMenuManager::OpenHome() {
  AllPanelOff();
  SetActive(gameObject(), "homeView", true);
  Getdata();
  GetTournaments();
  GetBanners();
  ManageRecent();
  if (const auto* l = core::LocalizationManager::Instance) currentLanguage = l->selectedLanguage;
}

void MainMenuManager::GetNotifications() {
  auto* dm = Data();
  if (dm == nullptr || !dm->hasBackend()) return;
  dm->backend().Send(core::BackendRequest::Get("/api/v1/notifications/player"), lifetime(),
                     [this](const core::BackendAnswer& a) {
                       if (a.transportError) return;
                       // With false as the last argument a malformed body gives a discarded value
                       // instead of an exception. It is not an array, so the red dot stays as it
                       // was; an empty array turns it off.
                       const auto j = nlohmann::json::parse(a.body, nullptr, false);
                       if (j.is_array()) SetActive(gameObject(), "header/Top_Notification_ButtonClick/notificationRedDot", !j.empty());
                     });
}

void MainMenuManager::SelectTab(const std::string& name) {
  auto* bottom = gameObject()->Find("bottomPanel");
  if (bottom == nullptr) return;
  for (const char* tab : kTabs) {
    auto* t = bottom->FindChild(tab);
    if (t == nullptr) continue;
    const bool on = name == tab;
    // The children are reached by position: 0 and 3 show for the selected tab, 1 for an unselected
    // one, and 2 is the label. A tab with fewer than four children is left alone, and reordering
    // them in the layout breaks the highlight.
    if (t->childCount() >= 4) {
      t->GetChild(0)->SetActive(on);
      t->GetChild(1)->SetActive(!on);
      if (auto* label = t->GetChild(2)->GetComponent<engine::ui::Text>())
        label->color = on ? engine::ui::Color{1, 0.8f, 0.2f, 1} : engine::ui::Color{0.8f, 0.8f, 0.85f, 1};
      t->GetChild(3)->SetActive(on);
    }
  }
}

void MainMenuManager::BottomButtonClick(const std::string& tab) {
  ButtonClick();
  BottomMenuButtons(tab);
}

void MainMenuManager::BottomMenuButtons(const std::string& tab) {
  // The highlight moves before the name is checked, so an unknown name leaves no tab selected and
  // ends in the log line below.
  SelectTab(tab);
  if (tab == "Home") {
    OpenHome();
  } else if (tab == "Wallet") {
    AllPanelOff();
    SetActive(gameObject(), "accountPanel", true);
    UpdateAccountBalance();
    if (auto* sound = Part<AccountSoundButton>(gameObject(), "accountPanel/AccountSoundButton")) sound->Refresh();
  } else if (tab == "Rewards") {
    AllPanelOff();
    OpenNamed("DailyReward", tab);
  } else if (tab == "AddCash") {
    OpenAddCashPanel();
  } else if (tab == "Referrals") {
    OpenReferalPanel();
  } else {
    engine::Log().Line("No Button Found");
  }
}

void MainMenuManager::GameButtonClick(const std::string& gameType) {
  ButtonClick();
  // The Master Strike tile opens its single-player screen; it has no tournaments.
  if (gameType == "MasterStrike") {
    app().LoadScene(gameType);
    return;
  }
  // Must be set before the screen opens: OpenSecondTournament and GenerateTournamentSecond read it
  // for the seat count, the title and the choice of cards.
  if (Data()) Data()->gameType = gameType;
  OpenSecondTournament();
}

void MainMenuManager::ManageRecent() {
  auto* dm = Data();
  if (dm == nullptr) return;
  auto* root = gameObject();
  std::string slots[4] = {dm->GetRecent1(), dm->GetRecent2(), dm->GetRecent3(), dm->GetRecent4()};
  // The setters stand in the same order as the getters above, so index k means the same slot in
  // both arrays.
  void (core::DataManager::*setters[4])(const std::string&) = {&core::DataManager::SetRecent1, &core::DataManager::SetRecent2,
                                                                &core::DataManager::SetRecent3, &core::DataManager::SetRecent4};
  for (int k = 0; k < 4; ++k)
    if (slots[k].empty()) {
      // An empty slot is written back as kNone, so from here on there is a single value for "no
      // game" to compare with.
      slots[k] = core::prefkey::kNone;
      (dm->*setters[k])(slots[k]);
    }
  // The first slot alone decides whether the strip appears; the others only decide about their own
  // button.
  const bool any = slots[0] != core::prefkey::kNone;
  SetActive(root, "homeView/recentObjs", any);
  if (!any) return;
  for (int k = 0; k < 4; ++k) {
    const std::string path = "homeView/recentObjs/recentBtn" + std::to_string(k + 1);
    const bool shown = slots[k] != core::prefkey::kNone;
    SetActive(root, path, shown);
    if (!shown) continue;
    // Copied so that the click keeps the game's name after slots has gone out of scope.
    const std::string game = slots[k];
    // The game's icon; the label names it too, for games without one.
    if (auto* icon = Part<engine::ui::Image>(root, path)) {
      if (auto sprite = dm->RecentManageFor(game).gameSprite) icon->sprite = std::move(sprite);
    }
    SetText(root, path + "/label", game);
    OnClick(root, path, [this, game] { GameButtonClick(game); });
  }
}

void MainMenuManager::RefreshButtonClick() {
  engine::Log().Line("Refresh function called");
  Getdata();
}

void MainMenuManager::UpdateUICallAPI() {
  Getdata();
  TopBarDataSet();
  if (auto* dm = Data()) SetText(gameObject(), "addCashPanel/balanceTxt", dm->playerData.balance);
  UpdateAccountBalance();
  RefreshAddCashBalances();
}

void MainMenuManager::Account_Setting_ButtonClick() {
  ButtonClick();
  auto* panel = gameObject()->Find("settingPanel");
  if (panel == nullptr) return;
  // The settings panel is part of the layout, not created on demand. It is therefore only listed
  // while open, then hidden and unlisted by Setting_Back_ButtonClick, never destroyed there.
  // std::erase removes every copy, so opening it twice does no harm.
  screenObj.push_back(panel);
  SetActive(panel, "settingError", false);
  panel->SetActive(true);
}

void MainMenuManager::Setting_Back_ButtonClick() {
  ButtonClick();
  auto* panel = gameObject()->Find("settingPanel");
  if (panel == nullptr) return;
  panel->SetActive(false);
  std::erase(screenObj, panel);
}

void MainMenuManager::Setting_LeaveGame_ButtonClick() {
  ButtonClick();
  if (Data()) {
    // Clears all preferences, not just the login, and saves before the scene changes, so the
    // splash screen starts from the emptied store.
    Data()->prefs().DeleteAll();
    Data()->prefs().Save();
  }
  app().LoadScene(kSplashScreen);
}

// --- Panels ---

engine::GameObject* MainMenuManager::OpenPanel(const std::string& templateName) {
  // Callers must expect null: it comes back without layouts, before Awake has found parentObj, or
  // when the template cannot be built.
  if (def_.layouts == nullptr || parentObj == nullptr) return nullptr;
  auto* panel = def_.layouts->Instantiate(templateName, parentObj);
  if (panel == nullptr) {
    engine::Log().Line("panel ", templateName, ": ", def_.layouts->error());
    return nullptr;
  }
  // From here the list holds a raw pointer. Whoever destroys the panel must erase it from
  // screenObj as well, as ClosePanel and the popups' own buttons do.
  screenObj.push_back(panel);
  return panel;
}

void MainMenuManager::ClosePanel(engine::GameObject* panel) {
  if (panel == nullptr) return;
  std::erase(screenObj, panel);
  engine::Destroy(panel);
  // Redrawn because the panel may have changed what the header shows, such as the picture or the
  // balance.
  TopBarDataSet();
}

void CloseLobbyPanel(engine::GameObject* panel) {
  if (auto* menu = MainMenuManager::Instance)
    menu->ClosePanel(panel);
  else
    engine::Destroy(panel);
}

void MainMenuManager::OpenNamed(const std::string& name, const std::string& placeholderTitle) {
  // A name that is registered with an empty function is treated like an unknown one and gets the
  // placeholder. The Rewards tab, for example, asks for "DailyReward" and falls back to a panel
  // titled "Rewards".
  if (auto it = def_.panels.openers.find(name); it != def_.panels.openers.end() && it->second) {
    it->second(*this);
    return;
  }
  OpenPlaceholder(placeholderTitle);
}

engine::GameObject* MainMenuManager::OpenPlaceholder(const std::string& title) {
  auto* panel = OpenPanel("panels/Placeholder");
  if (panel == nullptr) return nullptr;
  // In the player's language when the title is one of the translated texts.
  if (auto* t = panel->Find("title")) core::SetLocalizedText(*t, title);
  OnClick(panel, "BackButtonClick", [this, panel] {
    ButtonClick();
    ClosePanel(panel);
  });
  return panel;
}

// --- Tournaments ---

void MainMenuManager::GetTournaments() {
  // Emptied before anything else, so without a backend or after a failed request the list is empty
  // rather than outdated, and the tournament screen shows its message.
  tournamentData.clear();
  auto* dm = Data();
  if (dm == nullptr || !dm->hasBackend()) return;
  dm->backend().Send(core::BackendRequest::Get("/api/v1/players/tournaments"), lifetime(),
                     [this](const core::BackendAnswer& a) {
                       if (a.transportError) {
                         engine::Log().Line(a.errorText);
                         return;
                       }
                       engine::Log().Line("Tour Data : ", a.body);
                       // The answer only fills the list; the cards are built from it in
                       // GenerateTournamentSecond.
                       tournamentData = ParseTournaments(a.data());
                     });
}

void MainMenuManager::OpenSecondTournament() {
  AllPanelOff();
  auto* root = gameObject();
  SetActive(root, kTourScreen, true);
  SetActive(root, "bottomPanel", false);
  // The index and the row's position belong together: card k is in view when the row stands at -k
  // * kCardStep. Resetting one without the other would make the pager act on a card that is not in
  // view.
  cntMove = 0;
  if (auto* row = root->Find(kCardRow)) row->rect.anchoredPosition.x = 0;
  auto* dm = Data();
  // Snakes and fruit cards seat two as a carrom card does, so their "join" carries "maxp" 2.
  if (dm && (dm->gameType == "Carrom" || dm->gameType == "Snake" || dm->gameType == "Fruit")) {
    // Other games keep lno and the seat count as they are. Ludo takes its seat count from the
    // chosen card when play is pressed.
    lno = 1;
    dm->isTwoPlayer = true;
    dm->maxPlayer = 2;
  }
  // Every game's screen carries its own name: the title never stays on the last game's.
  if (dm && !dm->gameType.empty()) SetText(root, "tournamentSecondObj/tournamentTitle", dm->gameType);
  GenerateTournamentSecond(lno);
  // Has to follow the card building, which counts totalTournament.
  PagerButtons();
}

void MainMenuManager::PagerButtons() {
  auto* root = gameObject();
  // With three cards, index 0 leaves only right active, index 1 both, and index 2 only left, since
  // 2 + 1 is not below 3. With no cards both are off.
  if (auto* l = Part<engine::ui::Button>(root, "tournamentSecondObj/tourLeftBtn")) l->interactable = cntMove != 0;
  if (auto* r = Part<engine::ui::Button>(root, "tournamentSecondObj/tourRightBtn"))
    r->interactable = cntMove + 1 < totalTournament;
}

void MainMenuManager::GenerateTournamentSecond(int m) {
  auto* row = gameObject()->Find(kCardRow);
  if (row == nullptr || def_.layouts == nullptr) return;
  // The index walk relies on Destroy not shortening the child list while the loop runs. The card
  // pointers are dropped on the next line, so none outlives its card.
  for (std::size_t i = 0; i < row->childCount(); ++i) engine::Destroy(row->GetChild(i));
  tour_Datas.clear();
  totalTournament = 0;
  SetText(gameObject(), "tournamentSecondObj/message", "");
  if (tournamentData.empty()) {
    SetText(gameObject(), "tournamentSecondObj/message", "No Tournament Available...");
    return;
  }
  auto* dm = Data();
  const std::string game = dm ? dm->gameType : std::string();
  for (const auto& t : tournamentData) {
    if (!ListedUnder(t, game, m)) continue;
    auto* card = def_.layouts->Instantiate("panels/TourCard", row);
    if (card == nullptr) break;
    // Counts listed cards, not catalogue entries: if entries 0 and 2 match, their cards get 0 and
    // 1. The play button, cntMove and tour_Datas all use this number.
    const int index = static_cast<int>(tour_Datas.size());
    card->SetName("card" + std::to_string(index));
    card->rect.anchoredPosition = {kCardStep * static_cast<float>(index), 0};
    auto* c = card->AddComponent<Tour_Data>();
    c->id = t._id;
    c->betAmount = t.betAmount;
    c->totalWinAmount = t.totalWinAmount;
    c->maxp = t.players;
    c->createDate = t.createdAt;
    c->interval = t.interval;
    c->playTime = c->gameTiming = t.time;
    c->complexity = t.complexity;
    // In modes 2 and 6 the entry's bot flag is ignored, so such a card neither shows the computer
    // tag nor asks for bots when played.
    c->isBot = (t.mode == 2 || t.mode == 6) ? false : t.bot;
    c->bonusAmountDeduction = t.bonusAmountDeduction;
    c->pointValue = t.pointValue;
    c->secondsOfDay = def_.secondsOfDay;
    c->random = def_.random;
    // Asked at call time rather than copied, so a card built earlier still sees the tournament
    // entered since.
    c->enteredId = [] { return Data() ? Data()->tournamentID : std::string(); };
    c->openTournamentLoadScreen = [this] { OpenTournamentLoadScreen(); };
    SetText(card, "titleTxt", t.name);
    // Shows the first prize of the row, not the sum, and an empty amount when no prizes were sent.
    SetText(card, "winningAmount", "\xE2\x82\xB9 " + (t.winnerRow.empty() ? std::string() : t.winnerRow.front()));
    OnClick(card, "Tour_Second_PlayButtonClick", [this, index] { Tour_Second_PlayButtonClick(index); });
    c->PlayerIncrease();
    if (auto players = CardPlayers(dm ? dm->gameType : std::string(), t.players))
      SetText(card, "playerAndWinnerTxt", kCardCaptionPattern, {std::to_string(*players)});
    SetText(card, "timeTxt", MatchLengthText(t.time));
    // The player knows before entering that a computer may take the other seat.
    SetActive(card, "computerTag", c->isBot);
    if (c->isBot) SetText(card, "computerTag", core::InterfaceText("computer_players_join"));
    c->GetDiffMinute();
    // The tournament already entered gets the join button; otherwise a card with a fee gets the
    // simple one and a card with a fee of 0 the free one.
    if (dm && dm->tournamentID == c->id)
      c->JoinButton();
    else
      c->betAmount != 0 ? c->SimpleButton() : c->FreeButtonShow();
    tour_Datas.push_back(c);
    ++totalTournament;
    engine::Log().Line("Tour Bet Amount : ", contract::FloatText(t.betAmount));
  }
  // A game the catalogue holds nothing for says so, as an empty catalogue does.
  if (tour_Datas.empty()) SetText(gameObject(), "tournamentSecondObj/message", "No Tournament Available...");
}

void MainMenuManager::MoveRow() {
  auto* row = gameObject()->Find(kCardRow);
  if (row == nullptr) return;
  // Slides to an absolute place, so quick presses do not add up errors: index 2 gives x = -2 *
  // kCardStep whatever the row's position was. The height is kept.
  engine::ui::Tweens(app()).LocalMove(row, {static_cast<float>(cntMove) * -kCardStep, row->rect.anchoredPosition.y},
                                       scrollSpeed);
  PagerButtons();
  // The card that comes into view refreshes its button, as its state may have changed while
  // another card was shown.
  if (cntMove >= 0 && cntMove < static_cast<int>(tour_Datas.size())) tour_Datas[cntMove]->ButtonReperesent();
}

void MainMenuManager::Second_Tournament_Right_ButtonClick() {
  ButtonClick();
  // The same limit as in PagerButtons, checked again so the index cannot pass the last card even
  // if the click arrives.
  if (cntMove + 1 >= totalTournament) return;
  ++cntMove;
  engine::Log().Line("Right Cnt Move  : ", cntMove, " --- -- ", totalTournament);
  MoveRow();
}

void MainMenuManager::Second_Tournament_Left_ButtonClick() {
  ButtonClick();
  if (cntMove == 0) return;
  --cntMove;
  engine::Log().Line("Left Cnt Move  : ", cntMove);
  MoveRow();
}

void MainMenuManager::Tour_Second_PlayButtonClick(int i) {
  ButtonClick();
  auto* dm = Data();
  if (dm == nullptr || i < 0 || i >= static_cast<int>(tour_Datas.size())) return;
  Tour_Data* card = tour_Datas[i];
  // Holding another tournament leads to the switch popup; pressing play on the one already held
  // goes on.
  if (!dm->tournamentID.empty() && dm->tournamentID != card->id) {
    SetupAlreadyJoinedPopup(i);
    return;
  }
  // Only deposit and winnings pay the fee; the bonus is not counted. A deposit of "30" and
  // winnings of "15" cover a fee of 45, but not 46.
  if (card->betAmount > Amount(dm->playerData.deposit) + Amount(dm->playerData.winings)) {
    LowBalancePanel();
    return;
  }
  // Everything from here to setBots prepares the match and must be in place before joinroom starts
  // the join.
  if (def_.rooms.setPlayTime) def_.rooms.setPlayTime(card->playTime);
  dm->playerNo = 0;
  dm->diceManageCnt = 0;
  dm->match().Enter(card->id, card->betAmount, card->totalWinAmount, card->bonusAmountDeduction);
  if (dm->gameType == "Ludo") {
    // Ludo is played by four or by two: a card for any other number counts as two.
    const bool four = card->maxp == 4;
    dm->isTwoPlayer = !four;
    dm->isFourPlayer = four;
    dm->maxPlayer = dm->numberOfPlayers = four ? 4 : 2;
  }
  if (def_.rooms.setBots) def_.rooms.setBots(card->isBot, card->complexity);
  if (def_.rooms.joinroom) def_.rooms.joinroom();
  card->ButtonReperesent();
}

void MainMenuManager::LowBalancePanel() {
  if (auto* panel = OpenPanel("panels/LowBalance")) panel->AddComponent<LowBalanceErrorPanel>();
}

void MainMenuManager::Tour_Second_BackButtonClick() {
  ButtonClick();
  // With seats filled the player is asked first; otherwise the screen closes at once.
  if (Data() && !Data()->joinPlayerDatas.empty()) {
    LeaveTournamentPopup();
    return;
  }
  Tournament_Back_Main_Leave();
}

void MainMenuManager::Tournament_Back_Main_Leave() {
  // Needed because AllPanelOff, which OpenHome calls, does not hide the tournament screen.
  SetActive(gameObject(), kTourScreen, false);
  SetActive(gameObject(), "bottomPanel", true);
  OpenHome();
}

// The switch path runs this before pressing play on the new card: a tournamentID still held from
// the old one would only bring the popup back.
void MainMenuManager::LeaveTournament() {
  for (auto* c : tour_Datas) c->ResetJoinButton();
  if (auto* dm = Data()) dm->match().ForgetEntry();
}

// The index matters only for switching, so plain leaving passes -1.
void MainMenuManager::LeaveTournamentPopup() { OpenLeavePopup(false, -1); }
void MainMenuManager::SetupAlreadyJoinedPopup(int index) { OpenLeavePopup(true, index); }

void MainMenuManager::OpenLeavePopup(bool switchMode, int index) {
  auto* panel = OpenPanel("panels/LeaveTouramentPanel");
  if (panel == nullptr) return;
  SetActive(panel, "loading", false);
  SetText(panel, "message",
          switchMode ? "You have already joined a tournament. Would you like to leave that and join this one?"
                     : "Are you sure you want to leave this tournament?");
  OnClick(panel, "BackButtonClick", [this, panel] {
    ButtonClick();
    std::erase(screenObj, panel);
    engine::Destroy(panel);
  });
  OnClick(panel, "LeaveButtonClick", [this, panel, switchMode, index] {
    ButtonClick();
    // Unlisted at once, though when switching the popup stays on screen until the wait below is
    // over.
    std::erase(screenObj, panel);
    const bool held = def_.rooms.roomid && !def_.rooms.roomid().empty();
    // The refund is asked for while the room is still held, and neither call is made without a
    // room id.
    if (held) {
      if (def_.rooms.userRefund) def_.rooms.userRefund();
      if (def_.rooms.leaveRoom) def_.rooms.leaveRoom();
    }
    if (!switchMode) {
      Tournament_Back_Main_Leave();
      engine::Destroy(panel);
      return;
    }
    LeaveTournament();
    SetActive(panel, "loading", true);
    // The popup waits before entering the new card; the lobby owns the wait so the popup may go.
    Invoke("SwitchTournament", 1.5, [this, panel, index] {
      // The press checks the index against tour_Datas again, so a card list that shrank during the
      // wait is not read past its end.
      Tour_Second_PlayButtonClick(index);
      engine::Destroy(panel);
    });
  });
}

// --- Room closing ---

void MainMenuManager::OpenTournamentLoadScreen() {
  engine::Log().Line("Tournament load is called");
  auto* dm = Data();
  if (dm == nullptr) return;
  const auto& rooms = def_.rooms;
  // Compares the seats needed with those taken. With 4 needed, 4 taken starts the game; 1 taken
  // starts it with computer players filling up to 4 if they are available, and otherwise refunds
  // the lone player.
  const int r = GetRequiredPlayers(dm->gameType, dm->numberOfPlayers);
  const int n = static_cast<int>(dm->joinPlayerDatas.size());
  // startGame below reads the first seat, so an empty list has to stop here.
  if (n == 0) return;
  const bool bots = rooms.isBotAvalible && rooms.isBotAvalible();
  auto startGame = [&] {
    if (rooms.startGameBot) rooms.startGameBot(rooms.roomid ? rooms.roomid() : std::string(), dm->joinPlayerDatas.front().lobbyId);
  };
  if (n == r) {
    startGame();
    GenerateLoadingPanel(bots);
  } else if (bots) {
    startGame();
    if (rooms.completeRoom) rooms.completeRoom(r);
    if (rooms.setConnectBot) rooms.setConnectBot(true);
    GenerateLoadingPanel(bots);
  } else if (n == 1) {
    engine::Log().Line("User Refund Enter");
    RefundAndForget();
  }
}

// Callers must have checked Data() first, as it is used here unchecked. The refund comes before
// the match and the room are dropped, while both can still be referred to.
void MainMenuManager::RefundAndForget() {
  auto* dm = Data();
  if (def_.rooms.userRefund) def_.rooms.userRefund();
  dm->match().LeaveTournament();
  if (def_.rooms.forgetRoom) def_.rooms.forgetRoom();
  TournamentErrorPanel();
}

void MainMenuManager::Tournament_Load_Screen_Error() {
  if (Data()) RefundAndForget();
}

void MainMenuManager::TournamentErrorPanel() {
  auto* panel = OpenPanel("panels/TournamentError");
  if (panel == nullptr) return;
  OnClick(panel, "BackButtonClick", [this, panel] {
    ButtonClick();
    std::erase(screenObj, panel);
    // The card in view redraws its button, because the entry it showed has just been given up.
    PlayButtonShowErrorAfter();
    engine::Destroy(panel);
  });
}

void MainMenuManager::PlayButtonShowErrorAfter() {
  if (cntMove >= 0 && cntMove < static_cast<int>(tour_Datas.size())) tour_Datas[cntMove]->ButtonReperesent();
}

void MainMenuManager::Leave_Main() {
  auto* dm = Data();
  if (dm == nullptr) return;
  const std::string me = dm->prefs().GetString(core::prefkey::kPlayerId);
  // Keeps only the seat with the stored player id. If there is none the list ends up empty and no
  // seat is renumbered.
  std::erase_if(dm->joinPlayerDatas, [&](const core::JoinPlayerData& d) { return d.userId != me; });
  // Our seat becomes seat 1 on both sides of the record: a second seat left alone would
  // otherwise show its names the wrong way round once a computer player joins it.
  if (dm->joinPlayerDatas.size() == 1) {
    dm->joinPlayerDatas.front().playerNo = 1;
    dm->playerNo = 1;
  }
}

void MainMenuManager::GenerateLoadingPanel(bool botsAllowed) {
  if (TournamentLoadPanel::Instance != nullptr || def_.layouts == nullptr || parentObj == nullptr) {
    // There is one waiting panel at a time: a second call only updates whether computer players
    // are allowed.
    if (TournamentLoadPanel::Instance) TournamentLoadPanel::Instance->isTournamentLoadAvaliable = botsAllowed;
    return;
  }
  auto* panel = def_.layouts->Instantiate("panels/TournamentLoadPanel", parentObj);
  if (panel == nullptr) return;
  auto* room = panel->AddComponent<TournamentLoadPanel>();
  room->isTournamentLoadAvaliable = botsAllowed;
}

engine::Routine MainMenuManager::LoadScene() {
  co_await engine::NextFrame{};
  auto* dm = Data();
  if (dm == nullptr) co_return;
  if (dm->joinPlayerDatas.size() == 1 && TournamentLoadPanel::Instance != nullptr) {
    // A player still alone needs a computer opponent. If none can be seated, the entry is
    // refunded, the waiting panel removed and no match scene loaded.
    if (!TournamentLoadPanel::Instance->SecondPlayerEnterBot()) {
      Tournament_Load_Screen_Error();
      // Looked up again, since the error handling just above ran in between.
      if (TournamentLoadPanel::Instance) {
        std::erase(screenObj, TournamentLoadPanel::Instance->gameObject());
        engine::Destroy(TournamentLoadPanel::Instance->gameObject());
      }
      co_return;
    }
  }
  // The game is appended after a colon, so "abc" becomes "abc:Ludo".
  dm->SetLinkData(dm->GetLinkData() + ":" + dm->gameType);
  auto load = app().LoadSceneAsync(dm->gameType);
  if (!load) {
    engine::Log().Line("No screen named ", dm->gameType);
    co_return;
  }
  // The new scene is held back while it loads. The loop lets it activate once progress reaches
  // 0.9, then keeps yielding a frame at a time until it is done.
  load->allowActivation = false;
  // The name is copied into the callback, so the log line does not depend on gameType staying the
  // same until then.
  load->completed = [name = dm->gameType] { engine::Log().Line("Scene loaded: ", name); };
  while (!load->isDone) {
    if (load->progress >= 0.9f) load->allowActivation = true;
    co_await engine::NextFrame{};
  }
}

}  // namespace lobby

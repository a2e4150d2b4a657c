// The lobby "Main": header, tabs, wallet, tournaments and their entry, room closing.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/PlayerRecord.h"
#include "engine/os/OsServices.h"
#include "engine/runtime/Behaviour.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "lobby/CashFreeManage.h"
#include "lobby/CouponData.h"
#include "lobby/LobbyPanels.h"
#include "lobby/RoomPort.h"

namespace lobby {

class Tour_Data;
class AddCashPanel;

// One catalogue record.
struct TournamentData {
  bool bot = false;
  bool active = false;
  std::string _id, name;
  int mode = 0;
  float betAmount = 0;
  int players = 0, winner = 0;
  std::vector<std::string> winnerRow;
  float totalWinAmount = 0;
  float time = 0;
  int complexity = 0, interval = 0;
  std::string _v, createdAt, updatedAt;
  float bonusAmountDeduction = 0, pointValue = 0;
  std::string gameType;  // "gameType" of the record; empty when the catalogue names no game
};

// No side effects. Whether the tournament screen of `gameType`, showing mode `m`, lists the
// record: a record that names its game is listed under that game only; one that names none
// falls back to its mode.
bool ListedUnder(const TournamentData& t, const std::string& gameType, int m);

// No side effects. Reads the "data" array in order; inactive records are dropped; a record
// whose numeric texts do not read as numbers ends the reading (earlier records stay).
std::vector<TournamentData> ParseTournaments(const nlohmann::json& data);

// No side effects. A reward's "createdAt" (exactly yyyy-MM-ddTHH:mm:ss.fffZ) as "dd-MM-yyyy HH:mm",
// the time as written; nullopt for any other form.
std::optional<std::string> ReferralDateText(const std::string& createdAt);

struct MainMenuDef {
  engine::ui::LayoutLibrary* layouts = nullptr;  // panel templates; required
  engine::OsServices* os = nullptr;              // store page, vibration; null: none
  RoomPort rooms;                                // the real-time side; empty members do nothing
  std::function<int()> secondsOfDay;             // local time of day; null: the device clock
  std::function<int(int, int)> random;           // null: the device's
  LobbyPanels panels;                            // panels of other folders, by name
  std::array<std::string, 4> socialPages;        // Facebook, Instagram, Twitter, Telegram
};

class MainMenuManager : public engine::Behaviour {
 public:
  static inline MainMenuManager* Instance = nullptr;

  explicit MainMenuManager(MainMenuDef def);

  engine::GameObject* parentObj = nullptr;
  std::vector<engine::GameObject*> screenObj;
  std::vector<TournamentData> tournamentData;
  std::vector<Tour_Data*> tour_Datas;
  int totalTournament = 0, cntMove = 0, lno = 1;
  float scrollSpeed = 0.7f;
  static constexpr float kCardStep = 845;
  float popupDuration = 1.5f;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void Getdata();
  void TopBarDataSet();
  void OpenHome();
  void AllPanelOff();
  void BottomButtonClick(const std::string& tab);
  void BottomMenuButtons(const std::string& tab);
  // A game tile: its tournaments; the "MasterStrike" tile loads that screen instead.
  void GameButtonClick(const std::string& gameType);
  void UpdateAccountBalance();
  void ManageRecent();
  void RefreshButtonClick();
  void UpdateUICallAPI();
  void Setting_LeaveGame_ButtonClick();
  void Account_Setting_ButtonClick();
  void Setting_Back_ButtonClick();

  // --- Polls (MainMenuPolls.cpp) ---
  // Fetches the poll list and builds the home view's poll row (lobby start).
  void GetPolls();
  // An empty list hides the poll section; each poll shows "VOTE", or "VOTED" when it is the
  // one this device remembers.
  void BuildPolls(const nlohmann::json& data);
  // Votes when the item reads "VOTE"; nothing otherwise.
  void PollButtonClick(engine::GameObject* item, const std::string& id);
  void PollAdd(engine::GameObject* item, const std::string& id);

  // --- Banners (MainMenuBanners.cpp) ---
  // Banners are kBannerPitch apart in their rows; the arrows and the automatic movement step by it.
  static constexpr float kBannerPitch = 400;
  int totalHomeBannerCnt = 0, cntMoveBanner = 0, gnerateBannerAccountCnt = 0;
  float scrollSpeed1 = 0.7f;
  float banner_Home_StartPosX = 0, banner_Home_StartPosY = 0, banner_Acc_StartPosX = 0, banner_Acc_StartPosY = 0;
  // Fetches the banners and builds the home row ("Load Banner..." meanwhile); OpenHome runs it.
  void GetBanners();
  // The home row from a banner answer ("answered" false: the transfer failed, the message stays),
  // then its automatic movement.
  void BuildHomeBanners(const nlohmann::json& data, bool answered);
  // The referral tab's row: the "GAME" banners; it does not move by itself.
  void GetReferBanners();
  void BuildReferBanners(const nlohmann::json& data);
  // Logs the link; our own links open their screen, web links the system browser, others nothing.
  void BannerClick(const std::string& url);
  void Home_Banner_Left_ButtonClick();
  void Home_Banner_Right_ButtonClick();
  // Starts the home row's cycle for n banners (none for 0 or 1), replacing a running one.
  void GenerateAutoMove_HomeBanner(int n);

  // --- Referral tab (MainMenuReferral.cpp) ---
  // The tab: the total earned and the rewards received.
  void OpenReferalPanel();
  void GetReferralData();
  // Both share the referral message with the store link and the player's own code.
  void Refer_Whatsapp_ButtonClick();
  void Refer_ShareVia_ButtonClick();
  // The referral-code dialog (a fresh install's first lobby).
  void Generate_Reffer();

  // --- Support (MainMenuSupport.cpp) ---
  void OpenHelpCenter();
  // The question list of help category n (1 to 7); any other n an empty, untitled list.
  void GenerateSubHelpCenterPanel(int n);
  void GenerateSubHelpCenterPage(const std::string& title, const std::string& question, const std::string& answer);
  void OpenTicketList();
  void OpenSocialPanel();

  // --- Settings list and account page (MainMenuSettings.cpp) ---
  // Entries 1 to 10 of the settings list; any other number does nothing.
  void Setting_Sub_ButtonClick(int n);
  // The three switches of the settings list show their settings (0 on, 1 off).
  void UpdateUI();
  void ToggleSound();
  void ToggleVibration();
  void ToggleTouchEffect();
  // The store page (DataManager's appLink) in the system browser.
  void Setting_Update_ButtonClick();
  void Account_Help_ButtonClick();
  void GenerateContact();
  void RankButtonClick();
  // Click; opens the language panel.
  void LanguageSelection();
  void Account_Edit_ButtonClick();
  void Account_PlayToUse_ButtonClick();
  // Shows `shown` and hides it again 2.5 s later; no click sound.
  void Account_Bottom_Button(engine::GameObject* shown);
  // The header's ring: the premium one for members, else the ordinary one.
  void ProfileRing(bool premium);
  // The page panel with a title and its text (About Us, Fair Play).
  void GeneratePage(const std::string& title, const std::string& text);
  // "A" and "S" ask for the online count and the winner feed and only log the answers
  // (keyboards of development machines).
  void Update() override;

  // Tournaments.
  void GetTournaments();
  void OpenSecondTournament();
  void GenerateTournamentSecond(int mode);
  void Tour_Second_PlayButtonClick(int index);
  void Second_Tournament_Right_ButtonClick();
  void Second_Tournament_Left_ButtonClick();
  void Tour_Second_BackButtonClick();
  void Tournament_Back_Main_Leave();
  void LeaveTournament();
  void LeaveTournamentPopup();
  void SetupAlreadyJoinedPopup(int index);

  // Schedule and room closing.
  void OpenTournamentLoadScreen();
  void Tournament_Load_Screen_Error();
  void PlayButtonShowErrorAfter();
  void Leave_Main();
  void GenerateLoadingPanel(bool botsAllowed);
  // The waiting room's hand-over: loads the game screen with activation held back.
  engine::Routine LoadScene();

  // Rules pages of the tournament screen.
  int ruleScreenNo = 0;
  void Tour_Second_RuleButtonClick();
  void Rule_Left_ButtonClick();
  void Rule_Right_ButtonClick();
  void Rule_Close_ButtonClick();

  // The mode list: 1, 2 or 3 from the home view's centre buttons.
  void Home_CenterButton_Click(int mode);
  void OpenLobbyPanel(int mode);
  void Lobby_Back_ButtonClick();

  // A short-lived pop-up over the lobby that grows in and goes after popupDuration.
  void ShowSuccessPopup();

  // A plain panel for the parts of the lobby that are not built yet.
  engine::GameObject* OpenPlaceholder(const std::string& title);
  // Opens the panel registered under `name` (def().panels), else the placeholder titled so.
  void OpenNamed(const std::string& name, const std::string& placeholderTitle);
  // Opens a template under parentObj and lists it in screenObj.
  engine::GameObject* OpenPanel(const std::string& templateName);
  void ClosePanel(engine::GameObject* panel);

  // --- Wallet panels (MainMenuWallet.cpp) ---
  // The transaction history (the wallet tab's button, the settings list's "Transaction History").
  void Account_AllTran_ButtonClick();
  void OpenTransactionsPanel();
  // The KYC panel (the settings list's item 10, the withdrawal prompt's "Edit KYC").
  void OpenKYCPanel();
  // True while the player has a withdrawal "PROCESSING" (the pending check GetTrans).
  bool isWithdraw = false;
  // The pending check: GET the transaction list; a transfer failure changes nothing.
  void GetTrans();
  // The wallet tab's Withdraw: the profile and KYC prompts, else the withdraw panel.
  void Account_Withdraw_ButtonClick();
  // The settings list's "Withdrawals": the profile prompt, winnings of 25 or more, else its notice.
  void SettingWithdrawals();
  void OpenWithdrawPanel();
  void OpenWithdrawListPanel();
  // message 1 profile, 2 KYC, 0 the prompt's own text.
  void OpenWithdrawError(int message);
  // The profile page (its panel belongs to the profile screens).
  void OpenProfilePage();

  // --- Deposits ---
  PaymentMode selectedPaymentMode = PaymentMode::Cashfree;
  // The active coupons of the catalogue, in answer order (filled once per lobby start).
  std::vector<CouponData> couponDatas;
  void GetCoupons();
  // The header's wallet figure and the wallet tab's Add Cash: the add-cash panel over the lobby.
  void Top_Wallet_ButtonClick();
  void Account_AddCash_ButtonClick();
  void OpenAddCashOverlay();
  // The lobby's add-cash tab (the bottom bar, the low-balance prompt).
  void OpenAddCashPanel();
  // The tab's controller; null before the lobby has one.
  AddCashPanel* AddCashTab() const;
  // Add-cash panels in the overlay list, the tab when none is open.
  std::vector<AddCashPanel*> OpenAddCashPanels() const;
  void RefreshAddCashBalances();
  // The transaction error line of the tab (and of open add-cash panels) for 2 s.
  void ShowTransError(const std::string& text);
  void ShowTransactionProcessingPanel();
  void HideTransactionProcessingPanel();
  void AlreadyDonePaymentButton();
  // A upi: link on a desktop: its QR code with the address beside it.
  void ShowUpiCode(const std::string& address);
  void OpenApplyCouponPanel();
  // The coupon list for the typed amount.
  void GenerateCoupon(float amount);
  void OpenPremiumPanel();

  // --- Language and the settings dialog (MainMenuSettings.cpp) ---
  // The language in force when the home view was last opened.
  std::string currentLanguage;
  // Chooses the interface language directly.
  void SelectLanguage(const std::string& language);
  // Click; opens the settings dialog (shown again when it was only hidden).
  void Open_Setting_Setting_ButtonClick();

  const MainMenuDef& def() const { return def_; }
  // The lobby's record requests; answers are dropped once the lobby has gone.
  core::PlayerRecord& record() { return record_; }

 private:
  void BindControls();
  void BindModeControls();
  void BindSettingControls();
  void LogAnswerOf(const std::string& path);
  void MarkVoted(engine::GameObject* item, const std::string& id);
  int BuildBannerRow(engine::GameObject* row, const nlohmann::json& data, const char* location);
  engine::Routine MoveAutoScreenHomeBanner(int n);
  void HomeBannerArrows();
  void ShareReferral();
  void RuleScreenShow();
  void SelectTab(const std::string& name);
  void GetNotifications();
  void PagerButtons();
  void MoveRow();
  void LowBalancePanel();
  void TournamentErrorPanel();
  void RefundAndForget();
  void OpenLeavePopup(bool switchMode, int index);

  MainMenuDef def_;
  core::PlayerRecord record_;
  engine::SpriteRef builtInPicture_;  // the header picture as the layout has it
  std::optional<engine::Vec2> homeRowOrigin_;  // the home banner row's place in the layout
  engine::Coroutine homeBannerCycle_;
  std::vector<const engine::GameObject*> votedItems_;  // poll items of the column that read "VOTED"
};

// A lobby panel's close: out of the lobby's list with the header refreshed, or, with no lobby
// showing, only destroyed.
void CloseLobbyPanel(engine::GameObject* panel);

}  // namespace lobby

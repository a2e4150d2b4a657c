// The one object that lives for the whole run: player record, match context, service
// settings, membership, device preferences, avatars, tap effect, help texts.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Backend.h"

#include "core/DateTime.h"
#include "core/HelpClass.h"
#include "core/ImageSlot.h"
#include "core/JoinPlayerData.h"
#include "core/MatchContext.h"
#include "core/PlayerData.h"
#include "core/RecentManage.h"
#include "engine/gfx/Sprite.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/SingleInstance.h"
#include "engine/store/PreferenceStore.h"
#include "engine/ui/Image.h"

namespace core {

// What DataManager needs from the program; given when it is created.
struct DataManagerDef {
  engine::PreferenceStore* prefs = nullptr;  // required; outlives the DataManager
  engine::HttpClient* http = nullptr;        // outlives the DataManager; null: no backend
  std::string url;                           // backend base address, no trailing slash
  std::string profilePictureBase;            // the asset host's profile-picture folder
  std::filesystem::path avatarFolder;        // the resource folder "Avatar"; empty: no avatars
  // Makes one copy of the tap effect as a root of the current screen; null: a plain
  // object named "tapParticles".
  std::function<engine::GameObject*(engine::App&)> tapParticles;
  std::function<int(int lo, int hi)> random;  // whole number lo..hi; null: the device's
  // Reads one picture file; null when it is not a picture. Null: the file is decoded
  // as PNG/JPEG.
  std::function<engine::SpriteRef(const std::filesystem::path&)> loadPicture;
  // The program's match context; outlives the DataManager. Null: the DataManager keeps its own.
  MatchContext* match = nullptr;
};


class DataManager : private MatchContextHolder, public engine::SingleInstance<DataManager> {
 public:
  explicit DataManager(DataManagerDef def);

  // Seconds a tap effect stays on screen.
  static constexpr double kTapEffectSeconds = 2.0;
  // Name of the resource folder with the avatar pictures.
  static constexpr const char* avatarFolderPath = "Avatar";

  // --- Backend and pages ---
  std::string url;
  std::string terms, privacyPolicy;

  // --- Player record (never replaced, only its fields overwritten) ---
  PlayerData playerData;

  // --- Tournament / match context ---
  // The room's match context, and its fields under the names the rest of the code reads. The
  // money is held in paise and changes only through the context's calls.
  MatchContext& match() { return *match_; }
  const MatchContext& match() const { return *match_; }
  std::string& tournamentID;
  const RupeeView tourEntryMoney;
  const RupeeView winAmount;
  const RupeeView tourBonuseCutAmount;
  float refundDebitAmount = 0, refundBonusAmount = 0;
  std::string gameType;
  int playerNo = 0;
  bool isTwoPlayer = false, isFourPlayer = false;
  int maxPlayer = 0, numberOfPlayers = 0;
  std::vector<JoinPlayerData>& joinPlayerDatas;
  int diceManageCnt = 0;
  bool isDiceClick = false, isTimeAuto = false;
  int modeType = 0;

  // --- Membership (UpdateMembershipStatus) ---
  bool isPremiumMember = false;
  std::string membershipType;
  DateTime membershipExpireDate = MinDateTime();

  // --- Service settings ---
  float minimumWithdrawAmount = 10;
  float adminPercentage = 0;
  std::string appVersion, appLink;
  std::string cashFreeId;

  // --- Pictures, effect, build-time content ---
  std::vector<engine::SpriteRef> avatars;
  engine::SpriteRef selectedAvatarSprite;
  ImageSlot profileTopImg;  // the lobby top bar's picture slot (set by the lobby)
  std::vector<RecentManage> recentManages;
  std::vector<HelpClass> generalAccount_help, gamePlay_help, bonusPromotion_help, deposit_help,
      withdrawls_help, vipMembership_help, carron_help;
  std::string aboutUsValue2, pasaFairValue1;
  int thisMonthDays = 0;

  void Awake() override;
  void Start() override;
  void Update() override;

  // --- Preference accessors (read / write the keys of the same meaning) ---
  int GetSound() const;
  void SetSound(int value);
  int GetVibration() const;
  void SetVibration(int value);
  int GetTouchEffect() const;
  void SetTouchEffect(int value);
  int GetAvatarValue() const;
  void SetAvatarValue(int value);
  int GetBankValue() const;
  void SetBankValue(int value);
  int GetPlayedGame() const;
  void SetPlayedGame(int value);
  float GetWonMoneyGame() const;
  void SetWonMoneyGame(float value);
  std::string GetLoginValue() const;
  void SetLoginValue(const std::string& value);
  int GetLoginEmail() const;
  void SetLoginEmail(int value);
  std::string GetPollData() const;
  void SetPollData(const std::string& value);
  // All four use the one key "Date" + day.
  int GetDayValue(int day) const;
  int GetDayRewardValue(int day) const;
  void SetDayValue(int day, int value);
  void SetDayRewardValue(int day, int value);
  std::string GetDefaultPlayerName() const;
  void SetDefaultPlayerName(const std::string& value);
  std::string GetRecent1() const;
  std::string GetRecent2() const;
  std::string GetRecent3() const;
  std::string GetRecent4() const;
  void SetRecent1(const std::string& value);
  void SetRecent2(const std::string& value);
  void SetRecent3(const std::string& value);
  void SetRecent4(const std::string& value);
  // The launch history, "none" on a fresh install.
  std::string GetLinkData() const;
  // Stores the history and, when it has two parts or more, the four recent games.
  void SetLinkData(const std::string& history);
  // True when "token" is neither absent nor empty.
  bool IsTokenAvailable() const;

  // --- Record rules ---
  // Derives isPremiumMember, membershipType and membershipExpireDate from playerData.
  void UpdateMembershipStatus();
  // Makes "Default_User_Name" once, for a player without a first name.
  void EnsureDefaultName();

  // --- Avatars ---
  // LoadAvatars, then the stored selection (when not -1). Runs once at Start.
  void LoadProfile();
  // avatars := every picture of the avatar folder in name order; none when it is missing.
  void LoadAvatars();
  // -1: the "ProfileURL" picture into the top bar's slot; a valid index: that avatar;
  // anything else: no avatar.
  void LoadSelectedAvatarSprite(int index);
  void SetSelectedAvatarSprite(engine::SpriteRef sprite) { selectedAvatarSprite = std::move(sprite); }
  engine::SpriteRef GetSelectedAvatarSprite() const { return selectedAvatarSprite; }

  // --- Pictures ---
  // A picture at the service's profile-picture folder is always downloaded; any other
  // address shows the chosen avatar at once when there is one, else is downloaded.
  void LoadProfileImage(const std::string& address, engine::ui::Image* slot);
  // Downloads the picture into slot: whole picture, centred pivot, opaque white tint.
  // A failure leaves the slot as it was; a slot gone meanwhile is left alone.
  void GetImages(const std::string& address, engine::ui::Image* slot);
  // Reads one picture file from the device; null when it is not a picture. Main thread.
  engine::SpriteRef LoadPictureFile(const std::filesystem::path& file) const { return def_.loadPicture(file); }

  // --- Build-time content ---
  // The game's record by name; an empty record when the name is not listed.
  RecentManage RecentManageFor(const std::string& name) const;

  // --- Room seats ---
  // Appends a seat record unless one with this id exists. The local player's own record
  // charges the entry fee (MainMenuMoneyCut) as it is added: the only place a fee is taken.
  void AddRoomUser(const std::string& userId, const std::string& userName, const std::string& lobbyId,
                   const std::string& balance, int seat, int avatar, const std::string& picture);
  // No side effects. True when no seat record has this id.
  bool CheckRoomUser(const std::string& userId) const;
  // No side effects. The signed-in player's id with its double quotes removed.
  std::string LocalPlayerId() const;
  // The real-time channel's current room: the game id of money movements (set by the channel).
  std::function<std::string()> currentRoomId;

  // --- Game money (each call starts its request with the wait overlay and returns at once) ---
  // Entry fee of the current tournament under the game's note name; sets the refund split.
  void JoinMoneyCut(const std::string& name);
  // Gives back the last entry's split: main part first, then the bonus part.
  void UserRefund(const std::string& name);
  void DebitAmount(const std::string& amount, const std::string& gameId, const std::string& note,
                   const std::string& logType);
  void BonusDebitAmount(const std::string& amount, const std::string& gameId, const std::string& note,
                        const std::string& logType);
  // onAnswer (optional) sees the service's answer.
  void BonusDebitAmount_Credit(const std::string& amount, const std::string& note, const std::string& logType,
                               std::function<void(const BackendAnswer&)> onAnswer = {});
  // The log type is not sent: a reverse always books "refund".
  void RefundAmount(const std::string& amount, const std::string& gameId, const std::string& note,
                    const std::string& logType = "refund");
  void AddAmount(float amount, const std::string& roomId, const std::string& note, const std::string& logType,
                 float commission, const std::string& gameStatus);
  void SendLeaderBoardData(const std::string& playerId, float amountWon, const std::string& tournamentId,
                           int winner, const std::string& gameId, const std::string& note,
                           const std::string& players, const std::string& status);

  // --- Version check ---
  // Without a token only logs. Otherwise fetches the version list in the background, sets
  // appVersion and appLink and asks the connectivity watcher to compare. Defined with the
  // watcher (library vantrelo_backend), which whoever calls it links. Main thread.
  void GetVersionUpdateAsync();

  // The request layer; only when the def gave an HTTP client (asserts otherwise).
  Backend& backend();
  bool hasBackend() const { return backend_.has_value(); }

  // The preference store behind every accessor.
  engine::PreferenceStore& prefs() const { return *prefs_; }
  const DataManagerDef& def() const { return def_; }

 private:
  void ShowTapEffect(engine::Vec2 world);
  // A movement request under the wait overlay; onAnswer (optional) sees the answer.
  void SendMovement(const BackendRequest& request, std::function<void(const BackendAnswer&)> onAnswer = {});
  std::string RoomId() const { return currentRoomId ? currentRoomId() : std::string(); }

  DataManagerDef def_;
  engine::PreferenceStore* prefs_;
  std::optional<Backend> backend_;
};

}  // namespace core

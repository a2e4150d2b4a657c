// DataManager: preferences, record rules, avatars and the tap effect.
#include "core/DataManager.h"

#include <algorithm>
#include <cassert>
#include <fstream>
#include <iterator>
#include <system_error>

#include "core/DefaultName.h"
#include "core/Membership.h"
#include "core/PrefKeys.h"
#include "core/RecentGames.h"
#include "engine/log/DebugLog.h"
#include "engine/net/http/PictureDecoder.h"
#include "engine/runtime/App.h"

namespace core {

using namespace prefkey;

namespace {
// Holds the player's state between screens: typed access to preferences, avatars read from a
// folder, pictures fetched into image slots, and the tap effect. Start loads the avatars and then
// the selected one, which LoadProfileImage later prefers over a download for addresses outside the
// profile picture base. Callbacks that finish late, such as a picture arriving or a tap effect
// ending, check a lifetime token before they touch an object that may have gone with its screen.
engine::SpriteRef ReadPictureFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return nullptr;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return engine::DecodePicture(bytes, file.filename().string());
}
}  // namespace

// MatchContextHolder is a base and so is built first; the member initializers already read match_.
// Without an HTTP client backend_ stays empty: picture requests then do nothing, and backend()
// must not be called.
DataManager::DataManager(DataManagerDef def)
    : MatchContextHolder(def.match),
      tournamentID(match_->tournamentId),
      tourEntryMoney(*match_, &MatchContext::entryPaise),
      winAmount(*match_, &MatchContext::prizePaise),
      tourBonuseCutAmount(*match_, &MatchContext::bonusCutPaise),
      joinPlayerDatas(match_->seats),
      def_(std::move(def)),
      prefs_(def_.prefs) {
  assert(prefs_ != nullptr);
  url = def_.url;
  // Gives loadPicture a value in every case, so LoadAvatars can call it without a check.
  if (!def_.loadPicture) def_.loadPicture = &ReadPictureFile;
  // The backend is built from url and the preferences, so this has to follow the assignment of url
  // above.
  if (def_.http != nullptr) backend_.emplace(*def_.http, url, *prefs_);
}

Backend& DataManager::backend() {
  assert(backend_.has_value());
  // url is a public field; requests always follow its current value.
  if (backend_->url() != url) backend_->SetUrl(url);
  return *backend_;
}

void DataManager::Awake() {
  // A copy that cannot claim the instance sets up nothing further.
  if (!Claim()) return;
  thisMonthDays = kCalendarDays;
}

void DataManager::Start() { LoadProfile(); }

void DataManager::Update() {
  const engine::Input& input = app().input();
  // The touch preference works in reverse: 0, which is also the default, shows the effect, and
  // another value turns it off.
  if (input.PrimaryDown() && app().sceneName() != "Archery" && GetTouchEffect() == 0) {
    ShowTapEffect(input.worldPosition());
  }
}

void DataManager::ShowTapEffect(engine::Vec2 world) {
  engine::GameObject* copy =
      def_.tapParticles ? def_.tapParticles(app()) : app().CreateObject("tapParticles");
  // The maker may return null; nothing is shown then and no removal is scheduled.
  if (copy == nullptr) return;
  copy->rect.anchoredPosition = world;
  copy->rect.rotation = 0;
  // The copy may already have gone with its screen; only a live one is removed.
  Invoke("RemoveTapEffect", kTapEffectSeconds, [copy, alive = copy->lifetime().Token()] {
    auto token = alive.lock();
    if (token && *token) engine::Destroy(copy);
  });
}

// --- Preferences ---

int DataManager::GetSound() const { return prefs_->GetInt(kSoundValue, 0); }
// SoundManager reads the setting at every use and is silent at 1, so the default of 0 means sound
// on.
void DataManager::SetSound(int value) { prefs_->SetInt(kSoundValue, value); }
int DataManager::GetVibration() const { return prefs_->GetInt(kVibrationValue, 0); }
void DataManager::SetVibration(int value) { prefs_->SetInt(kVibrationValue, value); }
int DataManager::GetTouchEffect() const { return prefs_->GetInt(kTouchValue, 0); }
void DataManager::SetTouchEffect(int value) { prefs_->SetInt(kTouchValue, value); }
int DataManager::GetAvatarValue() const { return prefs_->GetInt(kAvatarValue, 0); }
void DataManager::SetAvatarValue(int value) { prefs_->SetInt(kAvatarValue, value); }
int DataManager::GetBankValue() const { return prefs_->GetInt(kAddedBankValue, 0); }
void DataManager::SetBankValue(int value) { prefs_->SetInt(kAddedBankValue, value); }
int DataManager::GetPlayedGame() const { return prefs_->GetInt(kPlayedGame, 0); }
void DataManager::SetPlayedGame(int value) { prefs_->SetInt(kPlayedGame, value); }
float DataManager::GetWonMoneyGame() const { return prefs_->GetFloat(kWonPlayedGame, 0.0f); }
void DataManager::SetWonMoneyGame(float value) { prefs_->SetFloat(kWonPlayedGame, value); }
std::string DataManager::GetLoginValue() const { return prefs_->GetString(kLoginValue, "N"); }
void DataManager::SetLoginValue(const std::string& value) { prefs_->SetString(kLoginValue, value); }
int DataManager::GetLoginEmail() const { return prefs_->GetInt(kLoginEmailCheck, 0); }
void DataManager::SetLoginEmail(int value) { prefs_->SetInt(kLoginEmailCheck, value); }
std::string DataManager::GetPollData() const { return prefs_->GetString(kPolldId, kNone); }
void DataManager::SetPollData(const std::string& value) { prefs_->SetString(kPolldId, value); }
int DataManager::GetDayValue(int day) const { return prefs_->GetInt(DayKey(day), 0); }
int DataManager::GetDayRewardValue(int day) const { return prefs_->GetInt(DayKey(day), 0); }
void DataManager::SetDayValue(int day, int value) { prefs_->SetInt(DayKey(day), value); }
void DataManager::SetDayRewardValue(int day, int value) { prefs_->SetInt(DayKey(day), value); }
std::string DataManager::GetDefaultPlayerName() const { return prefs_->GetString(kDefaultUserName); }
void DataManager::SetDefaultPlayerName(const std::string& value) {
  prefs_->SetString(kDefaultUserName, value);
}
std::string DataManager::GetRecent1() const { return prefs_->GetString(kGameNameRecent1, kNone); }
std::string DataManager::GetRecent2() const { return prefs_->GetString(kGameNameRecent2, kNone); }
std::string DataManager::GetRecent3() const { return prefs_->GetString(kGameNameRecent3, kNone); }
std::string DataManager::GetRecent4() const { return prefs_->GetString(kGameNameRecent4, kNone); }
void DataManager::SetRecent1(const std::string& value) { prefs_->SetString(kGameNameRecent1, value); }
void DataManager::SetRecent2(const std::string& value) { prefs_->SetString(kGameNameRecent2, value); }
void DataManager::SetRecent3(const std::string& value) { prefs_->SetString(kGameNameRecent3, value); }
void DataManager::SetRecent4(const std::string& value) { prefs_->SetString(kGameNameRecent4, value); }
std::string DataManager::GetLinkData() const { return prefs_->GetString(kGameGetLinkData, kNone); }

void DataManager::SetLinkData(const std::string& history) {
  // The history is stored even when it yields no slots. "none:Carrom:Snake" sets them to "Snake",
  // "Carrom", "none", "none", while "none" alone has a single part and leaves them as they were.
  prefs_->SetString(kGameGetLinkData, history);
  auto recent = RecentGamesFromHistory(history);
  if (!recent) return;
  SetRecent1((*recent)[0]);
  SetRecent2((*recent)[1]);
  SetRecent3((*recent)[2]);
  SetRecent4((*recent)[3]);
}

bool DataManager::IsTokenAvailable() const {
  // A token stored as an empty string counts as absent.
  return prefs_->HasKey(kToken) && !prefs_->GetString(kToken).empty();
}

// --- Record rules ---

void DataManager::UpdateMembershipStatus() {
  // The three fields are a snapshot of playerData, so this has to run again after the membership
  // data in the record changes.
  MembershipStatus status = MembershipOf(playerData);
  isPremiumMember = status.isPremiumMember;
  membershipType = std::move(status.membershipType);
  membershipExpireDate = status.membershipExpireDate;
}

void DataManager::EnsureDefaultName() {
  // The core:: qualifier selects the free function; unqualified, the name would find this method
  // instead.
  core::EnsureDefaultName(*prefs_, playerData, def_.random ? def_.random : DeviceRandom());
}

// --- Avatars ---

void DataManager::LoadProfile() {
  // Avatars come first, because the stored index points into that list.
  LoadAvatars();
  const int index = prefs_->GetInt(kSelectedAvatarIndex, -1);
  // -1 means no avatar was stored. It is kept out here because LoadSelectedAvatarSprite(-1) would
  // start a download of the stored profile address instead.
  if (index != -1) LoadSelectedAvatarSprite(index);
}

void DataManager::LoadAvatars() {
  // Cleared before the folder test, so without a folder the list ends up empty rather than stale.
  avatars.clear();
  if (def_.avatarFolder.empty()) return;
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  // The error_code overloads keep a missing or unreadable folder from throwing; the error ends the
  // loop instead, and the files found so far are used.
  for (std::filesystem::directory_iterator it(def_.avatarFolder, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (it->is_regular_file(ec)) files.push_back(it->path());
  }
  // The folder's order is the name order: it defines the avatar numbers.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    // A picture that does not load takes no number, so the later ones move down: if the second of
    // three files fails, the third becomes avatar 1.
    if (engine::SpriteRef picture = def_.loadPicture(file)) avatars.push_back(std::move(picture));
  }
}

void DataManager::LoadSelectedAvatarSprite(int index) {
  if (index == -1) {
    GetImages(prefs_->GetString(kProfileURL), profileTopImg.get());
    return;
  }
  // An index outside the list, say 12 with 8 avatars loaded, clears the sprite instead of keeping
  // the previous one. LoadProfileImage then fetches the address.
  if (index >= 0 && static_cast<std::size_t>(index) < avatars.size()) {
    selectedAvatarSprite = avatars[static_cast<std::size_t>(index)];
  } else {
    selectedAvatarSprite = nullptr;
  }
}

// --- Pictures ---

void DataManager::LoadProfileImage(const std::string& address, engine::ui::Image* slot) {
  if (slot == nullptr) return;
  // The test for an empty base is needed because every string starts with the empty string;
  // without it, an unset base would match all addresses and the selected avatar would not be used.
  const bool atService =
      !def_.profilePictureBase.empty() && address.starts_with(def_.profilePictureBase);
  if (!atService && selectedAvatarSprite) {
    slot->sprite = selectedAvatarSprite;
    return;
  }
  GetImages(address, slot);
}

void DataManager::GetImages(const std::string& address, engine::ui::Image* slot) {
  // With no slot or no HTTP client, nothing is requested and the slot keeps what it shows.
  if (slot == nullptr || !backend_) return;
  engine::GameObject* node = slot->gameObject();
  // Two lifetimes matter here: the request belongs to this object, while the slot belongs to a
  // screen that may close before the answer. slot is a plain pointer, so its node's token must be
  // checked before it is used.
  backend_->GetPicture(address, lifetime(),
                       [slot, nodeAlive = node->lifetime().Token()](const engine::SpriteRef& picture) {
                         auto alive = nodeAlive.lock();
                         // A failed request arrives as a null picture and leaves the slot
                         // unchanged.
                         if (!picture || !alive || !*alive) return;
                         if (picture->pivotX == 0.5f && picture->pivotY == 0.5f) {
                           slot->sprite = picture;
                         } else {
                           // The picture is held by shared reference and may have other users, so
                           // the pivot is changed on a copy.
                           auto centred = std::make_shared<engine::Sprite>(*picture);
                           centred->pivotX = centred->pivotY = 0.5f;
                           slot->sprite = std::move(centred);
                         }
                         // A tint left over from what the slot showed before would otherwise
                         // colour the picture.
                         slot->tint = engine::ui::kWhite;
                       });
}

// Returns a copy of the first entry with this name; an unknown name gives an empty name and no
// sprite, so callers should test gameSprite.
RecentManage DataManager::RecentManageFor(const std::string& name) const {
  for (const RecentManage& game : recentManages) {
    if (game.gameName == name) return game;
  }
  return {};
}

}  // namespace core

// The fruit match: clock, scores, messages, the computer's score, the field and the result.
#include "fruit/FruitGameManager.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "contract/FruitMessages.h"
#include "core/ClockText.h"
#include "core/DataManager.h"
#include "core/JoinPlayerData.h"
#include "core/NameText.h"
#include "core/SoundManager.h"
#include "engine/log/DebugLog.h"
#include "engine/ui/Layout.h"
#include "fruit/FruitScore.h"
#include "fruit/FruitTrail.h"

namespace fruit {

namespace {

// The layout's reference size; one metre of the field is this many of its units.
constexpr float kLayoutWidth = 720.0f;
constexpr float kLayoutHeight = 1280.0f;
// 720 / 9 = 80 layout units per metre, and 1280 / 80 = 16 metres of height. Change the field's
// size and the layout's together, or the assertion below stops the build.
constexpr float kUnitsPerMetre = kLayoutWidth / kFieldWidth;
static_assert(kLayoutHeight / kUnitsPerMetre == kFieldHeight, "the field fills the portrait layout");

// The result serves both as the node's name and as part of the picture's name, where a sliced item
// adds "_cut". Renaming one here means renaming its pictures too.
const char* KindName(FruitKind kind) {
  switch (kind) {
    case FruitKind::Apple: return "apple";
    case FruitKind::Orange: return "orange";
    case FruitKind::Melon: return "melon";
    case FruitKind::Lemon: return "lemon";
    case FruitKind::Plum: return "plum";
    case FruitKind::Bomb: return "bomb";
  }
  return "apple";
}

template <typename T>
T* Element(engine::GameObject* root, const char* name) {
  // A missing root, node or component all end as null, so a layout may leave an element out; the
  // users of these pointers test them first.
  engine::GameObject* node = root != nullptr ? root->FindDeep(name) : nullptr;
  return node != nullptr ? node->GetComponent<T>() : nullptr;
}

void SetText(engine::ui::Text* text, const std::string& value) {
  if (text != nullptr) text->text = value;
}

core::JoinPlayerData SeatAt(const core::DataManager& dm, int position) {
  // A negative position turns into a huge unsigned number, so the one size check below catches
  // both ends and gives a blank player.
  const auto at = static_cast<std::size_t>(position);
  return at < dm.joinPlayerDatas.size() ? dm.joinPlayerDatas[at] : core::JoinPlayerData{};
}

}  // namespace

// The seed is read from config_, not from the parameter, which has been moved from by then. This
// relies on config_ being declared before play_ in the class, since members are initialised in
// that order.
FruitGameManager::FruitGameManager(FruitScreenConfig config)
    : config_(std::move(config)), play_(FruitPlayDef{FruitRandom::SeedFrom(config_.roomName)}) {
  // Seeds only the computer's draws. The throws take their seed from the room's name, so this
  // randomness does not make two phones differ.
  drawState_ = std::random_device{}();
}

void FruitGameManager::Awake() {
  // A second instance leaves the first in place, and OnDestroy clears the pointer only for the
  // instance that holds it.
  if (Instance == nullptr) Instance = this;
  BindElements();
  secondsCount = config_.playTimeMinutes * 60.0f;
  SetText(playerScoreTxt1, std::to_string(playerScoreCnt1));
  SetText(playerScoreTxt2, std::to_string(playerScoreCnt2));
  play_.onSlice = [this](const FruitSlice& s) { OnSlice(s); };
}

void FruitGameManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void FruitGameManager::BindElements() {
  engine::GameObject* root = gameObject();
  playerScoreTxt1 = Element<engine::ui::Text>(root, "playerScoreTxt1");
  playerScoreTxt2 = Element<engine::ui::Text>(root, "playerScoreTxt2");
  timerTxt = Element<engine::ui::Text>(root, "timerTxt");
  playerNameTxt1 = Element<engine::ui::Text>(root, "playerNameTxt1");
  playerNameTxt2 = Element<engine::ui::Text>(root, "playerNameTxt2");
  playerProfile1 = Element<engine::ui::Image>(root, "playerProfile1");
  playerProfile2 = Element<engine::ui::Image>(root, "playerProfile2");
  field_ = root->FindDeep(kFruitField);
}

void FruitGameManager::Start() {
  if (config_.hooks.stopLobbyMusic) config_.hooks.stopLobbyMusic();
  core::DataManager* dm = core::DataManager::Instance;
  if (dm == nullptr) return;
  // Names and pictures are filled only for a two-player match; isDiceClick below is set either
  // way.
  if (dm->isTwoPlayer) {
    const core::JoinPlayerData me = SeatAt(*dm, core::LocalPosition(dm->playerNo));
    const core::JoinPlayerData other = SeatAt(*dm, core::OpponentPosition(dm->playerNo));
    SetText(playerNameTxt1, core::ShortName(me.userName, 13, 10));
    SetText(playerNameTxt2, core::ShortName(other.userName, 13, 10));
    if (playerProfile1 != nullptr && !me.pPicture.empty()) dm->GetImages(me.pPicture, playerProfile1);
    if (playerProfile2 != nullptr && !other.pPicture.empty()) dm->GetImages(other.pPicture, playerProfile2);
  }
  dm->isDiceClick = dm->playerNo == 1;
}

void FruitGameManager::Update() {
  if (flag == 0) Timer();
  // The flag is tested again because Timer may have just ended the match. Without this a swipe in
  // the same frame could change the score after the final one was sent.
  if (flag == 0) FollowPointer();
  ShowItems();
}

void FruitGameManager::FixedUpdate() {
  // Once flag is 1 the play stands still: items stop where they are, while Update goes on drawing
  // them.
  if (flag == 0) play_.Step(static_cast<float>(app().time().fixedDeltaTime));
}

void FruitGameManager::Timer() {
  secondsCount -= static_cast<float>(app().time().deltaTime);
  const std::string text = core::ClockText(secondsCount);
  // The end is decided by the shown text, not by secondsCount itself, so the match ends at the
  // moment the clock would read "00:00".
  if (text == "00:00") {
    TimeOver();
    return;
  }
  SetText(timerTxt, text);
}

void FruitGameManager::TimeOver() {
  engine::Log().Line("Time Over");
  SetText(timerTxt, "00:00");
  // Set before anything is sent or shown. It stops the clock, the pointer and the play, and tells
  // FruitReceiveFinal that our own end has come.
  flag = 1;
  lastPointer_.reset();
  // The computer sends no final score, so there is nothing to wait for.
  if (AgainstComputer()) {
    WinUserShow();
    return;
  }
  // Ours goes out even when theirs is in: the other phone may still be waiting for it.
  Send(contract::fruit::kFruitFinalScore, playerScoreCnt1);
  if (otherFinal_) {
    WinUserShow();
    return;
  }
  if (auto* wait = gameObject()->FindDeep("finalWaitTxt")) wait->SetActive(true);
  // If the other final score comes in time, WinUserShow cancels this call. Otherwise the result
  // uses the last score received.
  Invoke("FinalScoreWait", kFinalScoreWait, [this] {
    engine::Log().Line("Fruit: no final score from the other phone, the last one counts");
    WinUserShow();
  });
}

void FruitGameManager::WinUserShow() {
  if (resultShown_) return;
  // Set before the panel is shown, because TakeResult gives nothing until it is true and the hook
  // may ask for the scores at once. It also turns later calls into no-ops.
  resultShown_ = true;
  CancelInvoke("FinalScoreWait");
  if (auto* wait = gameObject()->FindDeep("finalWaitTxt")) wait->SetActive(false);
  // The hook takes precedence; winScreenObj is used only when no hook is set.
  if (config_.hooks.showResult) {
    config_.hooks.showResult();
  } else if (winScreenObj != nullptr) {
    winScreenObj->SetActive(true);
  }
}

void FruitGameManager::OtherLeft() {
  if (resultShown_) return;
  // Must be set before WinUserShow, since a panel that takes the result while being shown copies
  // this flag.
  otherLeft_ = true;
  flag = 1;
  lastPointer_.reset();
  WinUserShow();
}

std::optional<FruitResult> FruitGameManager::TakeResult() {
  if (!resultShown_ || resultTaken_) return std::nullopt;
  resultTaken_ = true;
  return FruitResult{playerScoreCnt1, playerScoreCnt2, otherLeft_};
}

int FruitGameManager::OtherSeat(int seat) {
  if (seat == 1) return 2;
  if (seat == 2) return 1;
  return seat;
}

// An empty hook counts as a human opponent, so scores are then sent and not drawn.
bool FruitGameManager::AgainstComputer() const { return config_.hooks.isConnectBot && config_.hooks.isConnectBot(); }

void FruitGameManager::Send(const char* ev, int score) {
  if (!config_.hooks.relay || !config_.hooks.sender) return;
  const FruitSender who = config_.hooks.sender();
  nlohmann::ordered_json data;
  data[contract::fruit::kPlayerID] = who.playerId;
  data[contract::fruit::kTournamentID] = who.tournamentId;
  // Carries the receiver's seat, not the sender's: seat 1 sends 2, and Receive on the other phone
  // compares it with its own seat number.
  data[contract::fruit::kPlayerNo] = OtherSeat(who.playerNo);
  data[contract::fruit::kScore] = score;
  data[contract::fruit::kRoomId] = who.roomId;
  config_.hooks.relay(ev, data);
}

int FruitGameManager::Draw(int lo, int hi) {
  if (config_.hooks.randomRange) return config_.hooks.randomRange(lo, hi);
  // Each draw starts a generator from the saved state, saves its first output as the next state
  // and takes the result from what follows. Successive draws therefore differ without keeping a
  // generator as a member.
  FruitRandom r(drawState_);
  drawState_ = r.Next();
  return r.Range(lo, hi);
}

int FruitGameManager::ComputerScore(int botType, int localScore, int current, const std::function<int(int, int)>& range) {
  // Ten to fifteen ahead of the local score: 20 gives 30 to 35.
  auto hard = [&] { return std::max(0, localScore + range(10, 15)); };
  // Five to nine above or below, with even chances: from 20 a step of 7 gives 27 or 13, and from 3
  // a step down of 9 stops at 0. The result starts from the local score, not the computer's last
  // one, so the computer's score can fall.
  auto easy = [&] {
    const bool up = range(0, 1) == 0;
    const int step = range(5, 9);
    return std::max(0, up ? localScore + step : localScore - step);
  };
  switch (botType) {
    case 2: return hard();                       // Hard
    // Draws 0, 1 or 2 and plays easy only on 0, so two draws in three are hard when the source is
    // even.
    case 1: return range(0, 2) != 0 ? hard() : easy();  // Medium
    case 0: return easy();                       // Easy
    default: return current;
  }
}

void FruitGameManager::CurrentScoreManage(int score) {
  playerScoreCnt1 = score;
  SetText(playerScoreTxt1, std::to_string(playerScoreCnt1));
  // Against the computer nothing is sent. Its score is drawn anew here, so it moves only when the
  // local score does.
  if (!AgainstComputer()) {
    Send(contract::fruit::kFruitChangeData, score);
    return;
  }
  const int type = config_.hooks.botType ? config_.hooks.botType() : 0;
  playerScoreCnt2 = ComputerScore(type, score, playerScoreCnt2, [this](int lo, int hi) { return Draw(lo, hi); });
  SetText(playerScoreTxt2, std::to_string(playerScoreCnt2));
}

void FruitGameManager::FruitReceiveData(int score) {
  // Once the result shows, its scores stand.
  if (resultShown_) return;
  // The message holds the full score, not a change, so a later message makes up for a lost one.
  playerScoreCnt2 = score;
  SetText(playerScoreTxt2, std::to_string(playerScoreCnt2));
}

void FruitGameManager::FruitReceiveFinal(int score) {
  if (resultShown_) return;
  FruitReceiveData(score);
  // Set before TimeOver below, which reads it to show the result at once instead of starting the
  // wait.
  otherFinal_ = true;
  // The other clock ran out first: ours ends with it, so neither phone plays on alone and both
  // show the same two final scores. Far from our own end it is not taken as the end (its score
  // still shows; our clock decides).
  if (flag == 0) {
    // otherFinal_ stays true on this return, so when our own clock runs out the result shows
    // without a wait.
    if (secondsCount > contract::kClockWordWindowSeconds) return;
    TimeOver();
    return;
  }
  // Our clock was already out and we were waiting; this ends the wait.
  WinUserShow();
}

bool FruitGameManager::Receive(const std::string& ev, const nlohmann::json& data) {
  namespace msg = contract::fruit;
  const bool change = ev == msg::kFruitChangeData, final = ev == msg::kFruitFinalScore;
  if ((!change && !final) || !data.is_object() || !config_.hooks.sender) return false;
  // A missing key or a wrong type gives an empty string here, and no value in `whole` below, so a
  // malformed message is turned down by the filter instead of throwing. A score of 5.0 is refused
  // too, as it is not an integer.
  auto text = [&](const char* key) {
    auto it = data.find(key);
    return it != data.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  auto whole = [&](const char* key) -> std::optional<long long> {
    auto it = data.find(key);
    if (it == data.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<long long>();
  };
  const FruitSender me = config_.hooks.sender();
  const auto seat = whole(msg::kPlayerNo);
  const auto score = whole(msg::kScore);
  // Our own echo, another room's or tournament's message, one meant for another seat, or a score
  // no play can reach: not ours to show.
  if (text(msg::kPlayerID) == me.playerId || text(msg::kTournamentID) != me.tournamentId ||
      text(msg::kRoomId) != me.roomId || !seat || *seat != me.playerNo || !score || *score < 0 || *score > 1000000)
    return false;
  if (final) {
    FruitReceiveFinal(static_cast<int>(*score));
  } else {
    FruitReceiveData(static_cast<int>(*score));
  }
  // True means the message passed the filter. It may still have changed nothing, if the result was
  // already showing.
  return true;
}

Vec2 FruitGameManager::FieldToScreen(Vec2 field, int width, int height) {
  // The smaller ratio keeps the whole field inside the window, with margins on the other axis. In
  // a 1080 by 2400 window the ratios are 1.5 and 1.875, so 1.5 is used and field point (1, 0)
  // lands at (540 + 80 * 1.5, 1200) = (660, 1200).
  const float scale = std::min(width / kLayoutWidth, height / kLayoutHeight);
  return {width / 2.0f + field.x * kUnitsPerMetre * scale, height / 2.0f + field.y * kUnitsPerMetre * scale};
}

Vec2 FruitGameManager::ScreenToField(Vec2 screen, int width, int height) {
  // The exact inverse of FieldToScreen, apart from the floor, which keeps a window of size zero
  // from causing a division by zero.
  const float scale = std::max(1e-6f, std::min(width / kLayoutWidth, height / kLayoutHeight));
  return {(screen.x - width / 2.0f) / (kUnitsPerMetre * scale), (screen.y - height / 2.0f) / (kUnitsPerMetre * scale)};
}

void FruitGameManager::FollowPointer() {
  engine::Input& input = app().input();
  // The frame of release still goes through, so the last stretch of a swipe can slice too; the
  // point is dropped at the end of that frame.
  if (!input.PrimaryHeld() && !input.PrimaryUp()) {
    lastPointer_.reset();
    return;
  }
  const engine::Vec2 s = input.screenPosition();
  const Vec2 p = ScreenToField({s.x, s.y}, app().screen().width, app().screen().height);
  // The first frame of a press only stores its point. Joining it to an older one would slice
  // everything between two separate touches.
  if (lastPointer_ && !input.PrimaryDown()) {
    ShowTrail(*lastPointer_, p);
    // Swipe reports the change, but CurrentScoreManage takes the total. A swipe that leaves the
    // score as it was sends nothing and draws no new computer score.
    if (play_.Swipe(*lastPointer_, p) != 0) CurrentScoreManage(play_.score());
  }
  lastPointer_ = p;
  if (input.PrimaryUp()) lastPointer_.reset();
}

void FruitGameManager::ShowTrail(Vec2 from, Vec2 to) {
  const Vec2 d = to - from;
  const float length = d.Length();
  // Shorter moves, under 4 layout units, leave no stroke, so a finger held still does not pile up
  // nodes.
  if (field_ == nullptr || length < 0.05f) return;
  engine::GameObject* stroke = field_->CreateChild("FruitTrail");
  // The stroke is centred on the midpoint, as long as the move and turned along it. From (0, 0) to
  // (1, 1) it sits at (40, 40), about 113 units long, at 45 degrees.
  stroke->rect.anchoredPosition = {(from.x + to.x) / 2 * kUnitsPerMetre, (from.y + to.y) / 2 * kUnitsPerMetre};
  stroke->rect.size = {length * kUnitsPerMetre, 9};
  stroke->rect.rotation = std::atan2(d.y, d.x) * 180.0f / 3.14159265f;
  stroke->AddComponent<engine::ui::Image>()->tint = {1, 0.97f, 0.85f, 0.85f};
  stroke->AddComponent<FruitTrail>();
}

// Runs inside Swipe, once for each sliced item, before FollowPointer passes the new total on. The
// sound does not depend on the field node; the pop-up does.
void FruitGameManager::OnSlice(const FruitSlice& s) {
  if (core::SoundManager* sound = core::SoundManager::Instance) {
    if (s.kind == FruitKind::Bomb) sound->TokenKillSound();
    else if (s.combo >= 3) sound->ThreeBetSound();
    else sound->CasinoCardSwipeSound();
  }
  // A slice that changed nothing, such as a bomb at score 0, makes a sound but shows no number.
  if (field_ == nullptr || s.points == 0) return;
  engine::GameObject* pop = field_->CreateChild("FruitScore");
  pop->rect.anchoredPosition = {s.position.x * kUnitsPerMetre, s.position.y * kUnitsPerMetre + 40};
  pop->rect.size = {200, 60};
  auto* text = pop->AddComponent<engine::ui::Text>();
  // Only the plus is added by hand; a negative number brings its own sign.
  text->text = (s.points > 0 ? "+" : "") + std::to_string(s.points);
  text->fontSize = s.combo >= 3 ? 52 : 40;
  text->bold = true;
  text->color = s.points < 0 ? engine::ui::Color{1, 0.3f, 0.3f, 1} : engine::ui::Color{1, 0.93f, 0.45f, 1};
  pop->AddComponent<FruitScore>();
}

void FruitGameManager::ShowItems() {
  if (field_ == nullptr) return;
  // Pictures of items that left the field go; new ones come; every one follows its body.
  for (auto it = shown_.begin(); it != shown_.end();) {
    const bool present = std::any_of(play_.items().begin(), play_.items().end(),
                                     [&](const FruitItem& item) { return item.id == it->first; });
    if (present) {
      ++it;
    } else {
      // The node goes before its map entry, which holds the pointer to it. erase returns the next
      // entry, so the loop must not advance as well.
      app().Destroy(it->second);
      it = shown_.erase(it);
    }
  }
  for (const FruitItem& item : play_.items()) {
    // A new id gets a null entry here, and the reference lets the node created below be stored
    // straight into the map.
    engine::GameObject*& node = shown_[item.id];
    const std::string picture = std::string("fruit/") + KindName(item.kind) + (item.sliced ? "_cut" : "");
    if (node == nullptr) {
      node = field_->CreateChild(KindName(item.kind));
      node->AddComponent<engine::ui::Image>()->preserveAspect = true;
      node->SetAsFirstSibling();  // under the score pop-ups
    }
    auto* image = node->GetComponent<engine::ui::Image>();
    // Asked again each frame while the image has no sprite, so a picture that was not there at
    // first can still appear.
    if (config_.hooks.picture && image->sprite == nullptr) image->sprite = config_.hooks.picture(picture);
    // The node's name records that the cut picture was set, so the swap happens once per item and
    // not every frame.
    if (item.sliced && node->name() != std::string(KindName(item.kind)) + "_cut") {
      node->SetName(std::string(KindName(item.kind)) + "_cut");
      if (config_.hooks.picture) image->sprite = config_.hooks.picture(picture);
    }
    const Vec2 p = play_.Position(item);
    node->rect.anchoredPosition = {p.x * kUnitsPerMetre, p.y * kUnitsPerMetre};
    // A little wider than the body's diameter of 2 radii: a radius of 0.5 m gives 2.3 * 0.5 * 80 =
    // 92 units.
    const float side = 2.3f * item.radius * kUnitsPerMetre;
    node->rect.size = {side, side};
    node->rect.rotation = play_.Angle(item) * 180.0f / 3.14159265f;
  }
}

FruitGameManager* CreateFruitScreen(engine::App& app, engine::ui::LayoutLibrary& layouts, FruitScreenConfig config) {
  app.screen().orientation = engine::Orientation::Portrait;
  engine::GameObject* root = layouts.InstantiateRoot(app, kFruitScreen);
  // Nothing is attached in this case, but the orientation set above stays portrait.
  if (root == nullptr) return nullptr;
  return root->AddComponent<FruitGameManager>(std::move(config));
}

}  // namespace fruit

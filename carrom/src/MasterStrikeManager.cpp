// Master Strike: the pieces on their spots, the strikes, the daily free attempt, the panels and
// the reward shown and recorded on the device.
#include "carrom/MasterStrikeManager.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include <nlohmann/json.hpp>

#include "carrom/BoardEdge.h"
#include "carrom/HoleHandler.h"
#include "carrom/LevelManager.h"
#include "carrom/MasterStrikeStrikerAnimator.h"
#include "carrom/OfflineStriker.h"
#include "carrom/StrikerMover.h"
#include "engine/log/DebugLog.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace carrom {

namespace {

// 100-ns ticks from 0001-01-01 to 1970-01-01.
constexpr std::int64_t kUnixEpochTicks = 621355968000000000;
constexpr std::int64_t kTicksPerMillisecond = 10000;

// Entries that are not a pair of numbers are skipped, not treated as errors. The list is collected
// aside and moved into out only when at least one entry was usable, so a false result leaves out
// as it was.
bool ReadSpotList(const nlohmann::json& j, const char* name, std::vector<Vec2>& out) {
  const auto it = j.find(name);
  if (it == j.end() || !it->is_array()) return false;
  std::vector<Vec2> spots;
  for (const auto& p : *it) {
    if (p.is_array() && p.size() == 2 && p[0].is_number() && p[1].is_number())
      spots.push_back({p[0].get<float>(), p[1].get<float>()});
  }
  if (spots.empty()) return false;
  out = std::move(spots);
  return true;
}

// The whole text must be one decimal number: an empty text, "12x" or a value too large for 64 bits
// gives the fallback instead of a partial result.
std::int64_t ReadTicks(const std::string& text, std::int64_t fallback) {
  std::int64_t v = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, v);
  return ec == std::errc() && ptr == end ? v : fallback;
}

// The panels with reward bounds, and the panel of the bounds a mode shows.
const char* const kHelpPanel = "helpPanel";
const char* const kTimerPanel = "timerPanel";
const char* const kEarlyAccessPanel = "earlyAccessPanel";
const char* const kBuyChancePanel = "buyChancePanel";
const char* const kRewardPanel = "rewardPanel";
const char* const kInfoPanel = "infoPanel";

}  // namespace

// Each array is ordered by reward mode: 0 the free attempt, 1 the bought strikes, 2 early access.
// WriteBounds and RewardFor index them with the mode, so the order must not change.
MasterStrikeLevels LevelsOf(const LevelManager& level) {
  MasterStrikeLevels l;
  l.initialChance = level.initialChance;
  l.earlyAccessChance = level.earlyAccessChance;
  l.maxCoins = {level.initialMaxCoins, level.buyMaxCoins, level.earlyMaxCoins};
  l.maxGems = {level.initilaMaxGems, level.buyMaxGems, level.earlyMaxGems};
  l.minCoins = {level.initialMinCoins, level.buyMinCoins, level.earlyMinCoins};
  return l;
}

// Parsing runs with exceptions off: broken text yields a discarded value, which is no object and
// fails the first check. The three lists are taken together or not at all, and out is written only
// on success.
bool ParseMasterStrikeSpots(const std::string& text, MasterStrikeSpots& out) {
  const auto j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) return false;
  MasterStrikeSpots s;
  if (!ReadSpotList(j, "firstPucks", s.firstPucks) || !ReadSpotList(j, "secondPucks", s.secondPucks) ||
      !ReadSpotList(j, "thirdPucks", s.thirdPucks))
    return false;
  out = std::move(s);
  return true;
}

// The built-in spots, one for each piece, stand unless master_strike.json beside the carrom layout
// gives all three lists. The parse result can be ignored because a failed parse leaves s
// unchanged.
MasterStrikeSpots DefaultMasterStrikeSpots() {
  MasterStrikeSpots s{{{0.0f, 1.2f}}, {{0.0f, 0.3f}}, {{0.7f, -0.55f}}};
  std::ifstream in(std::filesystem::path(DefaultCarromLayoutPath()).parent_path() / "master_strike.json");
  if (!in) return s;
  std::stringstream text;
  text << in.rdbuf();
  ParseMasterStrikeSpots(text.str(), s);
  return s;
}

std::int64_t DeviceTicks() {
  using namespace std::chrono;
  // A tick is 100 ns, hence the division by 100. One second after the start of 1970 is 10000000
  // ticks and gives 621355968010000000.
  return kUnixEpochTicks + duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
}

// The clock is held by reference, so it must outlive the returned function. Its seconds become
// ticks by the factor 1e7: a reading of 2.5 adds 25000000 to ticksAtZero.
std::function<std::int64_t()> TicksFromClock(const engine::Clock& clock, std::int64_t ticksAtZero) {
  return [&clock, ticksAtZero] { return ticksAtZero + static_cast<std::int64_t>(clock.Now() * 1e7); };
}

MasterStrikeManager::MasterStrikeManager(MasterStrikeConfig config) : config_(std::move(config)) {
  drawState_ = std::random_device{}();
}

MasterStrikeManager::~MasterStrikeManager() = default;

// The first manager to wake keeps Instance; a later one leaves it alone, and OnDestroy clears it
// only for the manager that holds it.
void MasterStrikeManager::Awake() {
  if (Instance == nullptr) Instance = this;
}

void MasterStrikeManager::OnDestroy() {
  // The step function set in Start captures this manager and its world, so it is taken out before
  // they go.
  app().SetPhysicsStep(nullptr);
  if (Instance == this) Instance = nullptr;
}

std::int64_t MasterStrikeManager::Now() const { return config_.nowTicks ? config_.nowTicks() : DeviceTicks(); }

// Both ends are included and lo must not exceed hi. A configured source is clamped to the range,
// so MakePieces can use the result as an index whatever that source returns. Otherwise a generator
// seeded from drawState_ first yields the next state and then the number, so successive draws
// differ.
int MasterStrikeManager::Draw(int lo, int hi) {
  if (config_.randomRange) return std::clamp(config_.randomRange(lo, hi), lo, hi);
  std::mt19937_64 g(drawState_);
  drawState_ = g();
  return std::uniform_int_distribution<int>(lo, hi)(g);
}

// The order of the steps matters. The board must exist before the striker, the striker before the
// slider is bound to it, and the pieces before chance is set, since the number of strikes is the
// number of pieces made and the help text shows it.
void MasterStrikeManager::Start() {
  app().screen().targetFrameRate = 30;
  app().screen().orientation = engine::Orientation::Portrait;
  hud_ = app().FindRoot(kMasterStrikeHud);

  // 1. The strikes of the other attempts, no reward yet.
  STRIKE_CHANCE = config_.levels.initialChance;
  STRIKE_CHANCE_EARLY = config_.levels.earlyAccessChance;
  reward = {};
  firstPucks = config_.spots.firstPucks;
  secondPucks = config_.spots.secondPucks;
  thirdPucks = config_.spots.thirdPucks;
  // 2. The last free start.
  if (config_.prefs) lasttime = ReadTicks(config_.prefs->GetString(KEY_TIME, std::to_string(kNeverPlayed)), kNeverPlayed);
  // A start later than now (the device clock was set back) counts from now: a day at most.
  if (const std::int64_t now = Now(); lasttime > now) {
    lasttime = now;
    // Stored at once: otherwise every later opening would read the future time again and restart
    // the wait from its own moment.
    if (config_.prefs) config_.prefs->SetString(KEY_TIME, std::to_string(lasttime));
  }

  // The board: pockets, cushions and both strikers; no start layout, the pieces come below.
  CarromLayout layout = config_.layout;
  // Only the local copy loses its pieces; config_.layout stays whole, and MakeSlider still reads
  // the slider's place from it.
  layout.puckPositions.clear();
  world_ = std::make_unique<PhysicsWorld>(engine::physics::WorldDef{});
  board_ = std::make_unique<CarromBoard>(*world_, layout);
  for (const BoardPocket& pocket : board_->Pockets())
    holes_.push_back(gameObject()->CreateChild(pocket.name)->AddComponent<HoleHandler>(*this, pocket));
  // The board reports a pocket and a body; the handler whose pocket has the same body does the
  // catching, so one catch is handled by the hole it happened in.
  board_->SetPocketHandler([this](const BoardPocket& pocket, BodyId body) {
    for (HoleHandler* h : holes_)
      if (h->Pocket().body == pocket.body) h->Caught(body);
  });
  for (std::size_t i = 0; i < board_->Cushions().size(); ++i)
    gameObject()->CreateChild("BoardEdge (" + std::to_string(i) + ")")->AddComponent<BoardEdge>(*this, board_->Cushions()[i]);
  // 3. The slider bound to the striker, which shows the chosen picture, as every marker does.
  MakeStriker();
  MakeSlider();
  // Binding comes last because it needs both the slider from MakeSlider and the striker body from
  // MakeStriker.
  strikerMover->SetStriker(playerStriker, config_.strikerIndex);
  // 4. The three pieces.
  MakePieces();
  // The world moves first and the pictures follow in the same step. Each body in objects_ is
  // looked up in the world here, so a body has to leave objects_ before it leaves the board, as
  // the delayed removal in GoaledPuck does.
  app().SetPhysicsStep([this](double dt) {
    world_->Step(static_cast<float>(dt));
    for (auto& [body, obj] : objects_) {
      const Vec2 p = world_->Position(body);
      obj->rect.anchoredPosition = {p.x, p.y};
    }
  });

  if (hud_ != nullptr) {
    char name[40];
    // The clamp keeps the number at two digits: index 7 gives "strikers/striker_07", and 250 is
    // read as 99.
    std::snprintf(name, sizeof name, "strikers/striker_%02d", std::clamp(config_.strikerIndex, 0, 99));
    const engine::SpriteRef skin = config_.picture ? config_.picture(name) : nullptr;
    for (const char* row : {"chanceSprites", "chanceExtras"})
      if (engine::GameObject* markers = Panel(row))
        for (std::size_t i = 0; i < markers->childCount(); ++i)
          if (auto* image = markers->GetChild(i)->GetComponent<engine::ui::Image>()) {
            // With no picture found the marker keeps the sprite of its layout; the tint is set
            // either way, so each strike starts out marked as available.
            if (skin) image->sprite = skin;
            image->tint = chanceAvaibale;
          }
    // Paths are relative to the HUD root. Bind logs a button it can't find and goes on, so one
    // missing node doesn't stop the rest from working.
    Bind("helpPanel/PlayFree", &MasterStrikeManager::PlayFree);
    Bind("PlayAgain", &MasterStrikeManager::PlayAgain);
    Bind("GoToHome", &MasterStrikeManager::GoToHome);
    Bind("rewardPanel/CollectReward", &MasterStrikeManager::CollectReward);
    Bind("OpenChancePanel", &MasterStrikeManager::OpenChancePanel);
    Bind("buyChancePanel/CloseFinishedPanel", &MasterStrikeManager::CloseFinishedPanel);
    Bind("buyChancePanel/BuyMoreRounds", &MasterStrikeManager::BuyMoreRounds);
    Bind("OpenEarlyAccessPanel", &MasterStrikeManager::OpenEarlyAccessPanel);
    Bind("earlyAccessPanel/CloseEarlyAccessPanel", &MasterStrikeManager::CloseEarlyAccessPanel);
    Bind("earlyAccessPanel/BuyPaidShots", &MasterStrikeManager::BuyPaidShots);
  }
  for (const char* panel : {kHelpPanel, kTimerPanel, kEarlyAccessPanel, kBuyChancePanel, kRewardPanel, kInfoPanel,
                            "OpenChancePanel", "OpenEarlyAccessPanel"})
    Show(panel, false);

  // 5. Strikes as many as pieces; the striker waits for the free start.
  chance = pieces_;
  goaled = 0;
  canShoot = false;
  // 6. The help panel when the free attempt is ready, else the countdown (below, every frame).
  if (IsReady()) {
    // chance has to be set by now, as ShowHelp writes it into the message.
    ShowHelp();
    WriteBounds(kInfoPanel, 0);
  }
  // Run once here so that the countdown is already up when Start ends, instead of appearing with
  // the first Update.
  UpdatePanels();
}

void MasterStrikeManager::MakeStriker() {
  playerStriker = board_->BottomStriker().body;
  engine::GameObject* obj = gameObject()->CreateChild("playerStriker");
  obj->rect.scale = {0.4f, 0.4f};
  obj->AddComponent<engine::ui::Image>();
  // Registered before the Place call below, which moves the picture only for a body it finds in
  // objects_.
  objects_[playerStriker] = obj;
  obj->CreateChild("ballClick");
  // Added before the striker is placed, because the base line's centre is asked from this
  // component.
  strikerAnimator = obj->AddComponent<MasterStrikeStrikerAnimator>(*this, playerStriker);
  myStriker = obj->AddComponent<OfflineStriker>(*this, playerStriker);
  // On the base line's centre from the start, a sensor until it is shot.
  Place(playerStriker, strikerAnimator->BaseLineCentre());
  world_->SetSensor(board_->MainCollider(playerStriker), true);
  world_->SetEnabled(board_->MainCollider(playerStriker), true);
}

void MasterStrikeManager::MakeSlider() {
  engine::GameObject* obj = gameObject()->CreateChild("strikerMoverDown");
  obj->AddComponent<engine::ui::Image>();
  obj->CreateChild("strip")->AddComponent<engine::ui::Image>();
  strikerMover = obj->AddComponent<StrikerMover>(*this, config_.layout.sliderBottom);
}

// Each list gives one piece at a spot drawn from it; a list with a single spot draws from 0 to 0
// and so has a fixed piece. An empty list gives none, which lowers pieces_ and with it the number
// of strikes.
void MasterStrikeManager::MakePieces() {
  const std::vector<Vec2>* lists[] = {&firstPucks, &secondPucks, &thirdPucks};
  for (const std::vector<Vec2>* spots : lists) {
    if (spots->empty()) continue;
    const Vec2 at = (*spots)[static_cast<std::size_t>(Draw(0, static_cast<int>(spots->size()) - 1))];
    const BoardPiece piece = board_->AddPiece(Color::WHITE, at);
    engine::GameObject* obj = gameObject()->CreateChild("WHITE (" + std::to_string(pucks.size()) + ")");
    obj->rect.scale = {0.45f, 0.45f};
    obj->rect.anchoredPosition = {at.x, at.y};
    obj->AddComponent<engine::ui::Image>();
    objects_[piece.body] = obj;
    // The address of the setting is passed, not its present value, so config_ must stay where it
    // is while the sounds exist.
    pieceSounds_.push_back(ContactSound(piece.body, "puck_hit", &config_.audioEnabled));
    pucks.push_back(piece.body);
    // Counts the pieces made. The removal in GoaledPuck shortens pucks but leaves this alone, so
    // IsMasterStrikeOver can compare it with goaled at any time.
    ++pieces_;
  }
}

void MasterStrikeManager::Bind(const char* path, void (MasterStrikeManager::*method)()) {
  engine::GameObject* node = Panel(path);
  auto* button = node != nullptr ? node->GetComponent<engine::ui::Button>() : nullptr;
  if (button == nullptr) {
    Log(std::string("MasterStrike: no button ") + path);
    return;
  }
  button->onClick.AddListener([this, method] { (this->*method)(); });
}

// Null when there is no HUD or no such path. Show, SetText and Bind all check for it, so the
// screen also runs with a layout that lacks some panels.
engine::GameObject* MasterStrikeManager::Panel(const std::string& path) const {
  return hud_ != nullptr ? hud_->Find(path) : nullptr;
}

void MasterStrikeManager::Show(const std::string& path, bool shown) {
  if (engine::GameObject* node = Panel(path)) node->SetActive(shown);
}

void MasterStrikeManager::SetText(const std::string& path, const std::string& text) {
  engine::GameObject* node = Panel(path);
  if (auto* t = node != nullptr ? node->GetComponent<engine::ui::Text>() : nullptr) t->text = text;
}

// The mode picks the column of the bounds and is clamped to 0..2, so an unexpected mode shows the
// nearest column instead of reading past the arrays.
void MasterStrikeManager::WriteBounds(const std::string& panel, int mode) {
  const auto m = static_cast<std::size_t>(std::clamp(mode, 0, 2));
  SetText(panel + "/maxCoinsText", std::to_string(config_.levels.maxCoins[m]));
  SetText(panel + "/maxGemsText", std::to_string(config_.levels.maxGems[m]));
  SetText(panel + "/minCoinsText", std::to_string(config_.levels.minCoins[m]));
}

// The help panel offers the free attempt with the bounds it plays for: the reward table's free
// column (the help panel's own 25 gems would promise more than a free attempt gives).
void MasterStrikeManager::ShowHelp() {
  maxCoins = config_.levels.maxCoins[0];
  maxGems = config_.levels.maxGems[0];
  minCoins = config_.levels.minCoins[0];
  // Hiding the timer also ends the waiting state: UpdatePanels calls this method only while the
  // timer is active, so the help panel is set up once and not in each frame.
  Show(kTimerPanel, false);
  Show(kEarlyAccessPanel, false);
  Show("OpenEarlyAccessPanel", false);
  Show(kHelpPanel, true);
  SetText("helpPanel/helpMessage", "Plot all coins using " + std::to_string(chance) + " strike");
  WriteBounds(kHelpPanel, 0);
}

// Ticks become milliseconds before the subtraction: 50000000 ticks since the last start are 5000
// ms, leaving waitMiliSeconds - 5000. A clock behind lasttime counts as no time passed. The result
// goes below zero once the wait is over.
std::int64_t MasterStrikeManager::RemainingMilliseconds() const {
  const std::int64_t elapsed = std::max<std::int64_t>(0, Now() - lasttime) / kTicksPerMillisecond;
  return waitMiliSeconds - elapsed;
}

// Whole seconds, rounded down, with hours left to grow past 24: 3725900 ms is 3725 s and gives "1h
// 02m 05s". Negative input shows as zero.
std::string MasterStrikeManager::WaitText(std::int64_t milliseconds) {
  const std::int64_t s = std::max<std::int64_t>(0, milliseconds) / 1000;
  char text[48];
  std::snprintf(text, sizeof text, "%lldh %02lldm %02llds", static_cast<long long>(s / 3600),
                static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
  return text;
}

// The timer panel's own active flag serves as the state: active means waiting, inactive means the
// help panel or nothing is up. The panels are therefore switched once at each change, and only the
// countdown text is written every frame.
void MasterStrikeManager::UpdatePanels() {
  if (!showHelpTimerPanel) return;
  const std::int64_t remaining = RemainingMilliseconds();
  engine::GameObject* timer = Panel(kTimerPanel);
  // Exactly zero still counts as waiting and shows "0h 00m 00s"; the help panel follows when the
  // value turns negative.
  if (remaining < 0) {
    if (timer != nullptr && timer->activeSelf()) ShowHelp();
    return;
  }
  // Done only on entering the wait. If it ran each frame, the early access panel would come back
  // right after the player closed it.
  if (timer != nullptr && !timer->activeSelf()) {
    WriteBounds(kEarlyAccessPanel, 2);
    Show(kEarlyAccessPanel, true);
    Show(kTimerPanel, true);
    Show(kHelpPanel, false);
  }
  SetText("timerPanel/timerText", WaitText(remaining));
}

void MasterStrikeManager::Update() { UpdatePanels(); }

// ---- buttons ----

void MasterStrikeManager::Click() {
  if (config_.buttonClick) config_.buttonClick();
}

void MasterStrikeManager::PlayFree() {
  Click();
  // Once a day, and once per screen: a second press (or one before the wait is over) changes nothing.
  if (!showHelpTimerPanel || !IsReady()) {
    Log("Master Strike free attempt not ready");
    return;
  }
  canShoot = true;
  // The attempt is spent when it starts, not when it ends, and is saved at once, so closing the
  // app in mid-game doesn't give it back.
  lasttime = Now();
  if (config_.prefs) {
    config_.prefs->SetString(KEY_TIME, std::to_string(lasttime));
    config_.prefs->Save();
  }
  // Stops UpdatePanels for the rest of the screen. lasttime has just been set to now, so it would
  // otherwise see a fresh wait and put the timer up during play.
  showHelpTimerPanel = false;
  Show(kHelpPanel, false);
  WriteBounds(kInfoPanel, 0);
  Show(kInfoPanel, true);
}

// Loading the screen anew runs Start again, which decides from the stored time whether the player
// gets the help panel or the countdown.
void MasterStrikeManager::PlayAgain() {
  Click();
  app().LoadScene(kMasterStrikeScreen);
}

void MasterStrikeManager::GoToHome() {
  Click();
  app().LoadScene("Main");
}

// Only closes the panel with a sound; RecordAttempt wrote the outcome when the attempt ended.
void MasterStrikeManager::CollectReward() {
  Click();
  Show(kRewardPanel, false);
  PlayEffect("coin_collect");
}

void MasterStrikeManager::OpenChancePanel() {
  Click();
  Show(kBuyChancePanel, true);
  Show("OpenChancePanel", false);
}

// Declining more strikes is what brings up the reward for one or two pieces, as IsMasterStrikeOver
// shows it directly only when all are in. Setting the mode to 0 leaves the type and amount already
// earned untouched. Opening and closing the panel again shows no second reward, since ShowReward
// runs once.
void MasterStrikeManager::CloseFinishedPanel() {
  reward.mode = 0;
  ShowReward();
  Show(kBuyChancePanel, false);
  Show("OpenChancePanel", true);
  Click();
}

void MasterStrikeManager::OpenEarlyAccessPanel() {
  Click();
  Show("OpenEarlyAccessPanel", false);
  Show(kEarlyAccessPanel, true);
}

// This panel also appears during the countdown, before any strike; goaled is 0 then, and
// ShowReward does nothing.
void MasterStrikeManager::CloseEarlyAccessPanel() {
  Click();
  Show(kEarlyAccessPanel, false);
  Show("OpenEarlyAccessPanel", true);
  ShowReward();
}

void MasterStrikeManager::BuyMoreRounds() { Click(); }
void MasterStrikeManager::BuyPaidShots() { Click(); }

// ---- the strikes ----

void MasterStrikeManager::GoaledPuck(BodyId piece) {
  if (std::find(pucks.begin(), pucks.end(), piece) == pucks.end()) return;  // the striker
  // A piece reported twice, for example by a second contact before its removal, counts once.
  if (std::find(counted_.begin(), counted_.end(), piece) != counted_.end()) return;
  counted_.push_back(piece);
  ++goaled;
  // goaled rises at once while the piece stays for another second, so the end-of-shot check
  // needn't wait for the removal. The body id in the name gives each piece its own timer when
  // several drop together. Inside, the picture is destroyed while objects_ can still find it, and
  // the body goes from the board last.
  Invoke("RemovePiece " + std::to_string(piece), 1.0, [this, piece] {
    std::erase(pucks, piece);
    if (auto* obj = ObjectOf(piece)) engine::Destroy(obj);
    objects_.erase(piece);
    board_->RemovePiece(piece);
  });
}

// More than a query: it writes canMoveStriker and, at rest, sends the slider back. The animator
// calls it only while a shot is under way, so the return starts once per shot. Rest means a speed
// of exactly 0 for the striker and each piece in pucks.
bool MasterStrikeManager::AllPucksStopped() {
  for (BodyId p : pucks) {
    if (world_->Speed(p) != 0.0f) {
      canMoveStriker = false;
      return false;
    }
  }
  if (world_->Speed(playerStriker) != 0.0f) {
    canMoveStriker = false;
    return false;
  }
  strikerMover->StartReturn();
  canMoveStriker = true;
  return true;
}

// Three pieces earn the most coins, two earn gems (type 2), one the fewest coins, and any other
// count type 0. Two pieces in mode 2 give {2, 2, maxGems[2]}. The clamp guards only the lookup;
// the mode is returned as it came in.
Reward MasterStrikeManager::RewardFor(int pocketed, int mode, const MasterStrikeLevels& levels) {
  const auto m = static_cast<std::size_t>(std::clamp(mode, 0, 2));
  switch (pocketed) {
    case 3: return {1, mode, levels.maxCoins[m]};
    case 2: return {2, mode, levels.maxGems[m]};
    case 1: return {1, mode, levels.minCoins[m]};
    default: return {0, mode, 0};
  }
}

void MasterStrikeManager::SetPlayerReward() {
  const Reward r = RewardFor(std::min(goaled, 3), reward.mode, config_.levels);
  if (r.type != 0) reward = r;  // no piece yet: no change
}

// chance is lowered first and then names the marker to dim: with 3 strikes the first leaves 2,
// which is the third marker, so they go out from the end. A count outside the markers dims none.
void MasterStrikeManager::FinishedChance() {
  chance -= 1;
  if (engine::GameObject* markers = Panel("chanceSprites"); markers != nullptr && chance >= 0 &&
                                                             static_cast<std::size_t>(chance) < markers->childCount())
    if (auto* image = markers->GetChild(static_cast<std::size_t>(chance))->GetComponent<engine::ui::Image>())
      image->tint = chanceUnAvaibale;
  if (config_.prefs) config_.prefs->SetInt(CHANCE, chance);
}

// Must follow SetPlayerReward and FinishedChance, because it reads the lowered chance and records
// the reward. The attempt ends when the strikes run out or all pieces are in: 3 of 3 pocketed with
// one strike left is over too.
void MasterStrikeManager::IsMasterStrikeOver() {
  const bool allIn = goaled >= pieces_;
  if (chance > 0 && !allIn) return;
  canShoot = false;
  Show(kInfoPanel, false);
  RecordAttempt();
  if (allIn) {
    Log("Master Striker " + std::to_string(goaled));
    ShowReward();
  } else {
    Log("Non Master Striker" + std::to_string(goaled));
    if (reward.mode == 2) {
      WriteBounds(kEarlyAccessPanel, 2);
      Show(kEarlyAccessPanel, true);
    } else {
      WriteBounds(kBuyChancePanel, 1);
      Show(kBuyChancePanel, true);
    }
  }
}

// The attempt's outcome stays on the device: the pieces pocketed and the reward it earned.
// Nothing is credited anywhere.
void MasterStrikeManager::RecordAttempt() {
  if (config_.prefs == nullptr) return;
  config_.prefs->SetInt(kMasterStrikePocketedKey, goaled);
  config_.prefs->SetInt(kMasterStrikeRewardTypeKey, reward.type);
  config_.prefs->SetInt(kMasterStrikeRewardAmountKey, reward.amount);
  config_.prefs->Save();
}

void MasterStrikeManager::ShowReward() {
  // Shows at most one reward per screen, and none when no piece went in or the amount is 0. The
  // flag is set only past this check, so an early call doesn't use up the later one.
  if (goaled <= 0 || reward.amount == 0 || isShownRewarded) return;
  isShownRewarded = true;
  SetText("rewardPanel/rewardMessage",
          "You have earned " + std::to_string(reward.amount) + (reward.type == 2 ? " gems" : " coins"));
  PlayEffect(goaled >= 3 ? "gameover" : "win");
  Show(kRewardPanel, true);
}

// ---- StrikerHost ----

engine::GameObject* MasterStrikeManager::ObjectOf(BodyId body) const {
  const auto it = objects_.find(body);
  return it == objects_.end() ? nullptr : it->second;
}

// Moves the body and its picture together, so the picture doesn't wait for the next physics step
// to catch up.
void MasterStrikeManager::Place(BodyId body, Vec2 position) {
  world_->SetPosition(body, position);
  if (auto* obj = ObjectOf(body)) obj->rect.anchoredPosition = {position.x, position.y};
}

void MasterStrikeManager::SetTint(BodyId body, engine::ui::Color tint) {
  if (auto* obj = ObjectOf(body))
    if (auto* image = obj->GetComponent<engine::ui::Image>()) image->tint = tint;
}

void MasterStrikeManager::PlayEffect(const std::string& name, float volume) {
  if (config_.playSound) config_.playSound(name, volume);
}

void MasterStrikeManager::StopSound(const std::string& name) {
  if (config_.stopSound) config_.stopSound(name);
}

void MasterStrikeManager::Log(const std::string& line) {
  if (config_.log) {
    config_.log(line);
  } else {
    engine::Log().Write(line);
  }
}

// The attempt must have begun, the board must be at rest and the striker must be back on its line.
// PlayerTurn asks for the same three things, so sliding and shooting open and close together.
bool MasterStrikeManager::SliderFree() const { return canMoveStriker && canShoot && !strikerAnimator->Busy(); }

bool MasterStrikeManager::PlayerTurn() const { return canShoot && canMoveStriker && !strikerAnimator->Busy(); }

// Bars the slider for the length of the shot, and isMoving makes the animator's FixedUpdate start
// watching for the board to come to rest.
void MasterStrikeManager::ShotStarting(BodyId /*striker*/) {
  canMoveStriker = false;
  strikerAnimator->isMoving = true;
}

MasterStrikeManager* CreateMasterStrikeScreen(engine::App& app, engine::ui::LayoutLibrary& layouts,
                                              MasterStrikeConfig config) {
  app.screen().orientation = engine::Orientation::Portrait;
  // The HUD comes before the manager because Start looks it up by name. When it can't be made, no
  // manager is created and the caller gets null.
  if (layouts.InstantiateRoot(app, kMasterStrikeHud) == nullptr) return nullptr;
  engine::GameObject* root = app.CreateObject(kMasterStrikeScreen);
  return root->AddComponent<MasterStrikeManager>(std::move(config));
}

}  // namespace carrom

// The carrom screen: builds the board and its objects, runs physics and the match, shows results.
#include "carrom/CarromScreen.h"

#include <algorithm>

#include "carrom/BoardEdge.h"
#include "carrom/FreePlace.h"
#include "carrom/HoleHandler.h"
#include "carrom/OfflineStriker.h"
#include "carrom/OfflineStrikerAnimator.h"
#include "carrom/PuckAnimator.h"
#include "carrom/StrikerMover.h"
#include "engine/log/DebugLog.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace carrom {

namespace {
// Ties a match together. Start builds the world, board, socket and game manager, then gives the
// striker and piece bodies scene objects, joined through objects_. Update runs the game manager
// and the smoothing of received states, the physics step moves the world and copies positions to
// the objects, and FixedUpdate sends the states of our shot. Many other methods serve two callers:
// strikers, sliders and pockets report to the screen as their host, and the game manager changes
// pieces, texts and panels through it.
const char* const kTextNodes[] = {"timerTxt",         "foulDetail",        "leftScoreView",  "rightScoreView",
                                  "queenRecoverLeft", "queenRecoverRight", "playerNameView", "opponentNameView"};
const char* const kImageNodes[] = {"playerLoader", "opponentLoader", "playerImageView", "opponentImageView",
                                   "playerCoin", "opponentCoin"};
const char* const kPanels[] = {"startPanel", "winScreen", "homeButtonResultScreen", "inactivityObj", "pauseObj",
                               "queenRecoverPlayer", "queenRecoverOpponent"};
}  // namespace

CarromScreen::CarromScreen(CarromScreenConfig config) : config_(std::move(config)) {}
CarromScreen::~CarromScreen() = default;

engine::GameObject* CreateCarromScreen(engine::App& app, CarromScreenConfig config) {
  engine::GameObject* root = app.CreateObject("Carrom");
  root->AddComponent<CarromScreen>(std::move(config));
  return root;
}

void CarromScreen::Start() {
  app().screen().targetFrameRate = 30;
  app().screen().orientation = engine::Orientation::Portrait;
  world_ = std::make_unique<PhysicsWorld>(engine::physics::WorldDef{});
  board_ = std::make_unique<CarromBoard>(*world_, config_.layout);
  socket_ = std::make_unique<CarromSocketManager>(config_.relay, config_.sender, config_.roomInstance);
  gm_ = std::make_unique<OfflineGameManager>(*this, *socket_);
  gm_->turnTime = config_.turnTime;
  // Half of the pieces with one left out: 19 coins give (19 - 1) / 2 = 9. The cast to int comes
  // before the subtraction, so an empty layout gives 0 instead of wrapping to a huge unsigned
  // number.
  gm_->SetWinScore((static_cast<int>(config_.layout.puckPositions.size()) - 1) / 2);

  MakeUi();
  menus_ = gameObject()->AddComponent<CarromMenus>(*this, config_.menus);
  if (config_.stopLobbyMusic) config_.stopLobbyMusic();

  for (const BoardPocket& pocket : board_->Pockets()) {
    holes_.push_back(gameObject()->CreateChild(pocket.name)->AddComponent<HoleHandler>(*this, pocket));
  }
  board_->SetPocketHandler([this](const BoardPocket& pocket, BodyId body) {
    // While the other phone shoots, its states say what went in (CatchFromState): copies that
    // run on here between states must not find pockets the shooter's pieces missed.
    if (gm_ && !gm_->isServer) return;
    for (HoleHandler* h : holes_) {
      // Holes are matched by the pocket's body id, so the order of holes_ does not matter here.
      if (h->Pocket().body == pocket.body) h->Caught(body);
    }
  });
  for (std::size_t i = 0; i < board_->Cushions().size(); ++i) {
    edges_.push_back(gameObject()
                         ->CreateChild("BoardEdge (" + std::to_string(i) + ")")
                         ->AddComponent<BoardEdge>(*this, board_->Cushions()[i]));
  }

  playerStriker = board_->BottomStriker().body;
  opponentStriker = board_->TopStriker().body;
  MakeStriker(true, playerStriker);
  MakeStriker(false, opponentStriker);
  MakeSlider(true);
  MakeSlider(false);

  // InstantiatePucks: layout order, then the sliders bound.
  for (const BoardPiece& piece : board_->StartPieces()) {
    MakePieceObject(piece);
    // Both lists are filled in layout order, and the position lists for the second seat below
    // follow the same order.
    gm_->allPuck.push_back(piece.body);
    gm_->pucks.push_back({piece.body, piece.color});
  }
  downStrikerMover->SetStriker(playerStriker, config_.strikerIndex);
  world_->SetEnabled(board_->MainCollider(playerStriker), true);
  if (config_.playerNo == 1) {
    upStrikerMover->SetStriker(playerStriker, config_.strikerIndex);
  } else {
    world_->SetEnabled(board_->MainCollider(opponentStriker), true);
    upStrikerMover->SetStriker(opponentStriker, config_.strikerIndex);
  }
  OpponentStriker = upStrikerMover;
  // Set for either seat: mirrored moves shift this body, whichever striker SetStriker bound to the
  // upper slider above.
  OpponentStriker->OponStriker = opponentStriker;

  // The positions are copied straight after the world has moved, so the pictures match the bodies
  // in the frame that follows. The lambda holds this screen, which is why OnDestroy has to clear
  // it.
  app().SetPhysicsStep([this](double dt) {
    world_->Step(static_cast<float>(dt));
    SyncObjects();
  });

  gm_->BeginGame(config_.playerNo);
  ShowCoins();
  PlaySound("player_turn");
  PlayerNameManage();
  if (config_.playerNo == 2) {
    // ChangePos: the second seat sees the board turned by 180 degrees.
    for (GameObject piece : gm_->allPuck) {
      // A half turn negates both coordinates, so (1.5, -2) becomes (-1.5, 2). The first list keeps
      // y as it was before the turn and the second keeps it after; the strikers are not in allPuck
      // and stay where they are.
      const Vec2 p = world_->Position(piece);
      socket_->posListOrg.push_back(p.y);
      socket_->posList.push_back(-p.y);
      Place(piece, {-p.x, -p.y});
    }
  }
  gm_->StartMatchClock(config_.playTimeMinutes);
  engine::Behaviour::Invoke("DisableStartPanel", 0.5, [this] { gameObject()->FindChild("startPanel")->SetActive(false); });
}

void CarromScreen::PlayerNameManage() {
  SetText("playerNameView", OfflineGameManager::UserNameStringManage(config_.playerName));
  SetText("opponentNameView", OfflineGameManager::UserNameStringManage(config_.opponentName));
  auto* mine = gameObject()->FindChild("playerImageView")->GetComponent<engine::ui::Image>();
  auto* theirs = gameObject()->FindChild("opponentImageView")->GetComponent<engine::ui::Image>();
  if (config_.loadPlayerPicture) config_.loadPlayerPicture(config_.playerPicture, mine);
  if (config_.loadOpponentPicture) config_.loadOpponentPicture(config_.opponentPicture, theirs);
}

// The colour icons beside the avatars: white for seat 1, black for seat 2, the other one opposite.
void CarromScreen::ShowCoins() {
  auto picture = [this](const char* name) {
    // When the hook is empty or finds no picture, a sprite that carries only the name takes its
    // place, so the icon is still identified.
    if (config_.picture)
      if (engine::SpriteRef s = config_.picture(name)) return s;
    auto named = std::make_shared<engine::Sprite>();
    named->name = name;
    return engine::SpriteRef(std::move(named));
  };
  const bool white = gm_->player.color == Color::WHITE;
  for (const char* node : {"playerCoin", "opponentCoin"}) {
    const bool mine = std::string_view(node) == "playerCoin";
    engine::GameObject* coin = gameObject()->FindChild(node);
    // The one comparison serves both nodes. For a black player, playerCoin has true == false and
    // gets black, while opponentCoin has false == false and gets white.
    coin->GetComponent<engine::ui::Image>()->sprite = picture(mine == white ? "pieces/coin_white" : "pieces/coin_black");
    coin->SetActive(true);
  }
}

// The step lambda captured this screen and would otherwise run on a destroyed object.
void CarromScreen::OnDestroy() { app().SetPhysicsStep(nullptr); }

void CarromScreen::Update() {
  if (!gm_) return;
  gm_->Update();
  RunSmoothing(static_cast<float>(time().deltaTime));
}

void CarromScreen::FixedUpdate() {
  if (!gm_ || !myStriker) return;
  // States go out on one physics step in eleven while our shot moves.
  if (gm_->pucksInMovement) {
    // Both marks are raised only while dataSent holds, so movement without it leaves no closing
    // state to send.
    if (myStriker->dataSent) closingStateDue_ = gm_->localShotOpen = true;
    if (gm_->a == 1 && myStriker->dataSent) SendPieceStates();
    // The counter runs from 0 to 10 and then starts again. Counting from 0, the first state leaves
    // on the second step and the next one eleven steps later.
    gm_->a = gm_->a + 1 > 10 ? 0 : gm_->a + 1;
  } else if (closingStateDue_) {
    // The board at rest goes out once more, for every shot: the other phone settles from where
    // everything stopped (and what went in), also after a shot shorter than one state interval.
    closingStateDue_ = false;
    // The mark is already cleared above, so if dataSent was withdrawn in the meantime the closing
    // state is dropped and not sent late.
    if (myStriker->dataSent) SendPieceStates();
  }
  gm_->OpponentTurnReplication();
}

void CarromScreen::OnApplicationPause(bool paused) {
  if (gm_) gm_->OnApplicationPause(paused);
}

void CarromScreen::RunSmoothing(float dt) {
  constexpr float kDuration = 0.1f;
  // The list is taken over and emptied, and only unfinished entries are put back, so an entry ends
  // simply by not being pushed again.
  const std::vector<Smoothing> running = std::move(smoothing_);
  smoothing_.clear();
  for (Smoothing s : running) {
    // The piece may have been removed after its state was queued.
    if (!world_->Exists(s.piece)) continue;
    // The start is read on the first pass and not on arrival, so no jump appears if the piece has
    // moved in between. Several entries for one piece may run together; they keep their order, so
    // the newest is applied last and wins.
    if (!s.started) {
      s.started = true;
      s.startPosition = world_->Position(s.piece);
      s.startVelocity = world_->Velocity(s.piece);
      s.startSpin = world_->AngularVelocity(s.piece);
      s.elapsed = 0.0f;
    }
    const Vec2 toPos{s.targetPosition.x, s.targetPosition.y};
    // Only x and y are a velocity here; z carries the spin, packed the way SendPieceStates writes
    // it.
    const Vec2 toVel{s.targetVelocity.x, s.targetVelocity.y};
    if (s.elapsed >= kDuration) {
      Place(s.piece, toPos);
      world_->SetVelocity(s.piece, toVel);
      world_->SetAngularVelocity(s.piece, s.targetVelocity.z);
      continue;  // done
    }
    const float f = std::clamp(s.elapsed / kDuration, 0.0f, 1.0f);
    Place(s.piece, s.startPosition + (toPos - s.startPosition) * f);
    world_->SetVelocity(s.piece, s.startVelocity + (toVel - s.startVelocity) * f);
    world_->SetAngularVelocity(s.piece, s.startSpin + (s.targetVelocity.z - s.startSpin) * f);
    s.elapsed += dt;
    smoothing_.push_back(s);
  }
}

// Packs three vectors for each piece, in the order of gm_->pucks: position, velocity with the spin
// in z, and the striker's position repeated. So 19 pieces give 57 entries. The striker follows as
// position, velocity, and a third vector with its spin in x and the send time in y. A change to
// this order has to be matched wherever the states are unpacked.
void CarromScreen::SendPieceStates() {
  const Vec2 s = world_->Position(playerStriker);
  const Vec2 sv = world_->Velocity(playerStriker);
  std::vector<Vec3> balls;
  balls.reserve(gm_->pucks.size() * 3);
  for (const Puck& p : gm_->pucks) {
    const Vec2 pos = world_->Position(p.gameObject);
    const Vec2 v = world_->Velocity(p.gameObject);
    balls.push_back({pos.x, pos.y, 0.0f});
    balls.push_back({v.x, v.y, world_->AngularVelocity(p.gameObject)});
    balls.push_back({s.x, s.y, 0.0f});
  }
  const float now = static_cast<float>(time().time);
  socket_->TriggerPucks(now, balls, {{s.x, s.y, 0.0f}, {sv.x, sv.y, 0.0f}, {world_->AngularVelocity(playerStriker), now, 0.0f}});
}

void CarromScreen::MakeAnimator(const std::string& node, const std::string& trigger) {
  engine::GameObject* obj = gameObject()->CreateChild(node);
  // The trigger's name doubles as the name of its state, which can be entered from any other and
  // leads back to idle.
  obj->AddComponent<engine::ui::Animator>()->Define(
      {{"idle", {}}, {trigger, {2.0, "idle"}}}, {{trigger, "*", trigger}}, "idle");
}

void CarromScreen::MakeUi() {
  for (const char* name : kTextNodes) gameObject()->CreateChild(name)->AddComponent<engine::ui::Text>();
  for (const char* name : kPanels) gameObject()->CreateChild(name)->SetActive(false);
  // Shown again after the loop hid it with the rest; the delayed call in Start takes it away half
  // a second later.
  gameObject()->FindChild("startPanel")->SetActive(true);
  for (const char* name : kImageNodes) gameObject()->CreateChild(name)->AddComponent<engine::ui::Image>();
  for (const char* side : {"playerLife", "opponentLife"}) {
    engine::GameObject* row = gameObject()->CreateChild(side);
    for (int i = 0; i < 3; ++i) {
      // LightLifeMarker builds the same node names to find a marker, so the two must change
      // together. The markers start in the off colour.
      row->CreateChild("Life (" + std::to_string(i) + ")")->AddComponent<engine::ui::Image>()->tint = colorOff;
    }
  }
  MakeAnimator("foulAnimator", "foul");
  MakeAnimator("queenPuckAnimator", "show");
  MakeAnimator("queenPuckAnimatorRight", "show");
  gameObject()->FindChild("queenPuckAnimator")->SetActive(false);
  gameObject()->FindChild("queenPuckAnimatorRight")->SetActive(false);
  // Beside the other player's name: says when that player is a computer.
  engine::GameObject* tag = gameObject()->CreateChild("opponentComputerTag");
  tag->AddComponent<engine::ui::Text>()->text = config_.computerLabel;
  tag->SetActive(config_.opponentIsComputer);
}

void CarromScreen::SetTint(BodyId body, engine::ui::Color tint) {
  if (auto* obj = ObjectOf(body)) {
    if (auto* image = obj->GetComponent<engine::ui::Image>()) image->tint = tint;
  }
}

engine::ui::Color CarromScreen::TintOf(BodyId body) const {
  auto* obj = ObjectOf(body);
  auto* image = obj ? obj->GetComponent<engine::ui::Image>() : nullptr;
  // A body without an object or picture counts as white, which changes nothing when multiplied.
  return image ? image->tint : engine::ui::kWhite;
}

engine::GameObject* CarromScreen::ObjectOf(BodyId body) const {
  auto it = objects_.find(body);
  return it == objects_.end() ? nullptr : it->second;
}

// Moves the body and its picture together, so a piece placed between physics steps is not drawn at
// its old spot until SyncObjects runs.
void CarromScreen::Place(BodyId body, Vec2 position) {
  world_->SetPosition(body, position);
  if (auto* obj = ObjectOf(body)) obj->rect.anchoredPosition = {position.x, position.y};
}

void CarromScreen::SyncObjects() {
  for (auto& [body, obj] : objects_) {
    const Vec2 p = world_->Position(body);
    obj->rect.anchoredPosition = {p.x, p.y};
  }
}

// The map entry goes before the body does, because SyncObjects asks the world for the position of
// every body still in objects_. The id must not be used afterwards.
void CarromScreen::RemovePieceObject(BodyId body) {
  if (auto* obj = ObjectOf(body)) engine::Destroy(obj);
  objects_.erase(body);
  board_->RemovePiece(body);
}

// Gives an existing body its scene object, so the body has to be created first. The running count
// is never reset here, which keeps the names of pieces apart even when one of the same colour is
// added later.
engine::GameObject* CarromScreen::MakePieceObject(const BoardPiece& piece) {
  engine::GameObject* obj =
      gameObject()->CreateChild(std::string(ColorName(piece.color)) + " (" + std::to_string(pieceCount_++) + ")");
  obj->rect.scale = {0.45f, 0.45f};
  obj->AddComponent<engine::ui::Image>();
  objects_[piece.body] = obj;
  const Vec2 p = world_->Position(piece.body);
  obj->rect.anchoredPosition = {p.x, p.y};
  // This component also marks the object as a piece: ReturnPlace passes over objects that lack it.
  obj->AddComponent<PuckAnimator>(*this, piece.body);
  return obj;
}

void CarromScreen::MakeStriker(bool local, BodyId body) {
  engine::GameObject* obj = gameObject()->CreateChild(local ? "playerStriker" : "opponentStriker");
  obj->rect.scale = {0.4f, 0.4f};
  obj->AddComponent<engine::ui::Image>();
  // Strikers share the map with the pieces, so Place and SyncObjects move them in the same way.
  objects_[body] = obj;
  const Vec2 p = world_->Position(body);
  obj->rect.anchoredPosition = {p.x, p.y};
  obj->CreateChild("ballClick");
  auto* animator = obj->AddComponent<OfflineStrikerAnimator>(*this, body, local);
  auto* striker = obj->AddComponent<OfflineStriker>(*this, body);
  (local ? playerStrikerAnimator : opponentStrikerAnimator) = animator;
  (local ? myStriker : OppOfflineStriker) = striker;
}

void CarromScreen::MakeSlider(bool local) {
  engine::GameObject* obj = gameObject()->CreateChild(local ? "strikerMoverDown" : "strikerMoverUp");
  obj->AddComponent<engine::ui::Image>();
  obj->CreateChild("strip")->AddComponent<engine::ui::Image>();
  auto* mover = obj->AddComponent<StrikerMover>(*this, local ? config_.layout.sliderBottom : config_.layout.sliderTop);
  (local ? downStrikerMover : upStrikerMover) = mover;
}

void CarromScreen::SetText(const std::string& node, const std::string& text) {
  if (auto* obj = gameObject()->FindChild(node)) {
    if (auto* t = obj->GetComponent<engine::ui::Text>()) t->text = text;
  }
}

void CarromScreen::PlayEffect(const std::string& name, float volume) {
  if (config_.playSound) config_.playSound(name, volume);
}

// ---- StrikerHost ----

void CarromScreen::ShotStarting(BodyId striker) {
  // The turn is closed as soon as a shot starts, but pucksInMovement waits for ShotReleased, so no
  // states are sent before the striker has its velocity.
  gm_->stopTurnTimer = true;
  gm_->isPlayerTurn = false;
  gm_->timesUp = true;
  (striker == playerStriker ? playerStrikerAnimator : opponentStrikerAnimator)->isMoving = true;
}

void CarromScreen::ShotReleased(BodyId /*striker*/, Vec2 velocity) {
  // The other side gets the release velocity first; the flag then makes FixedUpdate start counting
  // steps towards the first state.
  socket_->SendCarromStrikeForce(velocity.x, velocity.y, 0.0f);
  gm_->pucksInMovement = true;
}

void CarromScreen::Pocketed(BodyId body) {
  // Strikers are told apart by the tag that CarromBoard gave their bodies. Other bodies take their
  // colour from gm_->pucks, and one that is not listed there is ignored.
  if (world_->Tag(body) == "Player") {
    gm_->GoaledColor({Color::STRIKER_COLOR, body});
    return;
  }
  for (const Puck& p : gm_->pucks) {
    if (p.gameObject == body) {
      gm_->GoaledColor({p.puckcolor, body});
      return;
    }
  }
}

// ---- CarromMatchPort ----

float CarromScreen::Time() const { return static_cast<float>(time().time); }
float CarromScreen::FixedTime() const { return static_cast<float>(time().fixedTime); }
float CarromScreen::DeltaTime() const { return static_cast<float>(time().deltaTime); }

void CarromScreen::Invoke(const std::string& method, float seconds, std::function<void()> call) {
  // The class name is needed: a plain Invoke would call this method again without end.
  engine::Behaviour::Invoke(method, seconds, std::move(call));
}

void CarromScreen::Log(const std::string& line) {
  if (config_.log) {
    config_.log(line);
  } else {
    engine::Log().Write(line);
  }
}

void CarromScreen::StopSound(const std::string& name) {
  if (config_.stopSound) config_.stopSound(name);
}

void CarromScreen::SetClockText(const std::string& text) { SetText("timerTxt", text); }
void CarromScreen::SetFoulDetail(const std::string& text) { SetText("foulDetail", text); }
void CarromScreen::SetScoreText(bool local, const std::string& text) {
  SetText(local ? "leftScoreView" : "rightScoreView", text);
}
void CarromScreen::SetQueenRecoverText(bool local, const std::string& text) {
  SetText(local ? "queenRecoverLeft" : "queenRecoverRight", text);
}
void CarromScreen::ShowQueenBadge(bool local) {
  gameObject()->FindChild(local ? "queenRecoverPlayer" : "queenRecoverOpponent")->SetActive(true);
}
void CarromScreen::TriggerQueenAnimator(bool local) {
  engine::GameObject* node = gameObject()->FindChild(local ? "queenPuckAnimator" : "queenPuckAnimatorRight");
  // The node starts hidden, so it is made active before its animator gets the trigger.
  node->SetActive(true);
  node->GetComponent<engine::ui::Animator>()->SetTrigger("show");
}
void CarromScreen::TriggerFoulAnimator() {
  gameObject()->FindChild("foulAnimator")->GetComponent<engine::ui::Animator>()->SetTrigger("foul");
}
void CarromScreen::LightLifeMarker(bool local, int index) {
  // An index without a marker finds no node and is ignored; there are three on each side, from 0
  // to 2.
  if (auto* marker = gameObject()->Find(std::string(local ? "playerLife" : "opponentLife") + "/Life (" +
                                        std::to_string(index) + ")")) {
    marker->GetComponent<engine::ui::Image>()->tint = colorOn;
  }
}

GameObject CarromScreen::CreatePuckAtHandle(Color color, bool local) {
  const StrikerMover* handle = local ? downStrikerMover : upStrikerMover;
  const BoardPiece piece = board_->AddPiece(color, handle->HandlePosition());
  // It crosses the cushions on its way in; it becomes solid when the slide ends.
  world_->SetSensor(piece.collider, true);
  // The object has to exist before the slide can start, since the slide belongs to its
  // PuckAnimator. ReturnPlace leaves the piece itself out of the taken places, so being in the map
  // already does no harm.
  MakePieceObject(piece);
  ObjectOf(piece.body)->GetComponent<PuckAnimator>()->AnimatePuck(ReturnPlace(piece.body));
  return piece.body;
}

void CarromScreen::SlidePuckToCentre(GameObject piece) {
  if (auto* obj = ObjectOf(piece)) obj->GetComponent<PuckAnimator>()->AnimatePuck(ReturnPlace(piece));
}

// Finds the free place nearest the centre for a returning piece. The search runs in the first
// seat's view, so that both phones start from the same taken places: a piece at (0.3, 0.1) there
// lies at (-0.3, -0.1) for seat 2, and multiplying by -1 gives (0.3, 0.1) again. The result is
// turned back the same way before it is used.
Vec2 CarromScreen::ReturnPlace(BodyId piece) const {
  const float turn = config_.playerNo == 2 ? -1.0f : 1.0f;
  std::vector<Vec2> taken;
  for (const auto& [body, obj] : objects_) {
    if (body == piece || obj->destroyed()) continue;
    const auto* moving = obj->GetComponent<PuckAnimator>();
    if (moving == nullptr) continue;  // a striker leaves the board before the next shot
    // A sliding piece blocks the place where it will end, not the one it is passing, so two pieces
    // sent back together do not get the same spot. A caught piece has its circle disabled and
    // blocks nothing.
    if (moving->animateStriker) {
      taken.push_back(moving->end * turn);
    } else if (const ColliderId c = board_->MainCollider(body); c != 0 && world_->IsEnabled(c)) {
      taken.push_back(world_->Position(body) * turn);
    }
  }
  const CarromLayout& l = board_->Layout();
  // The last argument keeps the search one piece diameter short of the cushions: a halfSize of 2
  // and a radius of 0.1 give 1.8.
  return NearestFreePlace({0.0f, 0.0f}, l.piece.radius, taken, l.halfSize - 2.0f * l.piece.radius) * turn;
}

void CarromScreen::FlyPuckToScore(GameObject piece, bool ownerLocal) {
  if (auto* obj = ObjectOf(piece)) {
    obj->GetComponent<PuckAnimator>()->AnimatePuckToScore(ownerLocal ? config_.playerCoin : config_.opponentCoin);
  }
}

// Swaps the red piece for a copy that flies to the score side. The copy is created first because
// it takes its position from the red, and its circle is a disabled sensor so that it disturbs
// nothing on the way. The old id is dead afterwards, so callers must go on with the returned one.
GameObject CarromScreen::ReplaceRedWithCopy(GameObject red, bool local) {
  const BoardPiece copy = board_->AddPiece(Color::RED, world_->Position(red));
  world_->SetSensor(copy.collider, true);
  world_->SetEnabled(copy.collider, false);
  engine::GameObject* obj = MakePieceObject(copy);
  obj->SetName("redPuckOffline");
  RemovePieceObject(red);
  obj->GetComponent<PuckAnimator>()->AnimateQueenPuck(local ? config_.redCoinLeft : config_.redCoinRight);
  return copy.body;
}

void CarromScreen::TintQueenCopyWhite(GameObject copy) {
  SetTint(copy, engine::ui::kWhite);
}

void CarromScreen::DestroyQueenCopy(GameObject copy) { RemovePieceObject(copy); }

// The colour and the touch area change together, so a slider drawn in the disabled colour also has
// its handle's collider switched off.
void CarromScreen::SetSliderEnabled(bool local, bool enabled) {
  StrikerMover* mover = local ? downStrikerMover : upStrikerMover;
  const engine::ui::Color c = enabled ? enabledColor : disabledColor;
  mover->gameObject()->GetComponent<engine::ui::Image>()->tint = c;
  mover->gameObject()->FindChild("strip")->GetComponent<engine::ui::Image>()->tint = c;
  world_->SetEnabled(mover->handleCollider, enabled);
}

void CarromScreen::MoveStrikerHandlerToCenter(bool local) { (local ? downStrikerMover : upStrikerMover)->StartReturn(); }
void CarromScreen::MoveBackStriker(bool local) { (local ? playerStrikerAnimator : opponentStrikerAnimator)->MoveBackStriker(); }
void CarromScreen::MoveStrikerIn(bool local) { (local ? playerStrikerAnimator : opponentStrikerAnimator)->MoveStrikerIn(); }
void CarromScreen::MoveStrikerOut(bool local) { (local ? playerStrikerAnimator : opponentStrikerAnimator)->MoveStrikerOut(); }
void CarromScreen::StrikerReset() { myStriker->StrikerReset(); }
void CarromScreen::SetCanStrike(bool canStrike) { myStriker->canStrike = canStrike; }
void CarromScreen::SetStrikerDataSent(bool sent) { myStriker->dataSent = sent; }
void CarromScreen::FillLoader(bool local, float amount) {
  gameObject()->FindChild(local ? "playerLoader" : "opponentLoader")->GetComponent<engine::ui::Image>()->SetFillAmount(amount);
}

void CarromScreen::StrikeMoveSocket(float posX) { OpponentStriker->SocketReviceStrikeMove(posX); }
void CarromScreen::OpponentAngel(float x, float y, float z) { OppOfflineStriker->SetSocketAngel(x, y, z); }
void CarromScreen::OpponentAngelOff() { OppOfflineStriker->SetSocketAngelOff(); }
void CarromScreen::OpponentForce(float x, float y, float z) { OppOfflineStriker->SetSocketForce(x, y, z); }

// Decides from a received position whether the shooter's board has pocketed this body. True tells
// the caller to leave the body alone, because it is in goaledColors already or has just been
// handed to its hole. The test is the distance to a drop point: with a sensor radius of 0.15, a
// position 0.1 away counts as caught and one 0.2 away does not.
bool CarromScreen::CatchFromState(BodyId body, Vec2 position) {
  for (const GoaledPuck& g : gm_->goaledColors)
    if (g.gameObject == body) return true;
  if (!gm_->remoteRoundOpen) return false;  // settled already: this shot's pockets are counted
  // A caught body rests on its pocket's drop point on the shooter's board.
  for (HoleHandler* h : holes_) {
    if ((h->Pocket().dropPoint - position).Length() <= config_.layout.pocketSensorRadius) {
      // Smoothing still under way would pull the body back out of the pocket on the next Update.
      std::erase_if(smoothing_, [body](const Smoothing& m) { return m.piece == body; });
      Place(body, h->Pocket().dropPoint);
      h->Caught(body);
      return true;
    }
  }
  return false;
}

void CarromScreen::SetOpponentStrikerState(Vec3 position, Vec3 velocity, float angularVelocity) {
  // A striker that went in is finished with here; placing it again below would lift it out of the
  // pocket.
  if (CatchFromState(opponentStriker, {position.x, position.y})) return;
  Place(opponentStriker, {position.x, position.y});
  world_->SetVelocity(opponentStriker, {velocity.x, velocity.y});
  world_->SetAngularVelocity(opponentStriker, angularVelocity);
}

void CarromScreen::ArmOpponentStopCheck() {
  // A closing state that comes after the stop was seen must not settle the shot a second time.
  if (!gm_->remoteRoundOpen || opponentStrikerAnimator->IsInvoking("RoundCompleteCall") ||
      opponentStrikerAnimator->IsInvoking("HandleRoundComplete"))
    return;
  opponentStrikerAnimator->isMoving = true;
}

void CarromScreen::InterpolatePuck(GameObject piece, Vec3 position, Vec3 velocityAndSpin) {
  if (CatchFromState(piece, {position.x, position.y})) return;
  // The state is only queued, and RunSmoothing takes the piece's starting point on the next
  // Update. A caught piece has returned above and gets no entry.
  Smoothing s;
  s.piece = piece;
  s.targetPosition = position;
  s.targetVelocity = velocityAndSpin;
  smoothing_.push_back(s);
}

float CarromScreen::PuckSpeed(GameObject piece) const { return world_->Speed(piece); }

void CarromScreen::PlacePuckAtRest(GameObject piece, Vec3 position) {
  // Older states are dropped first, or the next Update would move the piece away from its final
  // place.
  std::erase_if(smoothing_, [piece](const Smoothing& m) { return m.piece == piece; });
  if (CatchFromState(piece, {position.x, position.y})) return;
  // A piece sliding back ends its slide where it is put.
  if (auto* obj = ObjectOf(piece)) {
    if (auto* motion = obj->GetComponent<PuckAnimator>(); motion && motion->animateStriker)
      motion->end = {position.x, position.y};
  }
  Place(piece, {position.x, position.y});
  // Speed and spin are cleared as well, so the piece does not drift off on the next physics step.
  world_->SetVelocity(piece, {});
  world_->SetAngularVelocity(piece, 0.0f);
}

// The counterpart of PlacePuckAtRest: a piece in the middle of a slide reports the end of the
// slide, so the answer does not depend on the moment of asking. A body that no longer exists gives
// the origin.
Vec3 CarromScreen::RestingPosition(GameObject piece) const {
  if (auto* obj = ObjectOf(piece)) {
    if (auto* motion = obj->GetComponent<PuckAnimator>(); motion && motion->animateStriker)
      return {motion->end.x, motion->end.y, 0.0f};
  }
  const Vec2 p = world_->Exists(piece) ? world_->Position(piece) : Vec2{};
  return {p.x, p.y, 0.0f};
}

// Unlike CreatePuckAtHandle, the piece appears at its place without a slide and is solid at once.
GameObject CarromScreen::CreatePuckAt(Color color, Vec3 position) {
  const BoardPiece piece = board_->AddPiece(color, {position.x, position.y});
  MakePieceObject(piece);
  return piece.body;
}

void CarromScreen::RemovePuck(GameObject piece) { RemovePieceObject(piece); }

// Settles the other player's shot immediately, without waiting for its striker to be seen at rest.
// A shot is still open if the striker is marked as moving or one of the two delayed calls is
// waiting. Both calls are cancelled before one is made directly, so the round cannot be completed
// twice.
void CarromScreen::CompleteRemoteShotNow() {
  OfflineStrikerAnimator* remote = opponentStrikerAnimator;
  const bool pending = remote->IsInvoking("RoundCompleteCall") || remote->IsInvoking("HandleRoundComplete");
  if (!pending && !remote->isMoving) return;  // settled already (a penalty may still be under way)
  remote->CancelInvoke("RoundCompleteCall");
  remote->CancelInvoke("HandleRoundComplete");
  remote->isMoving = false;
  // States still waiting belong to the shot being closed and must not move pieces after it has
  // been settled.
  gm_->receivedData.clear();
  gm_->startMovement = false;
  // A striker still in play has an enabled circle and takes the usual path through
  // RoundCompleteCall. Catch disables the circle of a pocketed one, and HandleRoundComplete is
  // then called directly.
  if (world_->IsEnabled(board_->MainCollider(opponentStriker))) {
    remote->RoundCompleteCall();
  } else {
    remote->HandleRoundComplete();
  }
}

void CarromScreen::ShowPausePanel(bool shown) { gameObject()->FindChild("pauseObj")->SetActive(shown); }

void CarromScreen::WinUserShow() {
  ++winShownCount;
  gameObject()->FindChild("homeButtonResultScreen")->SetActive(true);
  gameObject()->FindChild("winScreen")->SetActive(true);
  // The curtain sits under winScreen, so that panel is made active first.
  if (menus_) menus_->CloseCurtain();
  if (config_.showResult) config_.showResult();
}

void CarromScreen::SetTimeScale(float scale) { app().SetTimeScale(scale); }
void CarromScreen::LeaveRoom() {
  if (config_.leaveRoom) config_.leaveRoom();
}
void CarromScreen::ShowInactivityPanel() { gameObject()->FindChild("inactivityObj")->SetActive(true); }

}  // namespace carrom

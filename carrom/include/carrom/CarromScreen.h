// The carrom screen ("Carrom"): the board in its physics world, its objects and the match controller.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "carrom/CarromBoard.h"
#include "carrom/CarromMenus.h"
#include "carrom/CarromMatchPort.h"
#include "carrom/CarromSocketManager.h"
#include "carrom/OfflineGameManager.h"
#include "carrom/StrikerHost.h"
#include "engine/runtime/App.h"
#include "engine/ui/Image.h"
#include "engine/ui/Node.h"

namespace carrom {

class BoardEdge;
class HoleHandler;
class OfflineStriker;
class OfflineStrikerAnimator;
class PuckAnimator;
class StrikerMover;

struct CarromScreenConfig {
  CarromLayout layout;
  int playerNo = 1;               // this phone's seat
  float playTimeMinutes = 5.0f;   // TestSocketIO.playTime
  float turnTime = 60.0f;         // LevelManager.turnTime
  bool audioEnabled = true;       // preference "audio" equals 1
  int strikerIndex = 0;           // preference "striker"
  // The two players as this phone shows them, and how their pictures are fetched.
  std::string playerName, opponentName;
  std::string playerPicture, opponentPicture;
  // The other seat is a computer player: its name carries this label (in the player's language).
  bool opponentIsComputer = false;
  // The room client's carrom messages reach this screen (false for a board the service plays).
  bool roomInstance = true;
  std::string computerLabel = "Computer";
  std::function<void(const std::string& address, engine::ui::Image* slot)> loadPlayerPicture;
  std::function<void(const std::string& address, engine::ui::Image* slot)> loadOpponentPicture;
  // Seams to the parts other folders own; each may be left empty.
  CarromSocketManager::Relay relay;
  CarromSocketManager::SenderSource sender;
  std::function<void(const std::string& name, float volume)> playSound;
  std::function<void(const std::string& name)> stopSound;
  std::function<void(const std::string& line)> log;
  std::function<void()> leaveRoom;
  std::function<void()> stopLobbyMusic;  // SoundManager.StopBackgroundMusic, as the screen opens
  std::function<void()> showResult;      // the result panel, each time the match shows its result
  // Pictures by asset name ("pieces/coin_white"); empty: slots carry only the name.
  std::function<engine::SpriteRef(const std::string& name)> picture;
  CarromMenuHooks menus;
  // World points under the score icons and the red markers.
  Vec2 playerCoin{-1.5f, -2.75f};
  Vec2 opponentCoin{1.5f, 2.75f};
  Vec2 redCoinLeft{-1.0f, -2.75f};
  Vec2 redCoinRight{1.0f, 2.75f};
};

// Lives on the screen's root object "Carrom". Runs the physics world from the app's fixed step.
class CarromScreen : public engine::Behaviour, public CarromMatchPort, public StrikerHost {
 public:
  explicit CarromScreen(CarromScreenConfig config);
  ~CarromScreen() override;

  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

  // Parts the screen's objects share.
  PhysicsWorld& World() override { return *world_; }
  CarromBoard& Board() override { return *board_; }
  OfflineGameManager& Manager() { return *gm_; }
  CarromMenus& Menus() { return *menus_; }
  CarromSocketManager& Socket() { return *socket_; }
  const CarromScreenConfig& Config() const { return config_; }
  engine::GameObject* ObjectOf(BodyId body) const override;
  void PlayEffect(const std::string& name, float volume = 1.0f) override;
  // Moves a body and its object together.
  void Place(BodyId body, Vec2 position) override;
  // Takes a piece off the board for good: its object and its body.
  void RemovePieceObject(BodyId body);
  // The local player's striker controllers, and the remote ones.
  OfflineStriker* myStriker = nullptr;
  OfflineStriker* OppOfflineStriker = nullptr;
  OfflineStrikerAnimator* playerStrikerAnimator = nullptr;
  OfflineStrikerAnimator* opponentStrikerAnimator = nullptr;
  StrikerMover* downStrikerMover = nullptr;
  StrikerMover* upStrikerMover = nullptr;
  StrikerMover* OpponentStriker = nullptr;
  BodyId playerStriker = 0;    // the bottom (local) striker
  BodyId opponentStriker = 0;  // the top (remote) striker

  // StrikerHost: the turn and the messages of the match.
  bool AudioEnabled() const override { return config_.audioEnabled; }
  engine::ui::Color PocketTint() const override { return holeTint; }
  bool SliderFree() const override { return gm_ && gm_->isPlayerTurn; }
  // Never once the match clock is out.
  bool PlayerTurn() const override { return gm_ && gm_->isPlayerTurn && gm_->flag != 1; }
  bool IsRemoteStriker(BodyId striker) const override { return striker == opponentStriker; }
  void SliderMoved(float x) override { socket_->SendCarromStrikeMove(x); }
  void AimMoved(float x, float y, float z) override { socket_->SendCarromStrikeAngel(x, y, z); }
  void AimOff() override { socket_->SendCarromStrikeAngelOff(); }
  void ShotStarting(BodyId striker) override;
  void ShotReleased(BodyId striker, Vec2 velocity) override;
  void Pocketed(BodyId body) override;

  // CarromMatchPort.
  float Time() const override;
  float FixedTime() const override;
  float DeltaTime() const override;
  void Invoke(const std::string& method, float seconds, std::function<void()> call) override;
  void Log(const std::string& line) override;
  void PlaySound(const std::string& name) override { PlayEffect(name); }
  void StopSound(const std::string& name) override;
  void SetClockText(const std::string& text) override;
  void SetFoulDetail(const std::string& text) override;
  void SetScoreText(bool local, const std::string& text) override;
  void SetQueenRecoverText(bool local, const std::string& text) override;
  void ShowQueenBadge(bool local) override;
  void TriggerQueenAnimator(bool local) override;
  void TriggerFoulAnimator() override;
  void LightLifeMarker(bool local, int index) override;
  GameObject CreatePuckAtHandle(Color color, bool local) override;
  void SlidePuckToCentre(GameObject piece) override;
  void FlyPuckToScore(GameObject piece, bool ownerLocal) override;
  GameObject ReplaceRedWithCopy(GameObject red, bool local) override;
  void TintQueenCopyWhite(GameObject copy) override;
  void DestroyQueenCopy(GameObject copy) override;
  void SetSliderEnabled(bool local, bool enabled) override;
  void MoveStrikerHandlerToCenter(bool local) override;
  void MoveBackStriker(bool local) override;
  void MoveStrikerIn(bool local) override;
  void MoveStrikerOut(bool local) override;
  void StrikerReset() override;
  void SetCanStrike(bool canStrike) override;
  void SetStrikerDataSent(bool sent) override;
  void FillLoader(bool local, float amount) override;
  void StrikeMoveSocket(float posX) override;
  void OpponentAngel(float x, float y, float z) override;
  void OpponentAngelOff() override;
  void OpponentForce(float x, float y, float z) override;
  void SetOpponentStrikerState(Vec3 position, Vec3 velocity, float angularVelocity) override;
  void ArmOpponentStopCheck() override;
  void InterpolatePuck(GameObject piece, Vec3 position, Vec3 velocityAndSpin) override;
  float PuckSpeed(GameObject piece) const override;
  void PlacePuckAtRest(GameObject piece, Vec3 position) override;
  void CompleteRemoteShotNow() override;
  Vec3 RestingPosition(GameObject piece) const override;
  GameObject CreatePuckAt(Color color, Vec3 position) override;
  void RemovePuck(GameObject piece) override;
  GameObject OpponentStrikerObject() const override { return opponentStriker; }
  void ShowPausePanel(bool shown) override;
  void WinUserShow() override;
  void SetTimeScale(float scale) override;
  void LeaveRoom() override;
  void ShowInactivityPanel() override;

  // Tints of the active and inactive slider, and of the lit and unlit missed-turn markers.
  engine::ui::Color enabledColor = engine::ui::kWhite;
  engine::ui::Color disabledColor{0.5f, 0.5f, 0.5f, 1.0f};
  engine::ui::Color colorOn{1.0f, 0.2f, 0.2f, 1.0f};
  engine::ui::Color colorOff{1.0f, 1.0f, 1.0f, 0.3f};
  engine::ui::Color holeTint{0.35f, 0.35f, 0.35f, 1.0f};  // HoleHandler.delected of every pocket
  int winShownCount = 0;

  // The picture tint of a piece's or striker's object.
  void SetTint(BodyId body, engine::ui::Color tint) override;
  engine::ui::Color TintOf(BodyId body) const;

 private:
  void ShowCoins();
  engine::GameObject* MakePieceObject(const BoardPiece& piece);
  void MakeStriker(bool local, BodyId body);
  void MakeSlider(bool local);
  void SetText(const std::string& node, const std::string& text);
  void MakeAnimator(const std::string& node, const std::string& trigger);
  void MakeUi();
  void PlayerNameManage();
  void SyncObjects();
  void SendPieceStates();
  void RunSmoothing(float dt);
  // A remote body whose received place is a pocket's drop point is caught there; true when it is
  // (or already was) in a pocket.
  bool CatchFromState(BodyId body, Vec2 position);
  // Where a piece put back now lands: the centre or the nearest free place around it, apart
  // from the pieces on the board and the places of those already on their way back. Seat 1's
  // frame decides the order of the search, so both phones pick the same place.
  Vec2 ReturnPlace(BodyId piece) const;

  // A running pair of smoothing motions of one piece (InterpolatePuckPosition / Velocity).
  struct Smoothing {
    GameObject piece = 0;
    Vec3 targetPosition, targetVelocity;
    Vec2 startPosition, startVelocity;
    float startSpin = 0.0f;
    float elapsed = 0.0f;
    bool started = false;
  };
  std::vector<Smoothing> smoothing_;

  CarromScreenConfig config_;
  std::unique_ptr<PhysicsWorld> world_;
  std::unique_ptr<CarromBoard> board_;
  std::unique_ptr<CarromSocketManager> socket_;
  std::unique_ptr<OfflineGameManager> gm_;
  std::map<BodyId, engine::GameObject*> objects_;
  CarromMenus* menus_ = nullptr;
  std::vector<HoleHandler*> holes_;
  std::vector<BoardEdge*> edges_;
  int pieceCount_ = 0;
  bool closingStateDue_ = false;
};

// Creates the root "Carrom" with its screen behaviour in the app's current screen.
engine::GameObject* CreateCarromScreen(engine::App& app, CarromScreenConfig config);

}  // namespace carrom

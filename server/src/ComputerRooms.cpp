// A short room's tournament decides whether a computer plays it, and how well; the computer takes
// the seat, the id and the seat number the client gave its computer record, and reports its result.
#include "ComputerRooms.h"

#include <mutex>
#include <random>
#include <string>

#include "api/Api.h"
#include "core/Log.h"

#if defined(VANTRELO_HAVE_COMPUTER)
#include "computer/ComputerHost.h"
#endif

namespace server {

#if defined(VANTRELO_HAVE_COMPUTER)
namespace {

// The client's waiting room counts this long after "gameStart" before its match screen opens.
constexpr auto kWaitingRoomDelay = std::chrono::seconds(5);

// The tournament's complexity as the client reads it: 3 Hard, 2 Medium, anything else Easy.
int BotTypeOf(int complexity) { return complexity == 3 ? 2 : complexity == 2 ? 1 : 0; }

SeatOutcome OutcomeOf(computer::HostedResult::Outcome o) {
  using O = computer::HostedResult::Outcome;
  return o == O::Win ? SeatOutcome::Win : o == O::Tie ? SeatOutcome::Tie : SeatOutcome::Loss;
}

}  // namespace

struct ComputerRooms::Impl {
  explicit Impl(Api& a)
      : api(a),
        host(computer::ComputerHostDef{
            [](const std::string& line) { LogInfo(line); },
            [this](const computer::HostedResult& r) {
              // Its word agrees (or not) with the player's claim, as the other phone's would.
              try {
                if (!api.RecordOutcome(r.room, r.computerId, OutcomeOf(r.outcome)))
                  LogWarn("computer result of " + r.room + " found no seat");
              } catch (const std::exception& e) {
                LogError(std::string("computer result of ") + r.room + " not recorded: " + e.what());
              }
            },
            32}) {}

  // A made-up id of the client's room-completion shape: 24 letters or digits, then the game.
  std::string MadeUpId(const std::string& gameType) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kLetters) - 2);
    std::lock_guard lock(randomMutex);
    std::string id;
    for (int k = 0; k < 24; ++k) id += kLetters[pick(random)];
    return id + gameType;
  }

  std::uint64_t Seed() {
    std::lock_guard lock(randomMutex);
    return random();
  }

  Api& api;
  std::mutex randomMutex;
  std::mt19937_64 random{std::random_device{}()};
  computer::ComputerHost host;
};

ComputerRooms::ComputerRooms(Api& api) : impl_(std::make_unique<Impl>(api)) {}

ComputerRooms::~ComputerRooms() { Stop(); }

void ComputerRooms::Stop() { impl_->host.Stop(); }

RoomEar ComputerRooms::Offer(const ShortRoomOffer& offer, RoomVoice voice) {
  if (offer.userIds.size() != 1) return {};
  std::optional<Api::ComputerGame> game;
  try {
    game = impl_->api.ComputerGameOf(offer.lobbyId);
  } catch (const std::exception& e) {
    LogError(std::string("computer for ") + offer.room + ": " + e.what());
    return {};
  }
  // Only carrom has its computer turns played by whoever serves the room; two seats.
  if (!game || !game->allowsComputer || game->gameType != "Carrom" || game->players != 2) return {};

  computer::HostedMatchDef def;
  def.room = offer.room;
  def.tournamentId = offer.lobbyId;
  def.minutes = static_cast<float>(game->minutes);
  def.botType = BotTypeOf(game->complexity);
  def.seed = impl_->Seed();
  def.expectedStart = offer.startedAt + kWaitingRoomDelay;
  if (offer.afterDeparture) {
    // The waiting room's single opponent: the first record's id without its last letter, then
    // the game; its seat and who moves first come from the client's coin toss.
    std::string id = offer.userIds.front();
    if (!id.empty()) id.pop_back();
    def.computerId = id + game->gameType;
    def.boardSeat = 0;
    def.wireSeat = 0;
  } else {
    // Room completion: the lone player keeps seat 1 and moves first; the computer's record gets
    // seat n + m + 1 = 3 (one record, highest seat 1).
    def.computerId = impl_->MadeUpId(game->gameType);
    def.boardSeat = 2;
    def.wireSeat = 3;
  }
  computer::Say say = [voice = std::move(voice)](const std::string& ev, const nlohmann::ordered_json& data) {
    return voice && voice(ev, data);
  };
  computer::Ear ear = impl_->host.Host(def, std::move(say));
  if (!ear) {
    LogWarn("no computer for " + offer.room + ": the host is full");
    return {};
  }
  // A seat of the room that pays no fee and that the house stands behind; its result is its word.
  try {
    impl_->api.OnJoin(offer.room, offer.lobbyId, def.computerId, game->players, 0);
    impl_->api.MarkHouseSeat(offer.room, def.computerId);
  } catch (const std::exception& e) {
    LogError("computer seat of " + offer.room + " not recorded: " + e.what());
  }
  LogInfo("computer seated in " + offer.room + " (" + offer.lobbyId + ")");
  return ear;
}

#else
struct ComputerRooms::Impl {};
ComputerRooms::ComputerRooms(Api&) {}
ComputerRooms::~ComputerRooms() = default;
void ComputerRooms::Stop() {}
RoomEar ComputerRooms::Offer(const ShortRoomOffer&, RoomVoice) { return {}; }
#endif

}  // namespace server

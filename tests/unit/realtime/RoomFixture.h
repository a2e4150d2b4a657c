// A headless app with DataManager, a recording channel on "SocketIO", TestSocketIO and BotManager.
#pragma once

#include <cstdlib>
#include <chrono>
#include <deque>
#include <memory>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "AppFixture.h"
#include "carrom/CarromRealtime.h"
#include "testsupport/LoopbackServer.h"
#include "core/WaitPanelManager.h"
#include "engine/net/http/HttpClient.h"
#include "core/DataManager.h"
#include "engine/log/DebugLog.h"
#include "engine/os/RecordingOsServices.h"
#include "engine/store/MemoryPreferenceStore.h"
#include "realtime/BotManager.h"
#include "realtime/RealtimeChannel.h"
#include "realtime/TestSocketIO.h"

namespace roomtest {

using nlohmann::ordered_json;

// Stands in for the Socket.IO client: keeps what was emitted, delivers what a test feeds it.
class RecordingChannel : public realtime::RealtimeChannel {
 public:
  struct Sent {
    std::string event;
    ordered_json arg;
  };
  std::vector<Sent> sent;

  // Sending just records the message and produces no answer. A test that needs a reply has to feed
  // it in through Deliver. The name is copied because a string_view does not own its text.
  void Emit(std::string_view event, const ordered_json& arg) override { sent.push_back({std::string(event), arg}); }
  void On(std::string event, const engine::Lifetime& owner, EventHandler fn) override {
    events_.push_back({std::move(event), owner.Token(), std::move(fn)});
  }
  void OnStatus(realtime::ChannelStatus kind, const engine::Lifetime& owner, StatusHandler fn) override {
    statuses_.push_back({kind, owner.Token(), std::move(fn)});
  }
  // Delivers one event with these arguments to every live handler of that name.
  void Deliver(const std::string& event, const ordered_json& args) {
    // An entry is not removed when its owner goes; it is skipped. The owner counts as gone if the
    // token has expired or if it holds false. Handlers must not call On from here, because that
    // would grow the vector being walked.
    for (auto& h : events_)
      if (auto alive = h.owner.lock(); alive && *alive && h.event == event) h.fn(args);
  }
  void Status(realtime::ChannelStatus kind, const std::string& text) {
    for (auto& h : statuses_)
      if (auto alive = h.owner.lock(); alive && *alive && h.kind == kind) h.fn(text);
  }
  // Returns copies in sending order, so the result stays valid while more messages are sent.
  std::vector<Sent> Of(const std::string& event) const {
    std::vector<Sent> out;
    for (const auto& s : sent)
      if (s.event == event) out.push_back(s);
    return out;
  }

 private:
  struct EventEntry {
    std::string event;
    // Weak, so that a registration does not keep its owner's token alive.
    std::weak_ptr<bool> owner;
    EventHandler fn;
  };
  struct StatusEntry {
    realtime::ChannelStatus kind;
    std::weak_ptr<bool> owner;
    StatusHandler fn;
  };
  std::vector<EventEntry> events_;
  std::vector<StatusEntry> statuses_;
};

// Whole numbers from a script, then lo.
struct ScriptedRandom {
  std::deque<int> next;
  // Scripted values are clamped to the asked range: a scripted 9 gives 3 for 0 to 3. Each call
  // uses up one entry, clamped or not.
  int operator()(int lo, int hi) {
    if (next.empty()) return lo;
    int v = next.front();
    next.pop_front();
    return v < lo ? lo : (v > hi ? hi : v);
  }
};

struct RoomFixture : coretest::AppFixture {
  engine::MemoryPreferenceStore prefs;
  engine::RecordingOsServices os{app.mainQueue()};
  core::DataManagerDef dmDef;
  realtime::BotManagerDef botDef;
  // Shared with the function given to the bot manager, so a test can still add numbers to the
  // script after the objects have been built.
  std::shared_ptr<ScriptedRandom> random = std::make_shared<ScriptedRandom>();
  // Null without a backend, and so is http. Answered uses both and therefore needs a fixture built
  // with withBackend set.
  std::unique_ptr<LoopbackServer> server;      // with a backend only
  std::unique_ptr<engine::HttpClient> http;
  realtime::GameRegistry games;  // carrom, as the program registers it

  // withBackend: DataManager talks to a loopback server that answers every money path.
  explicit RoomFixture(bool withBackend = false) {
    dmDef.prefs = &prefs;
    games.Register(carrom::CarromGame());
    if (withBackend) {
      server = std::make_unique<LoopbackServer>();
      http = std::make_unique<engine::HttpClient>(app.mainQueue());
      dmDef.http = http.get();
      dmDef.url = server->Url("");
    }
    botDef.random = [r = random](int lo, int hi) { return (*r)(lo, hi); };
    if (const char* assets = std::getenv("VANTRELO_ASSETS")) botDef.namesFile = std::string(assets) + "/bots/names.json";
    // The builder runs when Main is loaded, and again on each later load. Both defs must therefore
    // be complete before LoadScene below and stay valid as long as the app does.
    Screen("Main", [this](engine::App& a) {
      a.CreateObject("Main");
      a.CreateObject("DataManager")->AddComponent<core::DataManager>(dmDef);
      a.CreateObject("SocketIO")->AddComponent<RecordingChannel>();
      a.CreateObject("TestSocketIO")->AddComponent<realtime::TestSocketIO>(realtime::TestSocketIODef{&os, &games});
      a.CreateObject("BotManager")->AddComponent<realtime::BotManager>(botDef);
      engine::GameObject* wait = a.CreateObject("WaitPanelManager");
      // Starts inactive, so a panel found open in a test was opened by the code being tested.
      wait->CreateChild("panelObj")->SetActive(false);
      wait->AddComponent<core::WaitPanelManager>();
    });
    Screen("Carrom", [](engine::App& a) { a.CreateObject("Carrom"); });
    app.LoadScene("Main");
    Frame();
  }
  // Frames until n requests have reached the server and every answer was handled (at most 5 s).
  bool Answered(std::size_t n) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Seeing n requests is not enough, since their answers may still be on the way or queued for
    // the main thread. More than n requests also pass, so tests compare the exact number
    // themselves.
    while (server->Seen().size() < n || http->InFlight() != 0 || app.mainQueue().Pending() != 0) {
      if (std::chrono::steady_clock::now() > end) return false;
      Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Frame();
    return true;
  }
  ~RoomFixture() {
    // The hooks are static, and tests install lambdas that capture their own locals by reference.
    // Left in place, they would reach into the next test with dead references.
    realtime::TestSocketIO::lobby = {};
    realtime::TestSocketIO::waitingRoom = {};
  }

  core::DataManager& dm() { return *core::DataManager::Instance; }
  realtime::TestSocketIO& sio() { return *realtime::TestSocketIO::Instace; }
  realtime::BotManager& bots() { return *realtime::BotManager::Instance; }
  // Looked up on each call, so it follows whichever SocketIO root exists after a screen change.
  RecordingChannel& channel() { return *app.FindRoot("SocketIO")->GetComponent<RecordingChannel>(); }

  // Signs in "me" for a carrom tournament "t1".
  void Enter(const std::string& game = "Carrom", int maxPlayer = 2) {
    dm().playerData._id = "me";
    dm().playerData.firstName = "Asha";
    dm().playerData.balance = "120";
    dm().gameType = game;
    dm().tournamentID = "t1";
    dm().maxPlayer = maxPlayer;
    dm().playerNo = 0;
  }

  // Name and picture are derived from the id: u1 becomes Nu1 and p/u1. maxp is a JSON value, so a
  // test can send it as text as well as a number.
  static ordered_json User(const std::string& id, const ordered_json& maxp = 2, const std::string& lobby = "t1") {
    return {{"userId", id}, {"name", "N" + id}, {"lobbyId", lobby}, {"balance", "50"},
            {"avtar", 3},   {"PPicture", "p/" + id}, {"maxp", maxp}, {"waitingTime", 42}};
  }
  static ordered_json Res(const std::string& ev, const ordered_json& data) { return {{"ev", ev}, {"data", data}}; }
  static ordered_json Join(const std::string& room, std::vector<ordered_json> users) {
    return Res("join", {{"roomName", room}, {"users", users}});
  }
  // Hands one server message to the channel as the client delivers it: one object argument.
  void Server(const ordered_json& message) { channel().Deliver("res", ordered_json::array({message})); }

  std::vector<std::string> SeatIds() {
    std::vector<std::string> ids;
    for (const auto& r : dm().joinPlayerDatas) ids.push_back(r.userId);
    return ids;
  }
  // Seat numbers in the same record order as SeatIds, so equal positions describe the same player.
  std::vector<int> Seats() {
    std::vector<int> seats;
    for (const auto& r : dm().joinPlayerDatas) seats.push_back(r.playerNo);
    return seats;
  }
  // Log lines written since `since`.
  static bool Logged(std::uint64_t since, const std::string& text) {
    for (const auto& l : engine::Log().Lines(since))
      if (l.text.find(text) != std::string::npos) return true;
    return false;
  }
  // Take the mark before the action under test. Passed to Logged, it leaves out the lines written
  // earlier.
  static std::uint64_t LogMark() { return engine::Log().NextNumber(); }
};

}  // namespace roomtest

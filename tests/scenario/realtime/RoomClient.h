// One headless client of the room flow: DataManager on the service, the real Socket.IO channel,
// TestSocketIO and BotManager, on a hand-moved clock. One per process (the managers are statics).
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "ServiceProcess.h"
#include "carrom/CarromRealtime.h"
#include "contract/NumberText.h"
#include "core/DataManager.h"
#include "core/PrefKeys.h"
#include "core/WaitPanelManager.h"
#include "engine/net/http/HttpClient.h"
#include "engine/os/RecordingOsServices.h"
#include "engine/runtime/App.h"
#include "engine/store/MemoryPreferenceStore.h"
#include "realtime/BotManager.h"
#include "realtime/SocketIOChannel.h"
#include "realtime/TestSocketIO.h"
#include "testsupport/PumpUntil.h"

namespace roomscenario {

// Runs a whole game client inside the test process and moves it forward one frame at a time. The
// constructor stores the token, builds the scene with its managers, runs a frame and then fills in
// the player. After that a caller waits with Until for Connected, calls Enter to take a seat and
// reads the outcome through State. Network replies reach the managers while frames run, so nothing
// changes between calls to Frame. Members are built in declaration order: app needs clock, and os
// and http need the queue of app.
struct RoomClient {
  engine::ManualClock clock;
  engine::App app{clock};
  engine::MemoryPreferenceStore prefs;
  engine::RecordingOsServices os{app.mainQueue()};
  engine::HttpClient http{app.mainQueue()};
  realtime::GameRegistry games;

  RoomClient(const std::string& base, const Account& account, const std::string& firstName) {
    prefs.SetString(core::prefkey::kToken, account.token);
    games.Register(carrom::CarromGame());
    core::DataManagerDef def;
    def.prefs = &prefs;
    def.http = &http;
    def.url = base;
    // The scene callback holds this and pointers to members, so the client has to stay at one
    // address while app can load the scene.
    app.RegisterScene("Main", [this, def, base](engine::App& a) {
      a.CreateObject("DataManager")->AddComponent<core::DataManager>(def);
      a.CreateObject("SocketIO")->AddComponent<realtime::SocketIOChannel>(realtime::SocketIOChannelDef{base});
      a.CreateObject("TestSocketIO")->AddComponent<realtime::TestSocketIO>(realtime::TestSocketIODef{&os, &games});
      a.CreateObject("BotManager")->AddComponent<realtime::BotManager>();
      engine::GameObject* wait = a.CreateObject("WaitPanelManager");
      // The hidden child exists before the manager is attached, so the manager can already find it
      // when it is added.
      wait->CreateChild("panelObj")->SetActive(false);
      wait->AddComponent<core::WaitPanelManager>();
    });
    app.LoadScene("Main");
    // A frame runs before dm() is first used, because dm() dereferences Instance without a check.
    Frame();
    dm().playerData._id = account.playerId;
    dm().playerData.firstName = firstName;
  }

  core::DataManager& dm() { return *core::DataManager::Instance; }
  realtime::TestSocketIO& sio() { return *realtime::TestSocketIO::Instace; }
  engine::socketio::Client& socket() {
    return *app.FindRoot("SocketIO")->GetComponent<realtime::SocketIOChannel>()->client();
  }

  void Frame() {
    // Game time grows by 1/60 s a call however long the call took: 60 frames are one second on
    // this clock, while Until counts real seconds.
    clock.Advance(1.0 / 60);
    app.Frame();
  }
  // Frames until done, for at most `seconds` of real time.
  bool Until(const std::function<bool()>& done, double seconds = 8) {
    return testsupport::PumpUntil([&] { Frame(); }, done, seconds, 2);
  }
  bool Connected() { return socket().state() == engine::socketio::State::Connected; }
  // Both parts are needed: a reply may have arrived while its handler still waits in the main
  // queue for a frame.
  bool Idle() { return http.InFlight() == 0 && app.mainQueue().Pending() == 0; }

  // The lobby's entry of a tournament card (its catalogue record).
  void Enter(const nlohmann::json& t, const std::string& bonus) {
    // Catalogue values come as numbers or as text, so 2 and "2" both give 2. Text that does not
    // parse gives 0, and a missing key throws.
    auto number = [&](const char* k) {
      const auto& v = t.at(k);
      return v.is_number() ? v.get<float>() : static_cast<float>(contract::ParseNumber(v.get<std::string>()).value_or(0));
    };
    dm().gameType = t.value("gameType", "Carrom");
    dm().tournamentID = t.at("_id").get<std::string>();
    dm().maxPlayer = static_cast<int>(number("players"));
    dm().match().entryPaise = core::PaiseOf(number("betAmount"));
    dm().match().bonusCutPaise = core::PaiseOf(number("bonusAmountDeduction"));
    dm().playerData.bonus = bonus;
    dm().playerNo = 0;
    sio().playTime = number("time");
    // Joining comes last, once the tournament, fee, bonus and play time above are in place.
    sio().Joinroom();
  }

  // What a test compares across clients.
  nlohmann::json State() {
    nlohmann::json seats = nlohmann::json::array();
    // A seat becomes a pair such as ["id", 1]. List order is kept, and the tests compare seats by
    // index.
    for (const auto& r : dm().joinPlayerDatas) seats.push_back({r.userId, r.playerNo});
    return {{"playerNo", dm().playerNo}, {"room", sio().roomid}, {"seats", seats}};
  }
};

}  // namespace roomscenario

// The long-lived objects of the real-time side.
#include "realtime/RealtimeObjects.h"

#include "engine/runtime/GameObject.h"
#include "realtime/BotManager.h"
#include "realtime/SocketIOChannel.h"
#include "realtime/TestSocketIO.h"

namespace realtime {

void CreateRealtimeObjects(engine::App& app, const RealtimeServices& services) {
  // The channel is made only while no TestSocketIO holds Instace. It comes first because
  // TestSocketIO::Start looks for a root named "SocketIO". The TestSocketIO below is made either
  // way, and its Awake settles which copy holds the instance.
  if (TestSocketIO::Instace == nullptr)
    app.CreateObject("SocketIO")->AddComponent<SocketIOChannel>(SocketIOChannelDef{services.url});
  app.CreateObject("TestSocketIO")->AddComponent<TestSocketIO>(TestSocketIODef{services.os, services.games, services.match});
  BotManagerDef bots;
  bots.random = services.random;
  bots.match = services.match;
  // Without an asset folder, namesFile keeps its default.
  if (!services.assetDir.empty()) bots.namesFile = services.assetDir / "bots" / "names.json";
  app.CreateObject("BotManager")->AddComponent<BotManager>(std::move(bots));
}

}  // namespace realtime

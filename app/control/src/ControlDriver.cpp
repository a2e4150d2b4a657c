// Stream plumbing of the automation channel for both clock kinds.
#include "app/control/ControlDriver.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace app::control {

namespace {

void Answer(std::ostream& out, const nlohmann::json& answer) {
  out << answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  out.flush();
}

void RunManual(engine::App& app, ControlChannel& channel, std::istream& in, std::ostream& out) {
  std::string line;
  while (!app.quitRequested() && std::getline(in, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    if (auto answer = channel.Handle(line)) Answer(out, *answer);
  }
}

// Lines read on a worker thread and taken by the frame loop. Shared, so a reader still
// blocked in getline when the program ends touches nothing that has gone.
struct Inbox {
  std::mutex mutex;
  std::deque<std::string> lines;
  bool ended = false;
};

void RunReal(engine::App& app, ControlChannel& channel, std::istream& in, std::ostream& out) {
  auto inbox = std::make_shared<Inbox>();
  std::thread reader([inbox, &in] {
    std::string line;
    while (std::getline(in, line)) {
      std::lock_guard lock(inbox->mutex);
      inbox->lines.push_back(std::move(line));
    }
    std::lock_guard lock(inbox->mutex);
    inbox->ended = true;
  });
  reader.detach();

  // Inside the frame (after the Updates), so a command sees the frame's state settled.
  auto pump = [&] {
    if (auto answer = channel.Poll()) Answer(out, *answer);
    while (!channel.busy() && !channel.quitting()) {
      std::string line;
      {
        std::lock_guard lock(inbox->mutex);
        if (inbox->lines.empty()) {
          if (inbox->ended) app.Quit();
          return;
        }
        line = std::move(inbox->lines.front());
        inbox->lines.pop_front();
      }
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      if (auto answer = channel.Handle(line)) Answer(out, *answer);
    }
  };
  auto hook = app.OnUpdate(pump);
  app.Run();
}

}  // namespace

void RunControlled(engine::App& app, ControlChannel& channel, std::istream& in, std::ostream& out,
                   bool manualClock) {
  if (manualClock) {
    RunManual(app, channel, in, out);
  } else {
    RunReal(app, channel, in, out);
  }
}

}  // namespace app::control

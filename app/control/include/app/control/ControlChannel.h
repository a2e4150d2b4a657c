// The automation channel's commands: what an outside harness may ask of a running client.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/runtime/App.h"

namespace app::control {

// What the program lends the channel. Any of them may be empty: the command then
// answers ok:false.
struct ControlHooks {
  // The stored value of a preference key as JSON (number or text), null when absent.
  std::function<nlohmann::json(const std::string& key)> pref;
  // Debug log lines numbered `since` or later: [{"number":N,"text":"..."}...].
  std::function<nlohmann::json(std::uint64_t since)> log;
  // Writes the current frame as a PNG; false with `error` set when it cannot. Empty: no window.
  std::function<bool(const std::string& path, std::string& error)> screenshot;
};

// Answers commands on the main thread. Every answer has "ok"; a refusal has
// "ok":false and "error". An "id" member of a command is echoed in its answer.
// Commands that take time (advance, wait) are started by Handle and finished by Poll.
//   screen                         -> "screen": name of the current screen
//   tree [path]                    -> "tree": {name, active, text?, interactable?, children?}
//                                     (inactive children left out; no path: the screen's root)
//   text path                      -> "text": a Text's text, an input's text or a dropdown's caption
//   active path                    -> "active": active in the hierarchy
//   press path                     -> click listeners of a Button (or flips a Toggle)
//   type path text                 -> input field typed and left: "text" as the field shows it
//   pointer phase x y [space]      -> pointer event for the next frame (space screen|world)
//   advance seconds                -> manual clock: frames of 1/fps s; "frames": how many
//   wait path [text] [timeout=10]  -> real time until the node shows text (or is active)
//   pause paused / focus focused   -> the application's background/focus notices
//   pref key                       -> "value": JSON value or null
//   log [since]                    -> "lines": [{number, text}]
//   screenshot path                -> a PNG of the window (refused without one)
//   quit                           -> ends the program after answering
// A path is names joined by "/": the first names a root (the screen's root or a
// persistent object's root), then the first child of each name.
class ControlChannel {
 public:
  // `manual` is the clock the app runs on when game time moves only by command
  // (null for the real clock). Both must outlive the channel.
  ControlChannel(engine::App& app, engine::ManualClock* manual, ControlHooks hooks);

  // Runs one command line. Returns the answer, or nothing when the command is still
  // running (then Poll gives it). Main thread; inside or between frames.
  std::optional<nlohmann::json> Handle(const std::string& line);
  std::optional<nlohmann::json> Handle(const nlohmann::json& command);

  // With the real clock: checks a running advance/wait once (call once per frame);
  // returns its answer when it is over. With the manual clock Handle never leaves a
  // command running. Main thread.
  std::optional<nlohmann::json> Poll();
  bool busy() const { return pending_.has_value(); }
  // True once "quit" was answered.
  bool quitting() const { return quitting_; }

  // Frame length the manual clock is moved by in advance and wait.
  double FrameStep() const;

 private:
  struct Pending {
    nlohmann::json command;
    double until = 0;          // real seconds (steady) for wait; unscaled time for advance
    bool isWait = false;
  };
  nlohmann::json Dispatch(const nlohmann::json& c);
  nlohmann::json Tree(const nlohmann::json& c);
  nlohmann::json Text(const nlohmann::json& c);
  nlohmann::json Active(const nlohmann::json& c);
  nlohmann::json Press(const nlohmann::json& c);
  nlohmann::json Type(const nlohmann::json& c);
  nlohmann::json Pointer(const nlohmann::json& c);
  nlohmann::json Advance(const nlohmann::json& c);
  nlohmann::json Wait(const nlohmann::json& c);
  bool WaitSatisfied(const nlohmann::json& c) const;
  engine::GameObject* Resolve(const nlohmann::json& c, nlohmann::json& error) const;

  engine::App& app_;
  engine::ManualClock* manual_;
  ControlHooks hooks_;
  std::optional<Pending> pending_;
  bool quitting_ = false;
};

// Text a node shows: its Text, else its input field's text, else its dropdown's caption.
std::optional<std::string> ShownText(const engine::GameObject& node);
// The node and its active children as JSON: name, active, text, interactable, children.
nlohmann::json DescribeTree(const engine::GameObject& node);

}  // namespace app::control

// The automation commands. Outside input: every member is checked before use.
#include "app/control/ControlChannel.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace app::control {

using nlohmann::json;

namespace {

// Answers the automation channel's JSON commands against a running app. Handle checks the command
// and Dispatch picks the method by "cmd"; commands that name a node find it through Resolve. A
// null answer inside the class means "not finished": with the real clock, Advance and Wait leave a
// Pending behind, and Poll answers it from a later frame. With the manual clock they run the
// frames themselves and answer at once. Only one command can be pending at a time.
json Ok() { return json{{"ok", true}}; }
json Refuse(const std::string& why) { return json{{"ok", false}, {"error", why}}; }

// The steady clock is not moved when the system time is set, so a deadline holds. Only the
// difference between two readings means anything.
double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A missing member and one of another type both give nullopt, so the `get` cannot throw. `c` is an
// object by now; Handle has refused everything else.
std::optional<std::string> StringMember(const json& c, const char* key) {
  auto it = c.find(key);
  if (it == c.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Only finite numbers get out. A NaN would pass the range checks in Advance and Wait, because
// comparing it with 0 or with kMaxSeconds is false both times.
std::optional<double> NumberMember(const json& c, const char* key) {
  auto it = c.find(key);
  if (it == c.end() || !it->is_number()) return std::nullopt;
  const double v = it->get<double>();
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

// Longest advance or wait one command may ask for; keeps a typo from hanging a harness.
constexpr double kMaxSeconds = 3600;

}  // namespace

// An empty string is a real answer, from a node whose text is empty; nullopt means that the node
// has none of the three components.
std::optional<std::string> ShownText(const engine::GameObject& node) {
  if (auto* t = node.GetComponent<engine::ui::Text>()) return t->text;
  if (auto* f = node.GetComponent<engine::ui::InputField>()) return f->text();
  if (auto* d = node.GetComponent<engine::ui::Dropdown>()) return d->caption();
  return std::nullopt;
}

namespace {
// The first component found decides. A read-only field counts as not interactable, in line with
// Type, which refuses it. With nullopt the tree leaves the member out.
std::optional<bool> Interactable(const engine::GameObject& node) {
  if (auto* b = node.GetComponent<engine::ui::Button>()) return b->interactable;
  if (auto* f = node.GetComponent<engine::ui::InputField>()) return f->interactable && !f->readOnly;
  if (auto* t = node.GetComponent<engine::ui::Toggle>()) return t->interactable;
  if (auto* d = node.GetComponent<engine::ui::Dropdown>()) return d->interactable;
  return std::nullopt;
}
}  // namespace

// The node asked for is described even when it is inactive; the filter below applies to children
// only, at every depth.
json DescribeTree(const engine::GameObject& node) {
  json out{{"name", node.name()}, {"active", node.activeInHierarchy()}};
  if (auto text = ShownText(node)) out["text"] = *text;
  if (auto interactable = Interactable(node)) out["interactable"] = *interactable;
  json children = json::array();
  for (std::size_t i = 0; i < node.childCount(); ++i) {
    const engine::GameObject* child = node.GetChild(i);
    // Tests the child's own flag, not its state in the hierarchy, so under an inactive node the
    // children that are switched on themselves are still listed.
    if (child->activeSelf() && !child->destroyed()) children.push_back(DescribeTree(*child));
  }
  if (!children.empty()) out["children"] = std::move(children);
  return out;
}

ControlChannel::ControlChannel(engine::App& app, engine::ManualClock* manual, ControlHooks hooks)
    : app_(app), manual_(manual), hooks_(std::move(hooks)) {}

// A target rate of 0 or less counts as 60, which also keeps the division from meeting zero: 30
// gives 1/30 s, unset gives 1/60 s.
double ControlChannel::FrameStep() const {
  const int fps = app_.screen().targetFrameRate > 0 ? app_.screen().targetFrameRate : 60;
  return 1.0 / fps;
}

std::optional<json> ControlChannel::Handle(const std::string& line) {
  // The last argument turns exceptions off: a line that does not parse comes back as a discarded
  // value, which the next check refuses.
  json c = json::parse(line, nullptr, false);
  if (c.is_discarded() || !c.is_object()) return Refuse("not a JSON object");
  return Handle(c);
}

std::optional<json> ControlChannel::Handle(const json& command) {
  if (!command.is_object()) return Refuse("not a JSON object");
  // There is one slot for a running command, so whatever arrives before Poll has answered it is
  // refused.
  if (pending_) return Refuse("busy");
  json answer = Dispatch(command);
  // Null comes only from Advance and Wait, after they have filled `pending_`. The copy of the
  // command kept there still has the "id" for Poll to echo.
  if (answer.is_null()) return std::nullopt;  // running; Poll answers
  if (auto id = command.find("id"); id != command.end()) answer["id"] = *id;
  return answer;
}

json ControlChannel::Dispatch(const json& c) {
  const auto cmd = StringMember(c, "cmd");
  if (!cmd) return Refuse("missing \"cmd\"");
  if (*cmd == "screen") return json{{"ok", true}, {"screen", app_.sceneName()}};
  if (*cmd == "tree") return Tree(c);
  if (*cmd == "text") return Text(c);
  if (*cmd == "active") return Active(c);
  if (*cmd == "press") return Press(c);
  if (*cmd == "type") return Type(c);
  if (*cmd == "pointer") return Pointer(c);
  if (*cmd == "advance") return Advance(c);
  if (*cmd == "wait") return Wait(c);
  if (*cmd == "pref") {
    const auto key = StringMember(c, "key");
    if (!key) return Refuse("missing \"key\"");
    if (!hooks_.pref) return Refuse("no preference store");
    // An absent key gives "value": null inside an object; the answer itself is not null, so Handle
    // does not take it for a running command.
    return json{{"ok", true}, {"value", hooks_.pref(*key)}};
  }
  if (*cmd == "log") {
    if (!hooks_.log) return Refuse("no log");
    const double since = NumberMember(c, "since").value_or(0);
    // The number arrives as a double. A negative one becomes 0 before the cast, since converting
    // -5 to an unsigned type is undefined; 12.7 is cut to 12.
    return json{{"ok", true}, {"lines", hooks_.log(since > 0 ? static_cast<std::uint64_t>(since) : 0)}};
  }
  if (*cmd == "pause" || *cmd == "focus") {
    // The phone going to the background and back, or losing and regaining focus.
    const char* member = *cmd == "pause" ? "paused" : "focused";
    auto it = c.find(member);
    if (it == c.end() || !it->is_boolean()) return Refuse(std::string("missing \"") + member + "\" (true/false)");
    if (*cmd == "pause") {
      app_.NotifyPause(it->get<bool>());
    } else {
      app_.NotifyFocus(it->get<bool>());
    }
    return Ok();
  }
  if (*cmd == "screenshot") {
    const auto path = StringMember(c, "path");
    if (!path || path->empty()) return Refuse("missing \"path\"");
    if (!hooks_.screenshot) return Refuse("no window");
    std::string error;
    if (!hooks_.screenshot(*path, error)) return Refuse(error);
    return json{{"ok", true}, {"path", *path}};
  }
  if (*cmd == "quit") {
    // The flag is for whoever drives the channel, and Quit is for the app. The answer is still
    // returned, so it can be sent before the program ends.
    quitting_ = true;
    app_.Quit();
    return Ok();
  }
  return Refuse("unknown command: " + *cmd);
}

// Null is returned together with a filled `error`, which callers pass on as their answer. After a
// success "path" is known to be a non-empty string, so Text can read it again without a check.
engine::GameObject* ControlChannel::Resolve(const json& c, json& error) const {
  const auto path = StringMember(c, "path");
  if (!path || path->empty()) {
    error = Refuse("missing \"path\"");
    return nullptr;
  }
  engine::GameObject* node = app_.Find(*path);
  if (node == nullptr) error = Refuse("no node at " + *path);
  return node;
}

json ControlChannel::Tree(const json& c) {
  if (c.contains("path")) {
    json error;
    engine::GameObject* node = Resolve(c, error);
    return node ? json{{"ok", true}, {"tree", DescribeTree(*node)}} : error;
  }
  // A screen's root carries the screen's name, so the scene name finds it.
  engine::GameObject* root = app_.FindRoot(app_.sceneName());
  if (root == nullptr) return Refuse("no screen");
  return json{{"ok", true}, {"tree", DescribeTree(*root)}};
}

json ControlChannel::Text(const json& c) {
  json error;
  engine::GameObject* node = Resolve(c, error);
  if (node == nullptr) return error;
  auto text = ShownText(*node);
  if (!text) return Refuse("no text at " + c["path"].get<std::string>());
  return json{{"ok", true}, {"text", *text}};
}

json ControlChannel::Active(const json& c) {
  json error;
  engine::GameObject* node = Resolve(c, error);
  if (node == nullptr) return error;
  return json{{"ok", true}, {"active", node->activeInHierarchy()}};
}

json ControlChannel::Press(const json& c) {
  json error;
  engine::GameObject* node = Resolve(c, error);
  if (node == nullptr) return error;
  if (!node->activeInHierarchy()) return Refuse("not active");
  // A Button is looked for first; a Toggle on the same node is pressed only when there is no
  // Button.
  if (auto* b = node->GetComponent<engine::ui::Button>()) {
    if (!b->CanPress()) return Refuse("not interactable");
    app_.Call([b] { b->Press(); });
    return Ok();
  }
  if (auto* t = node->GetComponent<engine::ui::Toggle>()) {
    if (!t->interactable) return Refuse("not interactable");
    app_.Call([t] { t->Press(); });
    return Ok();
  }
  return Refuse("no button at " + node->Path());
}

json ControlChannel::Type(const json& c) {
  json error;
  engine::GameObject* node = Resolve(c, error);
  if (node == nullptr) return error;
  const auto text = StringMember(c, "text");
  if (!text) return Refuse("missing \"text\"");
  auto* field = node->GetComponent<engine::ui::InputField>();
  if (field == nullptr) return Refuse("no input field at " + node->Path());
  if (!node->activeInHierarchy()) return Refuse("not active");
  if (field->readOnly || !field->interactable) return Refuse("read only");
  // Typing then leaving the field, as a player does.
  app_.Call([field, &text] {
    field->Type(*text);
    field->EndEdit();
  });
  // Read back after the edit, so the answer shows what the field kept, which may differ from what
  // was sent. This relies on Call having run the lambda before returning, as does the reference to
  // `text`.
  return json{{"ok", true}, {"text", field->text()}};
}

json ControlChannel::Pointer(const json& c) {
  const auto phase = StringMember(c, "phase");
  const auto x = NumberMember(c, "x");
  const auto y = NumberMember(c, "y");
  const std::string space = StringMember(c, "space").value_or("screen");
  if (!phase || !x || !y) return Refuse("pointer needs \"phase\", \"x\" and \"y\"");
  engine::PointerEvent e;
  if (*phase == "down") {
    e.phase = engine::PointerPhase::Down;
  } else if (*phase == "move") {
    e.phase = engine::PointerPhase::Move;
  } else if (*phase == "up") {
    e.phase = engine::PointerPhase::Up;
  } else {
    return Refuse("unknown pointer phase: " + *phase);
  }
  // "screen" leaves the event's space at its default; any other word is refused.
  if (space == "world") {
    e.space = engine::PointerSpace::World;
  } else if (space != "screen") {
    return Refuse("unknown pointer space: " + space);
  }
  e.position = {static_cast<float>(*x), static_cast<float>(*y)};
  // Fed only after every member was checked, so a refused command leaves no event behind. With the
  // manual clock the frame that sees it comes with the next `advance` or `wait`.
  app_.input().Feed(e);
  return Ok();
}

json ControlChannel::Advance(const json& c) {
  const auto seconds = NumberMember(c, "seconds");
  if (!seconds || *seconds < 0 || *seconds > kMaxSeconds) return Refuse("\"seconds\" must be 0 to 3600");
  if (manual_ == nullptr) {
    // The goal is a point in unscaled time: 2 seconds asked for at 10 is over in the first frame
    // that reaches 12.
    pending_ = Pending{c, app_.time().unscaledTime + *seconds, false};
    return nullptr;
  }
  const double step = FrameStep();
  double left = *seconds;
  int frames = 0;
  // The last frame takes what is left: 0.04 s at 60 fps gives two frames of 1/60 s and one of
  // about 0.0067 s, so "frames" is 3. The 1e-9 keeps a rounding remainder from costing one more,
  // nearly empty frame. 0 seconds runs none, and a quit stops early with the count so far.
  while (left > 1e-9 && !app_.quitRequested()) {
    const double dt = left < step ? left : step;
    manual_->Advance(dt);
    app_.Frame();
    left -= dt;
    ++frames;
  }
  return json{{"ok", true}, {"frames", frames}};
}

// A node that does not exist yet is simply not there so far, so a wait may be sent before the
// screen creates it. With "text" the match must be exact and the node need not be active.
bool ControlChannel::WaitSatisfied(const json& c) const {
  engine::GameObject* node = app_.Find(c["path"].get<std::string>());
  if (node == nullptr) return false;
  if (const auto text = StringMember(c, "text")) {
    const auto shown = ShownText(*node);
    return shown && *shown == *text;
  }
  return node->activeInHierarchy();
}

json ControlChannel::Wait(const json& c) {
  if (!StringMember(c, "path")) return Refuse("missing \"path\"");
  const double timeout = NumberMember(c, "timeout").value_or(10);
  if (timeout < 0 || timeout > kMaxSeconds) return Refuse("\"timeout\" must be 0 to 3600");
  // Without this check a number as "text" would read as no text at all, and the wait would end as
  // soon as the node is active.
  if (c.contains("text") && !StringMember(c, "text")) return Refuse("\"text\" must be text");
  // Checked before any waiting, so a condition that already holds succeeds even with a timeout of
  // 0.
  if (WaitSatisfied(c)) return Ok();
  const double deadline = SteadySeconds() + timeout;
  if (manual_ == nullptr) {
    pending_ = Pending{c, deadline, true};
    return nullptr;
  }
  // The manual clock follows real time while we wait, so answers can arrive.
  double last = SteadySeconds();
  while (!app_.quitRequested()) {
    std::this_thread::sleep_for(std::chrono::duration<double>(FrameStep()));
    const double now = SteadySeconds();
    // Moves by the real time that has passed, the frame's own work included, and not by a fixed
    // step: a round of 40 ms moves the clock 0.04 s.
    manual_->Advance(now - last);
    last = now;
    app_.Frame();
    if (WaitSatisfied(c)) return Ok();
    // Tested after the condition, so a node that gets there in the last frame still counts, and at
    // least one frame runs even with a timeout of 0.
    if (now >= deadline) break;
  }
  // A quit during the wait ends here too and gives the same answer.
  return Refuse("timeout");
}

std::optional<json> ControlChannel::Poll() {
  if (!pending_) return std::nullopt;
  const Pending& p = *pending_;
  json answer;
  if (p.isWait) {
    if (WaitSatisfied(p.command)) {
      answer = Ok();
    } else if (SteadySeconds() >= p.until) {
      answer = Refuse("timeout");
    } else {
      return std::nullopt;
    }
  } else {
    // The small tolerance lets a sum of frame times that falls short of the goal by rounding alone
    // count as reached.
    if (app_.time().unscaledTime + 1e-9 < p.until) return std::nullopt;
    answer = Ok();
  }
  if (auto id = p.command.find("id"); id != p.command.end()) answer["id"] = *id;
  // `p` refers into `pending_`, so the slot is cleared only after the "id" has been copied out.
  // From here on Handle takes commands again.
  pending_.reset();
  return answer;
}

}  // namespace app::control

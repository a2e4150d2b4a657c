// Fuzz entry: lines of the automation channel into a headless client screen on the manual
// clock. Each input is a session of one or more lines against a fresh app.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/control/ControlChannel.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"

namespace {

using nlohmann::json;

const char* kScreen = R"({
  "name": "Login",
  "children": [
    {"name": "form", "children": [
      {"name": "mobileInput", "components": {"input": {"contentType": "integer", "characterLimit": 10}}},
      {"name": "pin", "components": {"input": {"contentType": "pin", "characterLimit": 4}}},
      {"name": "next", "components": {"button": {}}},
      {"name": "tick", "components": {"toggle": {}}},
      {"name": "state", "components": {"dropdown": {"options": ["Goa", "Delhi"]}}},
      {"name": "off", "active": false, "components": {"button": {}}}
    ]},
    {"name": "msg", "components": {"text": {"text": "hello"}}}
  ]})";

// The channel's own bounds allow an hour of game or real time per command, and a wait
// without "timeout" waits 10 s; a fuzz input may take a moment only, however many lines it
// has: a million inputs of `make fuzz-long` then take minutes. A wait that is not met at once
// still sleeps one frame.
class TimeBudget {
 public:
  void Shorten(json& command) {
    if (!command.is_object()) return;
    if (command.value("cmd", json()) == "wait" && !command.contains("timeout")) command["timeout"] = 0;
    for (const char* key : {"seconds", "timeout"}) {
      auto it = command.find(key);
      if (it == command.end() || !it->is_number()) continue;
      const double value = it->get<double>();
      // Negative, zero, NaN and over an hour stay: the channel refuses them.
      if (!(value > 0) || value > 3600) continue;
      const double granted = std::min({value, 0.05, left_});
      *it = granted;
      left_ -= granted;
    }
  }

 private:
  double left_ = 0.1;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::ManualClock clock;
  engine::App app{clock};
  engine::ui::LayoutLibrary layouts{"/nonexistent"};
  app.RegisterScene("Login", [&](engine::App& a) {
    engine::GameObject* root = layouts.BuildRoot(a, json::parse(kScreen));
    auto* next = root->Find("form/next")->GetComponent<engine::ui::Button>();
    next->onClick.AddListener([&a] { a.LoadScene("Main"); });
  });
  app.RegisterScene("Main", [](engine::App& a) { a.CreateObject("Main"); });
  app.LoadScene("Login");
  app::control::ControlHooks hooks;
  hooks.pref = [](const std::string& key) { return key == "LoginValue" ? json("N") : json(); };
  hooks.log = [](std::uint64_t since) { return json::array({{{"number", since}, {"text", "line"}}}); };
  // No screenshot hook: a fuzz input must not write files.
  app::control::ControlChannel channel(app, &clock, hooks);

  const std::string_view all(reinterpret_cast<const char*>(data), size);
  TimeBudget budget;
  std::size_t start = 0;
  while (start <= all.size()) {
    const std::size_t end = std::min(all.find('\n', start), all.size());
    const std::string line(all.substr(start, end - start));
    start = end + 1;
    json command = json::parse(line, nullptr, false);
    std::optional<json> answer;
    if (command.is_discarded()) {
      answer = channel.Handle(line);
    } else {
      budget.Shorten(command);
      answer = channel.Handle(command);
    }
    // Every answer says whether it worked; a refusal says why.
    if (!answer || !answer->is_object() || !answer->contains("ok")) std::abort();
    if (!answer->at("ok").get<bool>() && !answer->contains("error")) std::abort();
    if (channel.quitting()) break;
  }
  return 0;
}

// One phone with the "Snake" screen on a manual clock, its sent messages and the dice it will roll.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/runtime/App.h"
#include "engine/runtime/Clock.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "snake/SnakeManager.h"
#include "snake/SnakeScreen.h"

namespace snaketest {

// The ordered JSON type keeps the keys in the order they were inserted, so a test can compare the
// text of a message as well as its values.
struct Sent {
  std::string ev;
  nlohmann::ordered_json data;
};

// The callbacks made in the constructor capture this, so a phone must stay where it was built and
// not be copied or moved. The clock is declared before app because app is constructed with a
// reference to it.
struct SnakePhone {
  engine::ManualClock clock;
  engine::App app{clock};
  std::vector<Sent> sent;
  std::vector<std::string> sounds;
  std::vector<snake::SnakeResult> results;
  std::vector<snake::SnakeTurn> turns;
  // Faces for the next rolls (draws of 1..6); other draws take the low end of their range.
  std::deque<int> faces;
  // The fixed seed repeats the same faces on each run. Two phones in one test need different
  // seeds, or both draw the same series.
  std::mt19937 rng{7};
  bool randomFaces = false;  // once `faces` is empty, roll with rng instead
  snake::SnakeSender me;

  SnakePhone(int seat, bool computer = false, float minutes = 30, std::string id = "",
             std::function<void(snake::SnakeManager&)> started = nullptr) {
    // The default id carries quote marks inside the string, as in "player1" with its quotes, and
    // messages made by hand must use the same form.
    me = {id.empty() ? "\"player" + std::to_string(seat) + "\"" : id, "t1", "room1"};
    snake::SnakeConfig c;
    c.playerNo = seat;
    c.opponentIsComputer = computer;
    c.playTimeMinutes = minutes;
    c.timerSpeed = 10;
    c.random = [this](int lo, int hi) {
      // Only the exact range 1 to 6 counts as a die roll, so a draw of 1 to 4 does not use up a
      // queued face. With no faces left and randomFaces off, a roll gives 1.
      if (lo == 1 && hi == 6) {
        if (!faces.empty()) {
          const int f = faces.front();
          faces.pop_front();
          return f;
        }
        if (randomFaces) return std::uniform_int_distribution<int>(1, 6)(rng);
      }
      return lo;
    };
    c.relay = [this](const std::string& ev, const nlohmann::ordered_json& data) { sent.push_back({ev, data}); };
    // Reads me at the time of the call, so a test can change the identity after construction.
    c.sender = [this] { return me; };
    c.playSound = [this](const std::string& s) { sounds.push_back(s); };
    c.showResult = [this](const snake::SnakeResult& r) { results.push_back(r); };
    c.turnSettled = [this](const snake::SnakeTurn& t) { turns.push_back(t); };
    c.started = std::move(started);
    // The scene takes its own copy of the config, so each callback has to be set before this line.
    app.RegisterScene("Snake", [c](engine::App& a) { snake::CreateSnakeScreen(a, c, {"Meenakshi", "Ravi"}); });
    app.LoadScene("Snake");
    Frame();
  }

  snake::SnakeManager& m() { return *app.FindRoot("Snake")->GetComponent<snake::SnakeManager>(); }
  void Frame(double dt = 0.02) {
    // Time moves first, so the frame that follows already sees the new clock.
    clock.Advance(dt);
    app.Frame();
  }
  void Run(double seconds) {
    // The small margin absorbs rounding in the repeated sum of 0.02, so Run(1.3) makes 65 frames
    // and not one more.
    for (double t = 0; t < seconds - 1e-9; t += 0.02) Frame();
  }
  bool Press(const std::string& path) {
    engine::GameObject* n = app.Find(path);
    // A missing object fails the test but does not stop it; the call then returns false.
    EXPECT_NE(n, nullptr) << path;
    auto* b = n ? n->GetComponent<engine::ui::Button>() : nullptr;
    return b != nullptr && b->Press();
  }
  bool Roll() { return Press("Snake/PasaButtonClick"); }
  bool TapCell(int n) { return Press("Snake/board/PathButtonClick (" + std::to_string(n) + ")"); }
  // Taps the cell under the token, looked up at the moment of the tap: with the token on 20 that
  // is the button numbered 20.
  bool TapOwnToken() { return TapCell(m().LocalPasa().pasaCurrentNo); }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const Sent& s : sent) out.push_back(s.ev);
    return out;
  }
  int Count(const std::string& sound) const {
    int n = 0;
    for (const auto& s : sounds) n += s == sound;
    return n;
  }
  engine::ui::Image* Img(const std::string& path) {
    engine::GameObject* n = app.Find("Snake/" + path);
    // Unlike Press, a missing object gives null without failing the test.
    return n ? n->GetComponent<engine::ui::Image>() : nullptr;
  }
};

}  // namespace snaketest

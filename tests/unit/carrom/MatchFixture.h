// A seat-1 or seat-2 match on a fake screen, with helpers to lay out the board and pocket pieces.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "FakeMatchPort.h"
#include "carrom/CarromSocketManager.h"
#include "carrom/OfflineGameManager.h"

namespace carrom::test {

inline constexpr GameObject kStriker = 69;

struct Match {
  explicit Match(int seat = 1)
      : socket([this](const std::string& ev, const nlohmann::ordered_json& d) { sent.push_back({ev, d}); },
               [seat] { return CarromSender{"me", "t1", seat, "room1"}; }),
        gm(port, socket) {
    gm.SetWinScore(9);
    gm.BeginGame(seat);
  }

  // Whites get ids from 1, blacks from 101, the red 200.
  void Board(int whites, int blacks, bool red) {
    gm.pucks.clear();
    if (red) gm.pucks.push_back({200, Color::RED});
    for (int i = 0; i < whites; ++i) gm.pucks.push_back({static_cast<GameObject>(1 + i), Color::WHITE});
    for (int i = 0; i < blacks; ++i) gm.pucks.push_back({static_cast<GameObject>(101 + i), Color::BLACK});
  }

  // Pockets the first piece of that colour not pocketed yet in this shot (or the striker).
  void Pocket(Color c) {
    if (c == Color::STRIKER_COLOR) {
      gm.GoaledColor({c, kStriker});
      return;
    }
    for (const Puck& p : gm.pucks) {
      bool taken = false;
      for (const auto& g : gm.goaledColors) taken |= g.gameObject == p.gameObject;
      if (p.puckcolor == c && !taken) {
        gm.GoaledColor({c, p.gameObject});
        return;
      }
    }
    ADD_FAILURE() << "no piece of colour " << c << " to pocket";
  }

  int Count(Color c) const {
    int n = 0;
    for (const Puck& p : gm.pucks) n += p.puckcolor == c;
    return n;
  }

  int Sent(const std::string& ev) const {
    int n = 0;
    for (const auto& s : sent) n += s.first == ev;
    return n;
  }

  FakeMatchPort port;
  std::vector<std::pair<std::string, nlohmann::ordered_json>> sent;
  CarromSocketManager socket;
  OfflineGameManager gm;
};

}  // namespace carrom::test

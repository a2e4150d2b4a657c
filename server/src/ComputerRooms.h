// The computer seats of short carrom rooms, played by players the service hosts.
#pragma once

#include <memory>

#include "server/RealtimeSeam.h"

namespace server {

class Api;

class ComputerRooms {
 public:
  explicit ComputerRooms(Api& api);
  ~ComputerRooms();  // Stop()

  // What the real-time half offers: a computer takes the empty seat of a carrom room of a
  // tournament that allows computer players, left with one player. Any thread.
  RoomEar Offer(const ShortRoomOffer& offer, RoomVoice voice);
  // Ends every hosted match. Idempotent.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace server

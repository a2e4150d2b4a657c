// The second phone of the room scenarios: a whole headless client in its own process, driven by
// lines on stdin and reporting its room state on stdout.
//   room_peer <service url> <player id> <token> <tournament json> <bonus>
// Commands: "join", "relay-join <maxp json>", "leave", "quit". Reports: "connected",
// "state <json>" on every change, "bye".
#include <poll.h>
#include <unistd.h>

#include <iostream>

#include "RoomClient.h"

int main(int argc, char** argv) {
  if (argc != 6) return 2;
  roomscenario::RoomClient c(argv[1], {argv[2], argv[3]}, "Peer");
  const nlohmann::json tournament = nlohmann::json::parse(argv[4], nullptr, false);
  if (!c.Until([&] { return c.Connected(); })) return 3;
  std::cout << "connected" << std::endl;
  std::string last, input;
  bool running = true;
  while (running) {
    c.Frame();
    const std::string state = c.State().dump();
    if (state != last) {
      std::cout << "state " << state << std::endl;
      last = state;
    }
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, 2) > 0) {
      char chunk[1024];
      const ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
      if (n <= 0) break;
      input.append(chunk, static_cast<std::size_t>(n));
    }
    for (auto nl = input.find('\n'); nl != std::string::npos; nl = input.find('\n')) {
      const std::string line = input.substr(0, nl);
      input.erase(0, nl + 1);
      if (line == "join") {
        c.Enter(tournament, argv[5]);
      } else if (line.rfind("relay-join ", 0) == 0) {
        // A room announcement relayed by a member, with the room size in whatever form given.
        nlohmann::ordered_json user = {{"userId", "stranger"}, {"name", "Stranger"}, {"lobbyId", c.dm().tournamentID},
                                       {"balance", "1"}, {"avtar", 0}, {"PPicture", ""},
                                       {"maxp", nlohmann::ordered_json::parse(line.substr(11), nullptr, false)},
                                       {"waitingTime", 1}};
        c.sio().Senddata("join", {{"roomName", c.sio().roomid}, {"users", {user}}});
      } else if (line == "leave") {
        c.sio().LeaveRoom();
      } else if (line == "quit") {
        running = false;
      }
    }
  }
  c.Until([&] { return c.Idle(); }, 2);
  std::cout << "bye" << std::endl;
  return 0;
}

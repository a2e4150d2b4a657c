// The reference service as a library: start it on a port (0: any free one), use it, stop it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "server/RealtimeSeam.h"
#include "server/Settings.h"

namespace server {

// Verifies a Google ID token; gives the account's e-mail, or nullopt when it is not valid.
using GoogleVerifier = std::function<std::optional<std::string>(const std::string& idToken)>;
// Delivers a one-time code by text message; false when it could not be sent.
using SmsSender = std::function<bool(const std::string& phone, const std::string& code)>;

struct ServiceDef {
  std::string dbPath = ":memory:";  // a file (created and migrated) or ":memory:"
  std::string host = "127.0.0.1";
  std::uint16_t port = 0;
  bool sandbox = false;  // local OTP delivery, payment gateway, geocoding and /dev/ endpoints
  bool seed = false;     // load the demo content when the database has none
  std::optional<int> waitSecondsOverride;  // every room waits this long (real-time half)
  Settings settings;
  std::function<std::int64_t()> clock;  // milliseconds since the epoch; empty: the system clock
  GoogleVerifier google;                // used outside sandbox mode
  SmsSender sms;                        // used outside sandbox mode
};

class Service {
 public:
  // Opens and migrates the database (and seeds it when asked). Throws on failure.
  explicit Service(ServiceDef def);
  ~Service();  // stops
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  // Binds the port and starts the I/O threads. Throws when the address cannot be bound.
  void Start();
  // Stops accepting, closes real-time connections and joins the threads. Idempotent.
  void Stop();
  // Takes the node out of service gently: "/health" answers 503 "draining" (a balancer sends
  // new players elsewhere), new real-time connections and new seats are refused, HTTP goes on
  // (the seated players' matches end and are paid). Any thread, after Start.
  void Drain();
  bool draining() const;
  // Seats this node's real-time connections hold; a drained node stops once it is 0.
  int SeatsHeld() const;

  std::uint16_t port() const;
  // "http://<host>:<port>".
  std::string BaseUrl() const;

  // The backend side of the real-time seam (tests seat players through it).
  SeatBook& seats();
  // Decides the claims on prizes whose time has come; the service does so every second by
  // itself (tests on a manual clock call it after moving the clock). Returns how many.
  int SettleDue();
  // A seat's own word on its finished match, seen from that seat: what agrees a result. The
  // leaderboard report comes through it; so may a computer player the service plays itself
  // (mark its seat first). False when the player holds no seat in the room. Any thread.
  using SeatOutcome = server::SeatOutcome;
  bool RecordOutcome(const std::string& roomId, const std::string& playerId, SeatOutcome outcome);
  // A seat the service plays itself: it pays no fee and the house stands behind the prize.
  void MarkHouseSeat(const std::string& roomId, const std::string& playerId);
  // Where "approved_notify" and other player notices go (the real-time half sets its own).
  void SetPlayerNotifier(PlayerNotifier notifier);

  // The program's --help text.
  static std::string Usage();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace server

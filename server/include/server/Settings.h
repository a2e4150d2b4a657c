// Settings of the reference service, with defaults for a local run; a JSON file may override any.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace server {

// No side effects. This build's version, the one the client reports as installed: what the
// service publishes unless told otherwise, so a local run never asks for an update.
std::string BuildVersion();

struct Settings {
  // Addresses the service hands out (gateway pages, pictures). Empty: "http://<host>:<port>".
  std::string publicBaseUrl;
  std::string assetHost;     // base of profile and bot pictures; empty: publicBaseUrl
  std::string fileStoreUrl;  // base of "/api/v1/files/..."; empty: publicBaseUrl

  // One-time codes.
  int otpTtlSeconds = 300;
  int otpMaxAttempts = 5;
  int otpResendSeconds = 30;
  int otpMaxSendsPerHour = 5;            // per number
  int otpMaxSendsPerAddressPerHour = 20;  // per peer address, over all numbers
  int otpMaxSendsPerDevicePerHour = 10;   // per device id, over all numbers
  // PIN check lock-out, per account and per peer address: after pinMaxAttempts wrong PINs a
  // lock of pinLockMinutes, doubling with each further lock (at most a day).
  int pinMaxAttempts = 5;
  int pinMaxAttemptsPerAddress = 20;  // higher: many players may share one address
  int pinLockMinutes = 15;
  // Setting a PIN needs a sign-in code verified this recently (on the token it made).
  int pinSetWindowMinutes = 10;
  bool pinHashMinimal = false;  // cheap Argon2id parameters (tests, benchmarks)
  // A token ends after this many days without use; every use moves its end on (at most once an
  // hour is it written), so a player who keeps playing stays signed in.
  int tokenTtlDays = 30;

  // Sandbox start money of a new account, rupees (booked as ledger movements).
  double sandboxDeposit = 500;
  double sandboxBonus = 50;

  // Service settings the client reads at start.
  double minWithdraw = 10;
  double adminCommission = 10;  // percent, informational
  std::vector<std::string> botProfiles;  // empty: the seeded pictures
  std::string appVersion = BuildVersion();  // empty: no version published (an empty list)
  std::string appLink = "https://vantrelo.example/download";
  std::string terms = "Terms of service: play fair, one account per person, 18+ only.";
  std::string policy = "Privacy policy: we store only what the service needs to run your account.";

  // Desktop test account of the Google path (sandbox mode only).
  std::string googleTestToken = "desktop-test-firebase-token";
  std::string googleTestEmail = "tester@vantrelo.test";

  // Reverse geocoding answer of the sandbox.
  std::string geoStateName = "Maharashtra";
  std::string geoStateCode = "IN-MH";
  double geoLatitude = 19.076;
  double geoLongitude = 72.8777;

  double referralReward = 10;      // bonus to the referrer at the friend's first deposit
  double referralMinDeposit = 100; // rupees a first deposit must reach to earn that reward

  // Match results. A room's match counts as begun this long after its wait ends (the waiting
  // room's 5 s start delay and 2 s for clocks and loading); a seat that drops after that
  // without a report has walked over once this grace has passed (a report already on its way
  // still counts); a claim no report confirms or contradicts within resultWaitSeconds goes to
  // the review list.
  int matchStartSeconds = 7;
  int walkoverGraceSeconds = 3;
  int resultWaitSeconds = 120;
  // A claim held for review that nobody decides within this many days is void: its room closes
  // by the rule of a match without a result.
  int reviewHoldDays = 7;
  int spinCooldownHours = 24;
  std::vector<int> spinRewards{1, 2, 3, 4, 5};

  std::size_t maxBodyBytes = 64 * 1024;
  std::size_t maxUploadBytes = 8 * 1024 * 1024;
  int threads = 4;
  // How long an HTTP thread keeps looking for work after its last before it sleeps. Waking a
  // sleeping thread costs tens of microseconds on each side of a round trip (more than the
  // request itself on a virtual machine); a thread that is still looking needs no wake-up. It
  // spins only after work, so an idle service sleeps; the price is up to this much CPU after
  // every burst of work (one connection at 1,000 paced requests a second: 11% of a core, 6% with
  // 0, 27% with 200, which benchmarked no faster than 50). 0: sleep at once.
  int spinMicros = 50;
  // Threads of the real-time server's own, each running its share of the WebSocket connections
  // (0: they share the HTTP threads above).
  int realtimeThreads = 4;
  // The database file's fsync level: "FULL" (power-cut safe) or "NORMAL" (benchmarks compare).
  std::string dbSynchronous = "FULL";
  // Slow work (PIN hashes) on threads of its own: how many, and how many requests may wait in
  // all and per peer address before more are refused as busy.
  int slowThreads = 2;
  int slowQueue = 32;
  int slowPerAddress = 4;

  // Bounds against load and abuse; a load test raises them.
  int maxConnections = 1024;           // open connections in all (also kept below the file limit)
  int maxConnectionsPerAddress = 128;  // open connections from one peer address
  int maxRoomsPerPlayer = 4;           // seats one player holds at once, over all its connections
  int maxUploadsPerDay = 10;           // ticket pictures per player in 24 hours
  std::size_t maxUploadBytesPerDay = 32 * 1024 * 1024;  // their bytes in 24 hours
  // Relayed bytes one member may send into a room: a steady rate with a burst allowance.
  std::size_t roomBytesPerSecond = 64 * 1024;
  std::size_t roomBytesBurst = 256 * 1024;

  // Several nodes: the Redis server ("HOST:PORT") through which they share one set of rooms
  // (empty: this node alone), and this node's name there (empty: a random one). Needs a
  // PostgreSQL store that all the nodes share.
  std::string redis;
  std::string nodeId;
};

// Reads a JSON object of the members above (same names); unknown members are refused.
// Throws std::runtime_error with a readable message.
Settings LoadSettingsFile(const std::string& path, Settings base = {});

}  // namespace server

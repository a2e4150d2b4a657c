// Test kit: the service in-process on a loopback port with a SQLite file, a libcurl client,
// a manual clock and sign-up helpers.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/Service.h"

namespace kit {

using nlohmann::json;
using Fields = std::vector<std::pair<std::string, std::string>>;

struct Reply {
  long status = 0;
  std::string body;
  json j;  // the body parsed, or null when it is not JSON
  bool success() const { return j.is_object() && j.value("success", false); }
  std::string error() const { return j.is_object() && j.contains("error") && j["error"].is_string() ? j["error"].get<std::string>() : ""; }
  const json& data() const { return j.at("data"); }
};

class Client {
 public:
  explicit Client(std::string base) : base_(std::move(base)) {}
  Reply Get(const std::string& pathAndQuery, const std::string& token = "") const;
  Reply PostForm(const std::string& path, const Fields& fields, const std::string& token = "") const;
  Reply PostJson(const std::string& path, const json& body, const std::string& token = "") const;
  Reply PostRaw(const std::string& path, const std::string& body, const std::string& contentType,
                const std::string& token = "") const;
  // Multipart with text parts and an optional file part "file".
  Reply PostMultipart(const std::string& path, const Fields& fields, const std::string& fileName,
                      const std::string& fileBytes, const std::string& token = "") const;
  const std::string& base() const { return base_; }

 private:
  Reply Perform(const std::string& method, const std::string& path, const std::string* body,
                const std::vector<std::string>& headers, void* mime) const;
  std::string base_;
};

// A signed-in player.
struct Player {
  std::string id;
  std::string token;
  std::string phone;
};

// One service instance per test: a fresh SQLite file under the test's temp folder, or a fresh
// schema of the process's PostgreSQL server in a PostgreSQL run.
class Running {
 public:
  explicit Running(bool sandbox = true, bool seed = false, server::Settings settings = QuickSettings(),
                   std::optional<int> waitSeconds = std::nullopt);
  ~Running();
  Client& client() { return *client_; }
  server::Service& service() { return *service_; }
  // The SQLite file, or in a PostgreSQL run (VANTRELO_TEST_STORE=postgresql) the URL of the
  // test's own schema; QueryRows and QueryInt read either.
  const std::filesystem::path& dbFile() const { return dbFile_; }
  // A second service on the same store and clock, started: another node of one deployment.
  std::unique_ptr<server::Service> AnotherNode();
  // Moves the service's clock on.
  void Advance(std::int64_t ms) { now_ += ms; }
  std::int64_t Now() const { return now_; }
  // Registers a phone, verifies the code from the dev endpoint and sets the PIN.
  Player SignUp(const std::string& phone, const std::string& pin = "1234");
  // The code the sandbox sent to the phone.
  std::string CodeFor(const std::string& phone);
  // Seats a player as the real-time half would.
  void Seat(const std::string& room, const std::string& tournamentId, const Player& p) {
    service_->seats().OnJoin(room, tournamentId, p.id, 2, 0);
  }
  // Cheap PIN hashes and quiet Info lines keep the suite fast.
  static server::Settings QuickSettings();

 private:
  server::ServiceDef def_;
  std::filesystem::path dbFile_;
  std::atomic<std::int64_t> now_;
  std::unique_ptr<server::Service> service_;
  std::unique_ptr<Client> client_;
};

// "yyyy-MM-ddTHH:mm:ss.fffZ".
bool IsWireTime(const std::string& text);

// Read-only look at the database file (a second connection), for ledger checks.
json QueryRows(const std::filesystem::path& db, const std::string& sql);
std::int64_t QueryInt(const std::filesystem::path& db, const std::string& sql);
// One write of the test's own behind the service's back (a catalogue change an operator makes).
void Execute(const std::filesystem::path& db, const std::string& sql);

}  // namespace kit

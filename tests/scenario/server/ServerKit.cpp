// libcurl client and service fixture of the server scenario tests.
#include "ServerKit.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include "testsupport/PostgresServer.h"

#include <cctype>
#include <chrono>
#include <mutex>
#include <stdexcept>

namespace kit {

namespace {
// Gives the server scenario tests an HTTP client, a service to run against and direct SQL access
// to its store. The client's calls prepare headers and a body and meet in Perform, which blocks
// until the answer is in and returns it as a Reply. Running starts a service on a fresh PostgreSQL
// database or SQLite file, with a clock held in now_, and SignUp takes a player through register,
// verify and PIN over that client. QueryRows and Execute go past the service and tell the two
// kinds of store apart by the address alone.
std::size_t Collect(char* data, std::size_t size, std::size_t n, void* out) {
  // libcurl may hand over one response in several pieces, so each is appended.
  static_cast<std::string*>(out)->append(data, size * n);
  // Any other count than the one received makes libcurl abort the transfer.
  return size * n;
}

// Global setup has to happen once per process and before other curl use; call_once keeps that true
// when several threads make their first request together.
void InitCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Joins escaped pairs with "&": {"id", "a b"} becomes id=a%20b. No fields give an empty body.
std::string FormBody(const Fields& fields) {
  std::string body;
  for (const auto& [k, v] : fields) {
    if (!body.empty()) body += '&';
    char* ek = curl_easy_escape(nullptr, k.c_str(), static_cast<int>(k.size()));
    char* ev = curl_easy_escape(nullptr, v.c_str(), static_cast<int>(v.size()));
    body += std::string(ek) + "=" + ev;
    // curl allocated both strings, so curl has to free them.
    curl_free(ek);
    curl_free(ev);
  }
  return body;
}
}  // namespace

// A mime form wins over a body, and with neither the request is a GET. Nothing is thrown when the
// transfer fails: status keeps its initial value and body holds whatever had arrived, so callers
// see the failure in the Reply. The body is not copied and must live until the call returns.
Reply Client::Perform(const std::string& method, const std::string& path, const std::string* body,
                      const std::vector<std::string>& headers, void* mime) const {
  InitCurl();
  CURL* curl = curl_easy_init();
  const std::string url = base_ + path;
  std::string out;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &out);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
  // Ignores proxy settings from the environment, so requests go straight to the service.
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  curl_slist* list = nullptr;
  for (const auto& h : headers) list = curl_slist_append(list, h.c_str());
  // A header name without a value removes the header: libcurl would otherwise announce larger
  // posts with Expect: 100-continue and wait for a go-ahead.
  list = curl_slist_append(list, "Expect:");
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
  if (mime) {
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, static_cast<curl_mime*>(mime));
  } else if (body) {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->data());
    // With the size given, libcurl does not measure the body with strlen, so zero bytes in it are
    // sent too.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
  }
  // GET and POST already follow from the options set above; only other methods need naming.
  if (method != "GET" && method != "POST") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
  const CURLcode rc = curl_easy_perform(curl);
  Reply reply;
  if (rc == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
  reply.body = out;
  // Parsing without exceptions marks bad input as discarded, which the next line turns into null.
  // A picture thus leaves j null and its bytes in body.
  reply.j = json::parse(out, nullptr, false);
  if (reply.j.is_discarded()) reply.j = nullptr;
  // The transfer uses the header list, so it can be freed only after curl_easy_perform.
  curl_slist_free_all(list);
  curl_easy_cleanup(curl);
  return reply;
}

namespace {
// An empty token or content type leaves its header out, which is how tests make calls without
// signing in.
std::vector<std::string> AuthHeaders(const std::string& token, const std::string& contentType) {
  std::vector<std::string> h;
  if (!contentType.empty()) h.push_back("Content-Type: " + contentType);
  if (!token.empty()) h.push_back("Authorization: Bearer " + token);
  return h;
}
}  // namespace

Reply Client::Get(const std::string& pathAndQuery, const std::string& token) const {
  return Perform("GET", pathAndQuery, nullptr, AuthHeaders(token, ""), nullptr);
}

Reply Client::PostForm(const std::string& path, const Fields& fields, const std::string& token) const {
  const std::string body = FormBody(fields);
  return Perform("POST", path, &body, AuthHeaders(token, "application/x-www-form-urlencoded"), nullptr);
}

Reply Client::PostJson(const std::string& path, const json& body, const std::string& token) const {
  const std::string text = body.dump();
  return Perform("POST", path, &text, AuthHeaders(token, "application/json"), nullptr);
}

Reply Client::PostRaw(const std::string& path, const std::string& body, const std::string& contentType,
                      const std::string& token) const {
  return Perform("POST", path, &body, AuthHeaders(token, contentType), nullptr);
}

// Sends the fields as form parts and the file as a part named "file", labelled image/jpeg whatever
// its bytes are. An empty file name sends no file part.
Reply Client::PostMultipart(const std::string& path, const Fields& fields, const std::string& fileName,
                            const std::string& fileBytes, const std::string& token) const {
  InitCurl();
  // A mime form is created from an easy handle, but Perform opens its own for the transfer. This
  // one serves only to build the form and is released after it.
  CURL* owner = curl_easy_init();
  curl_mime* mime = curl_mime_init(owner);
  for (const auto& [k, v] : fields) {
    curl_mimepart* part = curl_mime_addpart(mime);
    curl_mime_name(part, k.c_str());
    curl_mime_data(part, v.data(), v.size());
  }
  if (!fileName.empty()) {
    curl_mimepart* part = curl_mime_addpart(mime);
    curl_mime_name(part, "file");
    curl_mime_filename(part, fileName.c_str());
    curl_mime_type(part, "image/jpeg");
    curl_mime_data(part, fileBytes.data(), fileBytes.size());
  }
  // No content type is passed: libcurl has to write that header itself, as it contains the
  // boundary between the parts.
  Reply r = Perform("POST", path, nullptr, AuthHeaders(token, ""), mime);
  curl_mime_free(mime);
  curl_easy_cleanup(owner);
  return r;
}

namespace {
// In a PostgreSQL run the server starts before the first test; where it cannot, every test of
// the binary is skipped with the reason.
class PostgresRun : public ::testing::Environment {
 public:
  void SetUp() override {
    if (testsupport::PostgresServer::Shared()) return;
    std::fprintf(stderr, "PostgreSQL run skipped: %s\n", testsupport::PostgresServer::Problem().c_str());
    GTEST_SKIP() << "PostgreSQL run skipped: " << testsupport::PostgresServer::Problem();
  }
};
// Registered while statics are initialised, since GoogleTest must know its environments before the
// tests start. GoogleTest takes ownership and deletes the object.
[[maybe_unused]] ::testing::Environment* const kPostgresRun =
    testsupport::StoreIsPostgres() ? ::testing::AddGlobalTestEnvironment(new PostgresRun) : nullptr;

bool IsPostgres(const std::string& store) { return store.rfind("postgresql://", 0) == 0; }
}  // namespace

server::Settings Running::QuickSettings() {
  server::Settings s;
  s.pinHashMinimal = true;
  s.threads = 4;
  return s;
}

// Starts the service before returning, so a test can send requests at once. In a SQLite run the
// file is named after the running test and the process id, which keeps test processes running side
// by side apart.
Running::Running(bool sandbox, bool seed, server::Settings settings, std::optional<int> waitSeconds) {
  // Null when no test is running; the name then falls back to "server".
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "server";
  // Parameterised tests have slashes in their names, which would read as directories: A/B.C/0
  // becomes A_B.C_0.
  for (auto& c : name)
    if (c == '/' || c == ' ') c = '_';
  if (auto* pg = testsupport::StoreIsPostgres() ? testsupport::PostgresServer::Shared() : nullptr) {
    dbFile_ = pg->NewDatabaseUrl();
  } else {
    dbFile_ = std::filesystem::temp_directory_path() / ("vantrelo-" + name + "-" + std::to_string(::getpid()) + ".db");
    // Leftovers of an earlier run go first, including SQLite's write-ahead log and shared-memory
    // files. Removing a file that is not there is no error.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(dbFile_.string() + suffix);
  }
  now_ = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  server::ServiceDef def;
  def.dbPath = dbFile_.string();
  def.sandbox = sandbox;
  def.seed = seed;
  def.settings = settings;
  def.waitSecondsOverride = waitSeconds;
  // The service takes its time from now_, which starts at the real time and does not run on by
  // itself. The lambda keeps a pointer to this fixture, so the fixture must stay in place and
  // outlive every service using it.
  def.clock = [this] { return now_.load(); };
  def_ = def;
  // The copy kept for further nodes does not seed: they join a store that this first service has
  // already filled.
  def_.seed = false;
  service_ = std::make_unique<server::Service>(def);
  service_->Start();
  client_ = std::make_unique<Client>(service_->BaseUrl());
}

Running::~Running() {
  // The service is stopped and destroyed before its files are removed and before the clock it
  // reads goes away.
  service_->Stop();
  service_.reset();
  if (IsPostgres(dbFile_.string())) return;
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(dbFile_.string() + suffix);
}

// A second service on the same store, settings and clock. The caller owns it and must let it go
// before this fixture.
std::unique_ptr<server::Service> Running::AnotherNode() {
  auto node = std::make_unique<server::Service>(def_);
  node->Start();
  return node;
}

// Reads the sign-in code from the development endpoint, so a code must have been requested for the
// number first. Throws when there is none.
std::string Running::CodeFor(const std::string& phone) {
  const Reply r = client_->Get("/dev/otp?phone=" + phone);
  if (r.status != 200 || !r.j.is_object()) throw std::runtime_error("no code for " + phone + ": " + r.body);
  return r.j.at("code").get<std::string>();
}

// Each step needs the one before: register creates the code, verify trades it for a token, and
// that token may set the PIN because its code is fresh. Failures throw, so this also works where a
// fixture initialises a member. The returned token has used up its one PIN change.
Player Running::SignUp(const std::string& phone, const std::string& pin) {
  Client& c = *client_;
  Reply reg = c.PostJson("/api/v1/auth/player/register",
                         {{"phone", phone}, {"deviceToken", "dev-" + phone}, {"countryCode", "91"}, {"firebaseToken", "pqtrwvk"}});
  if (!reg.success()) throw std::runtime_error("register failed: " + reg.body);
  Reply ver = c.PostJson("/api/v1/auth/player/verify", {{"phone", phone},
                                                         {"code", CodeFor(phone)},
                                                         {"deviceType", "android"},
                                                         {"deviceToken", "dev-" + phone},
                                                         {"gamecode", "TeenPatti"}});
  if (!ver.success()) throw std::runtime_error("verify failed: " + ver.body);
  Player p{ver.j.at("playerId").get<std::string>(), ver.j.at("token").get<std::string>(), phone};
  Reply pinSet = c.PostJson("/api/v1/players/pin", {{"pin", pin}}, p.token);
  if (!pinSet.success()) throw std::runtime_error("pin failed: " + pinSet.body);
  return p;
}

// Compares shape only: "d" stands for a digit, every other character for itself.
// 2024-01-31T08:05:00.123Z passes, the same time without milliseconds fails on length (20 against
// 24), and a month of 99 would pass.
bool IsWireTime(const std::string& t) {
  static const std::string shape = "dddd-dd-ddTdd:dd:dd.dddZ";
  if (t.size() != shape.size()) return false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(t[i])) : t[i] != shape[i]) return false;
  }
  return true;
}

namespace {
json PostgresRows(const std::string& url, const std::string& sql) {
  PGconn* c = PQconnectdb(url.c_str());
  if (PQstatus(c) != CONNECTION_OK) {
    // The message belongs to the connection, so it is copied before PQfinish frees it. A failed
    // connection has to be finished too.
    const std::string err = PQerrorMessage(c);
    PQfinish(c);
    throw std::runtime_error("open db: " + err);
  }
  PGresult* r = PQexec(c, sql.c_str());
  // Only a statement that returns rows passes; an UPDATE without RETURNING ends in the exception.
  if (PQresultStatus(r) != PGRES_TUPLES_OK) {
    const std::string err = PQresultErrorMessage(r);
    PQclear(r);
    PQfinish(c);
    throw std::runtime_error("sql: " + err);
  }
  // Numbers as SQLite gives them: integers (sums included) as integers, reals as doubles.
  json rows = json::array();
  for (int i = 0; i < PQntuples(r); ++i) {
    json row = json::array();
    for (int col = 0; col < PQnfields(r); ++col) {
      // For NULL this is an empty string, so reading the value before the null check does no harm.
      const std::string v = PQgetvalue(r, i, col);
      // Values arrive as text, so the column type picks the conversion. For 1700 the text decides
      // as well: "12" becomes the integer 12, "12.5" a double.
      const Oid type = PQftype(r, col);
      if (PQgetisnull(r, i, col)) row.push_back(nullptr);
      else if (type == 20 || type == 21 || type == 23) row.push_back(std::stoll(v));
      else if (type == 1700) v.find('.') == std::string::npos ? row.push_back(std::stoll(v)) : row.push_back(std::stod(v));
      else if (type == 700 || type == 701) row.push_back(std::stod(v));
      else if (type == 16) row.push_back(v == "t" ? 1 : 0);
      else row.push_back(v);
    }
    rows.push_back(row);
  }
  PQclear(r);
  PQfinish(c);
  return rows;
}
}  // namespace

// Returns an array of rows, each an array of values in column order: one row of 1 and 'x' gives
// [[1,"x"]]. No rows give an empty array. SQLite is opened read-only, so a wrong path is an error
// and creates no file.
json QueryRows(const std::filesystem::path& db, const std::string& sql) {
  if (IsPostgres(db.string())) return PostgresRows(db.string(), sql);
  sqlite3* h = nullptr;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) throw std::runtime_error("open db");
  // The service may be writing to the same file, so a lock is waited out for up to five seconds.
  sqlite3_busy_timeout(h, 5000);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    std::string err = sqlite3_errmsg(h);
    sqlite3_close(h);
    throw std::runtime_error("sql: " + err);
  }
  json rows = json::array();
  while (sqlite3_step(st) == SQLITE_ROW) {
    json row = json::array();
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
      switch (sqlite3_column_type(st, i)) {
        case SQLITE_INTEGER: row.push_back(sqlite3_column_int64(st, i)); break;
        case SQLITE_FLOAT: row.push_back(sqlite3_column_double(st, i)); break;
        case SQLITE_NULL: row.push_back(nullptr); break;
        default: row.push_back(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
      }
    }
    rows.push_back(row);
  }
  // The statement goes first: sqlite3_close refuses to close a connection with statements still
  // open.
  sqlite3_finalize(st);
  sqlite3_close(h);
  return rows;
}

std::int64_t QueryInt(const std::filesystem::path& db, const std::string& sql) {
  const json rows = QueryRows(db, sql);
  // No row, or a NULL such as SUM gives over no rows, counts as 0.
  if (rows.empty() || rows[0].empty() || rows[0][0].is_null()) return 0;
  return rows[0][0].get<std::int64_t>();
}

// Runs a statement for its effect and throws with the database's message when it fails. On
// PostgreSQL one that returns rows counts as failed too; those belong in QueryRows.
void Execute(const std::filesystem::path& db, const std::string& sql) {
  if (IsPostgres(db.string())) {
    PGconn* c = PQconnectdb(db.c_str());
    PGresult* r = PQstatus(c) == CONNECTION_OK ? PQexec(c, sql.c_str()) : nullptr;
    const bool ok = r && PQresultStatus(r) == PGRES_COMMAND_OK;
    // Without a result the connection never opened, so the reason is on the connection. It is
    // copied before both are freed; PQclear accepts null.
    const std::string err = r ? PQresultErrorMessage(r) : PQerrorMessage(c);
    PQclear(r);
    PQfinish(c);
    if (!ok) throw std::runtime_error("sql: " + err);
    return;
  }
  sqlite3* h = nullptr;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) throw std::runtime_error("open db");
  sqlite3_busy_timeout(h, 5000);
  char* err = nullptr;
  const int rc = sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &err);
  // Copied before sqlite3_free releases it; on success err is still null.
  const std::string why = err ? err : "";
  sqlite3_free(err);
  sqlite3_close(h);
  if (rc != SQLITE_OK) throw std::runtime_error("sql: " + why);
}

}  // namespace kit

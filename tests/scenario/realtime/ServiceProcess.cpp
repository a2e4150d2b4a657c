// Child processes, the service on loopback, and blocking HTTP calls for the room scenarios.
#include "ServiceProcess.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/net/http/HttpClient.h"
#include "engine/runtime/MainQueue.h"

namespace roomscenario {

ChildProcess::~ChildProcess() { Stop(); }

bool ChildProcess::Start(const std::vector<std::string>& argv) {
  int outPipe[2], inPipe[2];
  if (pipe(outPipe) != 0) return false;
  if (pipe(inPipe) != 0) return false;
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    dup2(outPipe[1], STDOUT_FILENO);
    dup2(inPipe[0], STDIN_FILENO);
    close(outPipe[0]);
    close(outPipe[1]);
    close(inPipe[0]);
    close(inPipe[1]);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(outPipe[1]);
  close(inPipe[0]);
  out_ = outPipe[0];
  in_ = inPipe[1];
  pid_ = pid;
  return true;
}

std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (true) {
    if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
      std::string line = buffer_.substr(0, nl);
      buffer_.erase(0, nl + 1);
      return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0 || out_ < 0) return std::nullopt;
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char chunk[4096];
    const ssize_t n = read(out_, chunk, sizeof chunk);
    if (n <= 0) return std::nullopt;
    buffer_.append(chunk, static_cast<std::size_t>(n));
  }
}

std::optional<std::string> ChildProcess::WaitFor(const std::string& prefix, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    auto line = ReadLine(std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()));
    if (!line) return std::nullopt;
    if (line->rfind(prefix, 0) == 0) return line;
  }
  return std::nullopt;
}

void ChildProcess::Send(const std::string& line) {
  if (in_ < 0) return;
  const std::string text = line + "\n";
  if (write(in_, text.data(), text.size()) < 0) return;
}

void ChildProcess::Stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > end) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
  }
  if (out_ >= 0) close(out_);
  if (in_ >= 0) close(in_);
  out_ = in_ = -1;
}

Service::Service(const std::string& binary) {
  char name[] = "/tmp/vantrelo-rooms-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return;
  close(fd);
  db_ = name;
  if (!process_.Start({binary, "--db", db_, "--sandbox", "--seed", "--port", "0", "--wait-seconds", "2"})) return;
  const std::string prefix = "vantrelo-server listening on 127.0.0.1:";
  if (auto line = process_.WaitFor(prefix, std::chrono::seconds(20))) port_ = std::atoi(line->c_str() + prefix.size());
}

Service::~Service() {
  process_.Stop();
  if (!db_.empty()) {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(db_ + suffix, ec);
  }
}

namespace {
Answer Call(engine::HttpRequest request, const std::string& token) {
  engine::MainQueue queue;
  engine::HttpClient http(queue);
  if (!token.empty()) request.Header("Authorization", "Bearer " + token);
  request.Timeout(std::chrono::seconds(10));
  Answer answer;
  bool done = false;
  http.Send(std::move(request), [&](const engine::HttpResponse& r) {
    answer.status = r.status;
    answer.body = nlohmann::json::parse(r.body, nullptr, false);
    done = true;
  });
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(12);
  while (!done && std::chrono::steady_clock::now() < end) {
    queue.Drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return answer;
}
}  // namespace

Answer HttpGet(const std::string& url, const std::string& token) { return Call(engine::HttpRequest::Get(url), token); }

Answer HttpForm(const std::string& url, const std::vector<std::pair<std::string, std::string>>& fields,
                const std::string& token) {
  engine::FormFields f;
  for (const auto& [k, v] : fields) f.Add(k, v);
  return Call(engine::HttpRequest::Form(url, std::move(f)), token);
}

Account SignIn(const std::string& base, const std::string& phone) {
  if (HttpForm(base + "/api/v1/auth/player/register", {{"phone", phone}}).status != 200) return {};
  const Answer otp = HttpGet(base + "/dev/otp?phone=" + phone);
  if (!otp.body.is_object() || !otp.body.contains("code")) return {};
  const std::string code = otp.body["code"].is_string() ? otp.body["code"].get<std::string>() : otp.body["code"].dump();
  // The sign-in screen posts JSON; a form post here would be the profile page's check.
  const Answer verified = Call(engine::HttpRequest::Json(base + "/api/v1/auth/player/verify",
                                                         nlohmann::ordered_json{{"phone", phone}, {"code", code}}),
                               "");
  if (!verified.body.is_object()) return {};
  Account a;
  if (verified.body.value("token", nlohmann::json()).is_string()) a.token = verified.body["token"];
  if (verified.body.value("playerId", nlohmann::json()).is_string()) a.playerId = verified.body["playerId"];
  return a;
}

std::optional<Wallet> ReadWallet(const std::string& base, const std::string& token) {
  const Answer a = HttpGet(base + "/api/v1/players/profile", token);
  if (!a.body.is_object() || !a.body.contains("data") || !a.body["data"].is_object()) return std::nullopt;
  const auto& d = a.body["data"];
  auto num = [&](const char* k) {
    if (!d.contains(k)) return 0.0;
    if (d[k].is_number()) return d[k].get<double>();
    if (d[k].is_string()) return std::atof(d[k].get<std::string>().c_str());
    return 0.0;
  };
  return Wallet{num("deposit"), num("winings"), num("bonus")};
}

}  // namespace roomscenario

// Child server process with a pipe on stdin (its lifeline) and one on stdout (its port line).
#include "ServerProcess.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace bench {

ServerProcess::ServerProcess(const std::vector<std::string>& argv) {
  int in[2];
  int out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[1]);
    close(out[0]);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  stdin_ = in[1];
  std::string line;
  pollfd pfd{out[0], POLLIN, 0};
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < until && poll(&pfd, 1, 100) >= 0) {
    if (!(pfd.revents & (POLLIN | POLLHUP))) continue;
    char c;
    if (read(out[0], &c, 1) != 1) break;
    if (c != '\n') {
      line += c;
      continue;
    }
    const auto colon = line.rfind(':');
    if (line.find("listening on 127.0.0.1:") != std::string::npos && colon != std::string::npos) {
      port_ = static_cast<unsigned short>(std::stoi(line.substr(colon + 1)));
      break;
    }
    line.clear();
  }
  close(out[0]);  // the server's later output is not ours to read
}

double ServerProcess::CpuSeconds() const {
  if (pid_ <= 0) return 0;
  std::FILE* f = std::fopen(("/proc/" + std::to_string(pid_) + "/stat").c_str(), "r");
  if (!f) return 0;
  char text[1024] = {};
  const std::size_t n = std::fread(text, 1, sizeof text - 1, f);
  std::fclose(f);
  // Fields after the command's closing parenthesis: state is the 3rd, utime and stime the 14th and 15th.
  const char* p = std::strrchr(text, ')');
  if (!p || n == 0) return 0;
  unsigned long utime = 0, stime = 0;
  if (std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2) return 0;
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

ServerProcess::~ServerProcess() {
  if (stdin_ >= 0) close(stdin_);
  if (pid_ <= 0) return;
  for (int i = 0; i < 50; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

}  // namespace bench

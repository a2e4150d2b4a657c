// One bot run: sign-in, the tournament catalogue and the entry context, each step waited for.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "core/BackendAnswer.h"
#include "core/BackendRequest.h"
#include "engine/net/http/HttpClient.h"
#include "engine/runtime/App.h"
#include "engine/store/MemoryPreferenceStore.h"

namespace bot {

struct BotOptions {
  std::string server;  // base address, e.g. http://127.0.0.1:8080
  std::string game = "Carrom";
  int matches = 1;
  std::string phone;   // empty: a fresh sandbox number
  std::uint64_t seed = 0;
  bool seedGiven = false;
};

// Parses the command line; false with `error` set for an unknown or incomplete flag.
bool ParseBotOptions(int argc, char** argv, BotOptions& options, std::string& error);

// A fresh sandbox number ("91" and ten digits, first digit 6-9) drawn from the seed.
std::string FreshPhone(std::uint64_t seed);

class Bot {
 public:
  Bot(BotOptions options, std::ostream& out);
  ~Bot();

  // Each step prints its JSON line on success; on failure `error()` says why.
  bool SignIn();
  bool Enter();
  const std::string& error() const { return error_; }

 private:
  std::optional<core::BackendAnswer> Call(const core::BackendRequest& request, double seconds = 10.0);
  void Print(const nlohmann::json& line);

  BotOptions options_;
  std::ostream& out_;
  std::string error_;
  engine::RealClock clock_;
  engine::MemoryPreferenceStore prefs_;
  std::unique_ptr<engine::App> app_;
  std::unique_ptr<engine::HttpClient> http_;
};

}  // namespace bot

// vantrelo-bot: a headless player for demos, end-to-end tests and load.
#include <iostream>

#include "Bot.h"

// Signs in once, then plays the matches in turn, stopping at the first failure with its message on
// stderr.
int main(int argc, char** argv) {
  bot::BotOptions options;
  std::string error;
  if (!bot::ParseBotOptions(argc, argv, options, error)) {
    std::cerr << "vantrelo-bot: " << error << '\n';
    return bot::kExitUsage;
  }
  bot::Bot bot(options, std::cout);
  if (!bot.SignIn()) {
    std::cerr << "vantrelo-bot: " << bot.error() << '\n';
    return bot::kExitFailed;
  }
  for (int m = 0; m < options.matches; ++m) {
    // Skipped for the first match, which enters straight after sign-in.
    if (m > 0 && !bot.BackToLobby()) {
      std::cerr << "vantrelo-bot: " << bot.error() << '\n';
      return bot::kExitFailed;
    }
    if (!bot.Enter()) {
      std::cerr << "vantrelo-bot: " << bot.error() << '\n';
      return bot::kExitFailed;
    }
    // Ends the run after the first entry, whatever the number of matches.
    if (options.enterOnly) return bot::kExitDone;
    // The code is passed on, so kExitNoMatch stays distinct from kExitFailed.
    if (const int code = bot.PlayMatch(); code != bot::kExitDone) {
      std::cerr << "vantrelo-bot: " << bot.error() << '\n';
      return code;
    }
  }
  return bot::kExitDone;
}

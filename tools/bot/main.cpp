// vantrelo-bot: a headless player for demos, end-to-end tests and load.
#include <iostream>

#include "Bot.h"

int main(int argc, char** argv) {
  bot::BotOptions options;
  std::string error;
  if (!bot::ParseBotOptions(argc, argv, options, error)) {
    std::cerr << "vantrelo-bot: " << error << '\n';
    return 2;
  }
  bot::Bot bot(options, std::cout);
  if (!bot.SignIn() || !bot.Enter()) {
    std::cerr << "vantrelo-bot: " << bot.error() << '\n';
    return 1;
  }
  // Seating and play go through the real-time channel, which this build does not carry yet.
  std::cerr << "vantrelo-bot: joining a room and playing needs the real-time channel; not in this build\n";
  return 4;
}

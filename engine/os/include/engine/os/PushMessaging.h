// Push messages: new registration tokens and received messages, as events.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/runtime/MainQueue.h"

namespace engine {

class Settings;

struct PushMessage {
  std::string from;
  std::string title;
  std::string body;
  std::map<std::string, std::string> data;
};

// Main thread only; events arrive through the main queue.
class PushMessaging {
 public:
  using TokenHandler = std::function<void(const std::string& token)>;
  using MessageHandler = std::function<void(const PushMessage& message)>;
  virtual ~PushMessaging() = default;

  // Replaces the handlers; a registration token known already is announced once more.
  virtual void Subscribe(TokenHandler onToken, MessageHandler onMessage) = 0;
  // Drops the handlers; nothing is delivered afterwards.
  virtual void Unsubscribe() = 0;
};

// A desktop registers no device with a push service: a fixed local token, no messages.
class DesktopPushMessaging final : public PushMessaging {
 public:
  DesktopPushMessaging(MainQueue& queue, std::string localToken);
  // Reads pushDeviceToken from the settings.
  DesktopPushMessaging(MainQueue& queue, const Settings& settings);

  void Subscribe(TokenHandler onToken, MessageHandler onMessage) override;
  void Unsubscribe() override;

 private:
  MainQueue& queue_;
  std::string token_;
  std::shared_ptr<TokenHandler> onToken_;
};

// For tests: the test announces tokens and messages.
class RecordingPushMessaging final : public PushMessaging {
 public:
  explicit RecordingPushMessaging(MainQueue& queue) : queue_(queue) {}

  void Subscribe(TokenHandler onToken, MessageHandler onMessage) override;
  void Unsubscribe() override;
  // Queues a new-token event for the current subscriber.
  void AnnounceToken(const std::string& token);
  // Queues a message event for the current subscriber.
  void Deliver(const PushMessage& message);
  // No side effects.
  bool Subscribed() const { return static_cast<bool>(handlers_); }
  int subscribeCalls = 0;

 private:
  struct Handlers {
    TokenHandler onToken;
    MessageHandler onMessage;
  };
  MainQueue& queue_;
  std::shared_ptr<Handlers> handlers_;
};

}  // namespace engine

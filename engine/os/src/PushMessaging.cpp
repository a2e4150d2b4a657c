// Push messaging stand-ins: a fixed desktop token and the recording double.
#include "engine/os/PushMessaging.h"

#include "engine/settings/Settings.h"

namespace engine {

// Delivers push events through queue_, either one fixed token on a desktop or whatever a test
// announces. Queued tasks hold the handlers only weakly, so dropping or replacing them silences
// events still waiting.
DesktopPushMessaging::DesktopPushMessaging(MainQueue& queue, std::string localToken)
    : queue_(queue), token_(std::move(localToken)) {}

DesktopPushMessaging::DesktopPushMessaging(MainQueue& queue, const Settings& settings)
    : DesktopPushMessaging(queue, settings.Get("pushDeviceToken")) {}

void DesktopPushMessaging::Subscribe(TokenHandler onToken, MessageHandler) {
  // Replacing the pointer also expires a token event queued for the previous handler. The message
  // handler is dropped, as no messages come here.
  onToken_ = std::make_shared<TokenHandler>(std::move(onToken));
  // Delivered through a weak view so that an Unsubscribe before the frame drops it.
  queue_.Post([weak = std::weak_ptr<TokenHandler>(onToken_), token = token_] {
    if (auto handler = weak.lock(); handler && *handler) (*handler)(token);
  });
}

void DesktopPushMessaging::Unsubscribe() { onToken_.reset(); }

void RecordingPushMessaging::Subscribe(TokenHandler onToken, MessageHandler onMessage) {
  ++subscribeCalls;
  handlers_ = std::make_shared<Handlers>(Handlers{std::move(onToken), std::move(onMessage)});
}

void RecordingPushMessaging::Unsubscribe() { handlers_.reset(); }

void RecordingPushMessaging::AnnounceToken(const std::string& token) {
  // Bound to the subscriber of this moment: a later one does not get the event, and with no
  // subscriber it is lost.
  queue_.Post([weak = std::weak_ptr<Handlers>(handlers_), token] {
    if (auto h = weak.lock(); h && h->onToken) h->onToken(token);
  });
}

void RecordingPushMessaging::Deliver(const PushMessage& message) {
  queue_.Post([weak = std::weak_ptr<Handlers>(handlers_), message] {
    if (auto h = weak.lock(); h && h->onMessage) h->onMessage(message);
  });
}

}  // namespace engine

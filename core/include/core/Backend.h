// The backend request layer: conventions applied, answers handed to a living caller.
#pragma once

#include <functional>
#include <string>

#include "core/BackendAnswer.h"
#include "core/BackendRequest.h"
#include "engine/net/http/HttpClient.h"
#include "engine/runtime/Lifetime.h"
#include "engine/runtime/Routine.h"
#include "engine/store/PreferenceStore.h"

namespace core {

// Every Part's call goes through here: address = url + path, the request shapes, the
// bearer header from the preference "token", the envelope. No retry, no time-out of
// our own. Answers arrive on the main thread in arrival order and only while the
// caller's Lifetime lives. Main thread only.
class Backend {
 public:
  using Handler = std::function<void(const BackendAnswer&)>;
  using PictureHandler = std::function<void(const engine::SpriteRef&)>;

  // http and prefs must outlive the Backend.
  Backend(engine::HttpClient& http, std::string url, const engine::PreferenceStore& prefs);

  // Starts the request and returns at once. handler runs once with the answer (also for
  // a transport failure) unless owner has ended by then. With busyOverlay the wait
  // overlay (when there is one) is open from now until the answer arrives.
  engine::HttpRequestHandle Send(const BackendRequest& request, const engine::Lifetime& owner,
                                 Handler handler);
  // The same for step sequences: `BackendAnswer a = co_await backend.Request(r, lifetime());`.
  engine::Promise<BackendAnswer> Request(const BackendRequest& request, const engine::Lifetime& owner);
  // Downloads a picture at any address; handler gets it, or null on any failure.
  engine::HttpRequestHandle GetPicture(const std::string& address, const engine::Lifetime& owner,
                                       PictureHandler handler);

  // No side effects except registering the token as a log secret. The HTTP request as sent.
  engine::HttpRequest Build(const BackendRequest& request) const;

  const std::string& url() const { return url_; }
  void SetUrl(std::string url) { url_ = std::move(url); }
  // One line per request and per answer in the debug log (never a token or PIN).
  bool traceToLog = true;

 private:
  static void SetOverlay(bool open);

  engine::HttpClient& http_;
  std::string url_;
  const engine::PreferenceStore& prefs_;
};

}  // namespace core

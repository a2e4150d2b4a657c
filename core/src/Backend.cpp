// Request layer over the HTTP client.
#include "core/Backend.h"

#include "core/PrefKeys.h"
#include "core/WaitPanelManager.h"
#include "engine/log/DebugLog.h"

namespace core {

Backend::Backend(engine::HttpClient& http, std::string url, const engine::PreferenceStore& prefs)
    : http_(http), url_(std::move(url)), prefs_(prefs) {}

engine::HttpRequest Backend::Build(const BackendRequest& request) const {
  const std::string token = prefs_.GetString(prefkey::kToken);
  // The log masks the token wherever it would show up (an echoed header, an error text).
  engine::Log().AddSecret(token);
  return Prepare(request, url_, token);
}

engine::HttpRequestHandle Backend::Send(const BackendRequest& request, const engine::Lifetime& owner,
                                        Handler handler) {
  if (traceToLog) engine::Log().Line("http: ", Describe(request));
  const bool overlay = request.busyOverlay;
  if (overlay) SetOverlay(true);
  auto deliver = [path = request.path, trace = traceToLog, overlay, caller = owner.Token(),
                  handler = std::move(handler)](const engine::HttpResponse& response) {
    BackendAnswer answer = BackendAnswer::From(response);
    if (trace) {
      if (answer.transportError) {
        engine::Log().Line("http: ", path, " failed: ", answer.errorText);
      } else {
        engine::Log().Line("http: ", path, " -> ", answer.status);
      }
    }
    // Closed before the handling, so a follow-up call the handler starts can open it
    // again; closed even when the caller has gone, as nothing else would close it.
    if (overlay) SetOverlay(false);
    auto alive = caller.lock();
    if (handler && alive && *alive) handler(answer);
  };
  if (overlay) return http_.Send(Build(request), std::move(deliver));
  return http_.Send(Build(request), owner, std::move(deliver));
}

void Backend::SetOverlay(bool open) {
  if (WaitPanelManager* wait = WaitPanelManager::Instance) {
    if (open) {
      wait->OpenPanel();
    } else {
      wait->ClosePanel();
    }
  }
}

engine::Promise<BackendAnswer> Backend::Request(const BackendRequest& request,
                                                const engine::Lifetime& owner) {
  engine::Promise<BackendAnswer> promise;
  Send(request, owner, [promise](const BackendAnswer& answer) { promise.Fulfil(answer); });
  return promise;
}

engine::HttpRequestHandle Backend::GetPicture(const std::string& address, const engine::Lifetime& owner,
                                              PictureHandler handler) {
  return http_.Send(engine::HttpRequest::Picture(address), owner,
                    [handler = std::move(handler)](const engine::HttpResponse& response) {
                      if (handler) handler(response.error ? nullptr : response.picture);
                    });
}

}  // namespace core

// Route lookup and conversion of errors into envelopes.
#include "http/Router.h"

#include <algorithm>
#include <set>

#include <contract/Envelope.h>

#include "core/Log.h"

namespace server::http {

void Router::Add(const std::string& method, const std::string& path, Handler handler) {
  // Adding the same method and path again replaces the earlier handler.
  exact_[{method, path}] = std::move(handler);
}

void Router::MarkSlow(const std::string& method, const std::string& path) { slow_.insert({method, path}); }

// Compares the whole path, so a request served through a prefix route counts as slow only if its
// full path was itself marked.
bool Router::IsSlow(const Request& request) const { return slow_.count({request.method, request.path}) > 0; }

void Router::MarkWriting(const std::string& method, const std::string& path) { writing_.insert({method, path}); }

bool Router::IsWriting(const Request& request) const { return writing_.count({request.method, request.path}) > 0; }

void Router::AddPrefix(const std::string& method, const std::string& prefix, Handler handler) {
  prefixes_.push_back({{method, prefix}, std::move(handler)});
  // Longest prefix first lets Dispatch stop at its first match. The stable sort keeps equal
  // lengths in the order added, so of two identical prefix routes the earlier one wins.
  std::stable_sort(prefixes_.begin(), prefixes_.end(),
                   [](const auto& a, const auto& b) { return a.first.second.size() > b.first.second.size(); });
}

Response Router::Dispatch(const Request& request) const {
  const Handler* handler = nullptr;
  bool otherMethod = false;
  if (auto it = exact_.find({request.method, request.path}); it != exact_.end()) {
    handler = &it->second;
  } else {
    for (const auto& [key, h] : prefixes_) {
      // Searching backwards from position 0 makes this a plain starts-with test: "/ab" also
      // matches "/abc".
      if (request.path.rfind(key.second, 0) != 0) continue;
      if (key.first == request.method) {
        handler = &h;
        break;
      }
      // The search goes on, since a shorter prefix may still accept this method.
      otherMethod = true;
    }
    if (!handler) {
      // The map is ordered by method first, so finding a path under another method takes a full
      // scan.
      for (const auto& [key, h] : exact_)
        if (key.second == request.path) otherMethod = true;
    }
  }
  if (!handler) {
    if (otherMethod) return Response::Json(contract::ErrorEnvelope("Method not allowed"), 405);
    return Response::Json(contract::ErrorEnvelope("Not found"), 404);
  }
  try {
    return (*handler)(request);
  } catch (const HttpError& e) {
    return Response::Json(contract::ErrorEnvelope(e.what()), e.status);
  } catch (const std::exception& e) {
    LogError(std::string("handler failed on ") + request.method + " " + request.path + ": " + e.what());
    return Response::Json(contract::ErrorEnvelope("Internal error"), 500);
  }
}

std::vector<std::string> Router::Paths() const {
  // The set sorts by method, then path, and merges repeated prefix routes.
  std::set<std::string> paths;
  for (const auto& [key, h] : exact_) paths.insert(key.first + " " + key.second);
  for (const auto& [key, h] : prefixes_) paths.insert(key.first + " " + key.second + "...");
  return {paths.begin(), paths.end()};
}

}  // namespace server::http

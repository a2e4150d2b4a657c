// Routes of the service: exact paths and path prefixes per method.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "http/Message.h"

namespace server::http {

using Handler = std::function<Response(const Request&)>;

class Router {
 public:
  // Adds a route; not after serving started.
  void Add(const std::string& method, const std::string& path, Handler handler);
  // A route for every path starting with `prefix` (the longest prefix wins).
  void AddPrefix(const std::string& method, const std::string& prefix, Handler handler);
  // Marks an exact route as slow work (the listener runs it on the slow-work pool).
  void MarkSlow(const std::string& method, const std::string& path);
  bool IsSlow(const Request& request) const;
  // Marks an exact route as a store write (the listener runs it on its connection's writing lane).
  void MarkWriting(const std::string& method, const std::string& path);
  bool IsWriting(const Request& request) const;
  // Runs the matching handler. Errors become error envelopes: HttpError with its status,
  // any other exception 500; an unknown path 404, a known path with another method 405.
  Response Dispatch(const Request& request) const;
  // The registered exact paths, sorted (for --help and the index page).
  std::vector<std::string> Paths() const;

 private:
  std::map<std::pair<std::string, std::string>, Handler> exact_;
  std::set<std::pair<std::string, std::string>> slow_;
  std::set<std::pair<std::string, std::string>> writing_;
  std::vector<std::pair<std::pair<std::string, std::string>, Handler>> prefixes_;
};

}  // namespace server::http

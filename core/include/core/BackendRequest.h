// A backend request as data: path, shape, fields and the bearer decision.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/net/http/HttpRequest.h"

namespace core {

enum class RequestShape { Get, Form, Json };

// Whether the request carries "Authorization: Bearer <token>".
enum class Auth {
  ByPath,  // the path groups decide (contract::PathNeedsBearer)
  Bearer,  // always: the profile page's phone-code check, the keyboard-aid calls
  None,    // never
};

struct BackendRequest {
  RequestShape shape = RequestShape::Get;
  std::string path;                    // begins "/api/v1/"; a whole "http(s)://" address is sent as is
  engine::NameValues query;            // GET parameters, percent-encoded on the wire
  engine::FormFields fields;           // form fields (numbers in their invariant form)
  engine::NameValues members;          // JSON members in declared order, all strings
  std::vector<engine::FilePart> files; // form posts only; makes the post multipart
  Auth auth = Auth::ByPath;
  std::vector<std::string> secretFields;  // masked in any description for the log
  bool busyOverlay = false;  // money and profile calls: the wait overlay is up meanwhile

  static BackendRequest Get(std::string path, engine::NameValues query = {});
  static BackendRequest Form(std::string path, engine::FormFields fields);
  // Every member a JSON string; a field the caller did not set is an empty string.
  static BackendRequest Json(std::string path, engine::NameValues members);

  // Chainable: override the bearer decision, name fields that must stay out of logs.
  BackendRequest& WithAuth(Auth a) {
    auth = a;
    return *this;
  }
  // The wait overlay opens just before sending and closes when the answer (or the
  // transfer failure) arrives, before its handler runs, whatever the outcome.
  BackendRequest& WithOverlay() {
    busyOverlay = true;
    return *this;
  }
  BackendRequest& Secret(std::string field) {
    secretFields.push_back(std::move(field));
    return *this;
  }
};

// No side effects. One JSON object, members in order, all strings.
nlohmann::ordered_json JsonBody(const engine::NameValues& members);

// No side effects. Whether this request carries the bearer header.
bool CarriesBearer(const BackendRequest& request);

// No side effects. The HTTP request to base url + path with the player's token.
engine::HttpRequest Prepare(const BackendRequest& request, std::string_view baseUrl,
                            std::string_view token);

// No side effects. "POST /api/v1/players/checkpin pin=*** playerId=p1" for the log:
// never the token, never a secret field's value.
std::string Describe(const BackendRequest& request);

// No side effects. Names whose values never reach the log, in requests or answers.
bool IsSecretName(std::string_view name);
// No side effects. A copy of an answer with every secret member masked, for the log.
nlohmann::json RedactedForLog(const nlohmann::json& answer);

}  // namespace core

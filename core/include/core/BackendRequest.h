// A backend request as data: path, shape, fields and the bearer decision.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace core {

struct Field {
  std::string name;
  std::string value;
};

// Form fields in the order they are added; numbers in their short invariant form.
class FormFields {
 public:
  FormFields& Add(std::string name, std::string value);
  FormFields& Add(std::string name, const char* value) { return Add(std::move(name), std::string(value)); }
  FormFields& Add(std::string name, float value);
  FormFields& Add(std::string name, double value);
  FormFields& Add(std::string name, int value);
  FormFields& Add(std::string name, std::int64_t value);
  const std::vector<Field>& List() const { return fields_; }

 private:
  std::vector<Field> fields_;
};

enum class RequestShape { Get, Form, Json };

// Whether the request carries "Authorization: Bearer <token>".
enum class Auth {
  ByPath,  // the path groups decide (contract::PathNeedsBearer)
  Bearer,  // always: the profile page's phone-code check, the keyboard-aid calls
  None,    // never
};

// An uploaded file part of a form post.
struct FilePart {
  std::string field;
  std::string fileName;
  std::string contentType;
  std::vector<std::uint8_t> bytes;
};

struct BackendRequest {
  RequestShape shape = RequestShape::Get;
  std::string path;                // begins "/api/v1/"
  std::vector<Field> query;        // GET parameters, percent-encoded on the wire
  std::vector<Field> fields;       // form fields, or the JSON members in declared order
  std::optional<FilePart> file;    // form posts only
  Auth auth = Auth::ByPath;
  std::vector<std::string> secretFields;  // masked in any description for the log

  static BackendRequest Get(std::string path, std::vector<Field> query = {});
  static BackendRequest Form(std::string path, const FormFields& fields);
  // Every member a JSON string; a field the caller did not set is an empty string.
  static BackendRequest Json(std::string path, std::vector<Field> members);

  // Chainable: override the bearer decision, name fields that must stay out of logs.
  BackendRequest& WithAuth(Auth a) {
    auth = a;
    return *this;
  }
  BackendRequest& Secret(std::string field) {
    secretFields.push_back(std::move(field));
    return *this;
  }
};

// What goes over the wire.
struct WireRequest {
  bool post = false;
  std::string address;                                      // url + path [+ "?" query]
  std::vector<std::pair<std::string, std::string>> headers; // in sending order
  std::string contentType;                                  // empty for GET
  std::string body;
  std::optional<FilePart> file;
};

// No side effects. RFC 3986 percent-encoding: unreserved characters as they are,
// every other byte as %XX.
std::string PercentEncode(std::string_view text);
// No side effects. "a=1&b=x%20y".
std::string EncodeFields(const std::vector<Field>& fields);
// No side effects. One JSON object, members in order, all strings.
std::string JsonBody(const std::vector<Field>& members);

// No side effects. Whether this request carries the bearer header.
bool CarriesBearer(const BackendRequest& request);

// No side effects. The wire form against base url with the player's token.
WireRequest Prepare(const BackendRequest& request, std::string_view baseUrl, std::string_view token);

// No side effects. "POST /api/v1/players/checkpin {playerId=...,pin=***}" for the log:
// never the token, never a secret field's value.
std::string Describe(const BackendRequest& request);

// No side effects. Names whose values never reach the log, in requests or answers.
bool IsSecretName(std::string_view name);
// No side effects. A copy of an answer with every secret member masked, for the log.
nlohmann::json RedactedForLog(const nlohmann::json& answer);

}  // namespace core

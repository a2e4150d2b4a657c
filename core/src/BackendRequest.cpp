// Request shapes, encodings and the bearer rule.
#include "core/BackendRequest.h"

#include <algorithm>
#include <cctype>

#include "contract/Paths.h"
#include "engine/log/Redaction.h"

namespace core {

namespace {

// Describes a backend request as plain data, then turns it into an HTTP request or a log line.
// Each factory fills the one list its shape uses; Prepare derives the address, body encoding and
// bearer header from the result, while Describe writes the same fields with secret ones masked.
// RedactedForLog applies the same name test to answers.
BackendRequest Shaped(RequestShape shape, std::string path) {
  BackendRequest r;
  r.shape = shape;
  r.path = std::move(path);
  return r;
}

}  // namespace

BackendRequest BackendRequest::Get(std::string path, engine::NameValues query) {
  BackendRequest r = Shaped(RequestShape::Get, std::move(path));
  r.query = std::move(query);
  return r;
}

BackendRequest BackendRequest::Form(std::string path, engine::FormFields fields) {
  BackendRequest r = Shaped(RequestShape::Form, std::move(path));
  r.fields = std::move(fields);
  return r;
}

BackendRequest BackendRequest::Json(std::string path, engine::NameValues members) {
  BackendRequest r = Shaped(RequestShape::Json, std::move(path));
  r.members = std::move(members);
  return r;
}

nlohmann::ordered_json JsonBody(const engine::NameValues& members) {
  // The ordered type keeps members in the order the caller listed them, where the default JSON
  // type would sort them by name. A repeated name keeps its first place and takes the last value.
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  for (const auto& [name, value] : members) body[name] = value;
  return body;
}

// An explicit Bearer or None wins over the path; only ByPath leaves the switch and asks
// PathNeedsBearer.
bool CarriesBearer(const BackendRequest& request) {
  switch (request.auth) {
    case Auth::Bearer: return true;
    case Auth::None: return false;
    case Auth::ByPath: break;
  }
  return contract::PathNeedsBearer(request.path);
}

engine::HttpRequest Prepare(const BackendRequest& request, std::string_view baseUrl,
                            std::string_view token) {
  // A whole address (the payment gateway's own endpoint) is sent as it is.
  const bool whole = request.path.rfind("http://", 0) == 0 || request.path.rfind("https://", 0) == 0;
  // The two parts are joined without adding a slash: base "b" and path "/x" give "b/x", so the
  // slash has to come from one of them.
  std::string address = whole ? request.path : std::string(baseUrl) + request.path;
  engine::HttpRequest http;
  switch (request.shape) {
    case RequestShape::Get:
      http = engine::HttpRequest::Get(address, request.query);
      break;
    case RequestShape::Form:
      // One attached file is enough to switch a form to multipart. Files count only for this
      // shape; Get and Json do not send them.
      http = request.files.empty()
                 ? engine::HttpRequest::Form(std::move(address), request.fields)
                 : engine::HttpRequest::Multipart(std::move(address), request.fields, request.files);
      break;
    case RequestShape::Json:
      http = engine::HttpRequest::Json(std::move(address), JsonBody(request.members));
      break;
  }
  // Added after the switch, since each case assigns a new http and a header set earlier would be
  // lost.
  if (CarriesBearer(request)) http.Header("Authorization", "Bearer " + std::string(token));
  return http;
}

bool IsSecretName(std::string_view name) {
  std::string lower(name);
  // tolower is undefined for negative values, so each character goes in as unsigned.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // These match the whole name only: "code" is secret, "countryCode" is not.
  for (std::string_view secret : {"token", "pin", "otp", "code", "password", "authorization"}) {
    if (lower == secret) return true;
  }
  // "confirmPin", "newpin", "otpCode", "idToken", "firebaseToken", "deviceToken" are all kept out.
  return lower.ends_with("pin") || lower.ends_with("token") || lower.starts_with("otp");
}

namespace {
// The request's own secretFields are compared exactly, case included, whereas IsSecretName ignores
// case.
bool IsSecretField(const BackendRequest& request, std::string_view name) {
  return IsSecretName(name) || std::find(request.secretFields.begin(), request.secretFields.end(),
                                         name) != request.secretFields.end();
}

// " name=value" per field: the log's own masking ends a value at a space.
void AppendFields(std::string& out, const BackendRequest& request, const engine::NameValues& fields) {
  for (const auto& [name, value] : fields) {
    out += ' ';
    out += name;
    out += '=';
    out += IsSecretField(request, name) ? std::string(engine::kMasked) : value;
  }
}
}  // namespace

std::string Describe(const BackendRequest& request) {
  std::string out = request.shape == RequestShape::Get ? "GET " : "POST ";
  out += request.path;
  AppendFields(out, request, request.query);
  AppendFields(out, request, request.shape == RequestShape::Json ? request.members : request.fields.Items());
  for (const engine::FilePart& file : request.files) out += " [file " + file.field + "]";
  return out;
}

// Rebuilds the value level by level and leaves the argument as it was. A secret name masks its
// whole value, even an object, so {"token":{"a":1}} loses the inner part too.
nlohmann::json RedactedForLog(const nlohmann::json& answer) {
  if (answer.is_array()) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& v : answer) out.push_back(RedactedForLog(v));
    return out;
  }
  if (!answer.is_object()) return answer;
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [k, v] : answer.items()) {
    out[k] = IsSecretName(k) ? nlohmann::json(engine::kMasked) : RedactedForLog(v);
  }
  return out;
}

}  // namespace core

// Request shapes, encodings and the bearer rule.
#include "core/BackendRequest.h"

#include <algorithm>
#include <cctype>

#include "contract/NumberText.h"
#include "contract/Paths.h"

namespace core {

FormFields& FormFields::Add(std::string name, std::string value) {
  fields_.push_back({std::move(name), std::move(value)});
  return *this;
}
FormFields& FormFields::Add(std::string name, float value) {
  return Add(std::move(name), contract::FloatText(value));
}
FormFields& FormFields::Add(std::string name, double value) {
  return Add(std::move(name), contract::DoubleText(value));
}
FormFields& FormFields::Add(std::string name, int value) {
  return Add(std::move(name), std::to_string(value));
}
FormFields& FormFields::Add(std::string name, std::int64_t value) {
  return Add(std::move(name), std::to_string(value));
}

BackendRequest BackendRequest::Get(std::string path, std::vector<Field> query) {
  BackendRequest r;
  r.shape = RequestShape::Get;
  r.path = std::move(path);
  r.query = std::move(query);
  return r;
}

BackendRequest BackendRequest::Form(std::string path, const FormFields& fields) {
  BackendRequest r;
  r.shape = RequestShape::Form;
  r.path = std::move(path);
  r.fields = fields.List();
  return r;
}

BackendRequest BackendRequest::Json(std::string path, std::vector<Field> members) {
  BackendRequest r;
  r.shape = RequestShape::Json;
  r.path = std::move(path);
  r.fields = std::move(members);
  return r;
}

std::string PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

std::string EncodeFields(const std::vector<Field>& fields) {
  std::string out;
  for (const Field& f : fields) {
    if (!out.empty()) out += '&';
    out += PercentEncode(f.name);
    out += '=';
    out += PercentEncode(f.value);
  }
  return out;
}

std::string JsonBody(const std::vector<Field>& members) {
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  for (const Field& f : members) body[f.name] = f.value;
  return body.dump();
}

bool CarriesBearer(const BackendRequest& request) {
  switch (request.auth) {
    case Auth::Bearer: return true;
    case Auth::None: return false;
    case Auth::ByPath: break;
  }
  return contract::PathNeedsBearer(request.path);
}

WireRequest Prepare(const BackendRequest& request, std::string_view baseUrl, std::string_view token) {
  WireRequest wire;
  wire.address = std::string(baseUrl) + request.path;
  if (!request.query.empty()) {
    wire.address += request.path.find('?') == std::string::npos ? '?' : '&';
    wire.address += EncodeFields(request.query);
  }
  if (CarriesBearer(request)) {
    wire.headers.emplace_back("Authorization", "Bearer " + std::string(token));
  }
  switch (request.shape) {
    case RequestShape::Get:
      break;
    case RequestShape::Form:
      wire.post = true;
      wire.contentType = "application/x-www-form-urlencoded";
      wire.body = EncodeFields(request.fields);
      wire.file = request.file;
      break;
    case RequestShape::Json:
      wire.post = true;
      wire.contentType = "application/json";
      wire.headers.emplace_back("Content-Type", "application/json");
      wire.body = JsonBody(request.fields);
      break;
  }
  return wire;
}

bool IsSecretName(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (std::string_view secret : {"token", "pin", "otp", "code", "password", "authorization"}) {
    if (lower == secret) return true;
  }
  // "confirmPin", "newpin", "otpCode", "idToken", "firebaseToken", "deviceToken" are all kept out.
  return lower.ends_with("pin") || lower.ends_with("token") || lower.starts_with("otp");
}

namespace {
bool IsSecretField(const BackendRequest& request, std::string_view name) {
  return IsSecretName(name) || std::find(request.secretFields.begin(), request.secretFields.end(),
                                         name) != request.secretFields.end();
}

void AppendFields(std::string& out, const BackendRequest& request, const std::vector<Field>& fields) {
  bool first = true;
  for (const Field& f : fields) {
    if (!first) out += ',';
    first = false;
    out += f.name;
    out += '=';
    out += IsSecretField(request, f.name) ? std::string("***") : f.value;
  }
}
}  // namespace

std::string Describe(const BackendRequest& request) {
  std::string out = request.shape == RequestShape::Get ? "GET " : "POST ";
  out += request.path;
  if (!request.query.empty()) {
    out += " ?";
    AppendFields(out, request, request.query);
  }
  if (!request.fields.empty()) {
    out += " {";
    AppendFields(out, request, request.fields);
    out += '}';
  }
  return out;
}

nlohmann::json RedactedForLog(const nlohmann::json& answer) {
  if (answer.is_array()) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& v : answer) out.push_back(RedactedForLog(v));
    return out;
  }
  if (!answer.is_object()) return answer;
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [k, v] : answer.items()) {
    out[k] = IsSecretName(k) ? nlohmann::json("***") : RedactedForLog(v);
  }
  return out;
}

}  // namespace core

// Backend answers: envelope parsing and the two success tests.
#include "core/BackendAnswer.h"

namespace core {

// Turns an HTTP response into an answer that can be read without checking its shape first. From
// keeps the parsed envelope only when parsing succeeds; data and Text fall back to null or an
// empty string when the member cannot be found.
BackendAnswer BackendAnswer::From(const engine::HttpResponse& response) {
  BackendAnswer answer;
  answer.transportError = response.error;
  answer.errorText = response.errorText;
  answer.status = response.status;
  answer.body = response.body;
  if (auto parsed = contract::ParseEnvelope(response.body)) answer.envelope = std::move(*parsed);
  return answer;
}

const nlohmann::json& BackendAnswer::data() const {
  // Static because a reference to it is returned and must outlive the call.
  static const nlohmann::json kNull;
  if (!envelope.is_object()) return kNull;
  auto it = envelope.find(contract::kData);
  return it == envelope.end() ? kNull : *it;
}

std::string BackendAnswer::Text(const char* member) const {
  if (!envelope.is_object()) return {};
  auto it = envelope.find(member);
  return it != envelope.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace core

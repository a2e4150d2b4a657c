// Envelope parsing and the two success tests.
#include "contract/Envelope.h"
#include "contract/Paths.h"

namespace contract {

// Exceptions are off, so malformed text yields a discarded value. That and valid JSON of another
// kind, such as [] or 3, both give nullopt.
std::optional<nlohmann::json> ParseEnvelope(const std::string& body) {
  auto parsed = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
  return parsed;
}

bool PassesSuccessTest(const nlohmann::json& answer, SuccessTest test) {
  if (!answer.is_object()) return false;
  auto it = answer.find(kSuccess);
  const bool present = it != answer.end() && it->is_boolean();
  if (test == SuccessTest::IsTrue) return present && it->get<bool>();
  // Only a literal boolean false fails here: an absent member or the string "false" passes, while
  // IsTrue above rejects both.
  return !(present && !it->get<bool>());
}

std::string ErrorText(const nlohmann::json& answer) {
  if (!answer.is_object()) return {};
  auto it = answer.find(kError);
  if (it == answer.end() || !it->is_string()) return {};
  return it->get<std::string>();
}

nlohmann::json OkEnvelope(nlohmann::json data) {
  return nlohmann::json{{kSuccess, true}, {kData, std::move(data)}};
}

nlohmann::json ErrorEnvelope(const std::string& message) {
  return nlohmann::json{{kSuccess, false}, {kData, nlohmann::json::object()}, {kError, message}};
}

namespace {
bool StartsWith(std::string_view s, std::string_view prefix) {
  // substr clamps to the length of s, so a path shorter than the prefix compares unequal.
  return s.substr(0, prefix.size()) == prefix;
}
}  // namespace

bool PathNeedsBearer(std::string_view path) {
  // Query strings do not change the rule.
  path = path.substr(0, path.find('?'));
  if (StartsWith(path, "/api/v1/players/")) {
    // These two match exactly once the query is cut: checkpin?x=1 needs no bearer, but checkpin/
    // does.
    return path != "/api/v1/players/checkpin" && path != "/api/v1/players/winnerfeed";
  }
  // The trailing slashes keep a longer name, such as /api/v1/gamesx, out of a group.
  for (std::string_view group : {"/api/v1/payments/", "/api/v1/transactions/",
                                 "/api/v1/notifications/", "/api/v1/games/"}) {
    if (StartsWith(path, group)) return true;
  }
  return false;
}

}  // namespace contract

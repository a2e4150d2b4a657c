// The backend's answer envelope: {"success", "data", "error"} plus the sign-in extras.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace contract {

// Member names of the envelope, letter for letter.
inline constexpr const char* kSuccess = "success";
inline constexpr const char* kData = "data";
inline constexpr const char* kError = "error";
inline constexpr const char* kToken = "token";
inline constexpr const char* kPlayerId = "playerId";

// Each backend call tests success in one of two fixed ways.
enum class SuccessTest {
  IsTrue,     // "success" must be present and the JSON boolean true
  IsNotFalse  // passes unless "success" is the JSON boolean false
};

// Parses an answer body; a body that is not a JSON object gives nullopt.
std::optional<nlohmann::json> ParseEnvelope(const std::string& body);

// Applies a success test to a parsed answer (a non-object fails both tests).
bool PassesSuccessTest(const nlohmann::json& answer, SuccessTest test);

// The "error" text of an answer, or empty when there is none or it is not text.
std::string ErrorText(const nlohmann::json& answer);

// Builders for the service side.
nlohmann::json OkEnvelope(nlohmann::json data);
nlohmann::json ErrorEnvelope(const std::string& message);

}  // namespace contract

// One backend answer as the calling code sees it: the transport flag and the envelope.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "contract/Envelope.h"
#include "engine/net/http/HttpResponse.h"

namespace core {

struct BackendAnswer {
  // The only failure the client tells apart: no connection, DNS, time-out, HTTP error status.
  bool transportError = false;
  std::string errorText;     // the transport's description when transportError
  long status = 0;
  std::string body;
  nlohmann::json envelope;   // the answer object; null when the body is not a JSON object

  // No side effects. Builds from what the HTTP client delivered.
  static BackendAnswer From(const engine::HttpResponse& response);

  // No side effects. "success" is the JSON boolean true.
  bool SuccessIsTrue() const { return contract::PassesSuccessTest(envelope, contract::SuccessTest::IsTrue); }
  // No side effects. "success" is not the JSON boolean false (absent passes). A body
  // that is not a JSON object fails both tests: garbage is never taken as success.
  bool SuccessIsNotFalse() const {
    return contract::PassesSuccessTest(envelope, contract::SuccessTest::IsNotFalse);
  }
  bool Passes(contract::SuccessTest test) const {
    return test == contract::SuccessTest::IsTrue ? SuccessIsTrue() : SuccessIsNotFalse();
  }
  // No side effects. The envelope's "data" (object or array), null when absent.
  const nlohmann::json& data() const;
  // No side effects. The envelope's "error" text, empty when none.
  std::string error() const { return contract::ErrorText(envelope); }
  // No side effects. A top-level text member ("token", "playerId"), empty when absent.
  std::string Text(const char* member) const;
};

}  // namespace core

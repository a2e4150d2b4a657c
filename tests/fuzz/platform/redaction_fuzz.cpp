// Fuzz entry: log text through the credential masks; a registered secret must never survive.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/log/DebugLog.h"
#include "engine/log/Redaction.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string masked = engine::MaskCredentialFields(text);
  (void)masked;
  // The first bytes (up to the first '*', which the mask itself is made of) act as the secret.
  const std::string_view secret = text.substr(0, std::min<std::size_t>(text.find('*'), 6));
  if (!secret.empty() && engine::MaskValue(text, secret).find(secret) != std::string::npos) std::abort();

  static engine::DebugLog log(engine::LogOptions{false, {}, 0, 0, 4});
  log.AddSecret(secret);
  if (secret.size() >= 4 && log.Redact(text).find(secret) != std::string::npos) std::abort();
  log.RemoveSecret(secret);
  return 0;
}

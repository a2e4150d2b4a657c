// Settings file reading.
#include "server/Settings.h"

#include <fstream>
#include <map>
#include <functional>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace server {

// Reports the build's version and lays a JSON settings file over a set of starting values. Loading
// builds a table from key to setter, each setter bound to one field of the local settings, then
// runs the file's entries through it. A key the file leaves out keeps its starting value, while an
// unknown key or a value of the wrong type ends the load with an error.
std::string BuildVersion() { return VANTRELO_VERSION; }

// `s` is a copy, so a load that throws halfway leaves the caller's settings untouched. With
// {"threads": 4} only `threads` differs in the result.
Settings LoadSettingsFile(const std::string& path, Settings s) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read settings file " + path);
  // The last argument turns parse errors into a discarded value instead of an exception. That
  // value is not an object, so broken text, an empty file and a top-level array end in the same
  // error.
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (!j.is_object()) throw std::runtime_error("settings file " + path + " is not a JSON object");
  using Setter = std::function<void(const nlohmann::json&)>;
  // The inner lambda refers to the field itself, not to the helper's parameter, so it stays valid
  // after the helper returns, for as long as `s` lives.
  auto text = [](std::string& f) -> Setter { return [&f](const nlohmann::json& v) { f = v.get<std::string>(); }; };
  auto integer = [](int& f) -> Setter { return [&f](const nlohmann::json& v) { f = v.get<int>(); }; };
  auto size = [](std::size_t& f) -> Setter {
    return [&f](const nlohmann::json& v) {
      // Checked before the conversion because get<std::size_t>() would turn -1 into a huge size.
      // The loop below replaces this message with one that names the key.
      if (!v.is_number_unsigned()) throw std::runtime_error("a size must be a whole number of 0 or more");
      f = v.get<std::size_t>();
    };
  };
  auto number = [](double& f) -> Setter { return [&f](const nlohmann::json& v) { f = v.get<double>(); }; };
  // The keys are the file's own spelling and need not match the field, as with "adminCommision"
  // and adminCommission; changing one makes existing files fail as unknown settings.
  const std::map<std::string, Setter> setters{
      {"publicBaseUrl", text(s.publicBaseUrl)},
      {"assetHost", text(s.assetHost)},
      {"fileStoreUrl", text(s.fileStoreUrl)},
      {"otpTtlSeconds", integer(s.otpTtlSeconds)},
      {"otpMaxAttempts", integer(s.otpMaxAttempts)},
      {"otpResendSeconds", integer(s.otpResendSeconds)},
      {"otpMaxSendsPerHour", integer(s.otpMaxSendsPerHour)},
      {"otpMaxSendsPerAddressPerHour", integer(s.otpMaxSendsPerAddressPerHour)},
      {"otpMaxSendsPerDevicePerHour", integer(s.otpMaxSendsPerDevicePerHour)},
      {"pinSetWindowMinutes", integer(s.pinSetWindowMinutes)},
      {"pinMaxAttempts", integer(s.pinMaxAttempts)},
      {"pinMaxAttemptsPerAddress", integer(s.pinMaxAttemptsPerAddress)},
      {"pinLockMinutes", integer(s.pinLockMinutes)},
      {"pinHashMinimal", [&s](const nlohmann::json& v) { s.pinHashMinimal = v.get<bool>(); }},
      {"tokenTtlDays", integer(s.tokenTtlDays)},
      {"sandboxDeposit", number(s.sandboxDeposit)},
      {"sandboxBonus", number(s.sandboxBonus)},
      {"minwithdraw", number(s.minWithdraw)},
      {"adminCommision", number(s.adminCommission)},
      {"bot_profile", [&s](const nlohmann::json& v) { s.botProfiles = v.get<std::vector<std::string>>(); }},
      {"appVersion", text(s.appVersion)},
      {"appLink", text(s.appLink)},
      {"terms", text(s.terms)},
      {"policy", text(s.policy)},
      {"googleTestToken", text(s.googleTestToken)},
      {"googleTestEmail", text(s.googleTestEmail)},
      {"geoStateName", text(s.geoStateName)},
      {"geoStateCode", text(s.geoStateCode)},
      {"geoLatitude", number(s.geoLatitude)},
      {"geoLongitude", number(s.geoLongitude)},
      {"referralReward", number(s.referralReward)},
      {"referralMinDeposit", number(s.referralMinDeposit)},
      {"matchStartSeconds", integer(s.matchStartSeconds)},
      {"walkoverGraceSeconds", integer(s.walkoverGraceSeconds)},
      {"resultWaitSeconds", integer(s.resultWaitSeconds)},
      {"reviewHoldDays", integer(s.reviewHoldDays)},
      {"spinCooldownHours", integer(s.spinCooldownHours)},
      {"spinRewards", [&s](const nlohmann::json& v) { s.spinRewards = v.get<std::vector<int>>(); }},
      {"maxBodyBytes", size(s.maxBodyBytes)},
      {"maxUploadBytes", size(s.maxUploadBytes)},
      {"threads", integer(s.threads)},
      {"spinMicros", integer(s.spinMicros)},
      {"realtimeThreads", integer(s.realtimeThreads)},
      {"dbSynchronous", text(s.dbSynchronous)},
      {"slowThreads", integer(s.slowThreads)},
      {"slowQueue", integer(s.slowQueue)},
      {"slowPerAddress", integer(s.slowPerAddress)},
      {"maxConnections", integer(s.maxConnections)},
      {"maxConnectionsPerAddress", integer(s.maxConnectionsPerAddress)},
      {"maxRoomsPerPlayer", integer(s.maxRoomsPerPlayer)},
      {"maxUploadsPerDay", integer(s.maxUploadsPerDay)},
      {"maxUploadBytesPerDay", size(s.maxUploadBytesPerDay)},
      {"roomBytesPerSecond", size(s.roomBytesPerSecond)},
      {"roomBytesBurst", size(s.roomBytesBurst)},
      {"redis", text(s.redis)},
      {"nodeId", text(s.nodeId)},
  };
  for (auto& [key, value] : j.items()) {
    auto it = setters.find(key);
    // Refused rather than skipped, so a misspelt key cannot quietly leave a default in force.
    if (it == setters.end()) throw std::runtime_error("unknown setting \"" + key + "\" in " + path);
    try {
      it->second(value);
    } catch (const std::exception&) {
      throw std::runtime_error("setting \"" + key + "\" has the wrong type in " + path);
    }
  }
  return s;
}

}  // namespace server

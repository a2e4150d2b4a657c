// Sign-in: phone lookup, registration with a one-time code, PIN, the Google path, service status.
#include "api/Api.h"

#include <contract/Envelope.h>
#include "core/Crypto.h"
#include "core/Log.h"
#include "core/Validate.h"

namespace server {

using http::HttpError;
using http::Request;
using http::Response;

Response Api::GetByPhone(const Request& r) {
  const Form form(http::ReadFields(r));
  const std::string phone = form.Text("phone", 20, true);
  return db_.Write([&](Db& d) {
    // Only a finished registration counts; a phone that never set a PIN registers again.
    auto st = Query(d, "SELECT id FROM players WHERE phone = ? AND pin_hash != ''", phone);
    if (!st.executeStep()) return Response::Json(contract::ErrorEnvelope("Player not found"), 404);
    return Ok(json{{"_id", st.getColumn(0).getString()}});
  });
}

Response Api::RegisterPhone(const Request& r) {
  const Form form(http::ReadFields(r));
  const std::string phone = form.Text("phone", 20, true);
  const std::string deviceToken = form.Text("deviceToken", 200, false);
  form.Text("countryCode", 10, false);
  form.Text("firebaseToken", 4096, false);
  if (!ValidPhone(phone)) return Refuse("Invalid mobile number");
  return InTransaction(db_, [&](Db& d) {
    // A known number gets a code too: it signs its owner in and lifts a lock on the PIN. A new
    // number gets its player only once the code comes back, so requests alone create nothing.
    std::string playerId;
    {
      auto st = Query(d, "SELECT id FROM players WHERE phone = ?", phone);
      if (st.executeStep()) playerId = st.getColumn(0).getString();
    }
    const std::string problem = SendOtp(d, phone, "signin", playerId, r.peer, deviceToken);
    if (!problem.empty()) throw Refusal(problem);
    return Ok(json{{"phone", phone}});
  });
}

Response Api::VerifyCode(const Request& r) {
  const bool profilePage = r.contentType == "application/x-www-form-urlencoded";
  const Form form(http::ReadFields(r));
  const std::string phone = form.Text("phone", 20, true);
  const std::string code = form.Text("code", 10, true);
  const std::string deviceType = form.Text("deviceType", 20, false);
  const std::string deviceToken = form.Text("deviceToken", 200, false);
  form.Text("gamecode", 50, false);
  // Each wrong code is counted, so these answers commit rather than roll back.
  return db_.Write([&](Db& d) -> Response {
    std::string self;
    if (profilePage) self = Authed(d, r);
    const std::string purpose = profilePage ? "profile" : "signin";
    auto st = Query(d, "SELECT player_id, digest, attempts, expires_at FROM otps WHERE phone = ? AND purpose = ?", phone,
                    purpose);
    if (!st.executeStep()) return Refuse("Invalid OTP");
    const std::string playerId = st.getColumn(0).getString();
    const std::string digest = st.getColumn(1).getString();
    const int attempts = st.getColumn(2).getInt();
    const Millis expires = st.getColumn(3).getInt64();
    st.reset();
    if (profilePage && playerId != self) return Refuse("Invalid OTP");
    if (expires < Now()) {
      Exec(d, "DELETE FROM otps WHERE phone = ? AND purpose = ?", phone, purpose);
      return Refuse("OTP expired, please ask for a new code");
    }
    if (attempts >= def_.settings.otpMaxAttempts) return Refuse("Too many wrong codes, please ask for a new code");
    if (!SameSecret(Digest(phone + ":" + code), digest)) {
      Exec(d, "UPDATE otps SET attempts = attempts + 1 WHERE phone = ? AND purpose = ?", phone, purpose);
      return Refuse("Invalid OTP");
    }
    Exec(d, "DELETE FROM otps WHERE phone = ? AND purpose = ?", phone, purpose);
    if (profilePage) {
      auto owner = Query(d, "SELECT id, pin_hash FROM players WHERE phone = ? AND id != ?", phone, self);
      if (owner.executeStep()) {
        if (!owner.getColumn(1).getString().empty()) return Refuse("This number belongs to another account");
        // An abandoned registration of this number gives it up.
        Exec(d, "UPDATE players SET phone = NULL WHERE id = ?", owner.getColumn(0).getString());
      }
      Exec(d, "UPDATE players SET phone = ?, phone_verified = 1, updated_at = ? WHERE id = ?", phone,
           static_cast<long long>(Now()), self);
      return Ok(ProfileJson(d, self));
    }
    std::string player = playerId;
    if (player.empty()) {
      auto taken = Query(d, "SELECT id FROM players WHERE phone = ?", phone);
      if (taken.executeStep()) player = taken.getColumn(0).getString();
    }
    if (player.empty()) {
      player = CreatePlayer(d);
      Exec(d, "UPDATE players SET phone = ? WHERE id = ?", phone, player);
    }
    Exec(d, "UPDATE players SET phone_verified = 1, device_type = ?, device_token = ?, updated_at = ? WHERE id = ?",
         deviceType, deviceToken, static_cast<long long>(Now()), player);
    // The phone's owner is back: a lock others' wrong guesses put on the PIN goes.
    ClearCounter(d, "pin:account:" + player);
    BookStarterMoney(d, player);
    const std::string token = IssueToken(d, player, true);
    return Ok(ProfileJson(d, player), json{{"token", token}, {"playerId", player}});
  });
}

Response Api::SendPhoneCode(const Request& r) {
  const Form form(http::ReadFields(r));
  const std::string phone = form.Text("phone", 20, true);
  return InTransaction(db_, [&](Db& d) {
    const std::string self = Authed(d, r);
    if (!ValidPhone(phone)) throw Refusal("Invalid mobile number");
    auto owner = Query(d, "SELECT 1 FROM players WHERE phone = ? AND id != ? AND pin_hash != ''", phone, self);
    if (owner.executeStep()) throw Refusal("This number belongs to another account");
    const std::string problem = SendOtp(d, phone, "profile", self, r.peer, "");
    if (!problem.empty()) throw Refusal(problem);
    return Ok(json{{"phone", phone}});
  });
}

Response Api::RegisterEmail(const Request& r) {
  const Form form(http::ReadFields(r));
  const std::string email = form.Text("email", 200, true);
  const std::string deviceToken = form.Text("deviceToken", 200, false);
  form.Text("countryCode", 10, false);
  const std::string idToken = form.Text("firebaseToken", 4096, true);
  const std::string firstName = form.Text("firstName", 100, false);
  const std::string picture = form.Text("picture", 1000, false);
  form.Text("stateCode", 20, false);
  const std::string stateName = form.Text("stateName", 100, false);
  form.Text("latitude", 40, false);
  form.Text("longitude", 40, false);

  std::optional<std::string> verified;
  if (def_.sandbox) {
    // Only the desktop test account signs in here without a real verifier.
    if (!def_.settings.googleTestToken.empty() && SameSecret(idToken, def_.settings.googleTestToken))
      verified = def_.settings.googleTestEmail;
  } else if (def_.google) {
    verified = def_.google(idToken);
  } else {
    return Refuse("Google sign-in is not available");
  }
  if (!verified) return Refuse("Google sign-in failed, please try again");
  if (*verified != email) return Refuse("Google account does not match");

  return InTransaction(db_, [&](Db& d) {
    std::string playerId;
    {
      auto st = Query(d, "SELECT id FROM players WHERE google_email = ?", email);
      if (st.executeStep()) playerId = st.getColumn(0).getString();
    }
    if (playerId.empty()) {
      playerId = CreatePlayer(d);
      Exec(d,
           "UPDATE players SET google_email = ?, email = ?, first_name = ?, picture = ?, state = ?, device_token = ?"
           " WHERE id = ?",
           email, email, firstName, picture, stateName, deviceToken, playerId);
      BookStarterMoney(d, playerId);
    }
    const std::string token = IssueToken(d, playerId);
    return Ok(ProfileJson(d, playerId), json{{"token", token}, {"playerId", playerId}});
  });
}

Response Api::Maintenance(const Request&) {
  json bots = json::array();
  if (!def_.settings.botProfiles.empty()) {
    for (const auto& b : def_.settings.botProfiles) bots.push_back(b);
  } else {
    for (int i = 1; i <= 6; ++i) bots.push_back(PublicUrl("/api/v1/files/bot" + std::to_string(i) + ".png"));
  }
  return Ok(json{{"bot_profile", bots},
                 {"minwithdraw", def_.settings.minWithdraw},
                 {"adminCommision", def_.settings.adminCommission}});
}

Response Api::SetPin(const Request& r) {
  const Form form(http::ReadFields(r));
  const std::string pin = form.Text("pin", 20, true);
  if (!ValidPin(pin)) {
    // Still a bearer path: a bad token is refused before the PIN rule.
    db_.Write([&](Db& d) { Authed(d, r); });
    return Refuse("PIN must be 4 to 8 digits");
  }
  // Only a token a sign-in code made a moment ago may set the PIN: a stolen older token cannot
  // take the account over. Checked before the slow hash, so a flood of them costs nothing.
  const std::string digest = Digest(r.authorization.substr(std::min<std::size_t>(r.authorization.size(), 7)));
  const auto fresh = [&](Db& d) {
    auto st = Query(d, "SELECT code_verified_at FROM tokens WHERE digest = ?", digest);
    return st.executeStep() && st.getColumn(0).getInt64() > 0 &&
           Now() - st.getColumn(0).getInt64() <= def_.settings.pinSetWindowMinutes * kMinute;
  };
  const char* kStale = "Please verify your number with a new code to set the PIN";
  const bool freshBefore = db_.Write([&](Db& d) {
    Authed(d, r);
    return fresh(d);
  });
  if (!freshBefore) return Refuse(kStale);
  // The hash is slow on purpose: made outside the database lock.
  const std::string hash = HashPin(pin, def_.settings.pinHashMinimal ? PinHashCost::Minimal : PinHashCost::Interactive);
  if (hash.empty()) throw HttpError(500, "Internal error");
  return InTransaction(db_, [&](Db& d) {
    const std::string self = Authed(d, r);
    if (!fresh(d)) throw Refusal(kStale);
    Exec(d, "UPDATE players SET pin_hash = ?, pin_failures = 0, pin_locked_until = 0, updated_at = ? WHERE id = ?", hash,
         static_cast<long long>(Now()), self);
    // One PIN per code; every other session of the account ends with the old PIN.
    Exec(d, "UPDATE tokens SET code_verified_at = 0 WHERE digest = ?", digest);
    Exec(d, "DELETE FROM tokens WHERE player_id = ? AND digest != ?", self, digest);
    ClearCounter(d, "pin:account:" + self);
    return Ok(json::object());
  });
}

Response Api::CheckPin(const Request& r) {
  const Form form(http::ReadFields(r));
  const std::string pin = form.Text("pin", 20, true);
  form.Text("token", 200, false);
  const std::string playerId = form.Text("playerId", 64, true);
  // Wrong guesses count against the account and against the address they come from; the
  // request carries no device id. An address lock stops one guesser on every account at once.
  const std::string accountKey = "pin:account:" + playerId;
  const std::string addressKey = "pin:address:" + r.peer;
  std::string hash;
  const auto lockedText = [&](Millis until) {
    const long long minutes = (until - Now() + kMinute - 1) / kMinute;
    return "Too many wrong PINs, try again in " + std::to_string(minutes) + " min";
  };
  const auto locked = [&](Db& d) { return std::max(LockedUntil(d, addressKey), LockedUntil(d, accountKey)); };
  {
    auto early = db_.Write([&](Db& d) -> std::optional<Response> {
      if (const Millis until = locked(d)) return Refuse(lockedText(until));
      auto st = Query(d, "SELECT pin_hash FROM players WHERE id = ? AND status = 'active'", playerId);
      if (!st.executeStep() || st.getColumn(0).getString().empty()) {
        CountFailure(d, addressKey, def_.settings.pinMaxAttemptsPerAddress);  // guessing ids is guessing too
        return Refuse("Player not found");
      }
      hash = st.getColumn(0).getString();
      return std::nullopt;
    });
    if (early) return *early;
  }
  const bool right = VerifyPin(pin, hash);
  return db_.Write([&](Db& d) -> Response {
    auto st = Query(d, "SELECT pin_hash FROM players WHERE id = ?", playerId);
    if (!st.executeStep()) return Refuse("Player not found");
    const bool sameHash = st.getColumn(0).getString() == hash;
    st.reset();
    if (const Millis until = locked(d)) return Refuse(lockedText(until));
    if (!right || !sameHash) {
      CountFailure(d, accountKey, def_.settings.pinMaxAttempts);
      CountFailure(d, addressKey, def_.settings.pinMaxAttemptsPerAddress);
      return Refuse("Invalid Pin");
    }
    ClearCounter(d, accountKey);
    const std::string token = IssueToken(d, playerId);
    return Ok(ProfileJson(d, playerId), json{{"token", token}, {"playerId", playerId}});
  });
}

}  // namespace server

// Google sign-in stand-ins: the desktop test account and the recording double.
#include "engine/os/GoogleSignIn.h"

#include "engine/settings/Settings.h"

namespace engine {

// Answers sign-in requests without asking Google: the desktop class gives the account it holds,
// the recording class notes each call and gives the results a test has set. Both send the answer
// through queue_ instead of calling done directly.
GoogleAccount DesktopTestAccount(const Settings& settings) {
  return GoogleAccount{settings.Get("testEmail"), settings.Get("testUserName"), settings.Get("testImageUrl"),
                       settings.Get("testFirebaseToken")};
}

void DesktopGoogleSignIn::Answer(Done done) const {
  // The task carries its own copy of the account, so it does not need this object when it runs.
  queue_.Post([done = std::move(done), account = account_] {
    done(GoogleSignInResult{SignInStatus::Success, account, {}});
  });
}

void DesktopGoogleSignIn::CheckDependencies(std::function<void(const std::string& status)> done) {
  queue_.Post([done = std::move(done)] { done("available"); });
}

void DesktopGoogleSignIn::SignIn(Done done) { Answer(std::move(done)); }

void DesktopGoogleSignIn::SignInSilently(Done done) { Answer(std::move(done)); }

// The token is not looked at; the answer is the same success as for SignIn.
void DesktopGoogleSignIn::AuthenticateWithFirebase(const std::string&, Done done) { Answer(std::move(done)); }

void RecordingGoogleSignIn::CheckDependencies(std::function<void(const std::string& status)> done) {
  calls.push_back("CheckDependencies");
  queue_.Post([done = std::move(done), status = dependencyStatus] { done(status); });
}

void RecordingGoogleSignIn::SignIn(Done done) {
  calls.push_back("SignIn");
  // The result is copied now, so a test that changes signInResult later does not alter an answer
  // already queued.
  queue_.Post([done = std::move(done), result = signInResult] { done(result); });
}

void RecordingGoogleSignIn::SignInSilently(Done done) {
  calls.push_back("SignInSilently");
  queue_.Post([done = std::move(done), result = signInResult] { done(result); });
}

void RecordingGoogleSignIn::AuthenticateWithFirebase(const std::string& idToken, Done done) {
  calls.push_back("AuthenticateWithFirebase " + idToken);
  queue_.Post([done = std::move(done), result = firebaseResult] { done(result); });
}

}  // namespace engine

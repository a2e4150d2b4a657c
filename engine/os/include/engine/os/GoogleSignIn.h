// Google Sign-In with Firebase Authentication: an interface, a desktop stand-in and a test double.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/runtime/MainQueue.h"

namespace engine {

class Settings;

struct GoogleAccount {
  std::string email;
  std::string displayName;
  std::string pictureUrl;
  std::string idToken;  // the Google ID token; the Firebase token of the backend call
};

enum class SignInStatus { Success, Canceled, Faulted };

struct GoogleSignInResult {
  SignInStatus status = SignInStatus::Faulted;
  GoogleAccount account;  // Success only
  std::string error;      // Faulted only
};

// Main thread only; every answer arrives later through the main queue, never inside the call.
class GoogleSignIn {
 public:
  using Done = std::function<void(const GoogleSignInResult&)>;
  virtual ~GoogleSignIn() = default;

  // True where no Google services exist and the configured test account stands in.
  virtual bool IsDesktopHost() const = 0;
  // Checks the sign-in services; done gets "available" or the reason they are not.
  virtual void CheckDependencies(std::function<void(const std::string& status)> done) = 0;
  // Interactive sign-in with the web client id, asking for e-mail and ID token.
  virtual void SignIn(Done done) = 0;
  // Sign-in without a prompt, when the player signed in before.
  virtual void SignInSilently(Done done) = 0;
  // Signs in to Firebase with a credential made from idToken; the account's e-mail and name come back.
  virtual void AuthenticateWithFirebase(const std::string& idToken, Done done) = 0;
  // Forgets the signed-in account.
  virtual void SignOut() = 0;
  // Signs out and revokes the app's access.
  virtual void Disconnect() = 0;
};

// No side effects. The desktop test account: testEmail, testUserName, testImageUrl, testFirebaseToken.
GoogleAccount DesktopTestAccount(const Settings& settings);

// A desktop has no Google services: every sign-in succeeds with the test account.
class DesktopGoogleSignIn final : public GoogleSignIn {
 public:
  DesktopGoogleSignIn(MainQueue& queue, GoogleAccount testAccount)
      : queue_(queue), account_(std::move(testAccount)) {}

  bool IsDesktopHost() const override { return true; }
  void CheckDependencies(std::function<void(const std::string& status)> done) override;
  void SignIn(Done done) override;
  void SignInSilently(Done done) override;
  void AuthenticateWithFirebase(const std::string& idToken, Done done) override;
  void SignOut() override {}
  void Disconnect() override {}
  // No side effects.
  const GoogleAccount& TestAccount() const { return account_; }

 private:
  void Answer(Done done) const;
  MainQueue& queue_;
  GoogleAccount account_;
};

// For tests: records every call and answers with what the test set.
class RecordingGoogleSignIn final : public GoogleSignIn {
 public:
  explicit RecordingGoogleSignIn(MainQueue& queue) : queue_(queue) {}

  bool IsDesktopHost() const override { return desktopHost; }
  void CheckDependencies(std::function<void(const std::string& status)> done) override;
  void SignIn(Done done) override;
  void SignInSilently(Done done) override;
  void AuthenticateWithFirebase(const std::string& idToken, Done done) override;
  void SignOut() override { calls.push_back("SignOut"); }
  void Disconnect() override { calls.push_back("Disconnect"); }

  bool desktopHost = false;
  std::string dependencyStatus = "available";
  GoogleSignInResult signInResult{SignInStatus::Canceled, {}, {}};
  GoogleSignInResult firebaseResult{SignInStatus::Canceled, {}, {}};
  std::vector<std::string> calls;  // "SignIn", "AuthenticateWithFirebase <idToken>", ...

 private:
  MainQueue& queue_;
};

}  // namespace engine

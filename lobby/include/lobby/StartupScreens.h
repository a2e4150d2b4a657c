// The studio logo, the splash and the small display aids of the start-up screens.
#pragma once

#include <string>

#include "engine/runtime/Behaviour.h"
#include "engine/ui/Text.h"

namespace lobby {

// Screen names of the start-up order.
inline constexpr const char* kStudioScreen = "Studio";
inline constexpr const char* kSplashScreen = "Splash";
inline constexpr const char* kLoginScreen = "Login";
inline constexpr const char* kMainScreen = "Main";

// The studio logo: 2.8 s after the screen starts, "Splash".
class StudioSplash : public engine::Behaviour {
 public:
  static constexpr double delay = 2.8;
  void Start() override;
  // Loads "Splash".
  void ChangeScene();
};

// The splash: when its animation ends, the next screen of the build order (sign-in).
class Splash : public engine::Behaviour {
 public:
  // Length of the splash animation (build-time content).
  static constexpr double animationSeconds = 2.0;
  void Start() override;
  // Loads "Login".
  void CompleteSplash();
};

// Turns its object about the vertical axis at 100 degrees per second.
class Rotate : public engine::Behaviour {
 public:
  static constexpr float speed = 100;
  float angle = 0;
  void Update() override;
};

// "Please Wait" / "Session Restored" / the template's text, followed by dots appearing in turn.
class SimpleTextAnimation : public engine::Behaviour {
 public:
  engine::ui::Text* simpleTxt = nullptr;  // null: the Text on this object
  std::string normalTxt;
  int tNo = 0;

  void Start() override;
  // No side effects. The base text for tNo.
  std::string BaseText() const;

 private:
  engine::Routine TextManage();
};

}  // namespace lobby

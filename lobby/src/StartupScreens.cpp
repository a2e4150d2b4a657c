// Start-up screens and display aids.
#include "lobby/StartupScreens.h"

#include "engine/runtime/App.h"
#include "engine/runtime/GameObject.h"

namespace lobby {

// Chains the start-up screens by timer, studio to splash to login, and supplies two display aids,
// a spinner and a text with growing dots.
void StudioSplash::Start() { Invoke("ChangeScene", delay, [this] { ChangeScene(); }); }
void StudioSplash::ChangeScene() { app().LoadScene(kSplashScreen); }

void Splash::Start() { Invoke("CompleteSplash", animationSeconds, [this] { CompleteSplash(); }); }
void Splash::CompleteSplash() { app().LoadScene(kLoginScreen); }

void Rotate::Update() {
  angle += speed * static_cast<float>(time().deltaTime);
  // One subtraction is enough while a frame adds at most a full turn.
  if (angle >= 360) angle -= 360;
  // The tree is flat: a turn about the vertical axis is drawn as a turn in the plane.
  gameObject()->rect.rotation = -angle;
}

std::string SimpleTextAnimation::BaseText() const {
  if (tNo == 1) return "Please Wait";
  if (tNo == 2) return "Session Restored";
  return normalTxt;
}

void SimpleTextAnimation::Start() {
  if (simpleTxt == nullptr) simpleTxt = gameObject()->GetComponent<engine::ui::Text>();
  if (simpleTxt == nullptr) return;
  // The original text is saved before the routine starts overwriting it.
  if (normalTxt.empty()) normalTxt = simpleTxt->text;
  (void)StartCoroutine(TextManage());
}

engine::Routine SimpleTextAnimation::TextManage() {
  for (;;) {
    // The base is read afresh each cycle of 3 x 0.5 + 0.75 = 2.25 s, so a changed tNo shows at the
    // next one.
    simpleTxt->text = BaseText();
    for (int dot = 0; dot < 3; ++dot) {
      co_await engine::WaitSeconds{0.5};
      simpleTxt->text += ".";
    }
    co_await engine::WaitSeconds{0.75};
  }
}

}  // namespace lobby

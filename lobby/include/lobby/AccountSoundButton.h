// The wallet tab's sound switch: its picture and caption follow "SoundValue".
#pragma once

#include "engine/runtime/Behaviour.h"

namespace lobby {

class AccountSoundButton : public engine::Behaviour {
 public:
  void Awake() override;
  // Shows the setting as it is now; the wallet tab runs it each time it opens.
  void Refresh();
  // Shows on (picture and "Sound On") or off ("Sound Off").
  void Show(bool on);
  // On to off: "SoundValue" 1 and the music stops. Off to on: the click, "SoundValue" 0, the
  // music starts (the click is silent, as sound is still off when it plays).
  void SoundButton();

 private:
  bool showsOn_ = true;
};

}  // namespace lobby

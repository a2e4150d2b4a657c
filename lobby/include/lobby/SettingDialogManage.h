// The settings dialog: the sound and vibration switches over the lobby.
#pragma once

#include "engine/gfx/Sprite.h"
#include "engine/runtime/Behaviour.h"
#include "engine/ui/Image.h"

namespace lobby {

struct SettingDialogDef {
  engine::SpriteRef soundOnImg, soundOffImg;  // the on and off pictures of both switches
};

// A lobby overlay: it joins the lobby's screenObj when it is made (and each time it is shown
// again) and is hidden, not destroyed, by its back button.
class SettingDialogManage : public engine::Behaviour {
 public:
  static inline SettingDialogManage* Instance = nullptr;
  explicit SettingDialogManage(SettingDialogDef def) : def_(std::move(def)) {}

  engine::ui::Image* soundImg = nullptr;
  engine::ui::Image* vibrationImg = nullptr;

  // Finds its parts, joins screenObj and shows the stored settings.
  void Awake() override;
  void OnDestroy() override;
  // Shows the pictures of the stored settings (the dialog's start).
  void ShowSettings();
  // Showing on: off, "SoundValue" 1, music stopped. Showing off: on, click, 0, music started.
  void SoundButtonClick();
  // Showing on: off, "VibrationValue" 1. Showing off: on, 0.
  void VibrationButtonClick();
  // Click; leaves screenObj, refreshes the lobby header, hides the dialog.
  void BackButtonClick();

 private:
  bool Showing(const engine::ui::Image* img) const;
  SettingDialogDef def_;
};

}  // namespace lobby

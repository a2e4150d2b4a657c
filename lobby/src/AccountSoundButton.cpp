// The wallet tab's sound switch.
#include "lobby/AccountSoundButton.h"

#include "core/LocalizedText.h"
#include "core/SoundManager.h"
#include "lobby/LobbyData.h"
#include "lobby/UiBinding.h"

namespace lobby {

// Switches the game's sound on and off and keeps the icon, the label, the stored setting and the
// background music in step. A click goes through SoundButton, which flips what Show last
// displayed, while Refresh sets the display from the stored setting, where 0 means on.
void AccountSoundButton::Awake() {
  OnClick(gameObject(), "", [this] { SoundButton(); });
}

void AccountSoundButton::Refresh() {
  if (auto* dm = Data()) Show(dm->GetSound() == 0);
}

void AccountSoundButton::Show(bool on) {
  showsOn_ = on;
  auto* img = Part<engine::ui::Image>(gameObject(), "soundImg");
  auto* from = Part<engine::ui::Image>(gameObject(), on ? "soundOnImg" : "soundOffImg");
  // The icon is copied from the child that holds the wanted picture; if either image is missing,
  // the old icon stays.
  if (img && from) img->sprite = from->sprite;
  if (auto* txt = gameObject()->Find("soundTxt")) core::SetLocalizedText(*txt, on ? "Sound On" : "Sound Off");
}

void AccountSoundButton::SoundButton() {
  auto* dm = Data();
  if (dm == nullptr) return;
  auto* sound = core::SoundManager::Instance;
  if (showsOn_) {
    Show(false);
    dm->SetSound(1);
    if (sound) sound->StopBackgroundMusic();
  } else {
    Show(true);
    if (sound) sound->ButtonClick();
    dm->SetSound(0);
    if (sound) sound->StartBackgroundMusic();
  }
  if (auto* menu = Menu()) menu->UpdateUI();
}

}  // namespace lobby

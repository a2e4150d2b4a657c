// The settings dialog's sound and vibration switches.
#include "lobby/SettingDialogManage.h"

#include <algorithm>

#include "core/DataManager.h"
#include "core/SoundManager.h"
#include "lobby/LobbyData.h"
#include "lobby/MainMenuManager.h"
#include "lobby/UiBinding.h"

namespace lobby {

// Shows the sound and vibration settings as two switch images and writes each click back to the
// data manager. Stored values are inverted: 0 means on and 1 means off. The sprite on display is
// the state a click toggles, so ShowSettings must load it from the stored values first.
void SettingDialogManage::Awake() {
  if (Instance == nullptr) Instance = this;
  auto* root = gameObject();
  soundImg = Part<engine::ui::Image>(root, "box/soundImg");
  vibrationImg = Part<engine::ui::Image>(root, "box/vibrationImg");
  OnClick(root, "box/soundImg", [this] { SoundButtonClick(); });
  OnClick(root, "box/vibrationImg", [this] { VibrationButtonClick(); });
  OnClick(root, "box/BackButtonClick", [this] { BackButtonClick(); });
  ShowSettings();
}

void SettingDialogManage::OnDestroy() {
  // Only the registered dialog clears the pointer; a second one must not unregister the first.
  if (Instance == this) Instance = nullptr;
}

void SettingDialogManage::ShowSettings() {
  // The dialog is listed only if absent, so repeated calls leave a single entry for
  // BackButtonClick to erase.
  if (auto* m = Menu(); m && std::find(m->screenObj.begin(), m->screenObj.end(), gameObject()) == m->screenObj.end())
    m->screenObj.push_back(gameObject());
  auto* dm = Data();
  if (dm == nullptr) return;
  if (soundImg) soundImg->sprite = dm->GetSound() == 0 ? def_.soundOnImg : def_.soundOffImg;
  // Vibration shares the sound switch's two sprites, which lets Showing serve both.
  if (vibrationImg) vibrationImg->sprite = dm->GetVibration() == 0 ? def_.soundOnImg : def_.soundOffImg;
}

bool SettingDialogManage::Showing(const engine::ui::Image* img) const {
  // The two sprites must differ, or a switch that is off would read as on.
  return img != nullptr && img->sprite == def_.soundOnImg;
}

void SettingDialogManage::SoundButtonClick() {
  auto* dm = Data();
  if (dm == nullptr || soundImg == nullptr) return;
  auto* sound = core::SoundManager::Instance;
  if (Showing(soundImg)) {
    soundImg->sprite = def_.soundOffImg;
    dm->SetSound(1);
    if (sound) sound->StopBackgroundMusic();
  } else {
    soundImg->sprite = def_.soundOnImg;
    ButtonClick();  // still silent: the setting turns on just after
    dm->SetSound(0);
    if (sound) sound->StartBackgroundMusic();
  }
}

void SettingDialogManage::VibrationButtonClick() {
  auto* dm = Data();
  if (dm == nullptr || vibrationImg == nullptr) return;
  const bool on = Showing(vibrationImg);
  vibrationImg->sprite = on ? def_.soundOffImg : def_.soundOnImg;
  dm->SetVibration(on ? 1 : 0);
}

void SettingDialogManage::BackButtonClick() {
  ButtonClick();
  if (auto* m = Menu()) {
    std::erase(m->screenObj, gameObject());
    m->TopBarDataSet();
  }
  // Hidden, not destroyed: the wiring from Awake survives, but ShowSettings has to run again to
  // list the dialog and reread the settings.
  gameObject()->SetActive(false);
}

}  // namespace lobby

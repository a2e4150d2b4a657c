// The carrom screen's in-match controls: settings, menu, sound and vibration, quit and leave.
#pragma once

#include <functional>
#include <string>

#include "engine/runtime/Behaviour.h"
#include "engine/ui/Node.h"

namespace carrom {

class CarromScreen;

// What the controls need from the long-lived objects; each may be left empty.
struct CarromMenuHooks {
  std::function<void()> buttonClick;       // SoundManager.ButtonClick
  std::function<void()> startLobbyMusic;   // SoundManager.StartBackgroundMusic
  std::function<int()> getSound;           // "SoundValue": 1 means off
  std::function<void(int)> setSound;
  std::function<int()> getVibration;       // "VibrationValue": 1 means off
  std::function<void(int)> setVibration;
  std::function<void()> vibrate;           // 100 ms, where the device has a motor
};

// Lives on the "Carrom" root beside the screen; builds its panels and buttons (each button is
// named after the operation it runs) and runs them.
class CarromMenus : public engine::Behaviour {
 public:
  CarromMenus(CarromScreen& screen, CarromMenuHooks hooks);

  void SettingsButtonClick();
  void SettingsCloseButtonClick();
  void MenuButtonClick();
  void MenuCloseButtonClick();
  void SoundButtonClick();
  void VibrationButtonClick();
  void LobbyButtonClick();
  void MenuSubButtonClick(int no);
  void OnQuitClicked();
  void OnCancelQuitClicked();
  void LeaveAndGoHome();
  void GoBackToMenu();
  void ShareScore();
  void CurtainClosed();
  // The result curtain starts closing (the match has shown its result); once per match.
  void CloseCurtain();
  void ManageSoundButtons();
  // The inactivity panel's button.
  void KickedDueToInactivity();

  void Awake() override;

 private:
  engine::GameObject* Panel(const char* name);
  void AddButton(engine::GameObject* parent, const std::string& name, std::function<void()> run);
  void Click();
  void ShowPanel(const char* name, bool shown);
  bool ToggleMarks(const char* onMark, const char* offMark, const std::function<void(int)>& store);
  void ToLobby();

  CarromScreen& screen_;
  CarromMenuHooks hooks_;
};

}  // namespace carrom

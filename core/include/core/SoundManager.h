// The long-lived sound player: lobby music, the click of every control, board-game effects.
#pragma once

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSource.h"
#include "engine/runtime/SingleInstance.h"
#include "engine/store/PreferenceStore.h"

namespace core {

struct SoundManagerDef {
  engine::AudioBackend* audio = nullptr;     // required; outlives the player
  engine::PreferenceStore* prefs = nullptr;  // required; "SoundValue" is read at every use
};

// The first one is Instance and survives screen changes; a later copy removes itself.
// Every effect is silent while "SoundValue" is 1; stop operations always stop.
class SoundManager : public engine::SingleInstance<SoundManager> {
 public:
  // Loads every clip by its sound name; a sound the build does not ship stays silent.
  explicit SoundManager(SoundManagerDef def);

  engine::AudioSource bgAudio, btnAudio, rollDiceAudio, tickTimerAudio, timeOutAudio, tokenHomeAudio,
      tokenMoveAudio, tokenKillAudio, userTurnAudio, winAudio, threeBetAudio, casinoWinAudio,
      casinoTurnAudio, casinoCardMoveAudio, casinoCardSwipeAudio, quizNextAudio, quizCorrectAudio,
      quizWrongAudio;
  engine::AudioClipRef bgClip, btnClip, rollDiceClip, tickTimerClip, timeOutClip, tokenHomeClip,
      tokenMoveClip, tokenKillClip, userTurnClip, winClip, threeBetClip, casinoWinClip, casinoTurnClip,
      casinoCardMoveClip, casinoCardSwipeClip, quizNextClip, quizCorrectClip, quizWrongClip;

  void Awake() override;
  void Start() override;

  // No side effects. "SoundValue" is not 1.
  bool SoundOn() const;
  // Music follows the setting: on starts it, off stops it.
  void CheckSound();
  // With sound off only stops the music; otherwise plays it from the start.
  void StartBackgroundMusic();
  void StopBackgroundMusic();
  void ButtonClick();
  void RollDice_Start_Sound();
  void RollDice_Stop_Sound();
  void TickTimerSound();
  void TickTimerStop();
  void TimeOutSound();
  void TokenHomeSound();
  void TokenMoveSound();
  void TokenKillSound();
  void UserTurnSound();
  void WinSound();
  void ThreeBetSound();
  void CasinoWinSound();
  void CasinoTurnSound();
  void CasinoCardMoveSound();
  void CasinoCardSwipeSound();
  void QuizNextSound();
  void QuizCorrectSound();
  void QuizWrongSound();
  // Stops the turn-timer source (the lobby runs it when it starts).
  void StopAllSound();

 private:
  void Effect(engine::AudioSource& source, const engine::AudioClipRef& clip);

  SoundManagerDef def_;
};

}  // namespace core

// Sound player: one source and one clip per sound, gated by "SoundValue".
#include "core/SoundManager.h"

#include <cassert>

#include "core/PrefKeys.h"

namespace core {

// Plays the game's sounds through one AudioSource per sound, all on the backend given in the
// definition. The constructor loads the clips and marks the looping sources; after that, each
// effect method hands its source and clip to Effect, which starts them only while the sound
// preference allows it. Background music follows the same preference through CheckSound, which
// Start calls. The preference is read anew at each request to play.
SoundManager::SoundManager(SoundManagerDef def)
    : bgAudio(*def.audio), btnAudio(*def.audio), rollDiceAudio(*def.audio), tickTimerAudio(*def.audio),
      timeOutAudio(*def.audio), tokenHomeAudio(*def.audio), tokenMoveAudio(*def.audio),
      tokenKillAudio(*def.audio), userTurnAudio(*def.audio), winAudio(*def.audio),
      threeBetAudio(*def.audio), casinoWinAudio(*def.audio), casinoTurnAudio(*def.audio),
      casinoCardMoveAudio(*def.audio), casinoCardSwipeAudio(*def.audio), quizNextAudio(*def.audio),
      quizCorrectAudio(*def.audio), quizWrongAudio(*def.audio), def_(def) {
  // def.audio was already dereferenced to build the sources, so it must be non-null on entry.
  assert(def_.prefs != nullptr);
  engine::AudioBackend& a = *def_.audio;
  bgClip = a.LoadClip("background");
  btnClip = a.LoadClip("click");
  rollDiceClip = a.LoadClip("roll_dice");
  tickTimerClip = a.LoadClip("tick");
  timeOutClip = a.LoadClip("time_out");
  tokenHomeClip = a.LoadClip("token_home");
  tokenMoveClip = a.LoadClip("token_move");
  tokenKillClip = a.LoadClip("token_kill");
  userTurnClip = a.LoadClip("player_turn");
  winClip = a.LoadClip("win");
  threeBetClip = a.LoadClip("three_bet");
  casinoWinClip = a.LoadClip("casino_win");
  casinoTurnClip = a.LoadClip("casino_turn");
  casinoCardMoveClip = a.LoadClip("casino_card_move");
  casinoCardSwipeClip = a.LoadClip("casino_card_swipe");
  quizNextClip = a.LoadClip("quiz_next");
  quizCorrectClip = a.LoadClip("quiz_correct");
  quizWrongClip = a.LoadClip("quiz_wrong");
  // Music and the turn timer run until they are stopped.
  bgAudio.SetLoop(true);
  // The flag is read when Play runs, so it has to be set before the first tick starts.
  tickTimerAudio.SetLoop(true);
}

void SoundManager::Awake() { Claim(); }

void SoundManager::Start() { CheckSound(); }

// Only a stored 1 means off: a missing preference reads as 0, so sound starts out on.
bool SoundManager::SoundOn() const { return def_.prefs->GetInt(prefkey::kSoundValue, 0) != 1; }

void SoundManager::CheckSound() {
  if (SoundOn()) {
    StartBackgroundMusic();
  } else {
    StopBackgroundMusic();
  }
}

void SoundManager::StartBackgroundMusic() {
  // Tested again here because this method can be called without CheckSound; with sound off it also
  // silences music that is already running.
  if (!SoundOn()) {
    StopBackgroundMusic();
    return;
  }
  bgAudio.SetClip(bgClip);
  bgAudio.Play();
}

void SoundManager::StopBackgroundMusic() { bgAudio.Stop(); }

// Calling it again while the sound runs restarts it, as AudioSource::Play stops its old voice
// first. Different sounds can overlap, since each has its own source. A clip that failed to load
// is null and plays nothing.
void SoundManager::Effect(engine::AudioSource& source, const engine::AudioClipRef& clip) {
  if (!SoundOn()) return;
  source.SetClip(clip);
  source.Play();
}

void SoundManager::ButtonClick() { Effect(btnAudio, btnClip); }
void SoundManager::RollDice_Start_Sound() { Effect(rollDiceAudio, rollDiceClip); }
// Stops without asking the preference, so a roll begun before sound was switched off can still be
// ended.
void SoundManager::RollDice_Stop_Sound() { rollDiceAudio.Stop(); }
void SoundManager::TickTimerSound() { Effect(tickTimerAudio, tickTimerClip); }
void SoundManager::TickTimerStop() { tickTimerAudio.Stop(); }
void SoundManager::TimeOutSound() { Effect(timeOutAudio, timeOutClip); }
void SoundManager::TokenHomeSound() { Effect(tokenHomeAudio, tokenHomeClip); }
void SoundManager::TokenMoveSound() { Effect(tokenMoveAudio, tokenMoveClip); }
void SoundManager::TokenKillSound() { Effect(tokenKillAudio, tokenKillClip); }
void SoundManager::UserTurnSound() { Effect(userTurnAudio, userTurnClip); }
void SoundManager::WinSound() { Effect(winAudio, winClip); }
void SoundManager::ThreeBetSound() { Effect(threeBetAudio, threeBetClip); }
void SoundManager::CasinoWinSound() { Effect(casinoWinAudio, casinoWinClip); }
void SoundManager::CasinoTurnSound() { Effect(casinoTurnAudio, casinoTurnClip); }
void SoundManager::CasinoCardMoveSound() { Effect(casinoCardMoveAudio, casinoCardMoveClip); }
void SoundManager::CasinoCardSwipeSound() { Effect(casinoCardSwipeAudio, casinoCardSwipeClip); }
void SoundManager::QuizNextSound() { Effect(quizNextAudio, quizNextClip); }
void SoundManager::QuizCorrectSound() { Effect(quizCorrectAudio, quizCorrectClip); }
void SoundManager::QuizWrongSound() { Effect(quizWrongAudio, quizWrongClip); }
void SoundManager::StopAllSound() { tickTimerAudio.Stop(); }

}  // namespace core

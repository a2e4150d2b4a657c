// The two sound players: settings gates read at every use, operations, single instance.
#include <gtest/gtest.h>

#include <algorithm>

#include "AppFixture.h"
#include "core/AudioManager.h"
#include "core/SoundManager.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/store/MemoryPreferenceStore.h"
#include "engine/ui/Layout.h"

namespace {
using core::AudioManager;
using core::SoundManager;

// Made before the app and gone after it: the players stop their sources when destroyed.
struct SoundServices {
  engine::RecordingAudioBackend audio;  // every name loads
  engine::MemoryPreferenceStore prefs;
};

// Bases are built in the order listed and destroyed in reverse, so the services must stay in front
// of the app fixture.
struct SoundFixture : SoundServices, coretest::AppFixture {

  SoundFixture() {
    // Both screens create their own SoundManager, which is what lets a test bring a second copy
    // into being by changing screens.
    for (const char* name : {"Main", "Carrom"}) {
      Screen(name, [this, name](engine::App& a) {
        a.CreateObject(name);
        a.CreateObject("SoundManager")->AddComponent<SoundManager>(core::SoundManagerDef{&audio, &prefs});
      });
    }
  }
  // Usable once a screen has been loaded, since it dereferences the shared instance.
  SoundManager& sm() { return *SoundManager::Instance; }
  // Looks at what sounds at this moment, while Plays counts the starts recorded since the last
  // ClearEvents.
  bool PlayingNow(const std::string& clip) const {
    auto playing = audio.Playing();
    return std::find(playing.begin(), playing.end(), clip) != playing.end();
  }
  long Plays(const std::string& clip) const {
    auto played = audio.Played();
    return std::count(played.begin(), played.end(), clip);
  }
};

using Op = void (SoundManager::*)();
// Pairs a member function with the clip it must start, so one loop can cover the effects with
// sound on and with sound off.
struct EffectCase {
  Op op;
  const char* clip;
};
const EffectCase kEffects[] = {
    {&SoundManager::ButtonClick, "click"},
    {&SoundManager::RollDice_Start_Sound, "roll_dice"},
    {&SoundManager::TickTimerSound, "tick"},
    {&SoundManager::TimeOutSound, "time_out"},
    {&SoundManager::TokenHomeSound, "token_home"},
    {&SoundManager::TokenMoveSound, "token_move"},
    {&SoundManager::TokenKillSound, "token_kill"},
    {&SoundManager::UserTurnSound, "player_turn"},
    {&SoundManager::WinSound, "win"},
    {&SoundManager::ThreeBetSound, "three_bet"},
    {&SoundManager::CasinoWinSound, "casino_win"},
    {&SoundManager::CasinoTurnSound, "casino_turn"},
    {&SoundManager::CasinoCardMoveSound, "casino_card_move"},
    {&SoundManager::CasinoCardSwipeSound, "casino_card_swipe"},
    {&SoundManager::QuizNextSound, "quiz_next"},
    {&SoundManager::QuizCorrectSound, "quiz_correct"},
    {&SoundManager::QuizWrongSound, "quiz_wrong"},
};

TEST(SoundManager, SoundOnPlaysMusicAndEveryEffect) {
  SoundFixture f;
  f.app.LoadScene("Main");
  f.Frame();
  // No setting is stored, and the default 0 of SoundValue means sound on. The music starts by
  // itself with the screen.
  EXPECT_EQ(f.audio.Playing(), std::vector<std::string>{"background"});
  ASSERT_FALSE(f.audio.Events().empty());
  EXPECT_TRUE(f.audio.Events().front().loop);
  for (const auto& e : kEffects) {
    // Empties the record so that Played holds just the clip of this one effect.
    f.audio.ClearEvents();
    (f.sm().*e.op)();
    EXPECT_EQ(f.audio.Played(), std::vector<std::string>{e.clip}) << e.clip;
  }
}

TEST(SoundManager, SoundOffSilencesEverythingReadAtEveryUse) {
  SoundFixture f;
  // 1 means off for this key. It is set before the screen loads so that the music does not start
  // either.
  f.prefs.SetInt("SoundValue", 1);
  f.app.LoadScene("Main");
  f.Frame();
  EXPECT_TRUE(f.audio.Played().empty());
  for (const auto& e : kEffects) (f.sm().*e.op)();
  EXPECT_TRUE(f.audio.Played().empty());

  // Turned on: the next use plays without any refresh.
  f.prefs.SetInt("SoundValue", 0);
  f.sm().ButtonClick();
  f.sm().StartBackgroundMusic();
  f.sm().TickTimerSound();
  EXPECT_EQ(f.audio.Played(), (std::vector<std::string>{"click", "background", "tick"}));

  // Turned off again: StartBackgroundMusic only stops the music; stops always stop.
  f.prefs.SetInt("SoundValue", 1);
  // Clears the record of starts but not what is sounding: the tick begun above still plays after
  // it.
  f.audio.ClearEvents();
  f.sm().StartBackgroundMusic();
  f.sm().ButtonClick();
  EXPECT_TRUE(f.audio.Played().empty());
  EXPECT_FALSE(f.PlayingNow("background"));
  // The setting is looked at when a sound is started, so switching it off does not cut a tick that
  // is already running.
  EXPECT_TRUE(f.PlayingNow("tick"));
  f.sm().StopAllSound();
  EXPECT_FALSE(f.PlayingNow("tick"));

  // CheckSound makes the music follow the setting.
  f.prefs.SetInt("SoundValue", 0);
  // Unlike the effects, the music needs this call to react to a changed setting: it starts the
  // music at 0 and stops it at 1.
  f.sm().CheckSound();
  EXPECT_TRUE(f.PlayingNow("background"));
  f.prefs.SetInt("SoundValue", 1);
  f.sm().CheckSound();
  EXPECT_FALSE(f.PlayingNow("background"));
}

TEST(SoundManager, StopOperationsStopTheirSource) {
  SoundFixture f;
  f.app.LoadScene("Main");
  f.Frame();
  f.sm().RollDice_Start_Sound();
  f.sm().TickTimerSound();
  f.sm().RollDice_Stop_Sound();
  f.sm().TickTimerStop();
  // The music has been playing since the screen loaded. Dice, tick and music are stopped one by
  // one, and nothing may be left.
  f.sm().StopBackgroundMusic();
  EXPECT_TRUE(f.audio.Playing().empty());
}

TEST(SoundManager, ALaterCopyRemovesItselfAndTheMusicGoesOn) {
  SoundFixture f;
  f.app.LoadScene("Main");
  f.Frame();
  SoundManager* first = SoundManager::Instance;
  f.app.LoadScene("Carrom");
  f.Frame();
  f.app.LoadScene("Main");
  f.Frame();
  EXPECT_EQ(SoundManager::Instance, first);
  EXPECT_EQ(f.Count("SoundManager"), 1);
  // One start over three screen loads shows that the music ran on and was not begun anew by the
  // copies.
  EXPECT_EQ(f.Plays("background"), 1);
  EXPECT_EQ(f.audio.Playing(), std::vector<std::string>{"background"});
}

struct CarromServices {
  // Given the shipped sounds folder, this backend loads real files, so the default entries match
  // the sounds that are there.
  engine::RecordingAudioBackend audio{engine::ui::AssetDir() / "sounds"};
  engine::MemoryPreferenceStore prefs;
};

struct CarromFixture : CarromServices, coretest::AppFixture {
  // Fill this before LoadScene, because the screen builder reads it while it creates the manager.
  std::vector<core::SoundCarrom> entries;  // empty: the default entries

  CarromFixture() {
    for (const char* name : {"Carrom", "Main"}) {
      Screen(name, [this, name](engine::App& a) {
        a.CreateObject(name);
        core::AudioManagerDef def{&audio, &prefs, {}};
        for (auto& e : entries) def.sounds.push_back({e.name, e.clip, e.volume, e.loop, e.pitch, nullptr});
        a.CreateObject("AudioManager")->AddComponent<AudioManager>(std::move(def));
      });
    }
  }
  AudioManager& am() { return *AudioManager::getInstance(); }
};

TEST(AudioManager, EffectNamesInDeclaredOrder) {
  // Pins both the spelling and the order of the names, so adding, renaming or moving one fails
  // here.
  EXPECT_EQ(AudioManager::EffectNames(),
            (std::vector<std::string>{"place_card", "hit", "add_cards", "win", "lost", "click",
                                      "player_joined", "player_turn", "tick", "chat", "coin_collect",
                                      "player_left", "gameover", "point_scored", "foul", "striker_drag",
                                      "gem_aquired"}));
}

// The "audio" key works the other way round from SoundValue: 1 or no value plays, 0 is silent.
TEST(AudioManager, AbsentAudioKeyPlaysAndZeroSilences) {
  CarromFixture f;
  f.app.LoadScene("Carrom");
  f.Frame();
  ASSERT_FALSE(f.am().sounds.empty());  // entries for the shipped effect sounds
  f.am().PlaySound(AudioManager::PLAY_FOUL);
  // A name without an entry is passed over quietly and records no start.
  f.am().PlaySound("no_such_effect");
  EXPECT_EQ(f.audio.Played(), std::vector<std::string>{"foul"});

  f.prefs.SetInt("audio", 0);
  f.am().PlaySound(AudioManager::PLAY_WIN);
  EXPECT_EQ(f.audio.Played(), std::vector<std::string>{"foul"});
  f.prefs.SetInt("audio", 1);
  f.am().PlaySound(AudioManager::PLAY_WIN);
  EXPECT_EQ(f.audio.Played(), (std::vector<std::string>{"foul", "win"}));
}

TEST(AudioManager, EntriesKeepTheirSettingsAndStopFindsThePlayingOne) {
  CarromFixture f;
  auto clip = f.audio.LoadClip("tick");
  ASSERT_NE(clip, nullptr);
  // Two entries share a name but differ in volume, loop and pitch, so the recorded event tells
  // which was used: the first one.
  f.entries.push_back({"tick", clip, 0.25f, true, 1.5f, nullptr});
  f.entries.push_back({"tick", clip, 1.0f, false, 1.0f, nullptr});
  f.app.LoadScene("Carrom");
  f.Frame();
  ASSERT_EQ(f.am().sounds.size(), 2u);
  f.am().PlaySound("tick");
  ASSERT_EQ(f.audio.Events().size(), 1u);
  EXPECT_EQ(f.audio.Events()[0].volume, 0.25f);
  EXPECT_TRUE(f.audio.Events()[0].loop);
  EXPECT_EQ(f.audio.Events()[0].pitch, 1.5f);
  // Stopping works whatever the setting.
  f.prefs.SetInt("audio", 0);
  f.am().StopSound("tick");
  EXPECT_TRUE(f.audio.Playing().empty());
  f.am().StopSound("tick");  // nothing playing: nothing happens
  // The second stop finds nothing sounding and adds no record, so the count stays at one.
  EXPECT_EQ(f.audio.Stopped().size(), 1u);
}

TEST(AudioManager, ALaterCopyRemovesItself) {
  CarromFixture f;
  f.app.LoadScene("Carrom");
  f.Frame();
  AudioManager* first = AudioManager::getInstance();
  f.app.LoadScene("Main");
  f.Frame();
  EXPECT_EQ(AudioManager::getInstance(), first);
  EXPECT_EQ(f.Count("AudioManager"), 1);
  // Plays through the first manager after the screen change, to show that it outlived the screen
  // that made it.
  f.am().PlaySound(AudioManager::PLAY_CLICK);
  EXPECT_EQ(f.audio.Played(), std::vector<std::string>{"click"});
}

}  // namespace

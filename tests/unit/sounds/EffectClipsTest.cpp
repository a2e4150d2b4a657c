// Every sound the code asks for exists among the shipped clips, through the players the client builds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "AppFixture.h"
#include "carrom/BoardEffects.h"
#include "core/AudioManager.h"
#include "core/SoundManager.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/store/MemoryPreferenceStore.h"

namespace {

namespace fs = std::filesystem;

fs::path Assets() {
  const char* v = std::getenv("VANTRELO_ASSETS");
  return v ? fs::path(v) : fs::path();
}

// The quoted name right after `call` at `at` (spaces allowed), or "" when the argument is not a literal.
std::string QuotedAfter(const std::string& text, std::size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\n')) ++at;
  if (at >= text.size() || text[at] != '"') return {};
  const std::size_t end = text.find('"', at + 1);
  return end == std::string::npos ? std::string() : text.substr(at + 1, end - at - 1);
}

// Effect names written as literals at the play calls of the application folders: the first
// argument of PlaySound and PlayEffect, the second of ContactSound.
std::set<std::string> NamesPlayedInSources(const fs::path& root) {
  std::set<std::string> names;
  for (const char* folder : {"app", "boardgames", "carrom", "core", "lobby", "realtime"}) {
    if (!fs::exists(root / folder)) continue;
    for (const auto& e : fs::recursive_directory_iterator(root / folder)) {
      const auto ext = e.path().extension();
      if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      std::ifstream f(e.path());
      const std::string text{std::istreambuf_iterator<char>(f), {}};
      for (const std::string call : {"PlaySound(", "PlayEffect(", "ContactSound("}) {
        for (std::size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
          std::size_t arg = at + call.size();
          if (call == "ContactSound(") {
            const std::size_t comma = text.find_first_of(",)", arg);
            if (comma == std::string::npos || text[comma] != ',') continue;
            arg = comma + 1;
          }
          if (auto name = QuotedAfter(text, arg); !name.empty()) names.insert(name);
        }
      }
    }
  }
  return names;
}

// Made before the app and gone after it: the players stop their sources when destroyed.
struct Services {
  engine::RecordingAudioBackend audio{Assets() / "sounds"};  // only shipped clips load
  engine::MemoryPreferenceStore prefs;
};

struct Players : Services, coretest::AppFixture {
  Players() {
    Screen("Carrom", [this](engine::App& a) {
      a.CreateObject("SoundManager")->AddComponent<core::SoundManager>(core::SoundManagerDef{&audio, &prefs});
      core::AudioManagerDef def{&audio, &prefs, {}, carrom::BoardEffectNames()};
      a.CreateObject("AudioManager")->AddComponent<core::AudioManager>(std::move(def));
    });
    app.LoadScene("Carrom");
    Frame();
    audio.ClearEvents();
  }
  // True when asking the carrom effect player for `name` started exactly that clip.
  bool Plays(const std::string& name) {
    audio.ClearEvents();
    core::AudioManager::instance->PlaySound(name);
    return audio.Played() == std::vector<std::string>{name};
  }
};

TEST(EffectClips, EveryNamePlayedInTheCodeAndEveryNamedEffectSounds) {
  ASSERT_FALSE(Assets().empty());
  const auto played = NamesPlayedInSources(Assets().parent_path());
  // The scan itself still finds the calls it is meant to find.
  ASSERT_TRUE(played.count("pocket") && played.count("puck_hit") && played.count("click")) << played.size();
  Players p;
  for (const auto& name : played) EXPECT_TRUE(p.Plays(name)) << "no clip reaches \"" << name << "\"";
  for (const auto& name : core::AudioManager::EffectNames()) EXPECT_TRUE(p.Plays(name)) << name;
  for (const auto& name : carrom::BoardEffectNames()) EXPECT_TRUE(p.Plays(name)) << name;
}

TEST(EffectClips, EverySoundOfTheSoundPlayerIsShipped) {
  ASSERT_FALSE(Assets().empty());
  Players p;
  using Clip = engine::AudioClipRef core::SoundManager::*;
  const std::pair<const char*, Clip> clips[] = {
      {"background", &core::SoundManager::bgClip},          {"click", &core::SoundManager::btnClip},
      {"roll_dice", &core::SoundManager::rollDiceClip},     {"tick", &core::SoundManager::tickTimerClip},
      {"time_out", &core::SoundManager::timeOutClip},       {"token_home", &core::SoundManager::tokenHomeClip},
      {"token_move", &core::SoundManager::tokenMoveClip},   {"token_kill", &core::SoundManager::tokenKillClip},
      {"player_turn", &core::SoundManager::userTurnClip},   {"win", &core::SoundManager::winClip},
      {"three_bet", &core::SoundManager::threeBetClip},     {"casino_win", &core::SoundManager::casinoWinClip},
      {"casino_turn", &core::SoundManager::casinoTurnClip}, {"casino_card_move", &core::SoundManager::casinoCardMoveClip},
      {"casino_card_swipe", &core::SoundManager::casinoCardSwipeClip},
      {"quiz_next", &core::SoundManager::quizNextClip},     {"quiz_correct", &core::SoundManager::quizCorrectClip},
      {"quiz_wrong", &core::SoundManager::quizWrongClip},
  };
  for (const auto& [name, clip] : clips) EXPECT_NE(core::SoundManager::Instance->*clip, nullptr) << name;
}

}  // namespace

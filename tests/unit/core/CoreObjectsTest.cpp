// The core's long-lived objects as the program makes them, with the shipped content.
#include <gtest/gtest.h>

#include <filesystem>

#include "AppFixture.h"
#include "core/AudioManager.h"
#include "core/CoreObjects.h"
#include "core/DataManager.h"
#include "core/SoundManager.h"
#include "core/WaitPanelManager.h"
#include "engine/ui/Image.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/store/MemoryPreferenceStore.h"

namespace {

// Runs the core object factory on two screens and checks that repeated screen loads leave one of
// each object, filled from the real asset folder. CoreFixture puts pointers to the Services
// members into a CoreServices and hands it to CreateCoreObjects whenever a screen is built. The
// test loads three screens first and only then reads the survivors through their static instances,
// so its checks apply to objects that have lived through screen changes.
struct Services {
  engine::RecordingAudioBackend audio{engine::ui::AssetDir() / "sounds"};
  engine::MemoryPreferenceStore prefs;
  engine::ui::LayoutLibrary layouts;
};

// Services is the first base so that it is built before the app and destroyed after it; the
// objects in the app are given pointers to its members.
struct CoreFixture : Services, coretest::AppFixture {
  CoreFixture() {
    core::CoreServices s;
    s.prefs = &prefs;
    s.audio = &audio;
    s.assetDir = engine::ui::AssetDir();
    s.layouts = &layouts;
    for (const char* name : {"Main", "Carrom"}) {
      // Captured by value, because the builder runs at LoadScene, when the constructor's locals
      // are gone. The pointers in s still lead into this fixture.
      Screen(name, [s, name](engine::App& a) {
        a.CreateObject(name);
        core::CreateCoreObjects(a, s);
      });
    }
  }
};

TEST(CoreObjects, MadeOnceWithTheShippedContent) {
  CoreFixture f;
  f.app.LoadScene("Main");
  f.Frame();
  f.app.LoadScene("Carrom");
  f.Frame();
  f.app.LoadScene("Main");
  f.Frame();
  for (const char* name : {"DataManager", "WaitPanelManager", "SoundManager", "AudioManager"}) {
    EXPECT_EQ(f.Count(name), 1) << name;
  }
  auto* dm = core::DataManager::Instance;
  ASSERT_NE(dm, nullptr);
  EXPECT_FALSE(dm->hasBackend());
  EXPECT_EQ(dm->url, "http://127.0.0.1:8080");
  std::size_t pictures = 0;
  for (const auto& e : std::filesystem::directory_iterator(engine::ui::AssetDir() / "Avatar")) {
    // The bool adds 0 or 1, so the expected number follows the folder and a new picture needs no
    // edit here.
    pictures += e.path().extension() == ".png";
  }
  // Without this, a folder with no pictures would pass the next check as 0 == 0.
  EXPECT_GT(pictures, 0u);
  EXPECT_EQ(dm->avatars.size(), pictures);
  for (const auto* section : {&dm->generalAccount_help, &dm->gamePlay_help, &dm->bonusPromotion_help,
                              &dm->deposit_help, &dm->withdrawls_help, &dm->vipMembership_help,
                              &dm->carron_help}) {
    // Has to stop the test, since front() on an empty section is undefined.
    ASSERT_FALSE(section->empty());
    EXPECT_FALSE(section->front().question.empty());
    EXPECT_FALSE(section->front().answer.empty());
  }
  for (const char* heading : {"Real Players Only", "No Cheating Allowed", "Game Fraud Detection",
                              "Security & Privacy Ensured", "Secure Payments"}) {
    EXPECT_NE(dm->pasaFairValue1.find(heading), std::string::npos) << heading;
  }
  EXPECT_NE(dm->aboutUsValue2.find("Dornwick"), std::string::npos);
  auto carrom = dm->RecentManageFor("Carrom");
  EXPECT_EQ(carrom.gameName, "Carrom");
  EXPECT_NE(carrom.gameSprite, nullptr);
  EXPECT_EQ(dm->RecentManageFor("Poker").gameName, "");

  // A tap shows the effect template at the touched point.
  f.app.input().Feed({engine::PointerPhase::Down, {0.5f, 0.25f}, engine::PointerSpace::World});
  f.Frame();
  engine::GameObject* fx = f.app.FindRoot("tapParticles");
  ASSERT_NE(fx, nullptr);
  EXPECT_NE(fx->GetComponent<engine::ui::Image>(), nullptr);
  EXPECT_EQ(fx->rect.anchoredPosition, (engine::Vec2{0.5f, 0.25f}));

  auto* wait = core::WaitPanelManager::Instance;
  ASSERT_NE(wait, nullptr);
  ASSERT_NE(wait->panelObj, nullptr);
  EXPECT_FALSE(wait->IsOpen());
  ASSERT_NE(core::SoundManager::Instance, nullptr);
  EXPECT_TRUE(core::SoundManager::Instance->SoundOn());
  ASSERT_NE(core::AudioManager::getInstance(), nullptr);
  EXPECT_FALSE(core::AudioManager::getInstance()->sounds.empty());
}

}  // namespace

// Composition of the core's long-lived objects.
#include "core/CoreObjects.h"

#include "core/AudioManager.h"
#include "core/BuildContent.h"
#include "core/DataManager.h"
#include "core/LocalizationManager.h"
#include "core/LocalizedText.h"
#include "core/SoundManager.h"
#include "core/WaitPanelManager.h"

namespace core {

// Creates the long-lived objects in order: localization, the data manager with its content, the
// wait panel and, when there is an audio backend, the two sound players. It can run again while
// earlier instances exist; the checks on Instance then skip loading the text table, help texts and
// icons. The layout library and the audio backend are optional, and the settings fall back to
// defaults.
void CreateCoreObjects(engine::App& app, const CoreServices& s) {
  const engine::Settings defaults;
  const engine::Settings& settings = s.settings ? *s.settings : defaults;

  // The language comes first: every layout made from here on shows the player's language.
  LocalizationManagerDef language;
  language.prefs = s.prefs;
  if (LocalizationManager::Instance == nullptr) language.table = TextTable::Load(s.assetDir / "texts" / "interface.json");
  app.CreateObject("LocalizationManager")->AddComponent<LocalizationManager>(std::move(language));
  if (s.layouts != nullptr) s.layouts->SetBuiltHook([](engine::GameObject& top) { LocalizeTexts(top); });

  // Later copies remove themselves in Awake; only the first one gets its content.
  const bool first = DataManager::Instance == nullptr;
  DataManagerDef def;
  def.prefs = s.prefs;
  def.http = s.http;
  def.match = s.match;
  def.url = settings.BackendUrl();
  def.profilePictureBase = settings.ProfilePictureBase();
  def.avatarFolder = s.assetDir / DataManager::avatarFolderPath;
  if (engine::ui::LayoutLibrary* layouts = s.layouts) {
    // Captures the library pointer, so the library must stay alive as long as taps can be shown.
    // When the layout cannot be made, a bare object takes its place.
    def.tapParticles = [layouts](engine::App& a) -> engine::GameObject* {
      if (auto* fx = layouts->InstantiateRoot(a, "effects/TapParticles")) return fx;
      return a.CreateObject("tapParticles");
    };
  }
  auto* dm = app.CreateObject("DataManager")->AddComponent<DataManager>(std::move(def));
  // first was read before AddComponent, which may itself set Instance; the second test confirms
  // that this component is the one that claimed it.
  if (first && DataManager::Instance == dm) {
    LoadHelpAndPages(*dm, s.assetDir);
    LoadGameIcons(*dm, s.assetDir);
  }

  engine::GameObject* wait = s.layouts ? s.layouts->InstantiateRoot(app, "panels/WaitPanel") : nullptr;
  if (wait == nullptr) {
    wait = app.CreateObject("WaitPanelManager");
    // The component looks for a child of this name when it is given no panel. Inactive, so that
    // the overlay starts hidden.
    wait->CreateChild("panelObj")->SetActive(false);
  }
  wait->AddComponent<WaitPanelManager>();

  if (s.audio != nullptr) {
    app.CreateObject("SoundManager")->AddComponent<SoundManager>(SoundManagerDef{s.audio, s.prefs});
    app.CreateObject("AudioManager")->AddComponent<AudioManager>(AudioManagerDef{s.audio, s.prefs, {}, s.moreEffects});
  }
}

}  // namespace core

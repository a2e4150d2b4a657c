// The long-lived objects of the core, made with the first screen.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/MatchContext.h"
#include "engine/audio/AudioBackend.h"
#include "engine/net/http/HttpClient.h"
#include "engine/runtime/App.h"
#include "engine/settings/Settings.h"
#include "engine/store/PreferenceStore.h"
#include "engine/ui/Layout.h"

namespace core {

// What the program hands to the core; everything must outlive the app's objects.
struct CoreServices {
  engine::PreferenceStore* prefs = nullptr;   // required
  engine::HttpClient* http = nullptr;         // null: no backend calls
  engine::AudioBackend* audio = nullptr;      // null: no sound players
  const engine::Settings* settings = nullptr; // null: the shipped defaults
  std::filesystem::path assetDir;             // the assets folder
  engine::ui::LayoutLibrary* layouts = nullptr;  // for the wait overlay's template
  std::vector<std::string> moreEffects;       // effect names the screens play beyond AudioManager's fields
  MatchContext* match = nullptr;              // the program's match context; null: DataManager's own
};

// Creates DataManager, WaitPanelManager, SoundManager and AudioManager as roots of the
// screen being built. Call it from the builder of every screen that holds them: the
// first copies persist, later copies remove themselves. Main thread, inside a builder.
void CreateCoreObjects(engine::App& app, const CoreServices& services);

}  // namespace core

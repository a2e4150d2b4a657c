// The long-lived DataManager and the lobby controller as panels reach them.
#pragma once

#include "core/DataManager.h"
#include "lobby/MainMenuManager.h"

namespace lobby {

// No side effects. The DataManager instance, or null before the first screen made it.
inline core::DataManager* Data() { return core::DataManager::Instance; }
// No side effects. The lobby controller while "Main" shows, else null.
inline MainMenuManager* Menu() { return MainMenuManager::Instance; }

}  // namespace lobby

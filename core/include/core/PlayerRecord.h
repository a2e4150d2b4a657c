// The lobby's two player-record requests and the mapping of their answers.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>

#include "engine/runtime/Lifetime.h"

namespace core {

// Held by the lobby controller, which passes its own Lifetime: answers that arrive after
// the lobby has gone are dropped. Works on DataManager::Instance (and the wait overlay
// when there is one). Main thread only.
class PlayerRecord {
 public:
  enum class Mapping { Full, Save };

  struct Hooks {
    std::function<void()> topBarDataSet;            // refreshes the lobby header
    std::function<void(bool premium)> profileRing;  // premium ring when true, else the ordinary one
  };

  explicit PlayerRecord(const engine::Lifetime& owner, Hooks hooks = {})
      : owner_(owner), hooks_(std::move(hooks)) {}

  // GET the profile; the answer's "data" goes through the full mapping ("success" is not
  // tested). A transport failure is logged and changes nothing. No overlay.
  void GetPlayerdata();
  // Form POST of the editable fields; the overlay is open until the answer or the failure
  // has been handled; the answer's "data" goes through the save mapping.
  void Profiledatasave();
  // Maps data into DataManager's record, then (save mapping) starts a fresh
  // GetPlayerdata, then runs the common tail: default name, header refresh, membership,
  // profile ring. A data that is not an object changes nothing and is logged.
  void Setplayerdata(const nlohmann::json& data, Mapping mapping);

 private:
  void CommonTail();

  const engine::Lifetime& owner_;
  Hooks hooks_;
};

}  // namespace core

// The store's in-app updates: is an update available, and start an immediate one.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/runtime/MainQueue.h"

namespace engine {

enum class UpdateAvailability { Unknown, UpdateNotAvailable, UpdateAvailable, DeveloperTriggeredUpdateInProgress };

// No side effects. The availability's name as the store reports it ("UpdateAvailable", ...).
std::string UpdateAvailabilityName(UpdateAvailability availability);

struct StoreUpdateInfo {
  bool success = false;  // the store answered
  UpdateAvailability availability = UpdateAvailability::Unknown;
  std::string error;     // when !success
};

// Main thread only; answers arrive through the main queue.
class StoreUpdates {
 public:
  virtual ~StoreUpdates() = default;
  // Asks the store whether an update exists.
  virtual void GetUpdateInfo(std::function<void(const StoreUpdateInfo&)> done) = 0;
  // Starts an immediate (blocking) update with info; done gets false and a reason when none starts.
  virtual void StartImmediateUpdate(const StoreUpdateInfo& info,
                                    std::function<void(bool started, const std::string& error)> done) = 0;
};

// A desktop build is not installed from a store: never an update.
class DesktopStoreUpdates final : public StoreUpdates {
 public:
  explicit DesktopStoreUpdates(MainQueue& queue) : queue_(queue) {}
  void GetUpdateInfo(std::function<void(const StoreUpdateInfo&)> done) override;
  void StartImmediateUpdate(const StoreUpdateInfo& info,
                            std::function<void(bool started, const std::string& error)> done) override;

 private:
  MainQueue& queue_;
};

// For tests: answers with what the test set and records the calls.
class RecordingStoreUpdates final : public StoreUpdates {
 public:
  explicit RecordingStoreUpdates(MainQueue& queue) : queue_(queue) {}
  void GetUpdateInfo(std::function<void(const StoreUpdateInfo&)> done) override;
  void StartImmediateUpdate(const StoreUpdateInfo& info,
                            std::function<void(bool started, const std::string& error)> done) override;

  StoreUpdateInfo info{true, UpdateAvailability::UpdateNotAvailable, {}};
  bool updateStarts = false;
  std::vector<std::string> calls;  // "GetUpdateInfo", "StartImmediateUpdate <availability>"

 private:
  MainQueue& queue_;
};

}  // namespace engine

// Store update stand-ins: a desktop never has an update; the recording double answers as set.
#include "engine/os/StoreUpdates.h"

namespace engine {

// Answers store update requests by posting the callback to queue_ rather than calling it directly.
// The desktop class gives fixed answers, while the recording class logs to calls and replies from
// its info and updateStarts members. The names produced here go into that log.
std::string UpdateAvailabilityName(UpdateAvailability availability) {
  switch (availability) {
    case UpdateAvailability::Unknown: return "Unknown";
    case UpdateAvailability::UpdateNotAvailable: return "UpdateNotAvailable";
    case UpdateAvailability::UpdateAvailable: return "UpdateAvailable";
    case UpdateAvailability::DeveloperTriggeredUpdateInProgress: return "DeveloperTriggeredUpdateInProgress";
  }
  // Reached by a value that matches no case above.
  return "Unknown";
}

void DesktopStoreUpdates::GetUpdateInfo(std::function<void(const StoreUpdateInfo&)> done) {
  queue_.Post([done = std::move(done)] {
    done(StoreUpdateInfo{true, UpdateAvailability::UpdateNotAvailable, {}});
  });
}

void DesktopStoreUpdates::StartImmediateUpdate(const StoreUpdateInfo&,
                                               std::function<void(bool, const std::string&)> done) {
  queue_.Post([done = std::move(done)] { done(false, "no store on this desktop"); });
}

void RecordingStoreUpdates::GetUpdateInfo(std::function<void(const StoreUpdateInfo&)> done) {
  calls.push_back("GetUpdateInfo");
  // info is copied at the call, so a test that changes it afterwards affects later requests only.
  queue_.Post([done = std::move(done), info = info] { done(info); });
}

void RecordingStoreUpdates::StartImmediateUpdate(const StoreUpdateInfo& with,
                                                 std::function<void(bool, const std::string&)> done) {
  calls.push_back("StartImmediateUpdate " + UpdateAvailabilityName(with.availability));
  queue_.Post([done = std::move(done), starts = updateStarts] {
    // The message is empty when the update starts and carries the reason otherwise.
    done(starts, starts ? std::string() : std::string("no update started"));
  });
}

}  // namespace engine

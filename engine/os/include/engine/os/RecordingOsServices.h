// OS services for tests: every call is recorded, answers are set by the test.
#pragma once

#include <string>
#include <vector>

#include "engine/os/OsServices.h"
#include "engine/runtime/MainQueue.h"

namespace engine {

struct OsCall {
  std::string name;      // the function's name, e.g. "OpenAddress"
  std::string argument;  // its text argument, empty when none
  bool operator==(const OsCall&) const = default;
};

class RecordingOsServices final : public OsServices {
 public:
  // Answers of the gallery go through queue, as on a device.
  explicit RecordingOsServices(MainQueue& queue) : queue_(queue) {}

  bool OpenAddress(std::string_view address) override;
  void ShareText(std::string_view text, std::string_view subject = {}) override;
  std::string ClipboardText() const override;
  void SetClipboardText(std::string_view text) override;
  void PickPicture(std::function<void(const std::string& path)> done) override;
  void Vibrate() override;
  std::string DeviceUniqueId() const override;
  Reachability InternetReachability() const override;
  std::string InstalledVersion() const override;
  std::string LaunchLink() const override;
  void SetScreenSleep(ScreenSleep mode) override;

  // What the test sets; read by the calls above.
  bool openSucceeds = true;
  std::string pickedPath;  // empty: the player cancels
  std::string deviceId = "test-device-id";
  Reachability reachability = Reachability::ViaLocalNetwork;
  std::string version = "0.1.0";
  std::string launchLink;
  std::string clipboard;
  ScreenSleep screenSleep = ScreenSleep::SystemSetting;

  // No side effects.
  const std::vector<OsCall>& Calls() const { return calls_; }
  // No side effects; the calls named name, in order.
  std::vector<OsCall> CallsNamed(std::string_view name) const;
  void ClearCalls() { calls_.clear(); }

 private:
  void Record(std::string name, std::string_view argument = {}) const;

  MainQueue& queue_;
  mutable std::vector<OsCall> calls_;
};

}  // namespace engine

// OS services on a desktop: xdg-open, the SDL clipboard, a configured gallery, /etc/machine-id.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/os/OsServices.h"
#include "engine/runtime/MainQueue.h"

namespace engine {

struct DesktopOsOptions {
  std::string openCommand = "xdg-open";        // run with the address as its one argument
  std::string galleryPath;                     // the picture the gallery "picks"; empty: cancelled
  std::string machineIdFile = "/etc/machine-id";
  std::string profile = "default";             // folded into the device id: one device per profile
  std::string backendUrl;                      // reachability probes this host
  bool forceReachability = false;              // report `reachability` instead of probing
  Reachability reachability = Reachability::ViaLocalNetwork;
  std::string version;                         // empty: the build's version
  std::string launchLink;
};

class DesktopOsServices final : public OsServices {
 public:
  // Starts the reachability prober for a remote backend; queue must outlive this object.
  DesktopOsServices(MainQueue& queue, DesktopOsOptions options);
  // Stops the prober; reaps finished openers.
  ~DesktopOsServices() override;

  bool OpenAddress(std::string_view address) override;
  // No share sheet on a desktop: the text goes to the clipboard.
  void ShareText(std::string_view text, std::string_view subject = {}) override;
  std::string ClipboardText() const override;
  void SetClipboardText(std::string_view text) override;
  void PickPicture(std::function<void(const std::string& path)> done) override;
  // No vibration motor on a desktop; nothing happens.
  void Vibrate() override {}
  std::string DeviceUniqueId() const override { return deviceId_; }
  Reachability InternetReachability() const override;
  std::string InstalledVersion() const override;
  std::string LaunchLink() const override { return options_.launchLink; }
  void SetScreenSleep(ScreenSleep mode) override;

 private:
  void ProbeLoop();
  void ReapChildren();

  MainQueue& queue_;
  DesktopOsOptions options_;
  std::string deviceId_;
  std::string clipboard_;  // used while no video subsystem runs
  std::vector<int> children_;

  // Reachability: probed on a thread so a slow resolver never stalls a frame.
  std::string probeHost_;
  std::string probePort_;
  mutable std::mutex probeMutex_;
  mutable std::condition_variable probeWake_;
  mutable bool probeWanted_ = false;
  bool probeStop_ = false;
  std::atomic<int> probed_{static_cast<int>(Reachability::ViaLocalNetwork)};
  std::thread prober_;
};

}  // namespace engine

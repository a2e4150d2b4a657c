// What the program asks of the operating system: addresses, sharing, clipboard, device facts.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// How the device reaches the network, as phones report it.
enum class Reachability { NotReachable, ViaCarrier, ViaLocalNetwork };

// The screen-sleep setting: never dim while the app runs, or the system's own time-out.
enum class ScreenSleep { Never, SystemSetting };

// Main thread only. Answers that take time (the gallery) come back through the main queue.
class OsServices {
 public:
  virtual ~OsServices() = default;

  // Hands address to the system's opener (browser, UPI app, store); false when refused or not started.
  virtual bool OpenAddress(std::string_view address) = 0;
  // Offers text to the system's share sheet; no answer.
  virtual void ShareText(std::string_view text, std::string_view subject = {}) = 0;
  // No side effects.
  virtual std::string ClipboardText() const = 0;
  // Replaces the clipboard's text.
  virtual void SetClipboardText(std::string_view text) = 0;
  // Opens the gallery for one picture; done gets its path, or empty when the player cancelled.
  virtual void PickPicture(std::function<void(const std::string& path)> done) = 0;
  // A short vibration.
  virtual void Vibrate() = 0;
  // No side effects; stable for this installation and profile.
  virtual std::string DeviceUniqueId() const = 0;
  // No side effects beyond refreshing a cached probe in the background.
  virtual Reachability InternetReachability() const = 0;
  // No side effects; the version text of the installed program ("0.1.0").
  virtual std::string InstalledVersion() const = 0;
  // No side effects; the address that opened the program, empty when none.
  virtual std::string LaunchLink() const = 0;
  // Changes the screen-sleep setting.
  virtual void SetScreenSleep(ScreenSleep mode) = 0;
};

// No side effects. "none", "carrier" or "wifi" (also what ReachabilityFromText reads).
std::string_view ReachabilityText(Reachability reachability);
// No side effects. false when text names no reachability.
bool ReachabilityFromText(std::string_view text, Reachability& out);

}  // namespace engine

// RecordingOsServices: a log of calls and answers set by the test.
#include "engine/os/RecordingOsServices.h"

namespace engine {

// Logs each service call in calls_ under its name, with at most one argument, then answers from
// plain members such as openSucceeds and clipboard. Queries are logged like commands, so reading
// the clipboard also shows up in CallsNamed; Record is const so that const queries can use it.
// PickPicture alone answers through queue_ and a callback.
void RecordingOsServices::Record(std::string name, std::string_view argument) const {
  calls_.push_back(OsCall{std::move(name), std::string(argument)});
}

std::vector<OsCall> RecordingOsServices::CallsNamed(std::string_view name) const {
  std::vector<OsCall> out;
  for (const OsCall& call : calls_) {
    if (call.name == name) out.push_back(call);
  }
  return out;
}

bool RecordingOsServices::OpenAddress(std::string_view address) {
  Record("OpenAddress", address);
  return openSucceeds;
}

// The second argument is left out of the log.
void RecordingOsServices::ShareText(std::string_view text, std::string_view) { Record("ShareText", text); }

std::string RecordingOsServices::ClipboardText() const {
  Record("ClipboardText");
  return clipboard;
}

void RecordingOsServices::SetClipboardText(std::string_view text) {
  Record("SetClipboardText", text);
  clipboard = std::string(text);
}

void RecordingOsServices::PickPicture(std::function<void(const std::string& path)> done) {
  Record("PickPicture");
  // The path is copied when the call is made, so changing pickedPath before the queue runs does
  // not alter this answer.
  queue_.Post([done = std::move(done), path = pickedPath] { done(path); });
}

void RecordingOsServices::Vibrate() { Record("Vibrate"); }

std::string RecordingOsServices::DeviceUniqueId() const {
  Record("DeviceUniqueId");
  return deviceId;
}

Reachability RecordingOsServices::InternetReachability() const {
  Record("InternetReachability");
  return reachability;
}

std::string RecordingOsServices::InstalledVersion() const {
  Record("InstalledVersion");
  return version;
}

std::string RecordingOsServices::LaunchLink() const {
  Record("LaunchLink");
  return launchLink;
}

void RecordingOsServices::SetScreenSleep(ScreenSleep mode) {
  Record("SetScreenSleep", mode == ScreenSleep::Never ? "never" : "system");
  screenSleep = mode;
}

}  // namespace engine

// A loaded sound, known by its name (the file name without folder and extension).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// Made by an AudioBackend; shared by every source that plays it.
class AudioClip {
 public:
  AudioClip(std::string name, std::filesystem::path file, float seconds)
      : name_(std::move(name)), file_(std::move(file)), seconds_(seconds) {}
  virtual ~AudioClip() = default;
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& Name() const { return name_; }
  const std::filesystem::path& File() const { return file_; }
  // Length at pitch 1; 0 when unknown.
  float Seconds() const { return seconds_; }

 private:
  std::string name_;
  std::filesystem::path file_;
  float seconds_;
};

using AudioClipRef = std::shared_ptr<const AudioClip>;

// No side effects. True for names that stay inside the sound folder: letters, digits,
// '_', '-', '.', and '/' between parts, never "..".
bool IsValidClipName(std::string_view name);

// Reads the folder only. folder/name.wav or folder/name.ogg, whichever exists; empty when neither.
std::filesystem::path FindClipFile(const std::filesystem::path& folder, std::string_view name);

// Reads the file's header only. The length of a PCM WAV file in seconds; 0 when it is not one.
float WavSeconds(const std::filesystem::path& file);

}  // namespace engine

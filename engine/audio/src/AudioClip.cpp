// Clip names, their files and WAV lengths.
#include "engine/audio/AudioClip.h"

#include <cstdint>
#include <cstring>
#include <fstream>

namespace engine {

// Checks clip names, finds their sound files and measures WAV length. FindClipFile relies on
// IsValidClipName before it joins a name to the folder, so a rejected name never reaches the disk.
// WavSeconds works on its own from a file path.
bool IsValidClipName(std::string_view name) {
  if (name.empty() || name.size() > 128 || name.front() == '/' || name.back() == '/') return false;
  std::size_t partStart = 0;
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || name[i] == '/') {
      const std::string_view part = name.substr(partStart, i - partStart);
      if (part.empty() || part == "." || part == "..") return false;
      partStart = i + 1;
      continue;
    }
    const char c = name[i];
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

std::filesystem::path FindClipFile(const std::filesystem::path& folder, std::string_view name) {
  if (!IsValidClipName(name)) return {};
  std::error_code ec;
  // The order decides: when both files exist, the .wav is returned.
  for (const char* extension : {".wav", ".ogg"}) {
    std::filesystem::path file = folder / (std::string(name) + extension);
    if (std::filesystem::is_regular_file(file, ec)) return file;
  }
  return {};
}

float WavSeconds(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  char riff[12];
  if (!in.read(riff, 12) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) return 0;
  auto u32 = [](const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
  };
  std::uint32_t byteRate = 0;
  unsigned char head[8];
  // Walks the chunks, each an 8-byte head (four-letter id, little-endian size) followed by its
  // body.
  while (in.read(reinterpret_cast<char*>(head), 8)) {
    const std::uint32_t size = u32(head + 4);
    if (std::memcmp(head, "fmt ", 4) == 0 && size >= 16) {
      unsigned char fmt[16];
      if (!in.read(reinterpret_cast<char*>(fmt), 16)) return 0;
      byteRate = u32(fmt + 8);
      // Skips the rest of a longer fmt chunk; a body of odd size is followed by one pad byte, so
      // size 17 leaves 1 + 1 to skip.
      in.seekg(static_cast<std::streamoff>(size - 16 + (size & 1)), std::ios::cur);
    } else if (std::memcmp(head, "data", 4) == 0) {
      // With 176400 bytes per second, 352800 data bytes give 2 seconds. A data chunk met before
      // fmt gives 0, as the rate is still unknown.
      return byteRate ? static_cast<float>(static_cast<double>(size) / byteRate) : 0.0f;
    } else {
      in.seekg(static_cast<std::streamoff>(size + (size & 1)), std::ios::cur);
    }
  }
  return 0;
}

}  // namespace engine

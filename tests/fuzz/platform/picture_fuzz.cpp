// Fuzz entry: downloaded bytes into the picture decoder.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/net/http/PictureDecoder.h"

// The first decoder error on a thread allocates that thread's error text for good; do it
// here so the per-input leak check does not take it for a leak.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static constexpr char kBrokenPng[] = "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0";
  engine::DecodePicture(std::string_view(kBrokenPng, sizeof kBrokenPng - 1), "init");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto sprite = engine::DecodePicture(bytes, "fuzz");
  if (sprite && sprite->rgba.size() != static_cast<std::size_t>(sprite->width) * sprite->height * 4) std::abort();
  return 0;
}

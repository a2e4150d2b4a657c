// Fuzz entry: downloaded bytes into the picture decoder.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/net/http/PictureDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto sprite = engine::DecodePicture(bytes, "fuzz");
  if (sprite && sprite->rgba.size() != static_cast<std::size_t>(sprite->width) * sprite->height * 4) std::abort();
  return 0;
}

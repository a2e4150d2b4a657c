// Picture bytes to RGBA sprites through SDL2_image; no window or renderer involved.
#include "engine/net/http/PictureDecoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <climits>
#include <cstring>
#include <memory>
#include <mutex>

namespace engine {
namespace {

constexpr std::uint32_t kLargestSide = 8192;

// A PNG declares its size up front; refuse giant ones before the decoder allocates them.
bool PngTooLarge(std::string_view bytes) {
  static constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() < 24 || std::memcmp(bytes.data(), kSignature, sizeof kSignature) != 0) return false;
  auto read32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  return read32(16) > kLargestSide || read32(20) > kLargestSide;
}

struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

}  // namespace

SpriteRef DecodePicture(std::string_view bytes, std::string name, std::string* why) {
  auto fail = [why](std::string reason) -> SpriteRef {
    if (why) *why = std::move(reason);
    return nullptr;
  };
  static std::once_flag init;
  std::call_once(init, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });

  if (bytes.empty()) return fail("no bytes");
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return fail("too many bytes");
  if (PngTooLarge(bytes)) return fail("picture larger than 8192 pixels on a side");
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return fail(SDL_GetError());
  Surface loaded(IMG_Load_RW(rw, 1));
  if (!loaded) return fail(std::string("not a picture: ") + IMG_GetError());
  Surface rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
  if (!rgba) return fail(SDL_GetError());
  if (rgba->w <= 0 || rgba->h <= 0 || static_cast<std::uint32_t>(rgba->w) > kLargestSide ||
      static_cast<std::uint32_t>(rgba->h) > kLargestSide) {
    return fail("picture size out of range");
  }

  auto sprite = std::make_shared<Sprite>();
  sprite->width = rgba->w;
  sprite->height = rgba->h;
  sprite->name = std::move(name);
  const std::size_t rowBytes = static_cast<std::size_t>(rgba->w) * 4;
  sprite->rgba.resize(rowBytes * static_cast<std::size_t>(rgba->h));
  if (SDL_MUSTLOCK(rgba.get())) SDL_LockSurface(rgba.get());
  const auto* pixels = static_cast<const std::uint8_t*>(rgba->pixels);
  for (int y = 0; y < rgba->h; ++y) {
    std::memcpy(sprite->rgba.data() + rowBytes * static_cast<std::size_t>(y),
                pixels + static_cast<std::size_t>(rgba->pitch) * static_cast<std::size_t>(y), rowBytes);
  }
  if (SDL_MUSTLOCK(rgba.get())) SDL_UnlockSurface(rgba.get());
  return sprite;
}

void ReleasePictureThreadState() { SDL_TLSCleanup(); }

}  // namespace engine

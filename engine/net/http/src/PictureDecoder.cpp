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

constexpr std::uint32_t kLargestSide = 4096;

std::uint32_t Big16(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 8 | static_cast<unsigned char>(b[at + 1]);
}

std::uint32_t Big32(std::string_view b, std::size_t at) { return Big16(b, at) << 16 | Big16(b, at + 2); }

bool Starts(std::string_view bytes, std::string_view head) { return bytes.substr(0, head.size()) == head; }

// The size a JPEG declares in its frame header; 0 x 0 when there is none before the scan.
void JpegSize(std::string_view b, std::uint32_t& width, std::uint32_t& height) {
  std::size_t i = 2;
  while (i + 9 <= b.size()) {
    if (static_cast<unsigned char>(b[i]) != 0xFF) return;
    const auto marker = static_cast<unsigned char>(b[i + 1]);
    if (marker == 0xFF) {
      ++i;  // fill byte
      continue;
    }
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      height = Big16(b, i + 5);
      width = Big16(b, i + 7);
      return;
    }
    if (marker == 0xDA || marker == 0xD9) return;  // scan or end before any frame header
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      i += 2;
      continue;
    }
    i += 2 + Big16(b, i + 2);
  }
}

// True when the PNG's chunks lie within the bytes, up to its end chunk. The PNG reader behind
// the decoder reads on past the end of what it was given and may see the same chunk for ever.
bool PngWhole(std::string_view b) {
  std::size_t at = 8;
  while (at + 12 <= b.size()) {
    const std::uint32_t length = Big32(b, at);
    if (length > b.size() - at - 12) return false;
    if (b.substr(at + 4, 4) == "IEND") return true;
    at += 12 + length;
  }
  return false;
}

// Only the formats pictures are served in, told by their first bytes, and only sizes we
// would show: the decoder's other loaders and giant canvases are no business of a download.
std::string CheckHead(std::string_view bytes, bool& png) {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  if (Starts(bytes, std::string_view("\x89PNG\r\n\x1a\n", 8))) {
    png = true;
    if (bytes.size() < 24) return "not a picture: PNG cut short";
    width = Big32(bytes, 16);
    height = Big32(bytes, 20);
  } else if (Starts(bytes, "\xFF\xD8\xFF")) {
    png = false;
    JpegSize(bytes, width, height);
  } else {
    return "not a picture: neither PNG nor JPEG";
  }
  if (width == 0 || height == 0) return "not a picture: no size in its header";
  if (width > kLargestSide || height > kLargestSide) return "picture larger than 4096 pixels on a side";
  if (png && !PngWhole(bytes)) return "not a picture: PNG cut short";
  return {};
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
  bool png = false;
  if (std::string problem = CheckHead(bytes, png); !problem.empty()) return fail(std::move(problem));
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return fail(SDL_GetError());
  // The format's own loader: the general one tries every format whose test the bytes pass.
  Surface loaded(png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw));
  SDL_RWclose(rw);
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

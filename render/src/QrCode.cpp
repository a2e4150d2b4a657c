// QR codes through libqrencode.
#include "render/QrCode.h"

#include <qrencode.h>

#include <memory>
#include <string>

namespace render {

// Encodes a text as an opaque black-on-white sprite, each module a square of scale pixels (at
// least 1), and gives null when the library cannot encode it, as with a text too long.
engine::SpriteRef QrCodeSprite(std::string_view text, int scale) {
  if (scale < 1) scale = 1;
  const std::string copy(text);
  std::unique_ptr<QRcode, void (*)(QRcode*)> code(QRcode_encodeString8bit(copy.c_str(), 0, QR_ECLEVEL_M), QRcode_free);
  if (!code) return nullptr;
  // Scanners need this blank margin, counted in modules: a code 21 wide at scale 3 gives (21 + 8)
  // * 3 = 87 pixels.
  constexpr int kQuiet = 4;
  const int modules = code->width + 2 * kQuiet;
  auto sprite = std::make_shared<engine::Sprite>();
  sprite->width = sprite->height = modules * scale;
  // Everything starts white and opaque, so the loop writes just the dark modules and leaves alpha
  // alone.
  sprite->rgba.assign(static_cast<std::size_t>(sprite->width) * sprite->height * 4, 255);
  sprite->name = "qr:" + copy;
  for (int y = 0; y < code->width; ++y)
    for (int x = 0; x < code->width; ++x) {
      // The low bit of each byte is the module's colour.
      if ((code->data[y * code->width + x] & 1) == 0) continue;
      for (int dy = 0; dy < scale; ++dy)
        for (int dx = 0; dx < scale; ++dx) {
          const std::size_t px = static_cast<std::size_t>((y + kQuiet) * scale + dy) * sprite->width + (x + kQuiet) * scale + dx;
          sprite->rgba[px * 4] = sprite->rgba[px * 4 + 1] = sprite->rgba[px * 4 + 2] = 0;
        }
    }
  return sprite;
}

}  // namespace render

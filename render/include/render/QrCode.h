// A text as a QR code picture, for addresses a desktop cannot open (a upi: payment link that a
// phone's UPI app scans).
#pragma once

#include <string_view>

#include "engine/gfx/Sprite.h"

namespace render {

// No side effects. Black modules on white with the standard four-module quiet zone, each module
// `scale` pixels square; error correction level M. Null when the text does not fit a code.
engine::SpriteRef QrCodeSprite(std::string_view text, int scale = 8);

}  // namespace render

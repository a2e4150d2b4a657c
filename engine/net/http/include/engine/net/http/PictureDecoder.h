// Decoding of downloaded picture bytes (PNG, JPEG) into sprites.
#pragma once

#include <string>
#include <string_view>

#include "engine/gfx/Sprite.h"

namespace engine {

// Pure, any thread: needs no video subsystem. nullptr (and a reason in *why) for bytes that
// are not a PNG or JPEG of at most 4096 pixels a side. The sprite's pivot is the centre.
SpriteRef DecodePicture(std::string_view bytes, std::string name, std::string* why = nullptr);

// Frees what decoding left in the calling thread's storage; call last on a worker thread that decoded.
void ReleasePictureThreadState();

}  // namespace engine

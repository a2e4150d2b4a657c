// The answer to one request as the main thread receives it.
#pragma once

#include <string>

#include "engine/gfx/Sprite.h"

namespace engine {

struct HttpResponse {
  long status = 0;        // 0 when no HTTP answer arrived
  std::string body;       // kept for error statuses too
  // True for no connection, a DNS failure, a time-out, an HTTP status of 400 or more,
  // or (picture requests) bytes that are not a picture.
  bool error = false;
  std::string errorText;  // empty unless error
  SpriteRef picture;      // picture requests that succeeded
};

}  // namespace engine

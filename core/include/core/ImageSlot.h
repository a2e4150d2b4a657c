// A picture slot kept by a long-lived object while the screen that owns it may go.
#pragma once

#include <memory>

#include "engine/ui/Image.h"

namespace core {

// Reads as null once the slot's node has been destroyed, so a screen change never leaves
// a dangling slot behind. Main thread only.
class ImageSlot {
 public:
  ImageSlot() = default;
  ImageSlot(engine::ui::Image* image)  // NOLINT: assigned from a plain slot on purpose
      : image_(image), alive_(image && image->gameObject() ? image->gameObject()->lifetime().Token()
                                                           : std::weak_ptr<bool>()) {}

  // No side effects. The slot, or null when none was set or its node is gone.
  engine::ui::Image* get() const {
    auto alive = alive_.lock();
    return alive && *alive ? image_ : nullptr;
  }
  explicit operator bool() const { return get() != nullptr; }

 private:
  engine::ui::Image* image_ = nullptr;
  std::weak_ptr<bool> alive_;
};

}  // namespace core

// Display settings game code asks for; the renderer reads them.
#pragma once

namespace engine {

enum class Orientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

inline bool IsPortrait(Orientation o) {
  return o == Orientation::Portrait || o == Orientation::PortraitUpsideDown;
}

struct ScreenSettings {
  int targetFrameRate = -1;  // -1: the platform default (App::Run uses 60)
  Orientation orientation = Orientation::LandscapeLeft;
  int width = 1280;          // pixels of the view; the renderer keeps these current
  int height = 720;
};

}  // namespace engine

// The desktop window: draws the app's screens every frame and turns mouse, touch and keys into input.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/App.h"
#include "render/BoardModel.h"

namespace render {

struct WindowOptions {
  // Size of the window in portrait; landscape screens swap the two.
  int portraitWidth = 540;
  int portraitHeight = 960;
  std::string title = "Vantrelo";
  bool hidden = false;  // for one-off pictures: draw without showing a window
};

class Window {
 public:
  // Opens the window and installs the app's input and render hooks (the window then lives
  // as long as the app runs frames). Null, with `error` set, when there is no display.
  // Main thread, before the first frame.
  static std::unique_ptr<Window> Open(engine::App& app, const WindowOptions& options, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // A board view for screens whose root has the model's name. Main thread.
  void AddBoard(std::unique_ptr<BoardModel> model);

  // Draws the current screen and writes it as a PNG. Main thread, between frames.
  bool Screenshot(const std::string& path, std::string& error);
  // Draws the current screen and shows it (the render hook does this each frame).
  void Present();

  int width() const;
  int height() const;

  struct Impl;

 private:
  explicit Window(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace render

// Links that open the application: the one it was started with and those a later start hands over.
#pragma once

#include <string>
#include <string_view>

#include "engine/os/OsServices.h"
#include "engine/runtime/Behaviour.h"

namespace lobby {

// The address scheme of the application's own links ("vantrelo://open?Main").
inline constexpr const char* kLinkScheme = "vantrelo";

// No side effects. Why `url` is not one of our links, or empty when it is: our scheme, at most
// 2048 characters, none of them a space or a control character.
std::string DeepLinkProblem(std::string_view url);
// No side effects. The screen a link names: the text after its first "?" up to the next "?" (or
// the end) when that is "Main" or "Splash"; empty for anything else.
std::string DeepLinkScreen(std::string_view url);

// Lives from the first screen that holds it until the program ends; a later copy goes by itself.
class ProcessDeepLinkMngr : public engine::Behaviour {
 public:
  static inline ProcessDeepLinkMngr* Instance = nullptr;

  explicit ProcessDeepLinkMngr(engine::OsServices* os) : os_(os) {}

  // The last link received; "[none]" when the application was not opened by one.
  std::string deeplinkURL = "[none]";

  void Awake() override;
  // Follows the link the program was started with, once its first screen runs.
  void Start() override;
  void OnDestroy() override;

  // Handles a link as the platform delivers it.
  void onDeepLinkActivated(const std::string& url);
  // The same, saying why a link was not followed (empty when its screen is loading).
  std::string Follow(const std::string& url);

 private:
  engine::OsServices* os_;
};

// Makes the handler's persistent object unless one exists. Main thread.
void EnsureDeepLinkHandler(engine::App& app, engine::OsServices* os);

}  // namespace lobby

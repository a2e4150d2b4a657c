// Layout files under assets/ui/: screens and templates as JSON, made into nodes.
//
// A node is an object:
//   "name":       text (required for a useful path)
//   "active":     bool, default true
//   "rect":       {"pos":[x,y], "size":[w,h], "scale":[sx,sy], "anchorMin":[x,y],
//                  "anchorMax":[x,y], "pivot":[x,y], "rotation":deg}   (all optional)
//   "components": {"text":     {"text","fontSize","color","alignment","bold"},
//                  "image":    {"sprite","tint","fillAmount","preserveAspect"},
//                  "button":   {"interactable"},
//                  "input":    {"text","placeholder","characterLimit","contentType","readOnly","interactable"},
//                  "dropdown": {"options":[...], "value", "caption": path of a Text below},
//                  "scroll":   {"content": path below, "vertical", "horizontal"},
//                  "toggle":   {"isOn", "interactable"},
//                  "animator": {"initial", "states": {name: {"duration","next"}},
//                               "transitions": [{"trigger","from","to"}]}}
//   "children":   [node, ...]
// A child may instead be {"template": "panels/WaitPanel", ...}: the file
// assets/ui/panels/WaitPanel.json is made in its place; "name", "active" and "rect"
// members given beside "template" override the template's own.
// Colours are "#RRGGBB", "#RRGGBBAA" or [r,g,b,a] with 0..1 parts. A member of the wrong
// type takes its default; an unknown member is ignored.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/gfx/Sprite.h"
#include "engine/runtime/App.h"
#include "engine/ui/Node.h"

namespace engine::ui {

// The assets folder: $VANTRELO_ASSETS, else the source tree's assets/.
std::filesystem::path AssetDir();

class LayoutLibrary {
 public:
  using SpriteResolver = std::function<SpriteRef(const std::string& name)>;

  // `uiDir` holds the layout files (default: AssetDir()/ui).
  explicit LayoutLibrary(std::filesystem::path uiDir = AssetDir() / "ui");

  // Pictures by name for "sprite" members; without one, an empty named sprite is used.
  void SetSpriteResolver(SpriteResolver resolver) { sprites_ = std::move(resolver); }
  // No side effects beyond loading. The picture `name` as a "sprite" member would get it.
  SpriteRef Picture(const std::string& name) const;
  // Called with the top node of every finished instantiation (texts in the player's language
  // are attached this way). Replaces an earlier hook.
  using BuiltHook = std::function<void(Node& top)>;
  void SetBuiltHook(BuiltHook hook) { built_ = std::move(hook); }

  // Makes template `name` (file name without .json, may contain '/') under `parent`.
  // Null (and `error()` says why) when the file is missing or broken; a broken child
  // reference leaves that child out and is reported in `error()` too. Main thread.
  Node* Instantiate(std::string_view name, Node* parent);
  // Same, as a new root object of the app's current screen.
  Node* InstantiateRoot(App& app, std::string_view name);
  // Makes a node from JSON already in hand.
  Node* Build(const nlohmann::json& node, Node* parent);
  Node* BuildRoot(App& app, const nlohmann::json& node);

  const std::string& error() const { return error_; }

 private:
  const nlohmann::json* Load(std::string_view name);
  Node* Make(const nlohmann::json& spec, App& app, Node* parent, int depth);
  Node* Finish(Node* top);
  void Fill(Node& node, const nlohmann::json& spec, int depth);

  std::filesystem::path dir_;
  std::map<std::string, nlohmann::json, std::less<>> cache_;
  SpriteResolver sprites_;
  BuiltHook built_;
  std::string error_;
};

}  // namespace engine::ui

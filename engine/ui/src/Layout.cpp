// Layout files to nodes. Content is ours, but it is still read defensively: a member of
// the wrong type takes its default and a broken reference is reported, never a crash.
#include "engine/ui/Layout.h"

#include <cctype>
#include <cstdlib>
#include <fstream>

#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace engine::ui {

using nlohmann::json;

namespace {

// Ends templates that lead back to themselves. Depth starts at 0, so 16 references in a chain are
// followed and the 17th is an error.
constexpr int kMaxTemplateDepth = 16;

// Null both for a missing key and for a j that is no object, which lets the readers below take any
// JSON value. The result points into j and lives no longer than it.
const json* Member(const json& j, const char* key) {
  if (!j.is_object()) return nullptr;
  auto it = j.find(key);
  return it == j.end() ? nullptr : &*it;
}
float Num(const json& j, const char* key, float def) {
  const json* m = Member(j, key);
  return m && m->is_number() ? m->get<float>() : def;
}
// Goes through double, so a fraction is cut toward zero: 3.7 reads as 3.
int Int(const json& j, const char* key, int def) {
  const json* m = Member(j, key);
  return m && m->is_number() ? static_cast<int>(m->get<double>()) : def;
}
bool Bool(const json& j, const char* key, bool def) {
  const json* m = Member(j, key);
  return m && m->is_boolean() ? m->get<bool>() : def;
}
std::string Str(const json& j, const char* key, std::string def = {}) {
  const json* m = Member(j, key);
  return m && m->is_string() ? m->get<std::string>() : def;
}
// All or nothing: anything but an array of exactly two numbers gives the whole default, never one
// axis from the file and one from `def`.
Vec2 Pair(const json& j, const char* key, Vec2 def) {
  const json* m = Member(j, key);
  if (!m || !m->is_array() || m->size() != 2 || !(*m)[0].is_number() || !(*m)[1].is_number()) return def;
  return {(*m)[0].get<float>(), (*m)[1].get<float>()};
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Takes an array of 3 or 4 numbers, used as they are without clamping, or "#" with 6 or 8 hex
// digits. Alpha is 1 when left out, and one bad element or digit drops the whole colour for `def`.
Color ParseColor(const json& j, const char* key, Color def) {
  const json* m = Member(j, key);
  if (!m) return def;
  if (m->is_array() && (m->size() == 3 || m->size() == 4)) {
    float parts[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < m->size(); ++i) {
      if (!(*m)[i].is_number()) return def;
      parts[i] = (*m)[i].get<float>();
    }
    return {parts[0], parts[1], parts[2], parts[3]};
  }
  if (!m->is_string()) return def;
  const std::string s = m->get<std::string>();
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return def;
  float parts[4] = {1, 1, 1, 1};
  // Seven characters give i = 0..2 and nine give 0..3, so s[2 + i * 2] stays inside the string.
  // "#FF8000" becomes 1, 128 / 255 = 0.502 and 0.
  for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
    const int hi = HexDigit(s[1 + i * 2]), lo = HexDigit(s[2 + i * 2]);
    if (hi < 0 || lo < 0) return def;
    parts[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  return {parts[0], parts[1], parts[2], parts[3]};
}

// The match is case-sensitive. The short names left, center and right mean the middle row, and an
// unknown name is centred both ways.
TextAlign ParseAlign(const std::string& s) {
  static const std::pair<const char*, TextAlign> names[] = {
      {"UpperLeft", TextAlign::UpperLeft},     {"UpperCenter", TextAlign::UpperCenter},
      {"UpperRight", TextAlign::UpperRight},   {"MiddleLeft", TextAlign::MiddleLeft},
      {"MiddleCenter", TextAlign::MiddleCenter}, {"MiddleRight", TextAlign::MiddleRight},
      {"LowerLeft", TextAlign::LowerLeft},     {"LowerCenter", TextAlign::LowerCenter},
      {"LowerRight", TextAlign::LowerRight},   {"left", TextAlign::MiddleLeft},
      {"center", TextAlign::MiddleCenter},     {"right", TextAlign::MiddleRight}};
  for (const auto& [name, align] : names)
    if (s == name) return align;
  return TextAlign::MiddleCenter;
}

// Layouts spell a field's kind short ("integer") or as the kind's own name ("IntegerNumber"), in
// any case; an unknown kind takes any text.
ContentType ParseContent(std::string s) {
  // The cast to unsigned char is needed: tolower is undefined for the negative values a plain char
  // can hold.
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const std::pair<const char*, ContentType> names[] = {
      {"standard", ContentType::Standard},          {"integer", ContentType::IntegerNumber},
      {"integernumber", ContentType::IntegerNumber}, {"decimal", ContentType::DecimalNumber},
      {"decimalnumber", ContentType::DecimalNumber}, {"alphanumeric", ContentType::Alphanumeric},
      {"name", ContentType::Name},                  {"email", ContentType::EmailAddress},
      {"emailaddress", ContentType::EmailAddress},  {"password", ContentType::Password},
      {"pin", ContentType::Pin}};
  for (const auto& [name, type] : names)
    if (s == name) return type;
  return ContentType::Standard;
}

// Each member that is missing or malformed keeps the value the rect already has, so a layout lists
// only what differs from the defaults.
void ReadRect(RectTransform& r, const json& j) {
  r.anchoredPosition = Pair(j, "pos", r.anchoredPosition);
  r.size = Pair(j, "size", r.size);
  r.scale = Pair(j, "scale", r.scale);
  r.anchorMin = Pair(j, "anchorMin", r.anchorMin);
  r.anchorMax = Pair(j, "anchorMax", r.anchorMax);
  r.pivot = Pair(j, "pivot", r.pivot);
  r.rotation = Num(j, "rotation", r.rotation);
}

// Names of layout files stay inside the layout folder.
bool SafeName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos) return false;
  std::size_t start = 0;
  // The bound is <= so that a trailing slash is caught: for "a/" start reaches 2, the size, and
  // the empty part is refused. After a normal last part start is size + 1 and the loop ends.
  while (start <= name.size()) {
    const auto end = std::min(name.find('/', start), name.size());
    const auto part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

// The environment variable wins when it is set and not empty; otherwise the path built in at
// compile time is used.
std::filesystem::path AssetDir() {
  if (const char* env = std::getenv("VANTRELO_ASSETS"); env != nullptr && *env != '\0') return env;
  return VANTRELO_DEFAULT_ASSETS;
}

LayoutLibrary::LayoutLibrary(std::filesystem::path uiDir) : dir_(std::move(uiDir)) {}

// Parses a file once and then answers from cache_. Failures are not cached, so a later call tries
// the file again. The result points into the cache; callers must copy it before changing anything,
// as Make does.
const json* LayoutLibrary::Load(std::string_view name) {
  if (auto it = cache_.find(name); it != cache_.end()) return &it->second;
  if (!SafeName(name)) {
    error_ = "bad layout name: " + std::string(name);
    return nullptr;
  }
  const auto path = dir_ / (std::string(name) + ".json");
  std::ifstream in(path);
  if (!in) {
    error_ = "layout not found: " + path.string();
    return nullptr;
  }
  // The last argument turns exceptions off: broken JSON comes back as a discarded value, tested on
  // the next line.
  json parsed = json::parse(in, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    error_ = "layout is not a JSON object: " + path.string();
    return nullptr;
  }
  return &cache_.emplace(std::string(name), std::move(parsed)).first->second;
}

// error_ is cleared first, so afterwards it speaks of this call alone. A non-null result can still
// come with an error set, since a child that fails is left out while the rest of the tree is
// built.
Node* LayoutLibrary::Instantiate(std::string_view name, Node* parent) {
  if (parent == nullptr) return nullptr;
  error_.clear();
  const json* spec = Load(name);
  return spec ? Finish(Make(*spec, parent->app(), parent, 0)) : nullptr;
}

Node* LayoutLibrary::InstantiateRoot(App& app, std::string_view name) {
  error_.clear();
  const json* spec = Load(name);
  return spec ? Finish(Make(*spec, app, nullptr, 0)) : nullptr;
}

// Builds from JSON already in memory, but template names inside it still go through Load. The top
// node itself must be an object, or the result is null with error_ set.
Node* LayoutLibrary::Build(const json& node, Node* parent) {
  if (parent == nullptr) return nullptr;
  error_.clear();
  return Finish(Make(node, parent->app(), parent, 0));
}

Node* LayoutLibrary::BuildRoot(App& app, const json& node) {
  error_.clear();
  return Finish(Make(node, app, nullptr, 0));
}

// Without a sprite source each call makes a new sprite that carries just the name, so a layout can
// be built and inspected with no pictures loaded.
SpriteRef LayoutLibrary::Picture(const std::string& name) const {
  if (sprites_) return sprites_(name);
  auto placeholder = std::make_shared<Sprite>();
  placeholder->name = name;
  return placeholder;
}

// Runs built_ once for a whole tree, after its last child and its wiring are done. Make recurses
// into itself and not through here, so nested nodes and templates do not trigger it.
Node* LayoutLibrary::Finish(Node* top) {
  if (top != nullptr && built_) built_(*top);
  return top;
}

// Resolves templates first and creates the node last, so an error found here leaves no half-made
// node behind. A spec with "template" contributes its name, active flag and rect members; its
// other members are not read.
Node* LayoutLibrary::Make(const json& spec, App& app, Node* parent, int depth) {
  if (!spec.is_object()) {
    error_ = "a layout node is not an object";
    return nullptr;
  }
  if (const json* ref = Member(spec, "template")) {
    if (!ref->is_string()) {
      error_ = "\"template\" is not a name";
      return nullptr;
    }
    if (depth >= kMaxTemplateDepth) {
      error_ = "templates nest too deep at " + ref->get<std::string>();
      return nullptr;
    }
    const json* base = Load(ref->get<std::string>());
    if (base == nullptr) return nullptr;
    // A copy, because the overrides below must not leak into the cached template and so into its
    // next use.
    json merged = *base;
    for (const char* key : {"name", "active"})
      if (const json* m = Member(spec, key)) merged[key] = *m;
    if (const json* r = Member(spec, "rect"); r && r->is_object()) {
      // Indexing a JSON string or number by key throws, so a base rect of the wrong type is
      // replaced by an empty object first.
      if (!merged["rect"].is_object()) merged["rect"] = json::object();
      // Merged key by key: a template with pos and size, used with only a new pos, keeps its size.
      for (const auto& [k, v] : r->items()) merged["rect"][k] = v;
    }
    // The base may itself name a template; the next round resolves it with these overrides still
    // on top.
    return Make(merged, app, parent, depth + 1);
  }
  std::string name = Str(spec, "name");
  Node* node = parent ? parent->CreateChild(std::move(name)) : app.CreateObject(std::move(name));
  Fill(*node, spec, depth);
  return node;
}

// Order matters: plain components first, then children, then the components that look up nodes by
// name, which would find nothing before the children exist.
void LayoutLibrary::Fill(Node& node, const json& spec, int depth) {
  if (const json* r = Member(spec, "rect")) ReadRect(node.rect, *r);
  node.SetActive(Bool(spec, "active", true));

  // Stands in when "components" is missing or no object, so the lookups below need no null check.
  // It must outlive comps, which may point at it.
  const json empty = json::object();
  const json* comps = Member(spec, "components");
  if (comps == nullptr || !comps->is_object()) comps = &empty;

  if (const json* c = Member(*comps, "text")) {
    auto* t = node.AddComponent<Text>();
    t->text = Str(*c, "text");
    t->fontSize = Num(*c, "fontSize", t->fontSize);
    t->color = ParseColor(*c, "color", t->color);
    t->alignment = ParseAlign(Str(*c, "alignment", "MiddleCenter"));
    t->bold = Bool(*c, "bold", false);
  }
  if (const json* c = Member(*comps, "image")) {
    auto* i = node.AddComponent<Image>();
    const std::string sprite = Str(*c, "sprite");
    // Without a sprite name the image keeps its default sprite, and Picture is not called.
    if (!sprite.empty()) i->sprite = Picture(sprite);
    i->tint = ParseColor(*c, "tint", i->tint);
    i->SetFillAmount(Num(*c, "fillAmount", 1));
    i->preserveAspect = Bool(*c, "preserveAspect", false);
  }
  if (const json* c = Member(*comps, "button")) {
    node.AddComponent<Button>()->interactable = Bool(*c, "interactable", true);
  }
  if (const json* c = Member(*comps, "input")) {
    auto* f = node.AddComponent<InputField>();
    f->SetTextWithoutNotify(Str(*c, "text"));
    f->placeholder = Str(*c, "placeholder");
    // A negative limit in the file is raised to 0.
    f->characterLimit = std::max(0, Int(*c, "characterLimit", 0));
    f->contentType = ParseContent(Str(*c, "contentType", "standard"));
    f->readOnly = Bool(*c, "readOnly", false);
    f->interactable = Bool(*c, "interactable", true);
  }
  if (const json* c = Member(*comps, "toggle")) {
    auto* t = node.AddComponent<Toggle>();
    t->SetIsOnWithoutNotify(Bool(*c, "isOn", false));
    t->interactable = Bool(*c, "interactable", true);
  }

  // Depth is handed on unchanged: children nested in one file do not count toward the limit, while
  // a template that contains itself as a child still reaches it.
  if (const json* kids = Member(spec, "children"); kids && kids->is_array()) {
    for (const auto& child : *kids) Make(child, node.app(), &node, depth);  // a failure sets error_
  }

  // Parts that point at nodes below are wired once the children exist.
  if (const json* c = Member(*comps, "dropdown")) {
    auto* d = node.AddComponent<Dropdown>();
    // Entries that are not strings are skipped, which moves later ones up: in ["a", 3, "b"], "b"
    // has index 1, and "value" counts in the shortened list.
    if (const json* opts = Member(*c, "options"); opts && opts->is_array())
      for (const auto& o : *opts)
        if (o.is_string()) d->options.push_back(o.get<std::string>());
    if (const std::string caption = Str(*c, "caption"); !caption.empty())
      if (Node* label = node.Find(caption)) d->captionText = label->GetComponent<Text>();
    d->interactable = Bool(*c, "interactable", true);
    d->SetValueWithoutNotify(Int(*c, "value", 0));
  }
  if (const json* c = Member(*comps, "scroll")) {
    auto* s = node.AddComponent<ScrollView>();
    // The name is searched from this node; an empty name leaves content null.
    if (const std::string content = Str(*c, "content"); !content.empty()) s->content = node.Find(content);
    s->vertical = Bool(*c, "vertical", true);
    s->horizontal = Bool(*c, "horizontal", false);
  }
  if (const json* c = Member(*comps, "animator")) {
    std::map<std::string, AnimatorState, std::less<>> states;
    // A state whose definition is no object still exists, with duration 0 and no next:
    // Animator::Update never times it out, so it holds until a trigger moves on.
    if (const json* st = Member(*c, "states"); st && st->is_object())
      for (const auto& [name, def] : st->items())
        states[name] = AnimatorState{Num(def, "duration", 0), Str(def, "next")};
    std::vector<AnimatorTransition> transitions;
    // Array order is priority, as the animator takes the first match. A missing "from" reads as
    // empty, which matches every state.
    if (const json* tr = Member(*c, "transitions"); tr && tr->is_array())
      for (const auto& t : *tr)
        transitions.push_back({Str(t, "trigger"), Str(t, "from"), Str(t, "to")});
    node.AddComponent<Animator>()->Define(std::move(states), std::move(transitions), Str(*c, "initial"));
  }
}

}  // namespace engine::ui

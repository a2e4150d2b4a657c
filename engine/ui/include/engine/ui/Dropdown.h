// A pick-one list with a caption showing the chosen option.
#pragma once

#include <string>
#include <vector>

#include "engine/runtime/Behaviour.h"
#include "engine/ui/Event.h"

namespace engine::ui {

class Text;

class Dropdown : public Component {
 public:
  bool interactable = true;
  std::vector<std::string> options;
  Text* captionText = nullptr;  // optional label kept in step with the value
  Event<int> onValueChanged;

  int value() const { return value_; }
  // Chooses option `v` (clamped into range); listeners run when it changed.
  void SetValue(int v);
  void SetValueWithoutNotify(int v);
  // The chosen option's text ("" without options).
  std::string caption() const;
  void AddOptions(const std::vector<std::string>& more);
  void ClearOptions();
  // Rewrites the caption label from the value.
  void RefreshShownValue();

 private:
  int Clamp(int v) const;
  int value_ = 0;
};

}  // namespace engine::ui

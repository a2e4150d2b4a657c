// A text entry field.
#pragma once

#include <string>
#include <string_view>

#include "engine/runtime/Behaviour.h"
#include "engine/ui/Event.h"

namespace engine::ui {

// What the field accepts from typing. Programmatic SetText is not filtered.
enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric, Name, EmailAddress, Password, Pin };

class InputField : public Component {
 public:
  bool interactable = true;
  bool readOnly = false;       // locked: typing changes nothing
  int characterLimit = 0;      // 0: no limit
  ContentType contentType = ContentType::Standard;
  std::string placeholder;
  Event<const std::string&> onValueChanged;
  Event<const std::string&> onEndEdit;

  const std::string& text() const { return text_; }
  // Sets the text from code; value-changed listeners run when it changed.
  void SetText(std::string text);
  void SetTextWithoutNotify(std::string text) { text_ = std::move(text); }
  // Replaces the text as typing would: refused when locked or not interactable (false),
  // otherwise filtered by the content type, cut at the character limit, listeners run.
  bool Type(std::string_view typed);
  // Leaving the field: end-edit listeners run with the current text.
  void EndEdit() { onEndEdit.Invoke(text_); }

  // The typed text after the content filter and the limit (counted in characters).
  std::string Filter(std::string_view typed) const;

 private:
  std::string text_;
};

}  // namespace engine::ui

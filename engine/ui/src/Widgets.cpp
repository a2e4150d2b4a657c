// Input field filtering and the dropdown's value rules.
#include <algorithm>
#include <cctype>

#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace engine::ui {

namespace {
// Filters what is typed into an input field and keeps a dropdown's chosen index inside its option
// list. Type passes the typed text through Filter, which asks Accepts about each ASCII character,
// and hands the result to SetText, which stores it and raises the change event. The dropdown's
// setters go through Clamp and then redraw the caption; only SetValue tells listeners.
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Keeps a typed character for the content type. `sofar` is what was kept before it.
bool Accepts(ContentType type, unsigned char c, const std::string& sofar) {
  // The rules for '-' and '.' look at what was kept, not at what was typed: "a-5" as an integer
  // gives "-5", and "1-2.5.3" as a decimal gives "12.53".
  switch (type) {
    case ContentType::IntegerNumber:
      return std::isdigit(c) || (c == '-' && sofar.empty());
    case ContentType::DecimalNumber:
      return std::isdigit(c) || (c == '-' && sofar.empty()) ||
             (c == '.' && sofar.find('.') == std::string::npos);
    case ContentType::Pin:
      return std::isdigit(c);
    case ContentType::Alphanumeric:
      return std::isalnum(c);
    case ContentType::Name:
      return c >= 0x80 || std::isalpha(c) || c == ' ' || c == '.' || c == '\'' || c == '-';
    case ContentType::EmailAddress:
      return c > 0x20 && c != 0x7F;
    default:
      return c != '\n' && c != '\r';
  }
}
}  // namespace

std::string InputField::Filter(std::string_view typed) const {
  std::string out;
  int chars = 0;
  for (std::size_t i = 0; i < typed.size();) {
    // Whole UTF-8 sequences, so a limit never cuts a character in half.
    std::size_t len = 1;
    while (i + len < typed.size() && IsContinuation(static_cast<unsigned char>(typed[i + len]))) ++len;
    const auto lead = static_cast<unsigned char>(typed[i]);
    if (lead >= 0x80 ? (contentType == ContentType::Standard || contentType == ContentType::Name ||
                        contentType == ContentType::Password)
                     : Accepts(contentType, lead, out)) {
      // Tested only after a character is accepted, so rejected ones use up none of the limit. A
      // limit of 0 or less means no limit.
      if (characterLimit > 0 && chars >= characterLimit) break;
      out.append(typed.substr(i, len));
      ++chars;
    }
    i += len;
  }
  return out;
}

void InputField::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  onValueChanged.Invoke(text_);
}

bool InputField::Type(std::string_view typed) {
  if (readOnly || !interactable) return false;
  // The filtered text replaces the whole field and is not appended, so `typed` must be the full
  // new content.
  SetText(Filter(typed));
  return true;
}

int Dropdown::Clamp(int v) const {
  // With no options the upper bound would be -1, below the lower one, which std::clamp does not
  // allow.
  if (options.empty()) return 0;
  return std::clamp(v, 0, static_cast<int>(options.size()) - 1);
}

void Dropdown::SetValue(int v) {
  // Clamping comes before the comparison: with three options and value 2, SetValue(9) becomes 2
  // and raises no event.
  v = Clamp(v);
  if (v == value_) return;
  value_ = v;
  RefreshShownValue();
  onValueChanged.Invoke(value_);
}

void Dropdown::SetValueWithoutNotify(int v) {
  value_ = Clamp(v);
  RefreshShownValue();
}

std::string Dropdown::caption() const {
  if (options.empty()) return {};
  return options[static_cast<std::size_t>(Clamp(value_))];
}

void Dropdown::AddOptions(const std::vector<std::string>& more) {
  options.insert(options.end(), more.begin(), more.end());
  RefreshShownValue();
}

void Dropdown::ClearOptions() {
  options.clear();
  value_ = 0;
  RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
  if (captionText != nullptr) captionText->text = caption();
}

}  // namespace engine::ui

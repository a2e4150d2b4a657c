// Service status answers read defensively: a wrong type takes the default.
#include "backend/ServiceStatus.h"

#include <algorithm>

#include "contract/NumberText.h"

namespace backend {

namespace {

// Strips every double quote, inner ones too. An element that isn't a string is taken as its JSON
// text, so the number 7 becomes the text 7.
std::string WithoutQuotes(const nlohmann::json& element) {
  std::string text = element.is_string() ? element.get<std::string>() : element.dump();
  std::erase(text, '"');
  return text;
}

// A number, or a text that reads as one.
bool NumberMember(const nlohmann::json& data, const char* key, float& out) {
  auto it = data.find(key);
  if (it == data.end()) return false;
  if (it->is_number()) {
    out = it->get<float>();
    return true;
  }
  if (it->is_string())
    if (auto n = contract::ParseNumber(it->get<std::string>())) {
      out = static_cast<float>(*n);
      return true;
    }
  // On failure out is untouched; callers must test the result before using it.
  return false;
}

// The pointer looks into the envelope, so it is valid only while the envelope lives and stays
// unchanged.
const nlohmann::json* DataOf(const nlohmann::json& envelope) {
  if (!envelope.is_object()) return nullptr;
  auto it = envelope.find("data");
  return it == envelope.end() ? nullptr : &*it;
}

bool SuccessTrue(const nlohmann::json& envelope) {
  if (!envelope.is_object()) return false;
  auto it = envelope.find("success");
  // Only a JSON boolean counts: the number 1 or the text "true" is not success.
  return it != envelope.end() && it->is_boolean() && it->get<bool>();
}

std::string TextMember(const nlohmann::json& o, const char* key) {
  auto it = o.find(key);
  if (it == o.end() || it->is_null()) return {};
  // A number becomes its JSON text, which drops trailing zeros: 1.10 reads as "1.1".
  return it->is_string() ? it->get<std::string>() : it->dump();
}

}  // namespace

MaintenanceSettings ReadMaintenance(const nlohmann::json& envelope) {
  MaintenanceSettings s;
  const nlohmann::json* data = DataOf(envelope);
  if (data == nullptr || !data->is_object()) return s;
  if (auto it = data->find("bot_profile"); it != data->end() && it->is_array())
    for (const auto& e : *it) s.botProfiles.push_back(WithoutQuotes(e));
  // The pictures above are already taken; only the amounts depend on success. With success true,
  // minwithdraw 25 and no adminCommision, the result is 25 and 0; with success false it stays 10
  // and 0.
  if (SuccessTrue(envelope)) {
    float v = 0;
    if (NumberMember(*data, "minwithdraw", v)) s.minimumWithdrawAmount = v;
    if (NumberMember(*data, "adminCommision", v)) s.adminPercentage = v;
  }
  return s;
}

PublishedVersion ReadVersionList(const nlohmann::json& envelope) {
  PublishedVersion p;
  const nlohmann::json* data = DataOf(envelope);
  if (data == nullptr || !data->is_array() || data->empty()) return p;
  const auto& first = data->front();
  // Set before the element's type is checked: an entry that isn't an object counts as found with
  // empty texts, and VersionUpdateDue then answers false.
  p.found = true;
  if (first.is_object()) {
    p.version = TextMember(first, "versionControle");
    p.link = TextMember(first, "appLink");
  }
  return p;
}

// An empty text means unknown and is never due. "1.0" against "1.0.0" is due, since the texts are
// not parsed into numbers.
bool VersionUpdateDue(const std::string& published, const std::string& installed) {
  return !published.empty() && !installed.empty() && published != installed;
}

}  // namespace backend

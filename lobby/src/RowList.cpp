// Lists of the lobby's panels.
#include "lobby/RowList.h"

#include "core/DataManager.h"
#include "engine/log/DebugLog.h"
#include "lobby/UiBinding.h"

namespace lobby {

// Fetches list data and lays out its rows. A panel shows the waiting text, requests its path,
// passes the envelope to ShowRowsAnswer, and fills rows only if that returns true. On a transport
// error fill is not called, so the waiting text stays.
void FetchRows(const engine::Lifetime& owner, const std::string& path, std::function<void(const nlohmann::json&)> fill) {
  auto* dm = core::DataManager::Instance;
  if (dm == nullptr || !dm->hasBackend()) return;
  dm->backend().Send(core::BackendRequest::Get(path), owner, [fill = std::move(fill)](const core::BackendAnswer& a) {
    if (a.transportError) {
      engine::Log().Line(a.errorText);
      return;
    }
    fill(a.envelope);
  });
}

void ShowRowsWaiting(engine::GameObject* panel, std::string_view message, std::string_view list) {
  SetText(panel, message, "Please Wait...");
  SetActive(panel, list, false);
}

bool ShowRowsAnswer(engine::GameObject* panel, const nlohmann::json& answer, std::string_view message,
                    std::string_view list, const std::string& emptyText) {
  // An array counts as empty here too; only an object with at least one key shows the list.
  if (!answer.is_object() || answer.empty()) {
    SetText(panel, message, emptyText);
    SetActive(panel, list, false);
    return false;
  }
  SetText(panel, message, "");
  SetActive(panel, list, true);
  return true;
}

// shown counts from 1 and gives the row's centre below the top edge: with step 100, rows 1 and 2
// sit at -50 and -150.
void PlaceRow(engine::GameObject* row, int shown, float step) {
  row->rect.anchorMin = row->rect.anchorMax = {0.5f, 1};
  row->rect.anchoredPosition = {0, -step * (static_cast<float>(shown) - 0.5f)};
}

void FitRows(engine::GameObject* content, int shown, float step) {
  if (content != nullptr) content->rect.size.y = step * static_cast<float>(shown);
}

}  // namespace lobby

// The lists of the lobby's panels: one request for the rows, the wait and empty texts, and rows
// hung from the top of the list one under the other.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/runtime/GameObject.h"
#include "engine/runtime/Lifetime.h"

namespace lobby {

// GET `path` with the player's token; the answer's envelope goes to fill unless the owner has gone.
// A transfer failure is logged and changes nothing (the panel keeps its wait text).
void FetchRows(const engine::Lifetime& owner, const std::string& path, std::function<void(const nlohmann::json&)> fill);

// The panel's wait: "Please Wait..." at `message`, the list at `list` hidden.
void ShowRowsWaiting(engine::GameObject* panel, std::string_view message, std::string_view list);

// An answer that is no object or an empty one: `emptyText` at `message`, the list hidden, false.
// Otherwise the message cleared and the list shown, true.
bool ShowRowsAnswer(engine::GameObject* panel, const nlohmann::json& answer, std::string_view message,
                    std::string_view list, const std::string& emptyText);

// Places the shown-th row (from 1) below the top of its list, `step` units a row.
void PlaceRow(engine::GameObject* row, int shown, float step);
// The list's content node as tall as `shown` rows.
void FitRows(engine::GameObject* content, int shown, float step);

}  // namespace lobby

// The lobby's screen helpers and its controller as the social pages reach them.
#pragma once

#include "lobby/LobbyData.h"
#include "lobby/MainMenuManager.h"
#include "lobby/UiBinding.h"

namespace social {

using lobby::ButtonClick;
using lobby::Data;
using lobby::Menu;
using lobby::OnClick;
using lobby::Part;
using lobby::SetActive;
using lobby::SetText;

}  // namespace social

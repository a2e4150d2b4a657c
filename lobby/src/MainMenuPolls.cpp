// The home view's polls: one vote a poll, remembered on the device for the last poll voted.
#include <algorithm>

#include "core/DataManager.h"
#include "engine/log/DebugLog.h"
#include "lobby/LobbyData.h"
#include "lobby/MainMenuManager.h"
#include "lobby/UiBinding.h"
#include "lobby/VoteCompletePanel.h"

namespace lobby {

namespace {

// Fetches the poll list, builds a voting bar for each poll and sends the player's vote. GetPolls
// hands the answer to BuildPolls, which marks a bar as voted from the id kept through DataManager.
// A click then runs PollButtonClick, PollAdd and, once the service has answered, MarkVoted.
// votedItems_ holds the bars that take no further vote, and BuildPolls empties it together with
// the column, so it keeps no pointers to bars being destroyed. As one poll is remembered, an older
// one can read VOTE again after a rebuild until the service answers that it was polled.
constexpr const char* kVotObject = "homeView/votObject";
constexpr const char* kVotColumn = "homeView/votObject/votScorllParent";
// Distance between bars, and also the width each bar adds to the scrolled column.
constexpr float kVotStep = 232;
constexpr engine::ui::Color kVoteColorRed{0.85f, 0.22f, 0.22f, 1};
constexpr engine::ui::Color kVoteColorGreen{0.16f, 0.62f, 0.3f, 1};

// "PolldId" holds ":" and the last poll voted here; split at ":", any part naming the poll counts.
bool VotedHere(const std::string& remembered, const std::string& id) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t at; (at = remembered.find(':', from)) != std::string::npos; from = at + 1)
    parts.push_back(remembered.substr(from, at - from));
  parts.push_back(remembered.substr(from));
  // ":abc" splits into an empty part and "abc", which is compared with the id. Text without a ":"
  // gives a single part and counts as no vote, which covers a device with nothing stored.
  if (parts.size() < 2) return false;
  for (const auto& p : parts)
    if (p == id) return true;
  return false;
}

// The label is the first child of the bar's background, itself the bar's first child. The result
// is null when either is missing, and PollButtonClick then ignores the bar.
engine::GameObject* VoteLabel(engine::GameObject* item) {
  auto* bg = item ? item->GetChild(0) : nullptr;
  return bg ? bg->GetChild(0) : nullptr;
}

}  // namespace

void MainMenuManager::GetPolls() {
  auto* dm = Data();
  if (dm == nullptr || !dm->hasBackend()) return;
  dm->backend().Send(core::BackendRequest::Get("/api/v1/players/pollList"), lifetime(),
                     [this](const core::BackendAnswer& a) {
                       if (a.transportError) {
                         engine::Log().Line(a.errorText);
                         return;
                       }
                       engine::Log().Line("Poll List : ", a.body);
                       BuildPolls(a.data());
                     });
}

void MainMenuManager::BuildPolls(const nlohmann::json& data) {
  auto* root = gameObject();
  auto* column = root->Find(kVotColumn);
  // An answer that is not a list is treated like an empty one: the whole poll view is hidden, and
  // the bars in it are left for the next build to replace.
  if (!data.is_array() || data.empty()) {
    SetActive(root, kVotObject, false);
    return;
  }
  SetActive(root, kVotObject, true);
  if (column == nullptr || def_.layouts == nullptr) return;
  // Counts down from the last child, so a removal cannot shift those still to be visited; testing
  // before the decrement lets the unsigned index stop after 0.
  for (std::size_t i = column->childCount(); i-- > 0;) engine::Destroy(column->GetChild(i));
  // These pointers belong to the bars just destroyed, so the list has to be emptied before new
  // bars are added to it.
  votedItems_.clear();
  const std::string remembered = Data() ? Data()->GetPollData() : std::string();
  int n = 0;
  for (const auto& poll : data) {
    if (!poll.is_object()) continue;
    const std::string id = poll.value("_id", std::string()), picture = poll.value("imageUrl", std::string());
    engine::Log().Line("Image :", n, "--", picture);
    auto* item = def_.layouts->Instantiate("panels/VotBar", column);
    if (item == nullptr) break;
    item->SetName("vot" + std::to_string(n));
    // The first bar sits one step left of the origin: three bars are at -232, 0 and 232.
    item->rect.anchoredPosition = {kVotStep * (static_cast<float>(n) - 1), 0};
    ++n;
    if (auto* img = item->GetComponent<engine::ui::Image>(); img && Data()) Data()->GetImages(picture, img);
    const bool voted = VotedHere(remembered, id);
    SetText(VoteLabel(item), "", voted ? "VOTED" : "VOTE");
    if (voted) votedItems_.push_back(item);
    if (auto* bg = Part<engine::ui::Image>(item->GetChild(0), "")) bg->tint = voted ? kVoteColorGreen : kVoteColorRed;
    // The id is copied into the handler because the click comes long after the parsed answer is
    // gone.
    OnClick(item, "", [this, item, id] { PollButtonClick(item, id); });
  }
  // Sized by the bars built, not the entries received: three bars give 696.
  column->rect.size.x = kVotStep * static_cast<float>(n);
}

void MainMenuManager::PollButtonClick(engine::GameObject* item, const std::string& id) {
  ButtonClick();
  // By the item's state, not its label: the label reads "VOTE" in English only.
  if (item == nullptr || VoteLabel(item) == nullptr || std::find(votedItems_.begin(), votedItems_.end(), item) != votedItems_.end())
    return;
  PollAdd(item, id);
}

void MainMenuManager::PollAdd(engine::GameObject* item, const std::string& id) {
  auto* dm = Data();
  if (dm == nullptr || !dm->hasBackend()) return;
  engine::Log().Line("Id Pass");
  // The bar's own lifetime token travels with the request, since BuildPolls can destroy the bar
  // while the manager lives on.
  dm->backend().Send(core::BackendRequest::Form("/api/v1/players/poll", {{"id", id}}).WithOverlay(), lifetime(),
                     [this, item, id, alive = item->lifetime().Token()](const core::BackendAnswer& a) {
                       // The column may have been built again while the vote was on its way.
                       if (auto live = alive.lock(); !live || !*live) return;
                       if (a.transportError) {
                         engine::Log().Line("Poll Error : ", a.errorText);
                         return;
                       }
                       engine::Log().Line("Poll Text : ", a.body, "---", a.SuccessIsTrue() ? "True" : "False");
                       if (a.SuccessIsTrue()) {
                         // The vote is marked before the thanks panel is opened, so a panel that
                         // fails to open does not lose it.
                         MarkVoted(item, id);
                         auto* panel = OpenPanel("panels/VoteCompletePanel");
                         if (panel == nullptr) return;
                         auto* thanks = panel->AddComponent<VoteCompletePanel>();
                         // Reuses the sprite the bar holds at this moment instead of asking for
                         // the picture again.
                         if (auto* img = item->GetComponent<engine::ui::Image>()) thanks->SetImage(img->sprite);
                         return;
                       }
                       // From here a bar is marked only if the error text matches exactly,
                       // trailing space included; after other errors it can be clicked again.
                       engine::Log().Line("Enter The user");
                       // The service's word for a poll this player voted on already.
                       if (a.error() == "Polled ") MarkVoted(item, id);
                     });
}

void MainMenuManager::MarkVoted(engine::GameObject* item, const std::string& id) {
  SetText(VoteLabel(item), "", "VOTED");
  // Looks first, so that a bar marked twice is still listed once.
  if (std::find(votedItems_.begin(), votedItems_.end(), item) == votedItems_.end()) votedItems_.push_back(item);
  if (auto* bg = Part<engine::ui::Image>(item->GetChild(0), "")) bg->tint = kVoteColorGreen;
  // The leading ":" is required: without it VotedHere would find one part and report no vote.
  if (auto* dm = Data()) dm->SetPollData(":" + id);
}

}  // namespace lobby

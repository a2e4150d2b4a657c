// The top winners and the game ranking.
#include "contract/NumberText.h"
#include "core/DataManager.h"
#include "engine/log/DebugLog.h"
#include "social/LeaderBoardListPanel.h"
#include "social/ProfileRules.h"
#include "social/RankListPanel.h"
#include "LobbyParts.h"

#include <algorithm>
#include <random>

namespace social {

namespace {
// Fills two ranking pages, the top winners and the game ranking, from server lists. Both ask the
// backend when they wake, destroy old rows and build new ones through NewRow, which also grows the
// scroll content. They differ in how they end: the winners page is closed through the menu, while
// the ranking page is only hidden and stays as Instance, so Reopen can show it again with a fresh
// request.
constexpr float kRowStep = 112;

std::string TextMember(const nlohmann::json& o, const char* key) {
  auto it = o.find(key);
  if (it == o.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  return {};
}

// A new row from `templ` under `parent`, placed as row `index` from the top.
engine::GameObject* NewRow(const char* templ, engine::GameObject* parent, std::size_t index) {
  auto* menu = Menu();
  // Without a menu, layouts or parent there is no row; both callers stop their loop on null.
  if (menu == nullptr || menu->def().layouts == nullptr || parent == nullptr) return nullptr;
  auto* row = menu->def().layouts->Instantiate(templ, parent);
  if (row == nullptr) return nullptr;
  row->SetName("row" + std::to_string(index));
  row->rect.anchorMin = row->rect.anchorMax = {0.5f, 1};
  row->rect.pivot = {0.5f, 1};
  // Rows hang down from the top edge, and the parent is resized to fit with each one. Index 2 lies
  // at -224 and makes the content 336 high, so rows have to be added in rising order.
  row->rect.anchoredPosition = {0, -kRowStep * static_cast<float>(index)};
  parent->rect.size.y = kRowStep * static_cast<float>(index + 1);
  return row;
}

void SetChildText(engine::GameObject* row, std::size_t child, const std::string& text) {
  // A missing row or a child position past the end is ignored, so a template with fewer children
  // still works.
  if (row == nullptr || child >= row->childCount()) return;
  if (auto* t = row->GetChild(child)->GetComponent<engine::ui::Text>()) t->text = text;
}

int DeviceRandom(int lo, int hi) {
  // Seeded once, on the first call, and shared by later ones. Both lo and hi can be returned.
  static std::mt19937 engine{std::random_device{}()};
  return std::uniform_int_distribution<int>(lo, hi)(engine);
}
}  // namespace

// --- Top winners ---

void LeaderBoardListPanel::Awake() {
  if (Instance == nullptr) Instance = this;
  OnClick(gameObject(), "BackButtonClick", [this] { BackButtonClick(); });
  OnClick(gameObject(), "RankButtonClick", [this] { RankButtonClick(); });
  GetLeaderBoard();
}

void LeaderBoardListPanel::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void LeaderBoardListPanel::Status(const std::string& text) {
  SetActive(gameObject(), "error", true);
  SetText(gameObject(), "error", text);
}

void LeaderBoardListPanel::GetLeaderBoard() {
  auto* parent = gameObject()->Find("scrollObj/playerDetailsPrefabParent");
  // Old rows go before the request, so the waiting text does not stand over stale entries.
  if (parent != nullptr)
    for (std::size_t i = 0; i < parent->childCount(); ++i) engine::Destroy(parent->GetChild(i));
  Status("Please wait...");
  auto* dm = Data();
  if (dm == nullptr || !dm->hasBackend()) return;
  dm->backend().Send(core::BackendRequest::Get("/api/v1/players/winnertop"), lifetime(),
                     [this, parent](const core::BackendAnswer& a) {
                       if (a.transportError || !a.SuccessIsTrue()) {
                         Status("Error loading data.");
                         return;
                       }
                       // The label is hidden here, but Status switches it on again if the list
                       // turns out to be empty.
                       SetActive(gameObject(), "error", false);
                       const auto& data = a.data();
                       if (!data.is_array() || data.empty()) {
                         Status("No data found.");
                         return;
                       }
                       // Counts rows placed, not entries read, so a skipped entry leaves no gap in
                       // the ranks or positions.
                       std::size_t index = 0;
                       for (const auto& e : data) {
                         if (!e.is_object()) continue;
                         auto* row = NewRow("panels/LeaderRow", parent, index);
                         if (row == nullptr) break;
                         // Texts are set by child position: 0 is the rank, 2 the name and 3 the
                         // amount, while 1 holds the picture. Reordering the template's children
                         // would mix these up.
                         SetChildText(row, 0, std::to_string(index + 1));
                         SetChildText(row, 2, TextMember(e, "firstName"));
                         const auto balance = e.find("balance");
                         double amount = 0;
                         // The balance may arrive as a number or as text; a missing or unreadable
                         // one is shown as zero.
                         if (balance != e.end() && balance->is_number()) amount = balance->get<double>();
                         else if (balance != e.end() && balance->is_string())
                           amount = contract::ParseNumber(balance->get<std::string>()).value_or(0);
                         SetChildText(row, 3, contract::DoubleText(amount));
                         const std::string picture = TextMember(e, "picture");
                         // The image lies three levels down: the row's second child, that one's
                         // first child, and the first child of that.
                         if (!picture.empty() && row->childCount() > 1)
                           if (auto* mask = row->GetChild(1)->GetChild(0); mask && mask->childCount() > 0)
                             Data()->GetImages(picture, mask->GetChild(0)->GetComponent<engine::ui::Image>());
                         ++index;
                       }
                     });
}

void LeaderBoardListPanel::BackButtonClick() {
  ButtonClick();
  if (auto* menu = Menu()) menu->ClosePanel(gameObject());
}

void LeaderBoardListPanel::RankButtonClick() {
  ButtonClick();
  if (auto* menu = Menu()) menu->OpenNamed("RankList", "Ranking");
}

// --- Game ranking ---

void RankListPanel::Awake() {
  if (Instance == nullptr) Instance = this;
  // Taken once, before the request, because filling the rows picks pictures from this list.
  if (auto* dm = Data()) allAvatarImg = dm->avatars;
  OnClick(gameObject(), "BackButtonClick", [this] { BackButtonClick(); });
  SetText(gameObject(), "noPlayerTxt", "Please Wait...");
  SetActive(gameObject(), "scrollObj", false);
  Getnotification();
}

void RankListPanel::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void RankListPanel::Reopen() {
  auto* menu = Menu();
  // BackButtonClick took the page off the menu's screen list, so it is put back, but only if
  // absent, to avoid a double entry.
  if (menu != nullptr && std::find(menu->screenObj.begin(), menu->screenObj.end(), gameObject()) == menu->screenObj.end())
    menu->screenObj.push_back(gameObject());
  gameObject()->SetAsLastSibling();
  gameObject()->SetActive(true);
  SetText(gameObject(), "noPlayerTxt", "Please Wait...");
  SetActive(gameObject(), "scrollObj", false);
  // Awake does not run again for a page that was only hidden, so the request has to be repeated
  // here.
  Getnotification();
}

void RankListPanel::Getnotification() {
  auto* dm = Data();
  if (dm == nullptr || !dm->hasBackend()) return;
  dm->backend().Send(core::BackendRequest::Get("/api/v1/games/leaderboard"), lifetime(), [this](const core::BackendAnswer& a) {
    if (a.transportError) return;
    auto* parent = gameObject()->Find("scrollObj/scrollParent");
    // Rows from an earlier opening are still there after a Reopen and would otherwise lie under
    // the new ones.
    if (parent != nullptr)
      for (std::size_t i = 0; i < parent->childCount(); ++i) engine::Destroy(parent->GetChild(i));
    const auto& data = a.data();
    if (!data.is_array() || data.empty()) {
      SetText(gameObject(), "noPlayerTxt", "No Player avaliable");
      SetActive(gameObject(), "scrollObj", false);
      return;
    }
    SetText(gameObject(), "noPlayerTxt", "");
    SetActive(gameObject(), "scrollObj", true);
    std::size_t index = 0;
    for (const auto& e : data) {
      // Caps the list at kRows, however many entries the server sends.
      if (index == kRows) break;
      auto* row = NewRow("panels/RankBar", parent, index);
      if (row == nullptr) break;
      SetChildText(row, 0, std::to_string(index + 1));
      std::string name;
      // The name sits inside the object stored under _id. An entry without it still takes a row
      // and a rank, with an empty name.
      if (e.is_object())
        if (auto id = e.find("_id"); id != e.end() && id->is_object()) name = TextMember(*id, "firstName");
      // The limit is the name's byte count, which its character count cannot exceed, so nothing is
      // cut and only double quotes are removed.
      SetChildText(row, 1, CutText(name, name.size()));
      if (!allAvatarImg.empty() && row->childCount() > 2)
        if (auto* img = row->GetChild(2)->GetComponent<engine::ui::Image>()) {
          // The avatar is a random pick, not the player's own picture. The upper bound is
          // inclusive, so a supplied random_ must return an index from 0 to size - 1.
          const int pick = random_ ? random_(0, static_cast<int>(allAvatarImg.size()) - 1)
                                   : DeviceRandom(0, static_cast<int>(allAvatarImg.size()) - 1);
          img->sprite = allAvatarImg[static_cast<std::size_t>(pick)];
        }
      ++index;
    }
  });
}

void RankListPanel::BackButtonClick() {
  ButtonClick();
  auto* menu = Menu();
  if (menu != nullptr) {
    // Takes the page off the screen list by hand, since it is hidden here instead of going through
    // ClosePanel.
    std::erase(menu->screenObj, gameObject());
    menu->TopBarDataSet();
  }
  gameObject()->SetActive(false);
}

}  // namespace social

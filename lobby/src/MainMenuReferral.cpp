// The lobby's referral tab: the total earned, the rewards received and the two share buttons.
#include "core/DataManager.h"
#include "engine/log/DebugLog.h"
#include "lobby/LobbyData.h"
#include "lobby/MainMenuManager.h"
#include "lobby/RefferalPanelManager.h"
#include "lobby/RowList.h"
#include "lobby/UiBinding.h"

namespace lobby {

namespace {

// Shows the referral tab, fills its reward list from the service and shares the player's referral
// code. OpenReferalPanel brings up the tab and the total already held by DataManager, then calls
// GetReferralData, which clears the old rows and requests new ones. One message object stands in
// for the list while it loads and when it is empty or the request fails; it is hidden once rows
// can be built. Fields are read with checks on their type, so an incomplete entry gives blank
// texts.
constexpr const char* kReferralTab = "referralObj";
constexpr const char* kReferalMessage = "referralObj/referalObject";
constexpr const char* kReferalList = "referralObj/referalScroll/referalLobbyParent";
constexpr float kReferalRowStep = 110;

// The length is checked before any character is read. Comparing with '0' and '9' also turns away
// the signs and blanks that std::stoi would accept.
bool DigitsAt(const std::string& s, std::size_t from, std::size_t n) {
  if (from + n > s.size()) return false;
  for (std::size_t i = from; i < from + n; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

}  // namespace

// Checks the length first, which makes every fixed position below readable, then the shape and the
// value ranges. Text that fails any check gives nullopt, which the reward list shows as a blank.
std::optional<std::string> ReferralDateText(const std::string& t) {
  // Exactly yyyy-MM-ddTHH:mm:ss.fffZ, written as it stands, without a change of time zone.
  if (t.size() != 24 || !DigitsAt(t, 0, 4) || t[4] != '-' || !DigitsAt(t, 5, 2) || t[7] != '-' || !DigitsAt(t, 8, 2) ||
      t[10] != 'T' || !DigitsAt(t, 11, 2) || t[13] != ':' || !DigitsAt(t, 14, 2) || t[16] != ':' ||
      !DigitsAt(t, 17, 2) || t[19] != '.' || !DigitsAt(t, 20, 3) || t[23] != 'Z')
    return std::nullopt;
  // The shape check has left only digits in these places, so std::stoi cannot throw.
  const int month = std::stoi(t.substr(5, 2)), day = std::stoi(t.substr(8, 2)), hour = std::stoi(t.substr(11, 2)),
            minute = std::stoi(t.substr(14, 2)), second = std::stoi(t.substr(17, 2));
  // Digits alone cannot be negative, so the hour, minute and second need only an upper limit.
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  // Puts the day first and the year last, then takes five characters from position 11: a time part
  // of "T18:05:42.000Z" ends up as "18:05".
  return t.substr(8, 2) + "-" + t.substr(5, 2) + "-" + t.substr(0, 4) + " " + t.substr(11, 5);
}

void MainMenuManager::OpenReferalPanel() {
  AllPanelOff();
  GetReferBanners();
  SetActive(gameObject(), kReferralTab, true);
  if (auto* dm = Data())
    SetText(gameObject(), "referralObj/referTotalRewardEarnTxt", "\xE2\x82\xB9 " + dm->playerData.refrer_amount_total);
  GetReferralData();
}

void MainMenuManager::GetReferralData() {
  auto* root = gameObject();
  auto* list = root->Find(kReferalList);
  // The message may have been hidden by an earlier answer that had rows, so it is switched on
  // before the request goes out.
  SetActive(root, kReferalMessage, true);
  if (list != nullptr)
    for (std::size_t i = list->childCount(); i-- > 0;) engine::Destroy(list->GetChild(i));
  SetText(root, std::string(kReferalMessage) + "/text", "Loading data...");
  auto* dm = Data();
  if (dm == nullptr || !dm->hasBackend()) return;
  dm->backend().Send(core::BackendRequest::Get("/api/v1/players/myrefrer"), lifetime(), [this](const core::BackendAnswer& a) {
    // The objects are looked up again when the answer arrives instead of keeping the pointers from
    // the request.
    auto* root = gameObject();
    const std::string message = std::string(kReferalMessage) + "/text";
    if (a.transportError) {
      engine::Log().Line(a.errorText);
      SetText(root, message, "No Data Available...");
      return;
    }
    engine::Log().Line("Data:", a.body);
    const auto& data = a.data();
    if (!data.is_array() || data.empty()) {
      SetText(root, message, "No Data Available...");
      return;
    }
    SetActive(root, kReferalMessage, false);
    auto* list = root->Find(kReferalList);
    if (list == nullptr || def_.layouts == nullptr) return;
    // Counts the rows built; entries that are not objects are passed over without leaving a gap.
    int shown = 0;
    for (const auto& r : data) {
      if (!r.is_object()) continue;
      auto* row = def_.layouts->Instantiate("panels/referalBox", list);
      if (row == nullptr) break;
      row->SetName("reward" + std::to_string(shown));
      // The name uses the count before the increment and the placing the count after it, so the
      // first row is "reward0" but is placed as number 1.
      PlaceRow(row, ++shown, kReferalRowStep);
      // The default covers a missing key only; a null or plain value still comes through, which is
      // why the helper below tests for an object.
      const nlohmann::json friendOf = r.value("referer_playerId", nlohmann::json::object());
      const auto text = [&](const nlohmann::json& o, const char* key) {
        return o.is_object() && o.contains(key) && o[key].is_string() ? o[key].get<std::string>() : std::string();
      };
      if (auto* frame = row->GetChild(0); frame && frame->GetChild(0) && Data())
        Data()->GetImages(text(friendOf, "picture"), frame->GetChild(0)->GetComponent<engine::ui::Image>());
      if (auto* n = row->GetChild(1)) SetText(n, "", text(friendOf, "firstName"));
      if (auto* n = row->GetChild(2)) SetText(n, "", ReferralDateText(text(r, "createdAt")).value_or(""));
      // The amount may arrive as a string or as a number: "50" and 50 both show as 50, and other
      // types leave only the currency sign.
      const auto& amount = r.value("amount", nlohmann::json());
      if (auto* n = row->GetChild(4))
        SetText(n, "", "\xE2\x82\xB9 " + (amount.is_string() ? amount.get<std::string>() : amount.is_number() ? amount.dump() : ""));
    }
    // The list is fitted to the rows built, so it has to come after the loop.
    FitRows(list, shown, kReferalRowStep);
  });
}

void MainMenuManager::Refer_Whatsapp_ButtonClick() {
  ButtonClick();
  ShareReferral();
}

void MainMenuManager::Refer_ShareVia_ButtonClick() {
  ButtonClick();
  engine::Log().Line("Share!!");
  ShareReferral();
}

// Both share buttons end here and send the same text, built from the link and code DataManager
// holds at the time of the click.
void MainMenuManager::ShareReferral() {
  auto* dm = Data();
  if (dm == nullptr || def_.os == nullptr) return;
  // A desktop's share puts the text on the clipboard.
  def_.os->ShareText("Download Latest Quellix Vantrelo apk from Link Here : \n\n" + dm->appLink +
                     " \n\nUse this referral code :" + dm->playerData.refer_code);
}

void MainMenuManager::Generate_Reffer() {
  if (auto* panel = OpenPanel("panels/RefferalPanel")) panel->AddComponent<RefferalPanelManager>();
}

}  // namespace lobby

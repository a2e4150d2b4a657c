// The notice list.
#include "social/NotificationListPanel.h"

#include "core/DataManager.h"
#include "engine/log/DebugLog.h"
#include "social/NotiBarManage.h"
#include "social/ProfileRules.h"
#include "LobbyParts.h"

namespace social {

namespace {
// Fetches the player's notices and builds one bar for each usable entry in a scroll list. Awake
// starts the request, Build replaces the bars and sets the empty text, clear button and red dot,
// and SizeMaintain stacks the bars by their open or closed height. notiBarManages is the shared
// record of the bars: NotiBarManage walks it to close the others and calls SizeMaintain after each
// change. Clearing goes through the server and then fetches again.
constexpr const char* kParent = "scrollObj/scrollParent";
constexpr const char* kRedDot = "header/Top_Notification_ButtonClick/notificationRedDot";
constexpr float kBarHeight = 150, kMoreHeight = 210, kGap = 12;
constexpr std::size_t kTitleLimit = 65, kMessageLimit = 110;

void RedDot(bool on) {
  if (auto* menu = Menu()) SetActive(menu->gameObject(), kRedDot, on);
}

// A missing key and a value that is not a string both give empty text, so callers need only test
// for empty. The argument must be an object, which Build checks first.
std::string Member(const nlohmann::json& o, const char* key) {
  auto it = o.find(key);
  return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}
}  // namespace

void NotificationListPanel::Awake() {
  if (Instance == nullptr) Instance = this;
  OnClick(gameObject(), "BackButtonClick", [this] { BackButtonClick(); });
  OnClick(gameObject(), "clearBtn", [this] { Cleat_Notification_Button(); });
  // Hidden until Build has seen at least one notice.
  SetActive(gameObject(), "clearBtn", false);
  Getnotification();
}

void NotificationListPanel::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void NotificationListPanel::Getnotification() {
  auto* dm = Data();
  if (dm == nullptr || !dm->hasBackend()) return;
  dm->backend().Send(core::BackendRequest::Get("/api/v1/notifications/player"), lifetime(),
                     [this](const core::BackendAnswer& a) {
                       if (a.transportError) return;
                       // Parsing without exceptions turns a malformed body into a discarded value,
                       // which the array test below rejects, leaving the screen as it was.
                       const auto notices = nlohmann::json::parse(a.body, nullptr, false);
                       if (!notices.is_array()) return;
                       Build(notices);
                     });
}

void NotificationListPanel::Build(const nlohmann::json& notices) {
  auto* root = gameObject();
  if (notices.empty()) {
    SetText(root, "noNotificationText", "No Notifications avaliable");
    RedDot(false);
    SetActive(root, "scrollObj", false);
    SetActive(root, "clearBtn", false);
  } else {
    SetText(root, "noNotificationText", "");
    SetActive(root, "scrollObj", true);
    SetActive(root, "clearBtn", true);
    RedDot(true);
  }
  // Old bars go even when the new list is empty, so that none stay recorded behind the hidden
  // scroll area.
  ClearBars();
  auto* parent = root->Find(kParent);
  auto* menu = Menu();
  auto* dm = Data();
  if (parent == nullptr || menu == nullptr || menu->def().layouts == nullptr) return;
  // Image paths are joined to the configured file store, or to the DataManager's url when none is
  // configured.
  const std::string base = (def_.fileStoreBase.empty() && dm ? dm->url : def_.fileStoreBase) + "/api/v1/files/";
  for (const auto& n : notices) {
    if (!n.is_object()) continue;
    auto* bar = menu->def().layouts->Instantiate("panels/NotiBar", parent);
    if (bar == nullptr) break;
    bar->SetName("bar" + std::to_string(notiBarManages.size()));
    // Anchor and pivot sit at the top centre, so SizeMaintain can place a bar by a negative y
    // alone.
    bar->rect.anchorMin = bar->rect.anchorMax = {0.5f, 1};
    bar->rect.pivot = {0.5f, 1};
    auto* manage = bar->AddComponent<NotiBarManage>();
    manage->url = Member(n, "url");
    notiBarManages.push_back(manage);
    SetText(bar, "titleTxt", CutText(Member(n, "title"), kTitleLimit));
    SetText(bar, "middleTitleTxt", CutText(Member(n, "message"), kMessageLimit));
    SetActive(bar, "moreObj/OpenLinkButtonClick", !manage->url.empty());
    // The handlers get their own copy of the link instead of reading it from the bar.
    const std::string link = manage->url;
    OnClick(bar, "", [this, link] { NotificationsButtonClick(link); });
    OnClick(bar, "moreObj/OpenLinkButtonClick", [this, link] { NotificationsButtonClick(link); });
    const std::string image = Member(n, "imageUrl");
    if (dm != nullptr && !image.empty()) {
      // The same picture is requested twice: for the bar's first child and for the large view in
      // the detail part.
      if (bar->childCount() > 0) dm->GetImages(base + image, bar->GetChild(0)->GetComponent<engine::ui::Image>());
      dm->GetImages(base + image, lobby::Part<engine::ui::Image>(bar, "moreObj/bigPicture"));
    }
  }
  SizeMaintain();
}

void NotificationListPanel::ClearBars() {
  // The pointers are dropped before the objects are destroyed, so SizeMaintain cannot reach a
  // dying bar.
  notiBarManages.clear();
  // Counting up relies on Destroy leaving the child list unchanged during the loop; immediate
  // removal would make it skip children.
  if (auto* parent = gameObject()->Find(kParent))
    for (std::size_t i = 0; i < parent->childCount(); ++i) engine::Destroy(parent->GetChild(i));
}

void NotificationListPanel::SizeMaintain() {
  float y = 0;
  for (auto* bar : notiBarManages) {
    // A closed bar is 150 high and an open one 360. With three bars and the second open, the tops
    // lie at 0, -162 and -534, and y ends at 696, including the gap after the last bar.
    const float h = kBarHeight + (bar->expanded() ? kMoreHeight : 0);
    bar->gameObject()->rect.size.y = h;
    bar->gameObject()->rect.anchoredPosition = {0, -y};
    y += h + kGap;
  }
  // NotiBarManage switches this off while a bar opens, so the content height changes only in its
  // delayed second pass.
  if (!autoHeight) return;
  if (auto* parent = gameObject()->Find(kParent)) parent->rect.size.y = y;
}

void NotificationListPanel::NotificationsButtonClick(const std::string& link) {
  ButtonClick();
  if (link.empty()) return;
  auto* menu = Menu();
  // The system opener refuses anything but web, mail, phone, payment and store addresses.
  if (menu != nullptr && menu->def().os != nullptr) menu->def().os->OpenAddress(link);
}

void NotificationListPanel::Cleat_Notification_Button() {
  ButtonClick();
  auto* dm = Data();
  if (dm == nullptr || !dm->hasBackend()) return;
  dm->backend().Send(core::BackendRequest::Form("/api/v1/players/notification/clearall", {}), lifetime(),
                     [this](const core::BackendAnswer& a) {
                       if (a.transportError) {
                         engine::Log().Line("Notification Clear Error : ", a.errorText);
                         return;
                       }
                       if (!a.SuccessIsTrue()) return;
                       ClearBars();
                       // Asking again lets the server's answer decide the empty text, red dot and
                       // clear button.
                       Getnotification();
                     });
}

void NotificationListPanel::BackButtonClick() {
  ButtonClick();
  if (auto* menu = Menu()) menu->ClosePanel(gameObject());
}

}  // namespace social

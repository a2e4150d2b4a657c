// The banner rows: the home row that moves on by itself and pages with two arrows, and the
// referral tab's row; a tapped banner opens its link.
#include <cctype>
#include <string_view>

#include "core/DataManager.h"
#include "core/LocalizedText.h"
#include "engine/log/DebugLog.h"
#include "engine/ui/Tween.h"
#include "lobby/LobbyData.h"
#include "lobby/MainMenuManager.h"
#include "lobby/ProcessDeepLinkMngr.h"
#include "lobby/UiBinding.h"

namespace lobby {

namespace {

constexpr const char* kHomeRow = "homeView/bannerWindow/bannerParent";
constexpr const char* kHomeLeft = "homeView/bannerhomeLeftBtn";
constexpr const char* kHomeRight = "homeView/bannerhomeRightBtn";
constexpr const char* kReferRow = "referralObj/bannerReferWindow/bannerReferParent";
constexpr const char* kNoBanner = "No Banner Available...";

std::string WithoutQuotes(std::string s) {
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  return s;
}

bool StartsWithScheme(std::string_view url, std::string_view scheme) {
  if (url.size() <= scheme.size() || url[scheme.size()] != ':') return false;
  for (std::size_t i = 0; i < scheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
  return true;
}

// The row's message (its first child) shown in the player's language, or hidden.
void ShowRowMessage(engine::GameObject* row, bool shown, const char* text) {
  if (row == nullptr || row->GetChild(0) == nullptr) return;
  row->GetChild(0)->SetActive(shown);
  if (auto* label = shown ? row->GetChild(0)->Find("text") : nullptr) core::SetLocalizedText(*label, text);
}

// Row state before a (re)build: the message shown with `text`, every banner gone.
void ResetRow(engine::GameObject* row, const char* text) {
  if (row == nullptr) return;
  for (std::size_t i = row->childCount(); i-- > 1;) engine::Destroy(row->GetChild(i));
  ShowRowMessage(row, true, text);
}

void SetInteractable(engine::GameObject* root, const char* path, bool on) {
  if (auto* b = Part<engine::ui::Button>(root, path)) b->interactable = on;
}

}  // namespace

void MainMenuManager::GetBanners() {
  auto* root = gameObject();
  auto* row = root->Find(kHomeRow);
  ResetRow(row, "Load Banner...");
  auto* dm = Data();
  if (dm == nullptr || !dm->hasBackend()) return;
  dm->backend().Send(core::BackendRequest::Get("/api/v1/players/banners"), lifetime(), [this](const core::BackendAnswer& a) {
    if (a.transportError) {
      engine::Log().Line(a.errorText);
      BuildHomeBanners(nlohmann::json(), false);
      return;
    }
    BuildHomeBanners(a.data(), true);
  });
}

int MainMenuManager::BuildBannerRow(engine::GameObject* row, const nlohmann::json& data, const char* location) {
  int made = 0;
  if (row == nullptr || def_.layouts == nullptr || !data.is_array()) return made;
  for (const auto& banner : data) {
    if (!banner.is_object() || banner.value("status", std::string()) != "active" ||
        banner.value("location", std::string()) != location)
      continue;
    auto* box = def_.layouts->Instantiate("panels/BannerBox", row);
    if (box == nullptr) break;
    box->SetName("banner" + std::to_string(made));
    box->rect.anchoredPosition = {kBannerPitch * static_cast<float>(made), 0};
    const std::string url = banner.value("url", std::string());
    engine::Log().Line("URL Check : ", url);
    OnClick(box, "", [this, url] { BannerClick(url); });
    if (auto* img = box->GetComponent<engine::ui::Image>(); img && Data())
      Data()->GetImages(WithoutQuotes(banner.value("imageUrl", std::string())), img);
    ++made;
  }
  row->rect.size.x = kBannerPitch * static_cast<float>(made > 0 ? made : 1);
  return made;
}

void MainMenuManager::BuildHomeBanners(const nlohmann::json& data, bool answered) {
  auto* root = gameObject();
  auto* row = root->Find(kHomeRow);
  if (row == nullptr) return;
  // Built again from the row's own place: a reload in the middle of a move starts the row over
  // at its first banner instead of from wherever the move had taken it.
  if (!homeRowOrigin_) homeRowOrigin_ = row->rect.anchoredPosition;
  engine::ui::Tweens(app()).Kill(row);
  row->rect.anchoredPosition = *homeRowOrigin_;
  cntMoveBanner = 0;
  totalHomeBannerCnt = 0;
  SetInteractable(root, kHomeLeft, false);
  SetInteractable(root, kHomeRight, false);
  if (answered) {
    if (!data.is_array() || data.empty()) {
      ShowRowMessage(row, true, kNoBanner);
    } else {
      ShowRowMessage(row, false, "");
      totalHomeBannerCnt = BuildBannerRow(row, data, "HOME");
      if (totalHomeBannerCnt > 1) SetInteractable(root, kHomeRight, true);
      if (totalHomeBannerCnt == 0) ShowRowMessage(row, true, kNoBanner);
    }
  }
  banner_Home_StartPosX = row->rect.anchoredPosition.x;
  banner_Home_StartPosY = row->rect.anchoredPosition.y;
  GenerateAutoMove_HomeBanner(totalHomeBannerCnt);
}

void MainMenuManager::GenerateAutoMove_HomeBanner(int n) {
  // One cycle at a time: the banners of a new answer replace the old cycle with theirs.
  StopCoroutine(homeBannerCycle_);
  homeBannerCycle_ = StartCoroutine(MoveAutoScreenHomeBanner(n));
}

engine::Routine MainMenuManager::MoveAutoScreenHomeBanner(int n) {
  auto* row = gameObject()->Find(kHomeRow);
  if (row == nullptr || n <= 1) co_return;
  auto& tweens = engine::ui::Tweens(app());
  const engine::Vec2 start{banner_Home_StartPosX, banner_Home_StartPosY};
  tweens.LocalMove(row, start, 1.0);
  for (;;) {
    co_await engine::WaitSeconds{5.0};
    // Each banner stays 4 s from the start of its move; after the last one the row jumps back.
    for (int step = 1; step < n; ++step) {
      tweens.LocalMove(row, {start.x - kBannerPitch * static_cast<float>(step), start.y}, 1.0);
      co_await engine::WaitSeconds{4.0};
    }
    tweens.Kill(row);
    row->rect.anchoredPosition = start;
  }
}

void MainMenuManager::HomeBannerArrows() {
  auto* root = gameObject();
  SetInteractable(root, kHomeLeft, cntMoveBanner != 0);
  SetInteractable(root, kHomeRight, cntMoveBanner + 1 < totalHomeBannerCnt);
  auto* row = root->Find(kHomeRow);
  if (row == nullptr) return;
  // The tap wins over a move of the row's own cycle that is still under way.
  engine::ui::Tweens(app()).Kill(row);
  engine::ui::Tweens(app()).LocalMove(
        row, {banner_Home_StartPosX - kBannerPitch * static_cast<float>(cntMoveBanner), banner_Home_StartPosY}, scrollSpeed1);
}

void MainMenuManager::Home_Banner_Right_ButtonClick() {
  ButtonClick();
  if (cntMoveBanner + 1 >= totalHomeBannerCnt) return;
  ++cntMoveBanner;
  engine::Log().Line("Right Cnt Move  : ", cntMoveBanner);
  HomeBannerArrows();
}

void MainMenuManager::Home_Banner_Left_ButtonClick() {
  ButtonClick();
  if (cntMoveBanner <= 0) return;
  --cntMoveBanner;
  engine::Log().Line("Left Cnt Move  : ", cntMoveBanner);
  HomeBannerArrows();
}

void MainMenuManager::GetReferBanners() {
  auto* row = gameObject()->Find(kReferRow);
  ResetRow(row, "Load Banner...");
  auto* dm = Data();
  if (dm == nullptr || !dm->hasBackend()) return;
  dm->backend().Send(core::BackendRequest::Get("/api/v1/players/banners"), lifetime(), [this](const core::BackendAnswer& a) {
    if (a.transportError) {
      engine::Log().Line(a.errorText);
      return;
    }
    engine::Log().Line("Banner : ", a.body);
    BuildReferBanners(a.data());
  });
}

void MainMenuManager::BuildReferBanners(const nlohmann::json& data) {
  auto* row = gameObject()->Find(kReferRow);
  if (row == nullptr) return;
  gnerateBannerAccountCnt = 0;
  if (!data.is_array() || data.empty()) {
    ShowRowMessage(row, true, kNoBanner);
  } else {
    ShowRowMessage(row, false, "");
    gnerateBannerAccountCnt = BuildBannerRow(row, data, "GAME");
    if (gnerateBannerAccountCnt == 0) ShowRowMessage(row, true, kNoBanner);
  }
  banner_Acc_StartPosX = row->rect.anchoredPosition.x;
  banner_Acc_StartPosY = row->rect.anchoredPosition.y;
}

void MainMenuManager::BannerClick(const std::string& url) {
  engine::Log().Line("Banner URL : ", url);
  if (url.empty()) return;
  // Our own links open their screen here; only web pages go to the browser. A banner comes from
  // the service, and its link must not reach local files or other handlers of the desktop.
  if (StartsWithScheme(url, kLinkScheme)) {
    if (auto* links = ProcessDeepLinkMngr::Instance) links->onDeepLinkActivated(url);
    return;
  }
  if (!StartsWithScheme(url, "http") && !StartsWithScheme(url, "https")) {
    engine::Log().Line("Banner link refused: not a web address");
    return;
  }
  if (def_.os != nullptr) def_.os->OpenAddress(url);
}

}  // namespace lobby

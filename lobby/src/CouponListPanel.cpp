// The coupon list.
#include "lobby/CouponListPanel.h"

#include <algorithm>

#include "contract/NumberText.h"
#include "engine/log/DebugLog.h"
#include "lobby/CashFreeManage.h"
#include "lobby/LobbyData.h"
#include "lobby/RowList.h"
#include "lobby/TransactionListStore.h"
#include "lobby/UiBinding.h"

namespace lobby {

namespace {
// Builds the list of offers from the coupons the menu already holds, without a request of its own.
// Awake prepares the panel and calls GetCoupns, which creates one row per coupon open to all and
// marks the one whose id CashFreeManage holds as applied. Clicking a row's copy node puts the
// coupon's name on the clipboard and shows a short notice.
constexpr const char* kCouponRows = "scrollObj/scrollParent";
// PlaceRow and FitRows must get the same step, or the content would not match the rows placed in
// it.
constexpr float kCouponRowStep = 170;
}  // namespace

void CouponListPanel::Awake() {
  OnClick(gameObject(), "BackButtonClick", [this] { BackButtonClick(); });
  SetActive(gameObject(), "messageObj", false);
  // The search keeps this panel from being listed twice in screenObj.
  if (auto* menu = Menu(); menu && std::find(menu->screenObj.begin(), menu->screenObj.end(), gameObject()) == menu->screenObj.end())
    menu->screenObj.push_back(gameObject());
  ShowRowsWaiting(gameObject(), "noCouponText", "scrollObj");
  // GetCoupns only appends to applyObjs, so it has to start empty.
  applyObjs.clear();
  GetCoupns();
}

void CouponListPanel::GetCoupns() {
  auto* root = gameObject();
  auto* menu = Menu();
  if (menu == nullptr || menu->couponDatas.empty()) {
    SetText(root, "noCouponText", "No Offers avaliable");
    return;
  }
  SetText(root, "noCouponText", "");
  SetActive(root, "scrollObj", true);
  auto* content = root->Find(kCouponRows);
  const std::string applied = CashFreeManage::Instance ? CashFreeManage::Instance->couponId : std::string();
  int shown = 0;
  for (const auto& c : menu->couponDatas) {
    // A skipped coupon does not advance shown, so the rows stay without gaps.
    if (!c.showToAll || content == nullptr || layouts_ == nullptr) continue;
    auto* row = layouts_->Instantiate("panels/couponBar", content);
    if (row == nullptr) break;
    row->SetName("coupon" + std::to_string(shown));
    // The name uses the count before the increment and the position the count after it: the first
    // row is coupon0, placed as 1.
    PlaceRow(row, ++shown, kCouponRowStep);
    auto text = [row](std::size_t child, const std::string& t, const std::vector<std::string>& figures = {}) {
      if (auto* n = row->GetChild(child)) SetText(n, "", t, figures);
    };
    const std::string name = StripQuotes(c.name);
    text(1, name);
    text(2, "Bonus : \xE2\x82\xB9{0}", {contract::FloatText(c.couponAmount)});
    text(3, "If amount between(\xE2\x82\xB9{0}-\xE2\x82\xB9{1}).", {contract::FloatText(c.minAmount), contract::FloatText(c.maxAmount)});
    if (auto* pic = row->GetChild(0) ? row->GetChild(0)->GetComponent<engine::ui::Image>() : nullptr; pic && Data()) {
      engine::Log().Line("URL : ", c.imageUrl);
      Data()->GetImages(c.imageUrl, pic);
    }
    if (auto* mark = row->GetChild(4)) {
      // Without the empty check, a coupon lacking an id would be marked when nothing is applied.
      mark->SetActive(!applied.empty() && applied == c.id);
      applyObjs.push_back(mark);
    }
    // The name is captured by value because the click comes long after this loop has ended.
    if (auto* copy = row->GetChild(6)) OnClick(copy, "", [this, name] { CopounClick(name); });
  }
  FitRows(content, shown, kCouponRowStep);
}

void CouponListPanel::CopounClick(const std::string& name) {
  ButtonClick();
  auto* menu = Menu();
  if (menu && menu->def().os) menu->def().os->SetClipboardText(name);
  SetActive(gameObject(), "messageObj", true);
  // Dropping the pending hide gives each copy its full 2.5 seconds: a second click at 2 s hides
  // the notice at 4.5 s, not at 2.5 s.
  CancelInvoke("HideCopied");
  Invoke("HideCopied", 2.5, [this] { SetActive(gameObject(), "messageObj", false); });
}

void CouponListPanel::BackButtonClick() {
  ButtonClick();
  CloseLobbyPanel(gameObject());
}

}  // namespace lobby

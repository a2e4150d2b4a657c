// One notice bar.
#include "social/NotiBarManage.h"

#include "lobby/UiBinding.h"
#include "social/NotificationListPanel.h"

namespace social {

// Opens and closes the detail part of one notice bar. Whether a bar is open is read from moreObj's
// active flag, with no second copy kept. Opening one bar closes the others through the list panel,
// which then places them all again.
void NotiBarManage::Awake() {
  titleTxt = gameObject()->Find("titleTxt");
  middleTitleTxt = gameObject()->Find("middleTitleTxt");
  moreObj = gameObject()->Find("moreObj");
  lobby::OnClick(gameObject(), "MoreButtonClick", [this] {
    if (expanded()) {
      lobby::ButtonClick();
      Hide();
      if (auto* list = NotificationListPanel::Instance) list->SizeMaintain();
      return;
    }
    MoreButtonClick();
  });
  lobby::OnClick(gameObject(), "moreObj/HideButtonClick", [this] {
    lobby::ButtonClick();
    Hide();
    if (auto* list = NotificationListPanel::Instance) list->SizeMaintain();
  });
}

bool NotiBarManage::expanded() const { return moreObj != nullptr && moreObj->activeSelf(); }

void NotiBarManage::Hide() {
  if (moreObj) moreObj->SetActive(false);
}

void NotiBarManage::HideButtonClick(NotiBarManage* keep) {
  auto* list = NotificationListPanel::Instance;
  if (list == nullptr) return;
  for (auto* bar : list->notiBarManages)
    if (bar != keep) bar->Hide();
}

void NotiBarManage::MoreButtonClick() {
  lobby::ButtonClick();
  if (moreObj) moreObj->SetActive(true);
  auto* list = NotificationListPanel::Instance;
  if (list == nullptr) return;
  // With autoHeight off, the first SizeMaintain moves the bars but leaves the scroll content's
  // height; the delayed call sets it. The others are hidden before that first pass, because it
  // reads expanded().
  list->autoHeight = false;
  HideButtonClick(this);
  list->SizeMaintain();
  list->Invoke("SizeMaintain", NotificationListPanel::kSizeMaintainDelay, [list] {
    list->autoHeight = true;
    list->SizeMaintain();
  });
}

}  // namespace social

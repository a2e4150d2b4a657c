// The deposit coupons on offer ("Offers"), each with a button that copies its code.
#pragma once

#include <vector>

#include "engine/runtime/Behaviour.h"
#include "engine/ui/Layout.h"

namespace lobby {

class CouponListPanel : public engine::Behaviour {
 public:
  explicit CouponListPanel(engine::ui::LayoutLibrary* layouts) : layouts_(layouts) {}

  float amount = 0;  // the deposit amount typed where the list was opened
  std::vector<engine::GameObject*> applyObjs;

  // Joins the overlay list and builds the rows from the lobby's catalogue.
  void Awake() override;
  // "No Offers avaliable" without coupons; otherwise a row for each coupon shown to all.
  void GetCoupns();
  // Copies the code to the clipboard and shows the notice for 2.5 s.
  void CopounClick(const std::string& name);
  void BackButtonClick();

 private:
  engine::ui::LayoutLibrary* layouts_;
};

}  // namespace lobby

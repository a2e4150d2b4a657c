// The withdrawal list: the player's withdrawals with their dates, amounts, notes and states.
#pragma once

#include <vector>

#include "engine/runtime/Behaviour.h"
#include "engine/ui/Layout.h"
#include "lobby/TransactionListStore.h"

namespace lobby {

class WithdrawListPanel : public engine::Behaviour {
 public:
  static inline WithdrawListPanel* Instance = nullptr;
  static constexpr float kRowStep = 110;

  // layouts makes the rows ("panels/WithdrawRow"); it must outlive the panel.
  explicit WithdrawListPanel(engine::ui::LayoutLibrary* layouts) : layouts_(layouts) {}

  std::vector<TransactionListStore> transactionListStores;

  // Wires Back, empties the list, shows "Please Wait..." and fetches.
  void Awake() override;
  void OnDestroy() override;
  void GetTran();
  void BackButtonClick();
  // The fetch answer (its envelope).
  void Fill(const nlohmann::json& answer);

 private:
  engine::ui::LayoutLibrary* layouts_;
};

}  // namespace lobby

// The transaction history: every wallet movement the service reports, with four filter tabs.
#pragma once

#include <vector>

#include "engine/runtime/Behaviour.h"
#include "engine/ui/Layout.h"
#include "lobby/TransactionListStore.h"

namespace lobby {

class TransactionsPanel : public engine::Behaviour {
 public:
  static inline TransactionsPanel* Instance = nullptr;

  struct Row {
    bool isDebit = false, isCredit = false, isWithDraw = false;
    engine::GameObject* row = nullptr;
  };

  // layouts makes the rows ("panels/tranbar"); it must outlive the panel.
  explicit TransactionsPanel(engine::ui::LayoutLibrary* layouts) : layouts_(layouts) {}

  std::vector<TransactionListStore> transactionListStores;
  std::vector<Row> rows;
  static constexpr float kRowStep = 130;

  // Wires the controls, empties both lists, shows "Please Wait..." and fetches.
  void Awake() override;
  void OnDestroy() override;

  // GET the list; the answer builds the rows and shows the "all" tab.
  void GetTrans();
  void GetTran() { GetTrans(); }
  // Click sound, then RefreshList(tab): 1 all, 2 credits, 3 debits, 4 withdrawals.
  void AllButtonClick(int tab);
  void RefreshList(int tab);
  void BackButtonClick();
  // The fetch answer (its envelope): the message, the rows, then the "all" tab.
  void Fill(const nlohmann::json& answer);

 private:
  void AddRow(const TransactionListStore& e, int position);

  engine::ui::LayoutLibrary* layouts_;
};

}  // namespace lobby

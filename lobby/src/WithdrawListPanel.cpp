// The withdrawal list.
#include "lobby/WithdrawListPanel.h"

#include "core/DataManager.h"
#include "engine/log/DebugLog.h"
#include "lobby/MainMenuManager.h"
#include "lobby/RowList.h"
#include "lobby/UiBinding.h"

namespace lobby {

namespace {
// Fills a scrolling list with the player's withdrawals. Awake empties the store and shows the
// waiting state before GetTran starts the fetch, and Fill handles the answer. Fill keeps every
// parsed transaction but builds rows for withdrawals alone.
constexpr const char* kListContent = "scrollObj/content";
}

void WithdrawListPanel::Awake() {
  Instance = this;
  OnClick(gameObject(), "BackButtonClick", [this] { BackButtonClick(); });
  transactionListStores.clear();
  ShowRowsWaiting(gameObject(), "messageTxt", "scrollObj");
  GetTran();
}

void WithdrawListPanel::OnDestroy() {
  // Another panel may have claimed Instance since, and its pointer must stay.
  if (Instance == this) Instance = nullptr;
}

void WithdrawListPanel::GetTran() {
  FetchRows(lifetime(), kPlayerTransactionsPath, [this](const nlohmann::json& answer) { Fill(answer); });
}

void WithdrawListPanel::Fill(const nlohmann::json& answer) {
  auto* root = gameObject();
  if (!ShowRowsAnswer(root, answer, "messageTxt", "scrollObj", "No Tickets avaliable")) return;
  auto* content = root->Find(kListContent);
  int shown = 0;
  for (const auto& e : ParseTransactionAnswer(answer)) {
    transactionListStores.push_back(e);
    if (e.logType != "withdraw" || content == nullptr || layouts_ == nullptr) continue;
    auto* row = layouts_->Instantiate("panels/WithdrawRow", content);
    if (row == nullptr) continue;
    // Counts built rows, not transactions: if only the second and fourth entries are withdrawals,
    // they become row1 and row2, and PlaceRow leaves no gap.
    row->SetName("row" + std::to_string(++shown));
    PlaceRow(row, shown, kRowStep);
    SetText(row, "date", ShortDateText(e.createdAt));
    // The escaped bytes are the rupee sign in UTF-8.
    SetText(row, "amount", "\xE2\x82\xB9" + StripQuotes(e.amount));
    SetText(row, "note", StripQuotes(e.note));
    SetText(row, "status", StripQuotes(e.paymentStatus));
  }
  FitRows(content, shown, kRowStep);
}

void WithdrawListPanel::BackButtonClick() {
  ButtonClick();
  CloseLobbyPanel(gameObject());
}

}  // namespace lobby

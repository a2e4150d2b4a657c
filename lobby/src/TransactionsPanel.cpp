// The transaction history panel.
#include "lobby/TransactionsPanel.h"

#include "contract/NumberText.h"
#include "core/DataManager.h"
#include "engine/log/DebugLog.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "lobby/MainMenuManager.h"
#include "lobby/RowList.h"
#include "lobby/UiBinding.h"

namespace lobby {

namespace {
// Fetches the player's transactions, makes a row for each one that is to be shown, and filters the
// rows by four tabs. Awake sends the request; Fill calls AddRow for each entry and then
// RefreshList(1). AddRow fills a row but does not place it: position, number and visibility come
// from RefreshList, which runs again on each tab press and needs no new request.
constexpr const char* kContent = "scrollObj/content";
const engine::ui::Color kGreen{0, 1, 0, 1}, kRed{1, 0, 0, 1};

// Gives null for a missing child as well as for one without a Text, so callers need a single test.
engine::ui::Text* ChildText(engine::GameObject* row, std::size_t i) {
  auto* c = row->GetChild(i);
  return c ? c->GetComponent<engine::ui::Text>() : nullptr;
}
}  // namespace

void TransactionsPanel::Awake() {
  Instance = this;
  auto* root = gameObject();
  // tab is captured by value, so each button keeps its own number, 1 to 4.
  for (int tab = 1; tab <= 4; ++tab)
    OnClick(root, "filterLineObj/AllButtonClick" + std::to_string(tab), [this, tab] { AllButtonClick(tab); });
  OnClick(root, "BackButtonClick", [this] { BackButtonClick(); });
  transactionListStores.clear();
  rows.clear();
  ShowRowsWaiting(root, "messageTxt", "scrollObj");
  GetTrans();
}

void TransactionsPanel::OnDestroy() {
  // A newer panel may have taken over Instance in Awake; its pointer must survive the end of this
  // one.
  if (Instance == this) Instance = nullptr;
}

void TransactionsPanel::GetTrans() {
  FetchRows(lifetime(), kPlayerTransactionsPath, [this](const nlohmann::json& answer) { Fill(answer); });
}

void TransactionsPanel::Fill(const nlohmann::json& answer) {
  if (!ShowRowsAnswer(gameObject(), answer, "messageTxt", "scrollObj", "No Tickets avaliable")) return;
  int position = 0;
  // The position advances for entries that get no row too, so row names can have gaps. RefreshList
  // renumbers the visible labels.
  for (const auto& e : ParseTransactionAnswer(answer)) AddRow(e, ++position);
  RefreshList(1);
}

void TransactionsPanel::AddRow(const TransactionListStore& e, int position) {
  auto* content = gameObject()->Find(kContent);
  if (content == nullptr || layouts_ == nullptr) return;
  // Stored before the checks that can drop a row, so transactionListStores can be longer than
  // rows, and an index into one does not fit the other.
  transactionListStores.push_back(e);
  Row r;
  // The flags are independent, so a row can appear under more than one tab: a debit with logType
  // "withdraw" shows under tabs 3 and 4.
  r.isDebit = e.transactionType == "debit";
  r.isCredit = e.transactionType == "credit" || e.note == "Add Money";
  r.isWithDraw = e.logType == "withdraw";
  // A deposit not yet confirmed is not a movement of the wallet yet.
  if (r.isCredit && !r.isWithDraw && e.paymentStatus == "PROCESSING") return;
  auto* row = layouts_->Instantiate("panels/tranbar", content);
  if (row == nullptr) return;
  row->SetName("tranbar" + std::to_string(position));
  r.row = row;
  if (auto* t = ChildText(row, 0)) t->text = std::to_string(position);
  // An amount that cannot be read as a number shows as 0.
  const double amount = contract::ParseNumber(StripQuotes(e.amount)).value_or(0.0);
  if (auto* t = ChildText(row, 1)) {
    const bool credit = e.transactionType == "credit";
    t->text = std::string(credit ? "+ \xE2\x82\xB9" : "- \xE2\x82\xB9") + contract::DoubleText(amount);
    t->color = credit ? kGreen : kRed;
  }
  if (auto* t = ChildText(row, 2)) t->text = StripQuotes(e.paymentStatus);
  if (auto* t = ChildText(row, 3)) t->text = StripQuotes(e.transactionType);
  if (auto* t = ChildText(row, 6)) {
    if (auto date = TransactionDateText(e.createdAt)) {
      t->text = *date;
    } else {
      // Cleared so that the row does not keep the text its layout came with.
      t->text.clear();
      engine::Log().Line("Failed to parse date.");
    }
  }
  // Any type not named here gets the credit picture.
  const char* sprite = e.transactionType == "debit"      ? "sprites/debitSprite"
                       : e.transactionType == "withdraw" ? "sprites/withdrawSprite"
                       : e.transactionType == "Add Money" ? "sprites/addMoneySprite"
                                                          : "sprites/creditSprite";
  auto* icon = row->GetChild(5) ? row->GetChild(5)->GetComponent<engine::ui::Image>() : nullptr;
  // The pictures are taken from Image nodes under this panel's "sprites". If the icon or the
  // source is missing, the row keeps its own picture.
  if (auto* from = Part<engine::ui::Image>(gameObject(), sprite); icon && from) icon->sprite = from->sprite;
  // Reached only with a row that exists, which is why RefreshList uses r.row without a null test.
  rows.push_back(r);
}

void TransactionsPanel::AllButtonClick(int tab) {
  ButtonClick();
  RefreshList(tab);
}

void TransactionsPanel::RefreshList(int tab) {
  // Counts visible rows only, so a filter leaves no gaps: if the first and third rows match, they
  // take positions 1 and 2.
  int shown = 0;
  for (auto& r : rows) {
    const bool on = tab == 1 || (tab == 2 && r.isCredit) || (tab == 3 && r.isDebit) || (tab == 4 && r.isWithDraw);
    r.row->SetActive(on);
    if (!on) continue;
    ++shown;
    if (auto* t = ChildText(r.row, 0)) t->text = std::to_string(shown);
    PlaceRow(r.row, shown, kRowStep);
  }
  // Sized after the loop, when the number of visible rows is known.
  FitRows(gameObject()->Find(kContent), shown, kRowStep);
  if (auto* lines = gameObject()->Find("filterLineObj"))
    for (std::size_t i = 0; i < lines->childCount(); ++i) {
      auto* t = lines->GetChild(i);
      // Child 0 belongs to tab 1, so the children of filterLineObj must stay in tab order. In
      // each, the first child marks the chosen tab and the second the others.
      const bool chosen = static_cast<int>(i) + 1 == tab;
      if (t->GetChild(0)) t->GetChild(0)->SetActive(chosen);
      if (t->GetChild(1)) t->GetChild(1)->SetActive(!chosen);
    }
}

void TransactionsPanel::BackButtonClick() {
  ButtonClick();
  CloseLobbyPanel(gameObject());
}

}  // namespace lobby

// The transaction history panel.
#include "lobby/TransactionsPanel.h"

#include "contract/NumberText.h"
#include "core/DataManager.h"
#include "engine/log/DebugLog.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "lobby/MainMenuManager.h"
#include "lobby/UiBinding.h"

namespace lobby {

namespace {
constexpr const char* kContent = "scrollObj/content";
const engine::ui::Color kGreen{0, 1, 0, 1}, kRed{1, 0, 0, 1};

engine::ui::Text* ChildText(engine::GameObject* row, std::size_t i) {
  auto* c = row->GetChild(i);
  return c ? c->GetComponent<engine::ui::Text>() : nullptr;
}
}  // namespace

void TransactionsPanel::Awake() {
  Instance = this;
  auto* root = gameObject();
  for (int tab = 1; tab <= 4; ++tab)
    OnClick(root, "filterLineObj/AllButtonClick" + std::to_string(tab), [this, tab] { AllButtonClick(tab); });
  OnClick(root, "BackButtonClick", [this] { BackButtonClick(); });
  transactionListStores.clear();
  rows.clear();
  SetText(root, "messageTxt", "Please Wait...");
  SetActive(root, "scrollObj", false);
  GetTrans();
}

void TransactionsPanel::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void TransactionsPanel::GetTrans() {
  auto* dm = core::DataManager::Instance;
  if (dm == nullptr || !dm->hasBackend()) return;
  dm->backend().Send(core::BackendRequest::Get("/api/v1/transactions/player"), lifetime(),
                     [this](const core::BackendAnswer& a) {
                       if (a.transportError) {
                         engine::Log().Line(a.errorText);
                         return;
                       }
                       Fill(a.envelope);
                     });
}

void TransactionsPanel::Fill(const nlohmann::json& answer) {
  auto* root = gameObject();
  if (!answer.is_object() || answer.empty()) {
    SetText(root, "messageTxt", "No Tickets avaliable");
    SetActive(root, "scrollObj", false);
    return;
  }
  SetText(root, "messageTxt", "");
  SetActive(root, "scrollObj", true);
  const auto data = answer.find("data");
  const auto entries = ParseTransactionList(data != answer.end() ? *data : nlohmann::json());
  int position = 0;
  for (const auto& e : entries) AddRow(e, ++position);
  RefreshList(1);
}

void TransactionsPanel::AddRow(const TransactionListStore& e, int position) {
  auto* content = gameObject()->Find(kContent);
  if (content == nullptr || layouts_ == nullptr) return;
  transactionListStores.push_back(e);
  Row r;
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
      t->text.clear();
      engine::Log().Line("Failed to parse date.");
    }
  }
  const char* sprite = e.transactionType == "debit"      ? "sprites/debitSprite"
                       : e.transactionType == "withdraw" ? "sprites/withdrawSprite"
                       : e.transactionType == "Add Money" ? "sprites/addMoneySprite"
                                                          : "sprites/creditSprite";
  auto* icon = row->GetChild(5) ? row->GetChild(5)->GetComponent<engine::ui::Image>() : nullptr;
  if (auto* from = Part<engine::ui::Image>(gameObject(), sprite); icon && from) icon->sprite = from->sprite;
  rows.push_back(r);
}

void TransactionsPanel::AllButtonClick(int tab) {
  ButtonClick();
  RefreshList(tab);
}

void TransactionsPanel::RefreshList(int tab) {
  int shown = 0;
  for (auto& r : rows) {
    const bool on = tab == 1 || (tab == 2 && r.isCredit) || (tab == 3 && r.isDebit) || (tab == 4 && r.isWithDraw);
    r.row->SetActive(on);
    if (!on) continue;
    ++shown;
    if (auto* t = ChildText(r.row, 0)) t->text = std::to_string(shown);
    // Rows hang from the top of the list, one under the other.
    r.row->rect.anchorMin = r.row->rect.anchorMax = {0.5f, 1};
    r.row->rect.anchoredPosition = {0, -kRowStep * (static_cast<float>(shown) - 0.5f)};
  }
  if (auto* content = gameObject()->Find(kContent)) content->rect.size.y = kRowStep * static_cast<float>(shown);
  if (auto* lines = gameObject()->Find("filterLineObj"))
    for (std::size_t i = 0; i < lines->childCount(); ++i) {
      auto* t = lines->GetChild(i);
      const bool chosen = static_cast<int>(i) + 1 == tab;
      if (t->GetChild(0)) t->GetChild(0)->SetActive(chosen);
      if (t->GetChild(1)) t->GetChild(1)->SetActive(!chosen);
    }
}

void TransactionsPanel::BackButtonClick() {
  ButtonClick();
  if (auto* menu = MainMenuManager::Instance)
    menu->ClosePanel(gameObject());
  else
    engine::Destroy(gameObject());
}

}  // namespace lobby

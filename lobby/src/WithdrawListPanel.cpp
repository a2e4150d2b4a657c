// The withdrawal list.
#include "lobby/WithdrawListPanel.h"

#include "core/DataManager.h"
#include "engine/log/DebugLog.h"
#include "lobby/MainMenuManager.h"
#include "lobby/UiBinding.h"

namespace lobby {

namespace {
constexpr const char* kListContent = "scrollObj/content";
}

void WithdrawListPanel::Awake() {
  Instance = this;
  OnClick(gameObject(), "BackButtonClick", [this] { BackButtonClick(); });
  transactionListStores.clear();
  SetText(gameObject(), "messageTxt", "Please Wait...");
  SetActive(gameObject(), "scrollObj", false);
  GetTran();
}

void WithdrawListPanel::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void WithdrawListPanel::GetTran() {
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

void WithdrawListPanel::Fill(const nlohmann::json& answer) {
  auto* root = gameObject();
  if (!answer.is_object() || answer.empty()) {
    SetText(root, "messageTxt", "No Tickets avaliable");
    SetActive(root, "scrollObj", false);
    return;
  }
  SetText(root, "messageTxt", "");
  SetActive(root, "scrollObj", true);
  auto* content = root->Find(kListContent);
  const auto data = answer.find("data");
  int shown = 0;
  for (const auto& e : ParseTransactionList(data != answer.end() ? *data : nlohmann::json())) {
    transactionListStores.push_back(e);
    if (e.logType != "withdraw" || content == nullptr || layouts_ == nullptr) continue;
    auto* row = layouts_->Instantiate("panels/WithdrawRow", content);
    if (row == nullptr) continue;
    row->SetName("row" + std::to_string(++shown));
    row->rect.anchorMin = row->rect.anchorMax = {0.5f, 1};
    row->rect.anchoredPosition = {0, -kRowStep * (static_cast<float>(shown) - 0.5f)};
    SetText(row, "date", ShortDateText(e.createdAt));
    SetText(row, "amount", "\xE2\x82\xB9" + StripQuotes(e.amount));
    SetText(row, "note", StripQuotes(e.note));
    SetText(row, "status", StripQuotes(e.paymentStatus));
  }
  if (content != nullptr) content->rect.size.y = kRowStep * static_cast<float>(shown);
}

void WithdrawListPanel::BackButtonClick() {
  ButtonClick();
  if (auto* menu = MainMenuManager::Instance)
    menu->ClosePanel(gameObject());
  else
    engine::Destroy(gameObject());
}

}  // namespace lobby

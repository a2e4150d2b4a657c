// The ticket list and a ticket's conversation.
#include "lobby/TicketListPanel.h"

#include <cctype>

#include "engine/log/DebugLog.h"
#include "lobby/LobbyData.h"
#include "lobby/RowList.h"
#include "lobby/TransactionListStore.h"
#include "lobby/UiBinding.h"

namespace lobby {

namespace {

// Asks the backend for the player's tickets, lists them as rows, and opens a second panel with the
// conversation when a row's status button is pressed. Awake shows the waiting state and sends the
// request; Fill runs from the answer. Each row's click holds its own copy of the ticket's JSON, so
// the conversation opens without another request.
constexpr const char* kTicketRows = "scrollObj/scrollParent";
constexpr float kTicketRowStep = 130, kReplyRowStep = 110;

// A missing key or a value that is not a string gives an empty string, because get<std::string>()
// would throw on a number or null.
std::string TextMember(const nlohmann::json& o, const char* key) {
  auto it = o.find(key);
  return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Expects the lower-case status as the service sends it. Text that went through StatusText, such
// as "Open", matches nothing here and comes out white.
engine::ui::Color StatusColor(const std::string& status) {
  if (status == "pending") return {0.95f, 0.6f, 0.1f, 1};
  if (status == "open") return {0.16f, 0.62f, 0.3f, 1};
  if (status == "close") return {0.8f, 0.2f, 0.2f, 1};
  return engine::ui::kWhite;
}

}  // namespace

// Quotes go first so that the capital lands on a letter: "\"pending\"" becomes "Pending". The cast
// to unsigned char is needed because toupper is undefined for negative char values.
std::string StatusText(const std::string& status) {
  std::string s = StripQuotes(status);
  if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  return s;
}

void TicketListPanel::Awake() {
  OnClick(gameObject(), "BackButtonClick", [this] { BackButtonClick(); });
  ShowRowsWaiting(gameObject(), "noTicketText", "scrollObj");
  GetTickets();
}

void TicketListPanel::GetTickets() {
  auto* dm = Data();
  if (dm == nullptr || !dm->hasBackend()) return;
  dm->backend().Send(core::BackendRequest::Get("/api/v1/players/ticket/"), lifetime(), [this](const core::BackendAnswer& a) {
    if (a.transportError) {
      engine::Log().Line("Network error: ", a.errorText);
      return;
    }
    if (!a.SuccessIsTrue()) {
      engine::Log().Line("Error retrieving tickets: ", a.error());
      return;
    }
    Fill(a.envelope);
  });
}

void TicketListPanel::Fill(const nlohmann::json& answer) {
  auto* root = gameObject();
  // value() throws on JSON that is not an object, hence the check before it. Any other answer
  // becomes null and takes the empty-list path below.
  const auto data = answer.is_object() ? answer.value("data", nlohmann::json()) : nlohmann::json();
  if (!data.is_array() || data.empty()) {
    SetText(root, "noTicketText", "No Tickets available");
    SetActive(root, "scrollObj", false);
    return;
  }
  ShowRowsAnswer(root, answer, "noTicketText", "scrollObj", "No Tickets available");
  auto* content = root->Find(kTicketRows);
  if (content == nullptr || layouts_ == nullptr) return;
  int shown = 0;
  for (const auto& t : data) {
    if (!t.is_object()) continue;
    auto* row = layouts_->Instantiate("panels/ticketbar", content);
    // Rows made before a failure stay, and FitRows still sizes the content for them.
    if (row == nullptr) break;
    row->SetName("ticket" + std::to_string(shown));
    // The name used the count before this increment, so the first row is "ticket0" at position 1.
    // Skipped entries use up no position and leave no gap.
    PlaceRow(row, ++shown, kTicketRowStep);
    const std::string status = StripQuotes(TextMember(t, "status"));
    if (auto* n = row->GetChild(1)) SetText(n, "", StripQuotes(TextMember(t, "subject")));
    if (auto* n = row->GetChild(2)) SetText(n, "", StripQuotes(TextMember(t, "description")));
    if (auto* button = row->GetChild(3)) {
      if (auto* label = button->GetChild(0)) SetText(label, "", StatusText(status));
      if (auto* img = button->GetComponent<engine::ui::Image>()) img->tint = StatusColor(status);
      // Captures the ticket by value: data is local to Fill and is gone by the time of a click.
      OnClick(button, "", [this, t] { StatusButtonClick(t); });
    }
  }
  FitRows(content, shown, kTicketRowStep);
}

void TicketListPanel::StatusButtonClick(const nlohmann::json& ticket) {
  ButtonClick();
  auto* menu = Menu();
  if (menu == nullptr || layouts_ == nullptr) return;
  auto* panel = menu->OpenPanel("panels/TicketStatus");
  if (panel == nullptr) return;
  // The handler belongs to the newly opened panel, so it captures that panel and the menu instead
  // of this list.
  OnClick(panel, "BackButtonClick", [menu, panel] {
    ButtonClick();
    menu->ClosePanel(panel);
  });
  // The conversation (GenerateList).
  std::string status = StatusText(TextMember(ticket, "status"));
  // StatusText has already raised the first letter, so the comparison is with "Close", unlike the
  // raw "close" tested further down.
  SetText(panel, "statusTxt", "Status : {0}", {status == "Close" ? std::string("Closed") : status});
  auto* content = panel->Find("scrollObj/contentObj");
  int shown = 0;
  auto addRow = [&](const std::string& from, const std::string& reply) {
    auto* row = content ? layouts_->Instantiate("panels/ticketReplayBox", content) : nullptr;
    if (row == nullptr) return;
    row->SetName("message" + std::to_string(shown));
    PlaceRow(row, ++shown, kReplyRowStep);
    if (auto* n = row->GetChild(0)) SetText(n, "", from);
    if (auto* n = row->GetChild(1)) SetText(n, "", reply);
  };
  // value() is usable here because Fill wires the button just for tickets that are objects. A
  // ticket without a history gives an empty array.
  const auto history = ticket.value("history", nlohmann::json::array());
  if (history.is_array())
    for (const auto& m : history)
      if (m.is_object()) addRow(StatusText(TextMember(m, "from")), TextMember(m, "reply"));
  // A ticket with no usable messages shows a waiting line unless it is closed; a closed one then
  // stays empty.
  if (shown == 0 && StripQuotes(TextMember(ticket, "status")) != "close") addRow("", "Please Wait....");
  FitRows(content, shown, kReplyRowStep);
}

void TicketListPanel::BackButtonClick() {
  ButtonClick();
  if (auto* menu = Menu()) menu->ClosePanel(gameObject());
}

}  // namespace lobby

// A help category's questions.
#include "lobby/SubHelpCenterPanel.h"

#include "lobby/MainMenuManager.h"
#include "lobby/RowList.h"
#include "lobby/UiBinding.h"

namespace lobby {

namespace {
// Builds one clickable row per entry of questionList, and a click opens the answer page for that
// row's index. Questions and answers are separate lists joined by index alone, so both must keep
// the same order. Awake wires the back button; the rows come from GenerateObject, which has to be
// called once questionList is filled.
constexpr const char* kHelpRows = "scrollObj/scrollParent";
constexpr float kHelpRowStep = 96;
}  // namespace

void SubHelpCenterPanel::Awake() {
  OnClick(gameObject(), "BackButtonClick", [this] { BackButtonClick(); });
}

void SubHelpCenterPanel::GenerateObject() {
  auto* content = gameObject()->Find(kHelpRows);
  if (content == nullptr || layouts_ == nullptr) return;
  int shown = 0;
  for (std::size_t i = 0; i < questionList.size(); ++i) {
    auto* row = layouts_->Instantiate("panels/subHelpBox", content);
    if (row == nullptr) break;
    row->SetName("question" + std::to_string(i));
    // PlaceRow gets a position counted from 1, while the name and the click keep the index from 0.
    PlaceRow(row, ++shown, kHelpRowStep);
    if (auto* text = row->GetChild(0)) SetText(text, "", questionList[i]);
    OnClick(row, "", [this, i] { ButtonClick(static_cast<int>(i)); });
  }
  FitRows(content, shown, kHelpRowStep);
}

void SubHelpCenterPanel::ButtonClick(int i) {
  lobby::ButtonClick();
  auto* menu = MainMenuManager::Instance;
  if (menu == nullptr || i < 0 || i >= static_cast<int>(questionList.size())) return;
  // A question with no answer at its index still opens, with an empty answer.
  const std::string answer = i < static_cast<int>(answerList.size()) ? answerList[i] : std::string();
  menu->GenerateSubHelpCenterPage(GetText(gameObject(), "titleTxt"), questionList[i], answer);
}

void SubHelpCenterPanel::BackButtonClick() {
  lobby::ButtonClick();
  if (auto* menu = MainMenuManager::Instance) menu->ClosePanel(gameObject());
}

}  // namespace lobby

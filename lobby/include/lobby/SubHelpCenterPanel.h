// One help category: its questions, each opening its answer.
#pragma once

#include <string>
#include <vector>

#include "engine/runtime/Behaviour.h"
#include "engine/ui/Layout.h"

namespace lobby {

class SubHelpCenterPanel : public engine::Behaviour {
 public:
  explicit SubHelpCenterPanel(engine::ui::LayoutLibrary* layouts) : layouts_(layouts) {}

  std::vector<std::string> questionList, answerList;

  void Awake() override;
  // One row a question, in order.
  void GenerateObject();
  // Opens answer i with the panel's title.
  void ButtonClick(int i);
  void BackButtonClick();

 private:
  engine::ui::LayoutLibrary* layouts_;
};

}  // namespace lobby

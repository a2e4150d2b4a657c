// One help-centre question.
#pragma once

#include <string>

namespace core {

// Only question and answer are shown.
struct HelpClass {
  std::string name;
  std::string question;
  std::string answer;
};

}  // namespace core

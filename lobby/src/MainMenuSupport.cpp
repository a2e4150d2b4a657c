// The lobby's ways into support: the help centre and its categories, the contact panel, the
// ticket list and the social pages.
#include "core/DataManager.h"
#include "engine/log/DebugLog.h"
#include "lobby/ContactUsPanel.h"
#include "lobby/HelpCenterPanel.h"
#include "lobby/LobbyData.h"
#include "lobby/MainMenuManager.h"
#include "lobby/SocialProfilePanel.h"
#include "lobby/SubHelpCenterPagePanel.h"
#include "lobby/SubHelpCenterPanel.h"
#include "lobby/TicketListPanel.h"
#include "lobby/UiBinding.h"

namespace lobby {

// Opens the support panels, each by creating the panel's layout and then attaching the component
// that runs it; when OpenPanel returns null, nothing is attached. The help centre goes three
// levels deep: the category list, the questions of one category, and a page with one question and
// its answer. Question texts come from DataManager, while the ticket and social panels are handed
// the layouts or page links they need.
void MainMenuManager::OpenHelpCenter() {
  if (auto* panel = OpenPanel("panels/HelpCenterPanel")) panel->AddComponent<HelpCenterPanel>();
}

void MainMenuManager::GenerateSubHelpCenterPanel(int n) {
  auto* panel = OpenPanel("panels/SubHelpCenterPanel");
  if (panel == nullptr) return;
  // The component is attached empty; its lists are filled below and drawn at the end.
  auto* list = panel->AddComponent<SubHelpCenterPanel>(def_.layouts);
  auto* dm = Data();
  struct Category {
    const char* title;
    std::vector<core::HelpClass> core::DataManager::*questions;
  };
  // Each row pairs a title with a pointer to the DataManager member holding its questions, so
  // adding a category needs a row here and a higher limit below.
  static constexpr Category kCategories[] = {
      {"General & Account", &core::DataManager::generalAccount_help}, {"Game Play", &core::DataManager::gamePlay_help},
      {"Bonus & Promotions", &core::DataManager::bonusPromotion_help}, {"Deposits", &core::DataManager::deposit_help},
      {"Withdrawls", &core::DataManager::withdrawls_help},             {"VIP Memebership", &core::DataManager::vipMembership_help},
      {"Carrom", &core::DataManager::carron_help}};
  // Categories count from 1 and the table from 0: 4 picks row 3, "Deposits", with deposit_help.
  if (n >= 1 && n <= 7 && dm != nullptr) {
    const Category& c = kCategories[n - 1];
    SetText(panel, "titleTxt", c.title);
    engine::Log().Line(c.title);
    for (const auto& q : dm->*c.questions) {
      // Questions and answers are parallel lists, so both have to grow together to keep the
      // indexes matching.
      list->questionList.push_back(q.question);
      list->answerList.push_back(q.answer);
    }
  }
  // Runs after the lists are filled. For an unknown category or without data it still runs, with
  // nothing added to the lists here.
  list->GenerateObject();
}

void MainMenuManager::GenerateSubHelpCenterPage(const std::string& title, const std::string& question,
                                                const std::string& answer) {
  if (auto* panel = OpenPanel("panels/SubHelpCenterPagePanel"))
    panel->AddComponent<SubHelpCenterPagePanel>()->DisplayText(title, question, answer);
}

void MainMenuManager::GenerateContact() {
  if (auto* panel = OpenPanel("panels/ContactUsPanel")) panel->AddComponent<ContactUsPanel>();
}

void MainMenuManager::OpenTicketList() {
  if (auto* panel = OpenPanel("panels/TicketListPanel")) panel->AddComponent<TicketListPanel>(def_.layouts);
}

void MainMenuManager::OpenSocialPanel() {
  if (auto* panel = OpenPanel("panels/SocialProfilePanel")) panel->AddComponent<SocialProfilePanel>(def_.socialPages);
}

}  // namespace lobby

// The interface language through the language panel, the settings dialog and the account sound
// button's caption, on the real layouts with the real long-lived objects and a preference file on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>

#include <unistd.h>

#include "core/CoreObjects.h"
#include "core/DataManager.h"
#include "core/LocalizationManager.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/runtime/App.h"
#include "engine/store/SqlitePreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "lobby/AddCashPanel.h"
#include "lobby/ApplyCouponCodePanel.h"
#include "lobby/LobbyScreens.h"
#include "lobby/MainMenuManager.h"
#include "lobby/SettingDialogManage.h"
#include "lobby/UiBinding.h"

namespace lobby {
namespace {

namespace fs = std::filesystem;

// One run of the client on the lobby: store file, sound player, layouts. A second run on the
// same file is a restart.
struct ClientRun {
  explicit ClientRun(const fs::path& file) : prefs(file) {
    app = std::make_unique<engine::App>(clock);
    LobbyScreensDef def;
    def.layouts = &layouts;
    def.longLived = [this](engine::App& a) {
      core::CreateCoreObjects(a, {&prefs, nullptr, &audio, nullptr, engine::ui::AssetDir(), &layouts, {}});
    };
    RegisterLobbyScreens(*app, def);
    app->LoadScene("Main");
    Frames(3);
  }
  ~ClientRun() { app.reset(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      clock.Advance(1.0 / 60);
      app->Frame();
    }
  }
  engine::GameObject* Node(const std::string& path) const { return app->Find(path); }
  // A tap on the button at `path`, as the window delivers it.
  void Tap(const std::string& path) {
    auto* b = Node(path) ? Node(path)->GetComponent<engine::ui::Button>() : nullptr;
    ASSERT_NE(b, nullptr) << path;
    ASSERT_TRUE(b->Press()) << path;
  }
  std::string Picture(const std::string& path) const {
    auto* img = Node(path) ? Node(path)->GetComponent<engine::ui::Image>() : nullptr;
    return img && img->sprite ? img->sprite->name : "";
  }
  std::string TextOf(const std::string& path) const { return GetText(Node(path), ""); }
  int Clicks() const {
    const auto played = audio.Played();
    return static_cast<int>(std::count(played.begin(), played.end(), "click"));
  }
  bool MusicPlaying() const {
    const auto playing = audio.Playing();
    return std::find(playing.begin(), playing.end(), "background") != playing.end();
  }

  engine::SqlitePreferenceStore prefs;
  engine::RecordingAudioBackend audio;
  engine::ManualClock clock;
  engine::ui::LayoutLibrary layouts;
  std::unique_ptr<engine::App> app;
};

class LobbySettings : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = fs::temp_directory_path() / ("vantrelo-settings-" + std::to_string(::getpid()) + ".db");
    fs::remove(file_);
    run_ = std::make_unique<ClientRun>(file_);
  }
  void TearDown() override {
    run_.reset();
    fs::remove(file_);
  }
  void Restart() {
    run_.reset();
    run_ = std::make_unique<ClientRun>(file_);
  }
  fs::path file_;
  std::unique_ptr<ClientRun> run_;
};

// Path of every shown text below `node` that is one of the table's English texts, with that text.
void ShownTableTexts(const engine::GameObject& node, const std::string& path, const core::TextTable& table,
                     std::map<std::string, std::string>& out) {
  if (!node.activeInHierarchy()) return;
  if (const auto* t = node.GetComponent<engine::ui::Text>(); t && table.FindByEnglish(t->text)) out[path] = t->text;
  for (std::size_t i = 0; i < node.childCount(); ++i)
    ShownTableTexts(*node.GetChild(i), path + "/" + node.GetChild(i)->name(), table, out);
}

std::string Hindi(const core::TextTable& table, const std::string& english) {
  for (const auto& t : *table.FindByEnglish(english))
    if (t.language == "Hindi") return t.translatedText;
  return "";
}

TEST_F(LobbySettings, ChoosingHindiChangesEveryShownTextAtOnceAndSurvivesARestart) {
  ClientRun& r = *run_;
  // The wallet page with the settings list over it.
  MainMenuManager::Instance->BottomMenuButtons("Wallet");
  MainMenuManager::Instance->Account_Setting_ButtonClick();
  r.Frames(1);
  const core::TextTable table = core::LocalizationManager::Instance->table();  // outlives the run
  std::map<std::string, std::string> english;
  ShownTableTexts(*r.Node("Main"), "Main", table, english);
  ASSERT_GE(english.size(), 10u) << "the lobby shows many translated texts";

  r.Tap("Main/accountPanel/LanguageSelection");
  r.Frames(1);
  ASSERT_NE(r.Node("Main/parentObj/LanguagePanel"), nullptr);
  EXPECT_EQ(r.Picture("Main/parentObj/LanguagePanel/box/languageButtons/English"), "panels/button_gold");
  EXPECT_EQ(MainMenuManager::Instance->screenObj.back(), r.Node("Main/parentObj/LanguagePanel"));
  r.Tap("Main/parentObj/LanguagePanel/box/languageButtons/Hindi");
  // No frame in between: every text changed in the same call.
  for (const auto& [path, text] : english) EXPECT_EQ(r.TextOf(path), Hindi(table, text)) << path;
  for (const auto& [language, picture] : std::map<std::string, std::string>{
           {"English", "panels/button_outline"}, {"Hindi", "panels/button_gold"}, {"Bengali", "panels/button_outline"}})
    EXPECT_EQ(r.Picture("Main/parentObj/LanguagePanel/box/languageButtons/" + language), picture) << language;
  r.Tap("Main/parentObj/LanguagePanel/box/ClosePanel");
  r.Frames(1);
  EXPECT_EQ(r.Node("Main/parentObj/LanguagePanel"), nullptr);
  EXPECT_TRUE(std::find(MainMenuManager::Instance->screenObj.begin(), MainMenuManager::Instance->screenObj.end(),
                        r.Node("Main/settingPanel")) != MainMenuManager::Instance->screenObj.end());
  // Panels made later come up in Hindi too, as does the home view the next time it opens.
  MainMenuManager::Instance->Open_Setting_Setting_ButtonClick();
  r.Frames(1);
  EXPECT_EQ(r.TextOf("Main/parentObj/SettingDialog/box/vibrationLabel"), Hindi(table, "Vibration"));
  MainMenuManager::Instance->BottomMenuButtons("Home");
  EXPECT_EQ(MainMenuManager::Instance->currentLanguage, "Hindi");

  Restart();
  ClientRun& again = *run_;
  EXPECT_EQ(again.prefs.GetString("SelectedLanguage"), "Hindi");
  EXPECT_EQ(core::LocalizationManager::Instance->selectedLanguage, "Hindi");
  // The referral offer of a fresh install (an overlay) does not come again; the lobby's own texts do.
  for (const auto& [path, text] : english) {
    if (path.rfind("Main/parentObj/", 0) == 0 && again.Node(path) == nullptr) continue;
    EXPECT_EQ(again.TextOf(path), Hindi(table, text)) << path << " after a restart";
  }

  // Signing out erases the choice with every other setting: the next screens are English.
  MainMenuManager::Instance->Setting_LeaveGame_ButtonClick();
  again.Frames(3);
  again.app->LoadScene("Main");
  again.Frames(3);
  EXPECT_EQ(core::LocalizationManager::Instance->selectedLanguage, "English");
  for (const auto& [path, text] : english) {
    if (again.Node(path) != nullptr) {
      EXPECT_EQ(again.TextOf(path), text) << path << " after signing out";
    }
  }
}

TEST_F(LobbySettings, TheDialogSwitchesAndIsOnlyHiddenByItsBackButton) {
  ClientRun& r = *run_;
  auto* menu = MainMenuManager::Instance;
  r.prefs.SetInt("VibrationValue", 1);
  menu->Open_Setting_Setting_ButtonClick();
  r.Frames(1);
  const std::string d = "Main/parentObj/SettingDialog/box/";
  ASSERT_NE(r.Node("Main/parentObj/SettingDialog"), nullptr);
  EXPECT_EQ(menu->screenObj.back(), r.Node("Main/parentObj/SettingDialog"));
  EXPECT_EQ(r.Picture(d + "soundImg"), "icons/switch_on");
  EXPECT_EQ(r.Picture(d + "vibrationImg"), "icons/switch_off");
  // Vibration on and off again: 0, then 1.
  r.Tap(d + "vibrationImg");
  EXPECT_EQ(r.prefs.GetInt("VibrationValue", -1), 0);
  r.Tap(d + "vibrationImg");
  EXPECT_EQ(r.prefs.GetInt("VibrationValue", -1), 1);
  EXPECT_EQ(r.Picture(d + "vibrationImg"), "icons/switch_off");
  // Sound off stops the music; on starts it.
  r.Tap(d + "soundImg");
  EXPECT_EQ(r.prefs.GetInt("SoundValue", -1), 1);
  EXPECT_FALSE(r.MusicPlaying());
  r.Tap(d + "soundImg");
  EXPECT_EQ(r.prefs.GetInt("SoundValue", -1), 0);
  EXPECT_TRUE(r.MusicPlaying());
  // Back hides it and leaves the overlay list; opening again shows the same dialog.
  auto* dialog = SettingDialogManage::Instance;
  r.Tap(d + "BackButtonClick");
  EXPECT_FALSE(r.Node("Main/parentObj/SettingDialog")->activeSelf());
  EXPECT_TRUE(std::find(menu->screenObj.begin(), menu->screenObj.end(), dialog->gameObject()) == menu->screenObj.end());
  r.prefs.SetInt("SoundValue", 1);  // changed elsewhere meanwhile
  menu->Open_Setting_Setting_ButtonClick();
  r.Frames(1);
  EXPECT_EQ(SettingDialogManage::Instance, dialog);
  EXPECT_TRUE(dialog->gameObject()->activeSelf());
  EXPECT_EQ(std::count(menu->screenObj.begin(), menu->screenObj.end(), dialog->gameObject()), 1);
  EXPECT_EQ(r.Picture(d + "soundImg"), "icons/switch_off");
  std::size_t dialogs = 0;
  for (std::size_t i = 0; i < r.Node("Main/parentObj")->childCount(); ++i)
    dialogs += r.Node("Main/parentObj")->GetChild(i)->name() == "SettingDialog";
  EXPECT_EQ(dialogs, 1u);
}

TEST_F(LobbySettings, AccountSoundButtonFollowsTheSettingInThePlayersLanguage) {
  ClientRun& r = *run_;
  MainMenuManager::Instance->BottomMenuButtons("Wallet");
  r.Frames(1);
  const std::string b = "Main/accountPanel/AccountSoundButton";
  EXPECT_EQ(r.TextOf(b + "/soundTxt"), "Sound On");
  EXPECT_EQ(r.Picture(b + "/soundImg"), "icons/sound_on");
  r.Tap(b);
  EXPECT_EQ(r.TextOf(b + "/soundTxt"), "Sound Off");
  EXPECT_EQ(r.Picture(b + "/soundImg"), "icons/sound_off");
  EXPECT_EQ(r.prefs.GetInt("SoundValue", -1), 1);
  EXPECT_FALSE(r.MusicPlaying());
  const int clicks = r.Clicks();
  r.Tap(b);
  EXPECT_EQ(r.Clicks(), clicks) << "the click of the on-switch plays while sound is still off";
  EXPECT_EQ(r.prefs.GetInt("SoundValue", -1), 0);
  EXPECT_TRUE(r.MusicPlaying());
  // Changed by the settings list, shown here on the next frame, in the chosen language.
  MainMenuManager::Instance->SelectLanguage("Bengali");
  EXPECT_EQ(r.TextOf(b + "/soundTxt"), "শব্দ চালু");
  MainMenuManager::Instance->ToggleSound();
  r.Frames(1);
  EXPECT_EQ(r.TextOf(b + "/soundTxt"), "শব্দ বন্ধ");
  MainMenuManager::Instance->SelectLanguage("Tamil");
  EXPECT_EQ(core::LocalizationManager::Instance->selectedLanguage, "Bengali");
}

}  // namespace
}  // namespace lobby

namespace lobby {
namespace {

TEST_F(LobbySettings, MessagesTheLobbyWritesFollowTheLanguageAndOtherTextsStayAsWritten) {
  ClientRun& r = *run_;
  const core::TextTable& table = core::LocalizationManager::Instance->table();
  const std::string message = "Main/homeView/bannerWindow/bannerParent/bannerObj/text";
  // Without a service the home row keeps its loading message.
  ASSERT_EQ(r.TextOf(message), "Load Banner...");
  core::LocalizationManager::Instance->SetLanguage("Hindi");
  EXPECT_EQ(r.TextOf(message), Hindi(table, "Load Banner..."));
  // Written while Hindi is chosen: shown in Hindi at once.
  MainMenuManager::Instance->BuildHomeBanners(nlohmann::json::array(), true);
  EXPECT_EQ(r.TextOf(message), Hindi(table, "No Banner Available..."));
  core::LocalizationManager::Instance->SetLanguage("English");
  EXPECT_EQ(r.TextOf(message), "No Banner Available...");
  // A name, or a line the lobby cleared, is no message of the table: a language change keeps it.
  for (const std::string written : {"Asha", ""}) {
    SetText(r.Node(message), "", written);
    core::LocalizationManager::Instance->SetLanguage("Bengali");
    EXPECT_EQ(r.TextOf(message), written);
    core::LocalizationManager::Instance->SetLanguage("English");
    EXPECT_EQ(r.TextOf(message), written);
  }
}

// A refusal built with the coupon's figures shows in the chosen language with the figures in it,
// follows a change of language, and reads in English as it always has.
TEST_F(LobbySettings, ACouponRefusalWithItsAmountsShowsInTheChosenLanguage) {
  ClientRun& r = *run_;
  MainMenuManager* menu = MainMenuManager::Instance;
  CouponData coupon;
  coupon.name = "SAVE10";
  coupon.minAmount = 100;
  coupon.maxAmount = 2500;
  menu->couponDatas = {coupon};
  menu->Top_Wallet_ButtonClick();
  r.Frames(1);
  ASSERT_EQ(menu->OpenAddCashPanels().size(), 1u);
  auto* amount = Part<engine::ui::InputField>(menu->OpenAddCashPanels().front()->gameObject(), "depositPage/rupeeView/customAmount");
  ASSERT_NE(amount, nullptr);
  amount->SetText("50");  // below the coupon's least amount
  core::LocalizationManager::Instance->SetLanguage("Hindi");
  menu->OpenApplyCouponPanel();
  ASSERT_FALSE(menu->screenObj.empty());
  engine::GameObject* panel = menu->screenObj.back();
  ASSERT_NE(panel->GetComponent<ApplyCouponCodePanel>(), nullptr);
  Part<engine::ui::InputField>(panel, "codeInput")->SetText("SAVE10");
  panel->GetComponent<ApplyCouponCodePanel>()->ApplyButtonClick();
  r.Frames(1);
  const struct {
    const char* language;
    const char* shown;
  } cases[] = {
      {"Hindi", "कृपया ₹100 - ₹2500 के बीच राशि डालें"},
      {"Bengali", "অনুগ্রহ করে ₹100 - ₹2500-এর মধ্যে পরিমাণ দিন"},
      {"English", "Please Amount \xE2\x82\xB9" "100 - \xE2\x82\xB9" "2500"},
      {"Hindi", "कृपया ₹100 - ₹2500 के बीच राशि डालें"},
  };
  for (const auto& c : cases) {
    if (c.language != core::LocalizationManager::Instance->selectedLanguage) core::LocalizationManager::Instance->SetLanguage(c.language);
    EXPECT_EQ(GetText(panel, "messageTxt"), c.shown) << c.language;
  }
  // The line clears after its seconds and stays clear through a change of language.
  for (int i = 0; i < static_cast<int>(ApplyCouponCodePanel::kMessageSeconds * 60) + 10; ++i) r.Frames(1);
  EXPECT_EQ(GetText(panel, "messageTxt"), "");
  core::LocalizationManager::Instance->SetLanguage("English");
  EXPECT_EQ(GetText(panel, "messageTxt"), "");
}

}  // namespace
}  // namespace lobby

// The daily countdown, the 30-day calendar and the wheel against the service's reward rules, on
// the manual clock with the device's wall clock and the service's clock both held by the test.
#include <gtest/gtest.h>

#include "LobbyFixture.h"
#include "rewards/DailyReward.h"
#include "rewards/RewardCalendar.h"
#include "rewards/RewardPanels.h"
#include "rewards/SpinManager.h"

namespace playertest {
namespace {

constexpr const char* kPanel = "Main/dailyRewardPanel/";
constexpr const char* kStrip = "Main/dailyRewardPanel/dateStrip/";
constexpr const char* kWheel = "Main/spinWheelScreen/";
constexpr const char* kDialog = "Main/parentObj/SpinDialogPanel";
constexpr std::int64_t kHour = 3600 * 1000;

class Rewards : public LobbyFixture {
 protected:
  void Open() {
    StartService();
    SignIn("9822200001");
    Launch();
  }
  // A start of the program: a new app around the same store.
  void Launch() {
    http.reset();  // no answer may arrive while the objects go
    app.reset();
    rewards::RewardsDef def;
    def.clock = [this] { return wall; };
    def.seed = 11;
    def.spinSeconds = 2;
    OpenLobby(rewards::RewardPanels(def));
    Frame();
  }
  void SetWall(int day, int h, int m, int s) {
    wall = {};
    wall.tm_year = 126;
    wall.tm_mon = 11;
    wall.tm_mday = day;
    wall.tm_hour = h;
    wall.tm_min = m;
    wall.tm_sec = s;
  }
  rewards::DailyReward& countdown() { return *rewards::DailyReward::Instance; }
  double Bonus() {
    const auto b = Profile()["bonus"];
    return b.is_number() ? b.get<double>() : -1;
  }
  std::string Day(int n) { return std::string(kStrip) + "day" + std::to_string(n) + "/"; }
  int Calendar(int day) { return prefs.GetInt("Date" + std::to_string(day)); }

  // Spins until the wheel stops on a prize; losing stops record and credit nothing. Gives the
  // prize's index.
  int SpinToAPrize() {
    auto* spin = rewards::SpinManager::Instance;
    for (int attempt = 0; attempt < 30; ++attempt) {
      const double before = Bonus();
      std::map<std::string, int> calendar;
      for (int d = 0; d < 30; ++d) calendar["Date" + std::to_string(d)] = Calendar(d);
      Press(std::string(kWheel) + "uiSpinButton");
      EXPECT_EQ(Shown(std::string(kWheel) + "uiSpinButton/uiSpinButtonText"), "Please Wait");
      // A second press while it turns does nothing.
      EXPECT_FALSE(Node(std::string(kWheel) + "uiSpinButton")->GetComponent<engine::ui::Button>()->interactable);
      EXPECT_FALSE(spin->wheel->Spin({}));
      const int target = spin->wheel->target();
      Frames(1.0);
      EXPECT_TRUE(spin->wheel->spinning()) << "the wheel stopped early";
      Frames(1.2);
      EXPECT_FALSE(spin->wheel->spinning());
      EXPECT_EQ(spin->wheel->SegmentAt(spin->wheel->angle()), target) << "stopped off the chosen segment";
      EXPECT_EQ(Shown(std::string(kWheel) + "uiSpinButton/uiSpinButtonText"), "Spin");
      if (rewards::RewardOf(target)) return target;
      Settle();
      EXPECT_EQ(Bonus(), before) << "a losing stop credited something";
      for (const auto& [key, value] : calendar) EXPECT_EQ(prefs.GetInt(key), value) << key;
      EXPECT_EQ(Node(kDialog), nullptr);
    }
    ADD_FAILURE() << "no prize in 30 spins";
    return -1;
  }
  // A spin to a prize that the service books: the dialog, the calendar, the countdown restarted.
  int ClaimOnce() {
    const double before = Bonus();
    const int index = SpinToAPrize();
    const int reward = rewards::RewardOf(index).value_or(-1);
    EXPECT_TRUE(Until([&] { return Node(kDialog) != nullptr; })) << Shown(std::string(kWheel) + "msgTxt");
    EXPECT_EQ(Shown(std::string(kDialog) + "/middleTxt"),
              "You are Lucky you won " + std::to_string(reward) + " Coin add your bonus.");
    EXPECT_EQ(Bonus(), before + reward);
    EXPECT_FALSE(prefs.HasKey("DailyRewardValue"));
    EXPECT_FALSE(countdown().ClaimAllowed());
    EXPECT_NEAR(countdown().secondsCount, rewards::DailyReward::kDaySeconds, 1);
    Press(std::string(kDialog) + "/BackButtonClick");
    Frame();
    EXPECT_EQ(Node(kDialog), nullptr);
    EXPECT_FALSE(Active(kWheel));
    EXPECT_TRUE(Active(kPanel));
    return reward;
  }
  // Out to the background and back, the wall clock moved meanwhile.
  void Background(const std::function<void()> meanwhile) {
    app->NotifyPause(true);
    Frame();
    meanwhile();
    app->NotifyPause(false);
    Frame();
  }

  std::tm wall{};
};

TEST_F(Rewards, CountdownAndCalendarOverDaysOneTwoAndThirty) {
  SetWall(25, 10, 0, 0);
  Open();
  // A fresh install may spin at once.
  EXPECT_EQ(countdown().timeShow, "00:00:00");
  EXPECT_TRUE(countdown().ClaimAllowed());
  Press("Main/bottomPanel/Rewards");
  Frame();
  ASSERT_TRUE(Active(kPanel));
  ASSERT_NE(Node(Day(30)), nullptr);
  EXPECT_EQ(Node(Day(31)), nullptr);
  EXPECT_EQ(Shown(Day(1) + "moneyTxt"), "Please Wait...");
  EXPECT_EQ(Shown(Day(1) + "simpleTitleTxt"), "Spin Time");
  EXPECT_TRUE(Active(Day(1) + "spinObj")) << "the first day offers its spin";
  EXPECT_FALSE(Active(Day(2) + "spinObj"));
  EXPECT_FALSE(Active(Day(2) + "timerObj"));

  // Day 1.
  Press(Day(1) + "spinObj");
  ASSERT_TRUE(Active(kWheel));
  const int first = ClaimOnce();
  EXPECT_EQ(Calendar(0), first);
  EXPECT_EQ(Shown(Day(1) + "moneyTxt"), "\u20B9" + std::to_string(first));
  EXPECT_TRUE(Active(Day(1) + "collectObj"));
  EXPECT_NE(Node(std::string(kStrip) + "next"), nullptr);
  EXPECT_TRUE(Active(Day(2) + "timerObj"));
  EXPECT_FALSE(Active(Day(2) + "spinObj"));
  Frames(1.0);
  EXPECT_EQ(countdown().timeShow, "23:59:59");
  EXPECT_EQ(Shown(Day(2) + "timerObj/timerTxt"), "23h 59m 59s");
  EXPECT_FALSE(Node(std::string(kPanel) + "isClaimButton")->GetComponent<engine::ui::Button>()->interactable);

  // Closed at 10:00:00 with 23:59:59 left, opened the same day at 12:00:00.
  Background([&] { SetWall(25, 12, 0, 0); });
  EXPECT_EQ(countdown().timeShow, "21:59:59");
  EXPECT_FALSE(countdown().ClaimAllowed()) << "within 24 hours no spin";
  // Quit at 12:00:00, started the next day at 09:00:00: 21 hours have passed.
  countdown().OnApplicationQuit();
  SetWall(26, 9, 0, 0);
  Launch();
  EXPECT_NEAR(countdown().secondsCount, 3599, 1);
  EXPECT_EQ(countdown().timeShow, "00:59:59") << "the next day resumes by the time that passed";
  EXPECT_FALSE(countdown().ClaimAllowed());
  // The hour runs out on the clock: the second day may spin.
  for (int i = 0; i < 3600 * 3 + 30 && !countdown().ClaimAllowed(); ++i) Frame(0.3333);
  EXPECT_TRUE(countdown().ClaimAllowed());
  EXPECT_EQ(prefs.GetInt("DailyRewardValue"), 1);

  // Day 2, a day later at the service too.
  serviceNow += 25 * kHour;
  Press("Main/bottomPanel/Rewards");
  Frame();
  EXPECT_TRUE(Active(Day(2) + "spinObj"));
  Press(Day(2) + "spinObj");
  const int second = ClaimOnce();
  EXPECT_EQ(Calendar(0), first);
  EXPECT_EQ(Calendar(1), second);
  EXPECT_EQ(Shown(Day(2) + "moneyTxt"), "\u20B9" + std::to_string(second));
  EXPECT_TRUE(Active(Day(3) + "timerObj"));

  // Days 3 to 29 claimed before; day 30 fills the calendar, the 31st claim starts it over.
  for (int d = 2; d < 29; ++d) prefs.SetInt("Date" + std::to_string(d), 2);
  for (int round = 0; round < 2; ++round) {
    serviceNow += 25 * kHour;
    Background([&] { SetWall(27 + round, 10, 0, 0); });
    EXPECT_TRUE(countdown().ClaimAllowed()) << "two days or more: a spin at once";
    Press("Main/bottomPanel/Rewards");
    Frame();
    Press(std::string(kPanel) + "isClaimButton");
    const double before = Bonus();
    const int reward = ClaimOnce();
    EXPECT_EQ(Bonus(), before + reward);
    if (round == 0) {
      EXPECT_EQ(Calendar(29), reward);
      EXPECT_TRUE(Active(Day(30) + "collectObj"));
      EXPECT_EQ(Shown(Day(30) + "moneyTxt"), "\u20B9" + std::to_string(reward));
    } else {
      for (int d = 0; d < 30; ++d) EXPECT_EQ(Calendar(d), 0) << "day " << d;
      EXPECT_EQ(Shown(Day(1) + "moneyTxt"), "Please Wait...");
      EXPECT_TRUE(Active(Day(1) + "timerObj"));
    }
  }
}

TEST_F(Rewards, ASpinTheServiceRefusesShowsItsMessageAndRecordsNothing) {
  SetWall(25, 10, 0, 0);
  Open();
  Press("Main/bottomPanel/Rewards");
  Press(std::string(kPanel) + "isClaimButton");
  const int first = ClaimOnce();
  const double bonus = Bonus();

  // Signed out (every key erased) and in again, the device thinks a spin is due.
  countdown().OnApplicationQuit();
  prefs.DeleteAll();
  SignIn("9822200001");
  Launch();
  EXPECT_TRUE(countdown().ClaimAllowed());
  Press("Main/bottomPanel/Rewards");
  Press(std::string(kPanel) + "isClaimButton");
  SpinToAPrize();
  ASSERT_TRUE(Until([&] { return Shown(std::string(kWheel) + "msgTxt") == "Spin reward already claimed, come back later"; }))
      << Shown(std::string(kWheel) + "msgTxt");
  Settle();
  EXPECT_EQ(Node(kDialog), nullptr);
  EXPECT_EQ(Bonus(), bonus) << "the same day credits nothing at the service";
  for (int d = 0; d < 30; ++d) EXPECT_EQ(Calendar(d), 0) << "day " << d;
  EXPECT_TRUE(countdown().ClaimAllowed()) << "a refused credit does not start the countdown";
  (void)first;

  // A losing segment asks nothing of the service.
  const auto inFlight = http->InFlight();
  app->Call([] { rewards::SpinManager::UserEarnManage(4); });
  app->Call([] { rewards::SpinManager::UserEarnManage(0); });
  EXPECT_EQ(http->InFlight(), inFlight);
  Frames(4.1);
  EXPECT_EQ(Shown(std::string(kWheel) + "msgTxt"), "");
  // Back from the wheel: the tab again, the wheel hidden.
  Press(std::string(kWheel) + "BackButtonClick");
  EXPECT_FALSE(Active(kWheel));
  EXPECT_TRUE(Active(kPanel));
}

}  // namespace
}  // namespace playertest

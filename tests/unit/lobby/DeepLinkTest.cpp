// Application links: which ones are ours, which screen each names, and the handler that follows
// them once per program, from the link the program started with or one handed over later.
#include <gtest/gtest.h>

#include "engine/os/RecordingOsServices.h"
#include "engine/runtime/App.h"
#include "lobby/ProcessDeepLinkMngr.h"

namespace lobby {
namespace {

TEST(DeepLinks, OursOnlyAndTheScreenAfterTheFirstQuestionMark) {
  struct Case {
    std::string link;
    bool ours;
    const char* screen;
  };
  const Case cases[] = {
      {"vantrelo://open?Main", true, "Main"},
      {"VanTrelo://open?Splash", true, "Splash"},
      {"vantrelo:?Main?campaign=7", true, "Main"},
      {"vantrelo://open??Main", true, ""},
      {"vantrelo://open?Login", true, ""},
      {"vantrelo://open?main", true, ""},
      {"vantrelo://open", true, ""},
      {"vantrelo://open?", true, ""},
      {"vantrelo:", true, ""},
      {"vantrelox://open?Main", false, "Main"},
      {"https://example.invalid/?Main", false, "Main"},
      {"vantrelo://open?Main x", false, ""},
      {"vantrelo://open?Main\n", false, "Main\n"},
      {"", false, ""},
      {"vantrelo://open?Main&" + std::string(2100, 'a'), false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link.substr(0, 60));
    EXPECT_EQ(DeepLinkProblem(c.link).empty(), c.ours);
    if (c.ours) EXPECT_EQ(DeepLinkScreen(c.link), c.screen);
  }
}

class Handler : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"Studio", "Splash", "Main", "Carrom"})
      app.RegisterScene(name, [this](engine::App& a) { EnsureDeepLinkHandler(a, &os); });
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      clock.Advance(0.02);
      app.Frame();
    }
  }
  engine::ManualClock clock;
  engine::App app{clock};
  engine::RecordingOsServices os{app.mainQueue()};
};

TEST_F(Handler, StartLinkOpensItsScreenOnceAndLaterLinksAreCheckedWhereThePlayerIs) {
  os.launchLink = "vantrelo://open?Main";
  app.LoadScene("Studio");
  Frames(2);
  EXPECT_EQ(app.sceneName(), "Main");
  auto* handler = ProcessDeepLinkMngr::Instance;
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(handler->deeplinkURL, "vantrelo://open?Main");
  // One handler for the whole run, across screens: the start link is not followed again.
  app.LoadScene("Splash");
  Frames(2);
  EXPECT_EQ(ProcessDeepLinkMngr::Instance, handler);
  EXPECT_EQ(app.sceneName(), "Splash");

  EXPECT_NE(handler->Follow("vantrelo://open?Wallet"), "");
  EXPECT_NE(handler->Follow("https://example.invalid/?Main"), "");
  Frames(1);
  EXPECT_EQ(app.sceneName(), "Splash");
  EXPECT_EQ(handler->deeplinkURL, "vantrelo://open?Wallet") << "a link of ours is remembered even when it names nothing";

  EXPECT_EQ(handler->Follow("vantrelo://open?Main"), "");
  Frames(1);
  EXPECT_EQ(app.sceneName(), "Main");
  // During a match a link does not take the player out of it.
  app.LoadScene("Carrom");
  Frames(1);
  EXPECT_NE(handler->Follow("vantrelo://open?Main"), "");
  Frames(1);
  EXPECT_EQ(app.sceneName(), "Carrom");
}

TEST_F(Handler, WithoutAStartLinkTheFirstScreenStays) {
  app.LoadScene("Studio");
  Frames(2);
  EXPECT_EQ(app.sceneName(), "Studio");
  ASSERT_NE(ProcessDeepLinkMngr::Instance, nullptr);
  EXPECT_EQ(ProcessDeepLinkMngr::Instance->deeplinkURL, "[none]");
}

}  // namespace
}  // namespace lobby

// The banner rows against the reference service: which banners each row shows, the home row's
// own movement on the game clock, its arrows, and where a tapped banner's link goes.
#include <gtest/gtest.h>

#include "LobbyFixture.h"
#include "lobby/ProcessDeepLinkMngr.h"

namespace playertest {
namespace {

// The row paths also serve as prefixes: the tests append "/banner0", "/banner1" and so on for the
// tiles, and "/bannerObj" for the home row's message.
constexpr const char* kHomeRow = "Main/homeView/bannerWindow/bannerParent";
constexpr const char* kReferRow = "Main/referralObj/bannerReferWindow/bannerReferParent";
constexpr const char* kLeft = "Main/homeView/bannerhomeLeftBtn";
constexpr const char* kRight = "Main/homeView/bannerhomeRightBtn";

// Holds bare pointers, so the text must outlive the row; the string literals used here do.
struct BannerRow {
  const char* status;
  const char* location;
  const char* url;
};

// The returned function keeps its own copy of the rows, since it runs later, when the service is
// started. List order becomes sort order: the first row gets id "b0" and sort 0, the second "b1"
// and 1.
std::function<void(SQLite::Database&)> WithBanners(std::vector<BannerRow> rows) {
  return [rows](SQLite::Database& db) {
    int n = 0;
    for (const auto& r : rows) {
      SQLite::Statement st(db, "INSERT INTO banners (id, status, location, url, image_url, sort, created_at)"
                               " VALUES (?, ?, ?, ?, '', ?, 1)");
      st.bind(1, "b" + std::to_string(n));
      st.bind(2, r.status);
      st.bind(3, r.location);
      st.bind(4, r.url);
      // The increment belongs in this last bind: the id above must be built from the same n.
      st.bind(5, n++);
      st.exec();
    }
  };
}

class Banners : public LobbyFixture {
 protected:
  void Open(const std::function<void(SQLite::Database&)>& prepare) {
    StartService(prepare);
    SignIn("9811100061");
    OpenLobby({});
  }
  float RowX() { return Node(kHomeRow)->rect.anchoredPosition.x; }
  int BannersIn(const std::string& row) {
    auto* r = Node(row);
    // A missing row gives -1, so it can't pass for a row that exists but holds no banner, which
    // gives 0.
    return r ? static_cast<int>(r->childCount()) - 1 : -1;  // child 0 is the message
  }
  // A running total over the whole test, never reset, so a tap that opens nothing leaves it
  // unchanged.
  std::size_t Opened() { return os->CallsNamed("OpenAddress").size(); }
};

TEST_F(Banners, HomeRowShowsActiveHomeBannersAndMovesOnByItselfThenJumpsBack) {
  Open(WithBanners({{"active", "HOME", "https://vantrelo.example/one"},
                    {"inactive", "HOME", "https://vantrelo.example/never"},
                    {"active", "GAME", "https://vantrelo.example/refer"},
                    {"active", "HOME", ""},
                    {"active", "LOBBY", ""},
                    {"active", "HOME", "file:///etc/passwd"}}));
  // Of the six rows, three are both active and HOME. Their links play no part here: the empty one
  // and the file address are still shown.
  ASSERT_EQ(BannersIn(kHomeRow), 3);
  EXPECT_FALSE(Active(std::string(kHomeRow) + "/bannerObj"));
  EXPECT_EQ(menu().totalHomeBannerCnt, 3);

  // Banner 1 for 5 s, banners 2 and 3 for 4 s each (a move takes 1 s), then banner 1 again.
  struct At {
    double time;
    float x;
  };
  const float step = lobby::MainMenuManager::kBannerPitch;
  double now = 0;
  // Each sample lies 0.2 s from a change: slides run from 5 to 6 s and from 9 to 10 s, and the row
  // is back at 0 by 13.2 s without a 1 s slide. The next slide runs from 18 to 19 s.
  for (const At& a : {At{4.8, 0}, At{6.2, -step}, At{8.8, -step}, At{10.2, -2 * step}, At{12.8, -2 * step},
                      At{13.2, 0}, At{17.8, 0}, At{19.2, -step}}) {
    // Frames takes a duration, not a point in time: from 4.8 to 6.2 it runs 1.4 s.
    Frames(a.time - now);
    now = a.time;
    EXPECT_NEAR(RowX(), a.x, 1.0) << "at " << a.time << " s";
  }

  // A reload in the middle of the cycle starts the row over: the old cycle moves it no more.
  Press("Main/bottomPanel/Home");
  Settle();
  EXPECT_NEAR(RowX(), 0, 1.0);
  // The old cycle's next move was due at 22 s, and this wait runs from about 19.2 to 24 s, so a
  // surviving old cycle would show up here.
  Frames(4.8);
  EXPECT_NEAR(RowX(), 0, 1.0) << "only the new cycle moves the row, after its own 5 s";
  Frames(1.4);
  EXPECT_NEAR(RowX(), -step, 1.0);
}

TEST_F(Banners, ArrowsPageTheRowAndStopAtItsEnds) {
  Open(WithBanners({{"active", "HOME", ""}, {"active", "HOME", ""}, {"active", "HOME", ""}}));
  ASSERT_EQ(BannersIn(kHomeRow), 3);
  EXPECT_FALSE(Pressable(kLeft));
  EXPECT_TRUE(Pressable(kRight));
  Press(kRight);
  // The index changes with the press, while the row still has to slide; its position is therefore
  // read after a further 0.8 s.
  EXPECT_EQ(menu().cntMoveBanner, 1);
  EXPECT_TRUE(Pressable(kLeft));
  EXPECT_TRUE(Pressable(kRight));
  Frames(0.8);
  EXPECT_NEAR(RowX(), -lobby::MainMenuManager::kBannerPitch, 1.0);
  Press(kRight);
  EXPECT_EQ(menu().cntMoveBanner, 2);
  EXPECT_FALSE(Pressable(kRight)) << "the last banner";
  // Calling the handler directly bypasses the button's state and tests its own bound: 2 is the
  // last index of three banners.
  app->Call([&] { menu().Home_Banner_Right_ButtonClick(); });
  EXPECT_EQ(menu().cntMoveBanner, 2) << "a tap that slips past the disabled arrow changes nothing";
  // No frames run between the two presses, yet both count: 2, 1, 0.
  Press(kLeft);
  Press(kLeft);
  EXPECT_EQ(menu().cntMoveBanner, 0);
  EXPECT_FALSE(Pressable(kLeft));
  app->Call([&] { menu().Home_Banner_Left_ButtonClick(); });
  EXPECT_EQ(menu().cntMoveBanner, 0);
}

TEST_F(Banners, OneBannerStaysWhereItIs) {
  Open(WithBanners({{"active", "HOME", ""}, {"inactive", "HOME", ""}}));
  ASSERT_EQ(BannersIn(kHomeRow), 1);
  EXPECT_FALSE(Pressable(kRight));
  // Longer than the 5 s after which a row of several banners first moves.
  Frames(12);
  EXPECT_NEAR(RowX(), 0, 0.01);
}

TEST_F(Banners, NoHomeBannerSaysSo) {
  Open(WithBanners({{"active", "GAME", ""}}));
  // The table isn't empty, but its one active banner is for GAME.
  EXPECT_EQ(BannersIn(kHomeRow), 0);
  EXPECT_TRUE(Active(std::string(kHomeRow) + "/bannerObj"));
  EXPECT_EQ(Shown(std::string(kHomeRow) + "/bannerObj/text"), "No Banner Available...");
}

TEST_F(Banners, TappedBannersOpenWebLinksOurOwnLinksInTheAppAndNothingElse) {
  Open(WithBanners({{"active", "HOME", "https://vantrelo.example/offers?x=1"},
                    {"active", "HOME", ""},
                    {"active", "HOME", "file:///etc/passwd"},
                    {"active", "HOME", "javascript:alert(1)"},
                    {"active", "HOME", "vantrelo://open?Splash"}}));
  // All five get a tile; the links are told apart only when tapped.
  ASSERT_EQ(BannersIn(kHomeRow), 5);
  const std::string row = kHomeRow;
  Press(row + "/banner0");
  ASSERT_EQ(Opened(), 1u);
  EXPECT_EQ(os->CallsNamed("OpenAddress").back().argument, "https://vantrelo.example/offers?x=1");
  for (const char* quiet : {"/banner1", "/banner2", "/banner3"}) {
    Press(row + quiet);
    EXPECT_EQ(Opened(), 1u) << quiet;
  }
  EXPECT_EQ(app->sceneName(), "Main");
  // Tapped last because it leaves the Main scene, and the row with it.
  Press(row + "/banner4");
  Frame();
  EXPECT_EQ(Opened(), 1u) << "our own link is not handed to the desktop";
  EXPECT_EQ(app->sceneName(), "Splash");
  ASSERT_NE(lobby::ProcessDeepLinkMngr::Instance, nullptr);
  EXPECT_EQ(lobby::ProcessDeepLinkMngr::Instance->deeplinkURL, "vantrelo://open?Splash");
}

TEST_F(Banners, ReferralRowShowsOnlyGameBanners) {
  Open(WithBanners({{"active", "HOME", ""}, {"active", "GAME", "https://vantrelo.example/refer"},
                    {"inactive", "GAME", ""}, {"active", "GAME", ""}}));
  Press("Main/bottomPanel/Referrals");
  Settle();
  EXPECT_TRUE(Active(kReferRow));
  EXPECT_EQ(BannersIn(kReferRow), 2);
  EXPECT_EQ(menu().gnerateBannerAccountCnt, 2);
  EXPECT_FALSE(Active(std::string(kReferRow) + "/bannerReferObj"));
  // Tiles are numbered by their place in the row, not by id: banner0 here is the second inserted
  // row, "b1".
  Press(std::string(kReferRow) + "/banner0");
  ASSERT_EQ(Opened(), 1u);
  EXPECT_EQ(os->CallsNamed("OpenAddress").back().argument, "https://vantrelo.example/refer");
  // The referral row stays where it is.
  Frames(12);
  EXPECT_NEAR(Node(kReferRow)->rect.anchoredPosition.x, 0, 0.01);
}

}  // namespace
}  // namespace playertest

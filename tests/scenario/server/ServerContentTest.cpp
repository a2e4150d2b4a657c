// Lobby content over real HTTP: catalogue, banners, polls, coupons, tickets, notices, files.
#include <gtest/gtest.h>

#include "ServerKit.h"

namespace {

using kit::json;
using kit::Reply;

// Runs each test against a service of its own, in sandbox mode and with seeded content, reached
// over real HTTP by a player who has already signed up. The tests read the lists a game client
// reads and check field types, what each player may see and the exact error texts. Some also go
// round the API, writing to the store with kit::Execute or asking the service object directly. The
// order of the members matters: c refers to the client inside s, and a signs up through s, so s
// has to come first.
struct Content : ::testing::Test {
  kit::Running s{/*sandbox=*/true, /*seed=*/true};
  kit::Client& c = s.client();
  kit::Player a = s.SignUp("919200000001");
};

TEST_F(Content, SeededCatalogueHasCarromFirstWithTheClientsFieldTypes) {
  Reply t = c.Get("/api/v1/players/tournaments", a.token);
  ASSERT_TRUE(t.success());
  // The list is indexed just below, so a short one has to end the test here.
  ASSERT_GE(t.data().size(), 4u);
  const json& first = t.data()[0];
  EXPECT_EQ(first["mode"], "1");
  EXPECT_EQ(first["betAmount"], 0) << "a free carrom tournament leads the list";
  EXPECT_TRUE(first["betAmount"].is_number());
  EXPECT_TRUE(first["bonusAmountDeduction"].is_number());
  EXPECT_TRUE(first["winnerRow"].is_array());
  // These travel as strings even where they hold a number: a point value of 2.5 arrives as "2.5",
  // while betAmount above is a JSON number.
  for (const char* key : {"players", "time", "interval", "complexity", "winner", "pointValue", "_id", "name"})
    EXPECT_TRUE(first[key].is_string()) << key;
  EXPECT_TRUE(first["bot"].is_boolean());
  EXPECT_TRUE(kit::IsWireTime(first["createdAt"]));
  bool paidCarrom = false;
  // The mode is compared first, so the bet is converted for carrom rows alone; get<double>() takes
  // whole and fractional JSON numbers alike.
  for (const auto& row : t.data()) paidCarrom |= row["mode"] == "1" && row["betAmount"].get<double>() > 0;
  EXPECT_TRUE(paidCarrom);

  Reply banners = c.Get("/api/v1/players/banners", a.token);
  int home = 0;
  for (const auto& b : banners.data()) home += b["location"] == "HOME" && b["status"] == "active";
  EXPECT_GE(home, 2);
  // Pictures are served by the file store under the addresses given out.
  const std::string picture = banners.data()[0]["imageUrl"];
  // rfind from position 0 can match only at the start, so this is a prefix test. The next line
  // cuts exactly that prefix off to get a path for the client, hence the ASSERT.
  ASSERT_EQ(picture.rfind(c.base(), 0), 0u) << picture;
  Reply png = c.Get(picture.substr(c.base().size()));
  EXPECT_EQ(png.status, 200);
  // A PNG file starts with one non-text byte before these three letters, so the comparison begins
  // at index 1.
  EXPECT_EQ(png.body.substr(1, 3), "PNG");
  for (const std::string bad : {"../secret", "..%2F..%2Fetc%2Fpasswd", "nope.png", ".hidden"})
    EXPECT_EQ(c.Get("/api/v1/files/" + bad).status, 404) << bad;

  Reply coupons = c.Get("/api/v1/players/couponlist/bonus", a.token);
  ASSERT_GE(coupons.data().size(), 3u);
  EXPECT_TRUE(coupons.data()[0]["minAmount"].is_number());
  // A hidden coupon stays in the catalogue: the client leaves it off its list but needs it to
  // match a code typed in.
  int hidden = 0;
  for (const auto& coupon : coupons.data())
    if (coupon["showToAll"] == false && coupon["active"] == true) ++hidden;
  // An exact count: another hidden, active coupon in the seed data breaks this line.
  EXPECT_EQ(hidden, 1) << coupons.body;
}

// Tournaments are an operator's rows: whatever changes them (SQL straight on the store, another
// node), the next list shows it, however often the same list was read before.
TEST_F(Content, TournamentListShowsEveryChangeToItsRowsAtOnce) {
  // Uses EXPECT because ASSERT macros return void, which a lambda that returns a Reply cannot do.
  auto list = [&] {
    Reply t = c.Get("/api/v1/players/tournaments", a.token);
    EXPECT_TRUE(t.success()) << t.body;
    return t;
  };
  // Gives a copy of the row with this id, or a null json when the list has none; the loop below
  // reads null as "gone from the list".
  auto row = [](const Reply& t, const std::string& id) {
    for (const auto& r : t.data())
      if (r["_id"] == id) return r;
    return json();
  };
  const Reply before = list();
  ASSERT_GE(before.data().size(), 2u);
  EXPECT_EQ(list().body, before.body) << "the same rows, the same answer";
  const std::string id = before.data()[1]["_id"];
  struct Change {
    const char* sql;  // "%" stands for the tournament's id
    const char* field;
    json expected;  // null: the tournament is gone from the list
  };
  // The changes run in order on one row and add up, so the row switched off must be switched on
  // again before anything else can be checked on it. Bets and winnings are stored in hundredths of
  // what the list shows: [700,300] comes out as [7,3], and 100 more in bet_amount is 1 more in
  // betAmount. Point values are not scaled, only turned into text.
  const Change changes[] = {
      {"UPDATE tournaments SET name = 'Renamed Duel' WHERE id = '%'", "name", "Renamed Duel"},
      {"UPDATE tournaments SET point_value = 2.5 WHERE id = '%'", "pointValue", "2.5"},
      {"UPDATE tournaments SET point_value = 2.25 WHERE id = '%'", "pointValue", "2.25"},
      {"UPDATE tournaments SET winner_row = '[700,300]' WHERE id = '%'", "winnerRow", json::array({7, 3})},
      {"UPDATE tournaments SET bet_amount = bet_amount + 100 WHERE id = '%'", "betAmount",
       before.data()[1]["betAmount"].get<double>() + 1},
      {"UPDATE tournaments SET active = 0 WHERE id = '%'", "_id", nullptr},
      {"UPDATE tournaments SET active = 1 WHERE id = '%'", "_id", id},
  };
  for (const Change& change : changes) {
    std::string sql = change.sql;
    // Replaces the first "%" only, so a statement carries exactly one; with none, replace throws
    // out_of_range.
    sql.replace(sql.find('%'), 1, id);
    kit::Execute(s.dbFile(), sql);
    const Reply after = list();
    const json r = row(after, id);
    if (change.expected.is_null()) {
      EXPECT_TRUE(r.is_null()) << sql;
    } else {
      ASSERT_FALSE(r.is_null()) << sql;
      // The json library compares numbers by value, so an expected 1.0 equals a 1 in the answer.
      EXPECT_EQ(r[change.field], change.expected) << sql;
    }
    // A second read with no change in between must give the same bytes as the first.
    EXPECT_EQ(list().body, after.body) << sql;
  }
  kit::Execute(s.dbFile(), "DELETE FROM tournaments WHERE id = '" + id + "'");
  EXPECT_TRUE(row(list(), id).is_null());
  EXPECT_EQ(list().data().size(), before.data().size() - 1);
}

TEST_F(Content, PollsVoteOnceThenPolled) {
  Reply polls = c.Get("/api/v1/players/pollList", a.token);
  ASSERT_GE(polls.data().size(), 2u);
  const std::string first = polls.data()[0]["_id"], second = polls.data()[1]["_id"];
  ASSERT_TRUE(c.PostForm("/api/v1/players/poll", {{"id", first}}, a.token).success());
  ASSERT_TRUE(c.PostForm("/api/v1/players/poll", {{"id", second}}, a.token).success());
  Reply again = c.PostForm("/api/v1/players/poll", {{"id", first}}, a.token);
  EXPECT_FALSE(again.success());
  // The space at the end is part of the expected text.
  EXPECT_EQ(again.error(), "Polled ");
  EXPECT_EQ(c.PostForm("/api/v1/players/poll", {{"id", "nope"}}, a.token).error(), "Poll not found");
  kit::Player b = s.SignUp("919200000002");
  EXPECT_TRUE(c.PostForm("/api/v1/players/poll", {{"id", first}}, b.token).success()) << "one vote per player";
}

TEST_F(Content, TicketsWithAFileAndTheirHistory) {
  // Only the first four bytes are those of a JPEG; the rest is filler that gives the upload some
  // size.
  const std::string jpeg = std::string("\xFF\xD8\xFF\xE0", 4) + std::string(2000, 'x');
  Reply added = c.PostMultipart("/api/v1/players/ticket/add", {{"subject", "Deposit"}, {"description", "Money not added\nOrder 42"}},
                                a.id + "Ticket.jpg", jpeg, a.token);
  ASSERT_TRUE(added.success()) << added.body;
  const std::string file = added.data()["file"];
  Reply stored = c.Get("/api/v1/files/" + file, a.token);  // its owner
  EXPECT_EQ(stored.body, jpeg);
  ASSERT_TRUE(c.PostForm("/api/v1/players/ticket/add", {{"subject", "Game"}, {"description", "Stuck"}}, a.token).success())
      << "a form post without a file";
  // PostMultipart labels every file image/jpeg and the name ends in .jpg, so only the bytes show
  // that this is no picture. The refused post must leave no ticket behind: the list below holds
  // two.
  Reply notPicture = c.PostMultipart("/api/v1/players/ticket/add", {{"subject", "X"}, {"description", "Y"}}, "x.jpg",
                                     "#!/bin/sh\nrm -rf /", a.token);
  EXPECT_FALSE(notPicture.success());

  // The support side answers here without a player token: ticket and new status go in the query,
  // the reply text in the form.
  ASSERT_TRUE(c.PostForm("/dev/tickets/reply?ticketId=" + added.data()["_id"].get<std::string>() + "&status=close",
                         {{"reply", "Credited, sorry for the wait"}}).success());
  Reply list = c.Get("/api/v1/players/ticket/", a.token);
  ASSERT_TRUE(list.success());
  ASSERT_EQ(list.data().size(), 2u);
  // Found by subject, so the test does not depend on the order of the list.
  json deposit;
  for (const auto& t : list.data())
    if (t["subject"] == "Deposit") deposit = t;
  EXPECT_EQ(deposit["status"], "close");
  // The history holds the support reply alone; the player's own text stays in description.
  ASSERT_EQ(deposit["history"].size(), 1u);
  EXPECT_EQ(deposit["history"][0]["from"], "support");
  EXPECT_EQ(deposit["description"], "Money not added\nOrder 42");
  kit::Player b = s.SignUp("919200000002");
  EXPECT_TRUE(c.Get("/api/v1/players/ticket/", b.token).data().empty()) << "tickets are private";
}

TEST_F(Content, NoticesAreABareArrayAndClearAllEmptiesThemForThisPlayerOnly) {
  Reply list = c.Get("/api/v1/notifications/player", a.token);
  // The body is itself the array, so this test reads j where the others go through data().
  ASSERT_TRUE(list.j.is_array()) << list.body;
  ASSERT_EQ(list.j.size(), 3u);
  for (const auto& n : list.j)
    for (const char* key : {"title", "message", "url", "imageUrl"}) EXPECT_TRUE(n[key].is_string()) << key;
  // Here imageUrl is a bare file name to put behind the files path, while a banner's imageUrl is a
  // full address.
  EXPECT_EQ(c.Get("/api/v1/files/" + list.j[0]["imageUrl"].get<std::string>()).status, 200);
  Reply cleared = c.PostForm("/api/v1/players/notification/clearall", {}, a.token);
  ASSERT_TRUE(cleared.success());
  EXPECT_TRUE(c.Get("/api/v1/notifications/player", a.token).j.empty());
  // This player signs up after the clearing and still gets all three, so clearing marks them for
  // one player and does not remove the notices.
  kit::Player b = s.SignUp("919200000002");
  EXPECT_EQ(c.Get("/api/v1/notifications/player", b.token).j.size(), 3u);
}

TEST_F(Content, GeocodingSandboxAndTheScheduleSeam) {
  Reply geo = c.Get("/sandbox/geo");
  EXPECT_EQ(geo.j["principalSubdivisionCode"], "IN-MH");
  for (const char* key : {"principalSubdivision", "latitude", "longitude"}) EXPECT_TRUE(geo.j.contains(key)) << key;
  Reply t = c.Get("/api/v1/players/tournaments", a.token);
  // The interval arrives as text and counts minutes, the wait counts seconds: an interval of "5"
  // allows a wait of 1 to 300.
  const int interval = std::stoi(t.data()[0]["interval"].get<std::string>());
  const int wait = s.service().seats().WaitingSeconds(t.data()[0]["_id"]);
  EXPECT_GE(wait, 1);
  EXPECT_LE(wait, interval * 60);
  // A token counts only together with the player it was given to: the same token under another id
  // is refused.
  EXPECT_TRUE(s.service().seats().CheckToken(a.id, a.token));
  EXPECT_FALSE(s.service().seats().CheckToken("someone-else", a.token));
  EXPECT_FALSE(s.service().seats().CheckToken(a.id, std::string(64, '0')));
}

}  // namespace

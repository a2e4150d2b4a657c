// Schedule arithmetic and the texts that come from it.
#include "lobby/TourSchedule.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "contract/NumberText.h"
#include "core/ClockText.h"
#include "core/LocalizationManager.h"

namespace lobby {

using core::TwoDigits;

namespace {

// Works out how long remains until a repeating tournament starts, and makes the short texts and
// player counts that cards and the waiting room show. AnchorSeconds reads minute and second from a
// timestamp through ReadInt, which takes one to four plain digits and so cannot overflow an int;
// SecondsToNextStart then measures the current period from that anchor. The functions keep no
// state, and unreadable input comes back as nullopt or 0.
std::optional<int> ReadInt(std::string_view text) {
  if (text.empty() || text.size() > 4) return std::nullopt;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

}  // namespace

// "T10:07:30.000Z" gives 7 * 60 + 30 = 450. Text without a 'T' or without two colons after it
// gives nullopt.
std::optional<int> AnchorSeconds(std::string_view createdAt) {
  const auto t = createdAt.find('T');
  if (t == std::string_view::npos) return std::nullopt;
  std::string_view time = createdAt.substr(t + 1);
  if (const auto dot = time.find('.'); dot != std::string_view::npos) time = time.substr(0, dot);
  // hour:minute:second; the hour is read only to check the shape.
  const auto c1 = time.find(':');
  const auto c2 = c1 == std::string_view::npos ? c1 : time.find(':', c1 + 1);
  if (c2 == std::string_view::npos) return std::nullopt;
  std::string_view secText = time.substr(c2 + 1);
  // Drops a zone suffix that follows the seconds directly, as in "30Z", when there was no fraction
  // to cut at.
  if (const auto z = secText.find_first_not_of("0123456789"); z != std::string_view::npos) secText = secText.substr(0, z);
  const auto h = ReadInt(time.substr(0, c1));
  const auto m = ReadInt(time.substr(c1 + 1, c2 - c1 - 1));
  const auto s = ReadInt(secText);
  if (!h || !m || !s) return std::nullopt;
  return *m * 60 + *s;
}

// With anchor 450, interval 10 and now 36900 (10:15:00), elapsed is 36450, its remainder by 600 is
// 450, and 150 seconds remain, which is 10:17:30. A valid schedule gives 1 up to the whole period,
// so 0 means there is no schedule.
double SecondsToNextStart(std::string_view createdAt, int nowSecondsOfDay, int interval) {
  const auto anchor = AnchorSeconds(createdAt);
  if (interval <= 0 || !anchor) return 0;
  const long long elapsed = std::llabs(static_cast<long long>(nowSecondsOfDay) - *anchor);
  const long long period = static_cast<long long>(interval) * 60;
  return static_cast<double>(period - elapsed % period);
}

double RoundHalfEven(double x) { return core::RoundHalfEven(x); }

std::string CountdownText(double seconds) {
  const core::ClockParts c = core::SplitClock(seconds);
  return TwoDigits(c.minutes) + " min " + TwoDigits(c.seconds) + "s";
}

// Keeps just the part within the minute: 64.5 leaves 4.5, which rounds to the even 4 and shows as
// "04".
std::string StartDelaySeconds(double seconds) { return TwoDigits(static_cast<long long>(RoundHalfEven(std::fmod(seconds, 60)))); }

std::string StartDelayText(double seconds) { return core::FillIn(kStartDelayPattern, std::vector{StartDelaySeconds(seconds)}); }

// Pads a single digit only: 5 becomes "05min", while 2.5 stays "2.5min".
std::string MatchLengthText(float minutes) {
  std::string n = contract::FloatText(minutes);
  if (n.size() == 1) n = "0" + n;
  return n + "min";
}

// Names of up to 13 characters stay whole, because a cut name also takes 13: ten characters and
// three dots.
std::string UserNameStringManage(std::string_view name) {
  // Count characters as UTF-8 sequences so a Devanagari name is cut between letters.
  std::size_t chars = 0, cut = std::string_view::npos;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character, so they are not counted and cannot become
    // the cut.
    if ((static_cast<unsigned char>(name[i]) & 0xC0) == 0x80) continue;
    if (chars == 10) cut = i;
    ++chars;
  }
  if (chars <= 13) return std::string(name);
  return std::string(name.substr(0, cut)) + "...";
}

// Only Ludo uses the players argument. An unknown game gives nullopt, which leaves CardCaption
// without a caption.
std::optional<int> CardPlayers(std::string_view gameType, int players) {
  for (std::string_view two : {"Carrom", "Snake", "Fruit", "Chess", "Pool", "BubbleShooter", "Archery", "Quiz", "PlayScene"})
    if (gameType == two) return 2;
  if (gameType == "Ludo") return players;
  if (gameType == "Rummy") return 6;
  if (gameType == "Poker") return 5;
  return std::nullopt;
}

std::optional<std::string> CardCaption(std::string_view gameType, int players) {
  const std::optional<int> n = CardPlayers(gameType, players);
  if (!n) return std::nullopt;
  return core::FillIn(kCardCaptionPattern, std::vector{std::to_string(*n)});
}

// Differs from CardPlayers in two ways: Rummy gives 2 here and 6 there, and an unknown game gives
// 0 instead of nullopt.
int GetRequiredPlayers(std::string_view gameType, int numberOfPlayers) {
  for (std::string_view two : {"Carrom", "Snake", "Fruit", "Chess", "Pool", "BubbleShooter", "Archery", "Rummy", "Quiz", "PlayScene"})
    if (gameType == two) return 2;
  if (gameType == "Poker") return 5;
  if (gameType == "Ludo") return numberOfPlayers;
  return 0;
}

// Upper bounds are exclusive: 9 takes the first step and 10 the second.
JoinedStep JoinedStepFor(int n) {
  if (n < 10) return {1, 1, 1, 2};
  if (n < 30) return {1, 1, 2, 3};
  if (n < 60) return {1, 2, 2, 4};
  if (n < 100) return {1, 3, 3, 5};
  if (n < 200) return {1, 4, 4, 6};
  if (n < 350) return {1, 5, 5, 7};
  return {1, 6, 6, 8};
}

// Hides round numbers: 20 with a cut of 3 shows as 17, while 5 and 23 stay as they are.
int JoinedShown(int value, int cut) { return value >= 10 && value % 10 == 0 ? value - cut : value; }

std::string RupeeText(double amount) { return "\xE2\x82\xB9 " + contract::DoubleText(amount); }
// Takes the amount as already written, with no parsing or reformatting.
std::string RupeeText(std::string_view amountText) { return "\xE2\x82\xB9 " + std::string(amountText); }

}  // namespace lobby

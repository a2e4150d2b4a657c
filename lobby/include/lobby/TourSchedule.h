// The tournament schedule and the texts of cards and the waiting room, as plain arithmetic.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lobby {

// No side effects. Minute * 60 + second of an ISO date-time ("2026-01-01T10:07:30.000Z"):
// the text between "T" and the first "." split at ":"; the hour is not used. nullopt when
// the text has no such time part.
std::optional<int> AnchorSeconds(std::string_view createdAt);

// No side effects. Seconds to the next start of a tournament that starts every `interval`
// minutes at the anchor's minute and second within the hour, seen at `nowSecondsOfDay`
// (hour * 3600 + minute * 60 + second of the local time). A value in 1 .. interval * 60;
// 0 when there is no schedule (interval not above 0 or no time part).
double SecondsToNextStart(std::string_view createdAt, int nowSecondsOfDay, int interval);

// No side effects. Whole number nearest to x, halves to the even neighbour.
double RoundHalfEven(double x);

// No side effects. "04 min 07s": minutes = floor(s / 60), seconds = the remainder to the
// nearest whole number (halves to even) carried into the minute when it rounds up to 60, each
// with at least two digits.
std::string CountdownText(double seconds);

// No side effects. "Starting....." + the remaining seconds modulo 60 to the nearest whole
// number, with a leading "0" for one digit ("Starting.....04").
std::string StartDelayText(double seconds);
// The same as a message of the text table: its English text with the seconds' slot, and the figure.
inline constexpr const char* kStartDelayPattern = "Starting.....{0}";
std::string StartDelaySeconds(double seconds);

// No side effects. The match length as the card shows it before the countdown: the number in
// its shortest form followed by "min", with a "0" in front of a one-character number.
std::string MatchLengthText(float minutes);

// No side effects. A name longer than 13 characters becomes its first 10 and "..."; shorter
// ones come back unchanged (characters, not bytes).
std::string UserNameStringManage(std::string_view name);

// No side effects. The card caption by game type; nullopt: the template's text stays.
std::optional<std::string> CardCaption(std::string_view gameType, int players);
// The same as a message of the text table: its English text with the players' slot, and the
// figure (nullopt as above).
inline constexpr const char* kCardCaptionPattern = "{0} Player \xE2\x80\xA2" "1 Winner";
std::optional<int> CardPlayers(std::string_view gameType, int players);

// No side effects. Players a match of that game needs; "Ludo" takes numberOfPlayers; 0 for
// a game type the lobby does not know.
int GetRequiredPlayers(std::string_view gameType, int numberOfPlayers);

// One step of the joined-players figure: what is added and when the next step comes.
struct JoinedStep {
  int addLo, addHi;          // whole numbers, uniform
  double delayLo, delayHi;   // seconds, uniform
};
// No side effects. The step for the figure before it grows.
JoinedStep JoinedStepFor(int playerCnt);
// No side effects. What the card shows for `value`: a multiple of 10 from 10 upward shows
// as value - cut (cut 1 .. 5, drawn by the caller); any other value as itself.
int JoinedShown(int value, int cut);

// No side effects. "₹ " + the number in its shortest form.
std::string RupeeText(double amount);
// No side effects. "₹ " + a backend amount text as it came.
std::string RupeeText(std::string_view amountText);

}  // namespace lobby

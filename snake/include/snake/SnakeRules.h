// The rules of the die and of the computer player's number, apart from any screen.
#pragma once

#include <functional>

namespace snake {

// A uniform whole number in lo..hi, both included.
using RandomRange = std::function<int(int lo, int hi)>;

// No side effects. A roll can be used when the token on `cell` lands below 100, or on 100 by a
// six from 99: a token reaches 100 only from 99.
bool IsUsableRoll(int cell, int face);

// The limit on sixes: the third six since the last replacement becomes a number 1 to 4. Faces
// other than six leave the count alone, so the sixes need not come in a row.
struct SixLimit {
  int isSix1 = 0;
  int isSix2 = 0;
  // The face that counts for `face`; draws from `random` only when it replaces a third six.
  int Apply(int face, const RandomRange& random);
};

// The computer player's state across a match.
struct ComputerRollState {
  int winBotCnt6 = 1;  // drawn at start, 1 to 3: its n-th roll on 99 is the six
  int winTempCnt = 0;  // its rolls made while standing on 99
};

// The number a strong computer player picks standing on cell c: aims at ladder feet (7, 16, 27,
// 38), steps around snake heads (26, 39, 51) and never past 99; on 99 it rolls the six on its
// winBotCnt6-th try. Draws from `random` in the order: r, then the number, then k.
int GenerateCustomeSetNo(int c, ComputerRollState& state, const RandomRange& random);

enum class BotType { Easy = 0, Medium = 1, Hard = 2 };

// The computer's number: random 1 to 6 at the match's first roll and for Easy; Hard picks with
// GenerateCustomeSetNo; Medium picks plain random one time in three. 0 (no roll) for a botType
// that is none of the three.
int ComputerRoll(int botType, bool isStart, int c, ComputerRollState& state, const RandomRange& random);

enum class SnakeOutcome { Win, Tie, Loss };

// No side effects. When the match clock runs out: the token further ahead wins, equal cells tie.
SnakeOutcome ClockOutcome(int localCell, int opponentCell);

}  // namespace snake

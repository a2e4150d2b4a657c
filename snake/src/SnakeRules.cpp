// The die's limits, the usable-roll rule and the computer player's number.
#include "snake/SnakeRules.h"

namespace snake {

// Below 99 a roll may reach 99 but not pass it: from 96 a 3 is usable and a 4 is not. From 99 only
// a 6 counts.
bool IsUsableRoll(int cell, int face) {
  if (cell == 99) return face == 6;
  return cell + face < 100;
}

// Lets two sixes through and swaps the third for a random(1, 4) draw, then starts over. Other
// faces do not reset the count, so the sixes need not be consecutive.
int SixLimit::Apply(int face, const RandomRange& random) {
  if (face != 6) return face;
  if (isSix1 == 0) {
    isSix1 = 1;
  } else if (isSix2 == 0) {
    isSix2 = 1;
  } else {
    isSix1 = 0;
    isSix2 = 0;
    return random(1, 4);
  }
  return face;
}

int GenerateCustomeSetNo(int c, ComputerRollState& state, const RandomRange& random) {
  if (c == 99) {
    state.winTempCnt += 1;
    return state.winTempCnt == state.winBotCnt6 ? 6 : random(1, 5);
  }
  int a = 0;
  if (random(0, 2) == 0) {
    a = random(3, 6);
  } else if (c >= 1 && c <= 6) {
    // These branches aim at cells 7, 16, 27 and 38: from 12 the roll is 4, landing on 16.
    a = 7 - c;
  } else if (c >= 10 && c <= 15) {
    a = 16 - c;
  } else if (c >= 21 && c <= 26) {
    a = 27 - c;
  } else if (c >= 32 && c <= 37) {
    a = 38 - c;
  } else {
    a = random(3, 6);
  }
  const int landing = c + a;
  if (landing == 26 || landing == 39 || landing == 51) {
    const int k = random(1, 3);
    // Here a is 3 to 6, so the shifted roll stays within 1 to 6.
    a = (a >= 4 && a <= 6) ? a - k : a + k;
  }
  // Caps the move at 99: from 97 a 5 becomes 2.
  if (c + a >= 100) a = 99 - c;
  return a;
}

int ComputerRoll(int botType, bool isStart, int c, ComputerRollState& state, const RandomRange& random) {
  if (isStart) return random(1, 6);
  switch (botType) {
    case static_cast<int>(BotType::Hard):
      return GenerateCustomeSetNo(c, state, random);
    case static_cast<int>(BotType::Medium):
      return random(0, 2) == 0 ? random(1, 6) : GenerateCustomeSetNo(c, state, random);
    case static_cast<int>(BotType::Easy):
      return random(1, 6);
    default:
      return 0;
  }
}

SnakeOutcome ClockOutcome(int localCell, int opponentCell) {
  if (localCell > opponentCell) return SnakeOutcome::Win;
  if (localCell < opponentCell) return SnakeOutcome::Loss;
  return SnakeOutcome::Tie;
}

}  // namespace snake

// What the service knows of a room for its money: the tournament's terms, when its match began,
// which seats were there and paid, and what each seat's device reported.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "db/Store.h"

#include "core/Money.h"
#include "core/Time.h"

namespace server::rooms {

struct SeatView {
  std::string player;
  Millis joinedAt = 0;
  Millis leftAt = 0;       // 0 while seated
  bool house = false;      // a computer seat the service plays itself: the house stands behind it
  bool paid = false;       // the whole fee is in the room (always for a free tournament or a house seat)
  std::string outcome;     // "win", "loss", "tie" as its own device reported it; empty before
  Millis reportedAt = 0;

  // Seated when the match began: came before and had not left.
  bool PresentAt(Millis at) const { return joinedAt <= at && (leftAt == 0 || leftAt > at); }
};

// Before the match, a match of seats, a lone player against the client's computer players, or a
// room that never became a match (alone where computer players are not allowed).
enum class Phase { Waiting, Match, ComputerMatch, NoMatch };

struct RoomView {
  std::string id;
  std::string tournamentId;
  bool knownTournament = false;
  Paise fee = 0;
  Paise bonusPart = 0;
  Paise prize = 0;
  bool computerPlayers = false;  // the tournament lets the client seat computer players
  Millis beginAt = 0;
  Millis matchMs = 0;  // the match's own clock
  bool settled = false;
  std::vector<SeatView> seats;

  const SeatView* Seat(const std::string& player) const;
  std::vector<const SeatView*> Present() const;
  Phase PhaseAt(Millis now) const;
  // A refund keeps the rules of the entry: none once the match this seat was part of began,
  // unless every other seat of that match has walked out of it.
  bool RefundAllowed(const std::string& player, Millis now) const;
  // Part of the match's money: seated when it began, with the whole fee paid, in a room that
  // became a match.
  bool InMatch(const SeatView& seat) const;
};

// Nullopt when the service never made that room. matchStartMs: how long after the room's wait
// its match counts as begun.
std::optional<RoomView> LoadRoom(Db& d, const std::string& room, Millis matchStartMs);

Paise PrizeOf(const std::string& winnerRow);

// What the player paid into the room of one kind ("entry", "entry_bonus") and did not get back.
Paise Unrefunded(Db& d, const std::string& room, const std::string& player, const char* kind);

// Books the return of every unrefunded entry of that kind; returns what went back.
Paise ReturnEntries(Db& d, const std::string& player, const std::string& room, const char* entryKind,
                    const char* refundKind, const std::string& note, Millis now);

// Winnings booked in the room so far.
Paise Credited(Db& d, const std::string& room);

}  // namespace server::rooms

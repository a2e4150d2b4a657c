// The match context of one room: the tournament entered, its money in paise, the seats, the
// room and whether computer players sit in it. One object, owned by the program and handed
// down; DataManager, the connection object and BotManager show it under their own names.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/JoinPlayerData.h"

namespace core {

// Whole paise of a rupee amount as the catalogue gives it (10.5 → 1050), rounded to the paisa.
std::int64_t PaiseOf(double rupees);

class MatchContext {
 public:
  // --- What the room is about (read anywhere; written only through the calls below) ---
  std::string tournamentId;
  std::int64_t entryPaise = 0;     // the entry fee
  std::int64_t prizePaise = 0;     // what the winner is credited
  std::int64_t bonusCutPaise = 0;  // the part of the fee the bonus balance may pay
  // The seats as the room announced them (written by the seating rules).
  std::vector<JoinPlayerData> seats;
  std::string roomId;              // the real-time room; empty outside one
  bool computerPlayers = false;    // a computer player sits in the room

  // Entering a tournament card: its id and money; the seats and room stay as they are.
  void Enter(const std::string& tournament, double entryRupees, double prizeRupees, double bonusCutRupees);
  // The entry is given up before a room: tournament and its money go, the seats stay.
  void ForgetEntry();
  // The room is left or the match is over: tournament, fee and seats go. The prize and the
  // bonus cut stay readable (the result screen may still be showing them).
  void LeaveTournament();

  // Rupee amounts for the code that reads them as the catalogue's numbers.
  float EntryRupees() const { return static_cast<float>(entryPaise) / 100.0f; }
  float PrizeRupees() const { return static_cast<float>(prizePaise) / 100.0f; }
  float BonusCutRupees() const { return static_cast<float>(bonusCutPaise) / 100.0f; }
};

// The context an object shows: the one it was given, or one of its own when none was (a
// test, a tool). A first base of the object, so the context exists before the views of it.
class MatchContextHolder {
 protected:
  explicit MatchContextHolder(MatchContext* given)
      : own_(given != nullptr ? nullptr : std::make_unique<MatchContext>()), match_(given != nullptr ? given : own_.get()) {}
  std::unique_ptr<MatchContext> own_;
  MatchContext* match_;
};

// A read-only rupee view of one paise field of a match context, for the names the rest of the
// code reads (DataManager.tourEntryMoney, winAmount, tourBonuseCutAmount).
class RupeeView {
 public:
  RupeeView(const MatchContext& match, const std::int64_t MatchContext::*field) : match_(&match), field_(field) {}
  RupeeView(const RupeeView&) = delete;
  RupeeView& operator=(const RupeeView&) = delete;
  operator float() const { return static_cast<float>(match_->*field_) / 100.0f; }
  float value() const { return *this; }

 private:
  const MatchContext* match_;
  const std::int64_t MatchContext::*field_;
};

}  // namespace core

// The result panel of a two-player match: the decision, the texts, the credit and the report.
#include "boardgames/MatchWinManager.h"

#include "contract/NumberText.h"
#include "core/DataManager.h"
#include "core/NameText.h"
#include "core/SoundManager.h"
#include "engine/log/DebugLog.h"
#include "engine/ui/Button.h"

namespace boardgames {

namespace {

// Written as UTF-8 bytes so that the text does not depend on how the compiler reads the source
// file.
const char* const kRupee = "\xE2\x82\xB9";  // ₹

std::string Rupees(float amount) { return kRupee + contract::FloatText(amount); }

void SetText(engine::ui::Text* text, const std::string& value) {
  if (text != nullptr) text->text = value;
}

// Null when the parent, the child or its component is missing; SetText and GetImages accept that,
// so a row may lack parts.
template <typename T>
T* Part(engine::GameObject* parent, const char* name) {
  engine::GameObject* node = parent != nullptr ? parent->FindChild(name) : nullptr;
  return node != nullptr ? node->GetComponent<T>() : nullptr;
}

// The seat record at a list position, or an empty one when the room list is short.
core::JoinPlayerData SeatAt(const core::DataManager& dm, int position) {
  // A negative position becomes a huge index through the cast and so also gives the empty record.
  const auto at = static_cast<std::size_t>(position);
  return at < dm.joinPlayerDatas.size() ? dm.joinPlayerDatas[at] : core::JoinPlayerData{};
}

// A static inside a function exists from its first use, so a game may register even during static
// initialisation. The map is shared by all panels and outlives each of them.
std::map<std::string, MatchScoresSource>& ResultGames() {
  static std::map<std::string, MatchScoresSource> games;
  return games;
}

}  // namespace

void MatchWinManager::RegisterGame(const std::string& screen, MatchScoresSource source) {
  // Registering a screen again replaces its source, so there is at most one per screen name.
  if (source) {
    ResultGames()[screen] = std::move(source);
  } else {
    ResultGames().erase(screen);
  }
}

MatchWinManager::MatchWinManager(MatchWinHooks hooks) : hooks_(std::move(hooks)) {}

// The order matters: the effects can be hidden and the result written only once the elements are
// bound, and hiding comes first so that a win can switch the effects on again.
void MatchWinManager::Awake() {
  Instance = this;
  BindElements();
  ShowEffects(false);
  MatchDataGet();
}

void MatchWinManager::OnDestroy() {
  // A newer panel may already have taken the slot, and then it must keep it.
  if (Instance == this) Instance = nullptr;
}

void MatchWinManager::BindElements() {
  engine::GameObject* root = gameObject();
  auto* main = root->FindDeep("rankTxtMain");
  rankTxtMain = main != nullptr ? main->GetComponent<engine::ui::Text>() : nullptr;
  auto* picture = root->FindDeep("profileImgMain");
  profileImgMain = picture != nullptr ? picture->GetComponent<engine::ui::Image>() : nullptr;
  auto* line = root->FindDeep("wonTitleMain");
  wonTitleMain = line != nullptr ? line->GetComponent<engine::ui::Text>() : nullptr;
  topBlast = root->FindDeep("topBlast");
  bottomBlast = root->FindDeep("bottomBlast");
  // Rows are counted from 0 up to the first missing number: with (0), (1) and (3) in the layout
  // only two are used. The lists grow together, with null for a missing part, so one index fits
  // them all and SetRow needs to check only rowObj.
  for (int i = 0;; ++i) {
    engine::GameObject* row = root->FindDeep("rowObj (" + std::to_string(i) + ")");
    if (row == nullptr) break;
    rowObj.push_back(row);
    rankTxt.push_back(Part<engine::ui::Text>(row, "rankTxt"));
    profileImg.push_back(Part<engine::ui::Image>(row, "profileImg"));
    profileNameTxt.push_back(Part<engine::ui::Text>(row, "profileNameTxt"));
    scoreTxt.push_back(Part<engine::ui::Text>(row, "scoreTxt"));
    winTxt.push_back(Part<engine::ui::Text>(row, "winTxt"));
  }
  auto button = [&](const char* name, void (MatchWinManager::*op)()) {
    engine::GameObject* node = root->FindDeep(name);
    auto* b = node != nullptr ? node->GetComponent<engine::ui::Button>() : nullptr;
    if (b != nullptr) b->onClick.AddListener(Bind([this, op] { (this->*op)(); }));
  };
  button("HomeButtonClick", &MatchWinManager::HomeButtonClick);
  button("PayAgainButtonClick", &MatchWinManager::PayAgainButtonClick);
}

void MatchWinManager::ShowEffects(bool shown) {
  if (topBlast != nullptr) topBlast->SetActive(shown);
  if (bottomBlast != nullptr) bottomBlast->SetActive(shown);
}

void MatchWinManager::MatchDataGet() {
  if (core::SoundManager::Instance != nullptr) core::SoundManager::Instance->WinSound();
  // The records start fresh because DataSetTwoPlayer appends to the list; rows left from an
  // earlier run would be reported again.
  winDataSend = WinDataSend{};
  leaderData1 = MatchWinLeaderData{};
  leaderData2 = MatchWinLeaderData{};
  const std::string& screen = app().sceneName();
  if (ResultGames().count(screen) != 0) {
    // Set before DataSetGame, which puts the name into the note and the report.
    gameName = screen;
    DataSetGame(screen);
  }
  // DataSetTwoPlayer has already named the rows it reports; this also names them when no result
  // was computed.
  leaderData1.gameName = gameName;
  leaderData2.gameName = gameName;
}

MatchOutcome MatchWinManager::Decide(int playerScore, int opponentScore, bool otherLeft) {
  // Checked before the scores, so a player behind 3 to 7 still wins when the opponent leaves.
  // Otherwise 5 to 5 is a tie and 3 to 7 a loss.
  if (otherLeft) return MatchOutcome::Win;
  if (playerScore == opponentScore) return MatchOutcome::Tie;
  return playerScore > opponentScore ? MatchOutcome::Win : MatchOutcome::Loss;
}

void MatchWinManager::SetRow(std::size_t row, const std::string& rank, const std::string& picture,
                             const std::string& name, const std::string& score, const std::string& prize) {
  // A layout with fewer rows than the match needs just shows fewer.
  if (row >= rowObj.size()) return;
  SetText(rankTxt[row], rank);
  GetImages(picture, profileImg[row]);
  SetText(profileNameTxt[row], UserNameStringManage(name));
  SetText(scoreTxt[row], score);
  SetText(winTxt[row], prize);
}

void MatchWinManager::DataSetCarrom() { DataSetGame("Carrom"); }

void MatchWinManager::DataSetGame(const std::string& screen) {
  auto game = ResultGames().find(screen);
  if (game == ResultGames().end() || !game->second) return;
  core::DataManager* dm = core::DataManager::Instance;
  // The source is asked before the other conditions are tested, and it gives its result only once.
  // A result refused here, for instance because the room is not of two, is therefore used up.
  if (std::optional<MatchScores> scores = game->second(); scores && dm != nullptr && dm->isTwoPlayer)
    DataSetTwoPlayer(*scores);
}

void MatchWinManager::DataSetTwoPlayer(const MatchScores& scores) {
  core::DataManager* dm = core::DataManager::Instance;
  if (dm == nullptr) return;
  // Shows the first two rows and hides the spare ones the layout may have.
  for (std::size_t i = 0; i < rowObj.size(); ++i) rowObj[i]->SetActive(i < 2);

  const bool otherLeft = scores.otherLeft;
  const int mine = scores.playerScore;
  const int theirs = scores.opponentScore;
  const MatchOutcome outcome = scores.outcome;
  const float prize = dm->winAmount;
  const float half = prize * 0.5f;
  // What is left of both entries after the prize: with an entry of 50 and a prize of 90 it is 100
  // - 90 = 10. A tie pays each player 45 and passes the same 10.
  const float commission = dm->tourEntryMoney * 2 - prize;
  const std::string room = hooks_.roomId ? hooks_.roomId() : std::string();
  // The same note goes with every outcome, so it starts with "Win" in the report of a loss too.
  const std::string note = "Win " + gameName + "-" + room;

  const core::JoinPlayerData me = SeatAt(*dm, core::LocalPosition(dm->playerNo));
  const core::JoinPlayerData other = SeatAt(*dm, core::OpponentPosition(dm->playerNo));

  // Headline and credit.
  if (outcome == MatchOutcome::Loss) {
    ShowEffects(false);
    SetText(rankTxtMain, "You Lost");
    SetText(wonTitleMain, "Let's try again");
  } else {
    // With a prize of 90 a win credits 90 and a tie 45; a loss does not reach this branch and
    // credits nothing.
    const float credit = outcome == MatchOutcome::Win ? prize : half;
    SetText(rankTxtMain, "Congratulations");
    ShowEffects(true);
    SetText(wonTitleMain, "YOU WON " + Rupees(credit));
    if (hooks_.addAmount) hooks_.addAmount(credit, room, note, "won", commission, "WON");
    // The running total of winnings grows by the same credit, even when no addAmount hook is set.
    dm->SetWonMoneyGame(dm->GetWonMoneyGame() + credit);
  }

  // Ranking rows; the main picture is always the local player's.
  GetImages(me.pPicture, profileImgMain);
  const std::string otherRank = otherLeft ? "-" : "2";
  switch (outcome) {
    case MatchOutcome::Win:
      SetRow(0, "1", me.pPicture, me.userName, std::to_string(mine), Rupees(prize));
      // An opponent who left has no score to show, and "Left" takes the place of the prize.
      if (otherLeft)
        SetRow(1, otherRank, other.pPicture, other.userName, "", "Left");
      else
        SetRow(1, otherRank, other.pPicture, other.userName, std::to_string(theirs), Rupees(0));
      break;
    // Scores are equal, so the local player simply takes the first row and the opponent is
    // numbered 2; both rows show half the prize.
    case MatchOutcome::Tie:
      SetRow(0, "1", me.pPicture, me.userName, std::to_string(mine), Rupees(half));
      SetRow(1, otherRank, other.pPicture, other.userName, std::to_string(theirs), Rupees(half));
      break;
    // The winner belongs on top, so here the local player moves to the second row.
    case MatchOutcome::Loss:
      SetRow(0, "1", other.pPicture, other.userName, std::to_string(theirs), Rupees(prize));
      SetRow(1, otherRank, me.pPicture, me.userName, std::to_string(mine), Rupees(0));
      break;
  }

  // Leaderboard rows.
  auto fill = [&](MatchWinLeaderData& row, const core::JoinPlayerData& seat, float won) {
    row.userId = seat.userId;
    row.userName = seat.userName;
    row.lobbyId = seat.lobbyId;
    row.roomName = room;
    row.entryAmount = dm->tourEntryMoney;
    row.winAmount = won;
  };
  // leaderData1 is the local player and leaderData2 the opponent whoever won, unlike the rows on
  // screen, which swap after a loss.
  fill(leaderData1, me, outcome == MatchOutcome::Win ? prize : outcome == MatchOutcome::Tie ? half : 0.0f);
  // After a walk-over leaderData2 keeps its empty fields and zero amounts, but it is still added
  // below, so the report has two rows in every case.
  if (!otherLeft)
    fill(leaderData2, other, outcome == MatchOutcome::Win ? 0.0f : outcome == MatchOutcome::Tie ? half : prize);
  const std::string localId = dm->LocalPlayerId();
  const bool bots = hooks_.isConnectBot && hooks_.isConnectBot();
  for (MatchWinLeaderData* row : {&leaderData1, &leaderData2}) {
    // The flag tells only that a computer player is in the room; the row whose id is not the local
    // player's is taken to be it.
    if (bots && row->userId != localId) row->isBot = true;
    // The name must be set before push_back, which copies the row: MatchDataGet fills it in again
    // only after the report has gone out.
    row->gameName = gameName;
    winDataSend.matchWinLeaderDatas.push_back(*row);
  }

  // Report: the local row after a win or a tie, the opponent's after a loss.
  const bool lost = outcome == MatchOutcome::Loss;
  // The named row is the winner's, or the local one in a tie, while the status is told from the
  // local side. After a loss with a prize of 90 the report carries the opponent's id, 90, the
  // number 2 and "loss".
  const MatchWinLeaderData& named = lost ? leaderData2 : leaderData1;
  const char* status = outcome == MatchOutcome::Win ? "win" : outcome == MatchOutcome::Tie ? "tie" : "loss";
  if (hooks_.sendLeaderBoardData)
    hooks_.sendLeaderBoardData(named.userId, named.winAmount, named.lobbyId, lost ? 2 : 1, named.roomName, note,
                               ToJsonText(winDataSend), status);
}

void MatchWinManager::HomeButtonClick() {
  if (core::SoundManager::Instance != nullptr) core::SoundManager::Instance->ButtonClick();
  // The match context is cleared before the lobby is asked for, so the lobby does not load with
  // this match still set.
  DataReset();
  LoadLobby();
  if (core::SoundManager::Instance != nullptr) core::SoundManager::Instance->StartBackgroundMusic();
}

void MatchWinManager::PayAgainButtonClick() {
  if (core::SoundManager::Instance != nullptr) core::SoundManager::Instance->ButtonClick();
  DataReset();
  LoadLobby();
}

void MatchWinManager::LoadLobby() {
  if (app().inFrame()) {
    app().LoadScene("Main");  // at the end of this frame
  } else {
    // Pressed between frames: loading now would destroy the button inside its own click.
    app().mainQueue().Post(Bind([this] { app().LoadScene("Main"); }));
  }
}

void MatchWinManager::DataReset() {
  if (core::DataManager* dm = core::DataManager::Instance) dm->match().LeaveTournament();
  if (hooks_.clearRoom) hooks_.clearRoom();
  if (hooks_.leaveRoom) hooks_.leaveRoom();
}

// "Christopher" becomes "Chris...", while a name of exactly 7 characters stays whole.
std::string MatchWinManager::UserNameStringManage(const std::string& name) { return core::ShortName(name, 7, 5); }

void MatchWinManager::GetImages(const std::string& address, engine::ui::Image* slot) {
  // No address (an opponent gone without a record) has nothing to fetch; the slot stays.
  if (slot == nullptr || address.empty() || core::DataManager::Instance == nullptr) return;
  core::DataManager::Instance->GetImages(address, slot);
}

engine::GameObject* CreateMatchWinPanel(engine::App& app, engine::ui::LayoutLibrary& layouts, MatchWinHooks hooks) {
  engine::GameObject* root = layouts.InstantiateRoot(app, kMatchWinLayout);
  if (root == nullptr) return nullptr;
  // The root is made inactive before the manager is added, so that Awake, which pays and reports,
  // waits until the panel is shown.
  root->SetActive(false);
  root->AddComponent<MatchWinManager>(std::move(hooks));
  return root;
}

}  // namespace boardgames

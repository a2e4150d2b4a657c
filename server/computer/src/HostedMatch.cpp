// The computer's match: the same screen, physics and rules a phone runs, fed by the room's relay.
#include "HostedMatch.h"

#include "carrom/CarromLayout.h"
#include "carrom/CarromScreen.h"
#include "carrom/CarromSocketManager.h"

namespace computer {

namespace {

bool IsDeparture(const std::string& ev) { return ev == "leave" || ev == "disconnect" || ev == "moveuser"; }

// The seat of a carrom message's sender; 0 when it carries none.
int SenderSeat(const nlohmann::ordered_json& data) {
  auto it = data.find("PlayerNo");
  return it != data.end() && it->is_number_integer() ? it->get<int>() : 0;
}

}  // namespace

HostedMatch::HostedMatch(HostedMatchDef def, Say say, std::function<void(const std::string&)> log)
    : def_(std::move(def)),
      say_(std::move(say)),
      log_(std::move(log)),
      created_(std::chrono::steady_clock::now()),
      turns_(def_.seed, autoplay::StrengthFor(def_.botType)),
      lines_([this](const nlohmann::ordered_json& line) { Line(line.dump()); }) {}

HostedMatch::~HostedMatch() {
  if (app_) app_->NotifyQuit();
  app_.reset();
}

void HostedMatch::Line(const std::string& text) {
  if (log_) log_("computer " + def_.room + " " + text);
}

void HostedMatch::Hear(const std::string& ev, const nlohmann::ordered_json& data) {
  std::lock_guard lock(inboxMutex_);
  inbox_.push_back({ev, data, std::chrono::steady_clock::now()});
}

carrom::CarromScreen* HostedMatch::Screen() const { return screen_; }

void HostedMatch::Open(int boardSeat, std::chrono::steady_clock::time_point now) {
  carrom::CarromLayout layout;
  carrom::LoadCarromLayout(carrom::DefaultCarromLayoutPath(), layout);
  carrom::CarromScreenConfig config;
  config.layout = std::move(layout);
  config.playerNo = boardSeat;
  config.playTimeMinutes = def_.minutes > 0 ? def_.minutes : 5.0f;
  config.audioEnabled = false;
  config.roomInstance = false;  // fed by the room directly; a phone's screen may share the process
  config.relay = [this](const std::string& ev, const nlohmann::ordered_json& data) {
    if (say_) say_(ev, data);
    lines_.OnSent(ev, screen_);
  };
  config.sender = [this] {
    return carrom::CarromSender{def_.computerId, def_.tournamentId, def_.wireSeat, def_.room};
  };
  config.log = [this](const std::string& line) { lines_.OnLog(line, screen_); };
  config.showResult = [this] { OnResult(); };
  app_ = std::make_unique<engine::App>(clock_);
  engine::GameObject* root = carrom::CreateCarromScreen(*app_, std::move(config));
  screen_ = root ? root->GetComponent<carrom::CarromScreen>() : nullptr;
  lines_.Begin(boardSeat);
  phase_ = Phase::Playing;
  paceStart_ = now;
  paced_ = 0;
  Line(nlohmann::ordered_json{{"event", "opened"},
                              {"seat", boardSeat},
                              {"wireSeat", def_.wireSeat},
                              {"tournament", def_.tournamentId},
                              {"botType", def_.botType},
                              {"minutes", config.playTimeMinutes}}
           .dump());
  StepOnce();  // Start runs: the board is laid out before any message is handed on
  while (!early_.empty()) {
    auto [ev, data] = std::move(early_.front());
    early_.pop_front();
    Handle(ev, data);
  }
}

void HostedMatch::StepOnce() {
  clock_.Advance(engine::kFixedStep);
  app_->Frame();
  paced_ += engine::kFixedStep;
  if (screen_ == nullptr || phase_ != Phase::Playing) return;
  lines_.Watch(*screen_);
  if (!resultShown_) turns_.Step(*screen_, true);
}

void HostedMatch::Handle(const std::string& ev, const nlohmann::ordered_json& data) {
  if (phase_ == Phase::Over) return;
  if (IsDeparture(ev)) {
    Departure(data);
    return;
  }
  if (phase_ == Phase::Waiting) {
    early_.emplace_back(ev, data);
    return;
  }
  if (screen_ != nullptr && !resultShown_) screen_->Socket().Handle(ev, nlohmann::json(data));
}

void HostedMatch::Departure(const nlohmann::ordered_json& data) {
  if (phase_ == Phase::Waiting) {
    Line(R"({"event":"gone","reason":"the room emptied before its match"})");
    phase_ = Phase::Over;
    return;
  }
  if (screen_ == nullptr || resultShown_) {
    phase_ = Phase::Over;
    return;
  }
  carrom::OfflineGameManager& gm = screen_->Manager();
  (void)data;  // only the room's players are left in a hosted room: a departure is the other's
  if (gm.secondsCount > kEndSlackSeconds) {
    // Walk-over, as a phone takes it: the one left wins.
    carrom::CarromSocketManager& csm = screen_->Socket();
    csm.isOtherPlayLeft = true;
    csm.playerScoreCnt1 = gm.player.score;
    csm.playerScoreCnt2 = 0;
    gm.WinUserShow();
  } else {
    OnResult();  // the other's clock ran out first: the board decides
  }
  phase_ = Phase::Over;
}

void HostedMatch::OnResult() {
  if (resultShown_ || screen_ == nullptr) return;
  resultShown_ = true;
  lines_.End(screen_);
  const carrom::OfflineGameManager& gm = screen_->Manager();
  HostedResult r;
  r.room = def_.room;
  r.tournamentId = def_.tournamentId;
  r.computerId = def_.computerId;
  r.seat = lines_.seat();
  r.computerScore = gm.player.score;
  r.otherScore = gm.opponentPlayer.score;
  r.otherLeft = screen_->Socket().isOtherPlayLeft;
  r.outcome = r.otherLeft || r.computerScore > r.otherScore ? HostedResult::Outcome::Win
              : r.computerScore == r.otherScore              ? HostedResult::Outcome::Tie
                                                             : HostedResult::Outcome::Loss;
  r.shots = lines_.shots();
  result_ = r;
  const bool first = r.seat == 1;
  Line(nlohmann::ordered_json{
      {"event", "result"},
      {"outcome", r.outcome == HostedResult::Outcome::Win ? "win" : r.outcome == HostedResult::Outcome::Tie ? "tie" : "loss"},
      {"scores", {first ? r.computerScore : r.otherScore, first ? r.otherScore : r.computerScore}},
      {"room", r.room},
      {"seat", r.seat},
      {"walkover", r.otherLeft},
      {"shots", r.shots},
      {"player", r.computerId}}
           .dump());
  phase_ = Phase::Over;
}

bool HostedMatch::Advance(std::chrono::steady_clock::time_point now) {
  std::deque<Heard> heard;
  {
    std::lock_guard lock(inboxMutex_);
    heard.swap(inbox_);
  }
  for (auto& h : heard) {
    if (phase_ == Phase::Playing) {
      due_.push_back(std::move(h));
      continue;
    }
    if (phase_ == Phase::Waiting && !IsDeparture(h.ev) && def_.boardSeat == 0) {
      // The client's first word tells its seat: the computer takes the other.
      const int theirs = SenderSeat(h.data);
      if (theirs == 1 || theirs == 2) {
        def_.wireSeat = 3 - theirs;
        def_.boardSeat = 3 - theirs;
      }
    }
    Handle(h.ev, h.data);
  }
  if (phase_ == Phase::Over) return false;
  if (phase_ == Phase::Waiting) {
    using std::chrono::duration;
    // A phone on the first seat speaks as its board opens (its striker is reset for its turn):
    // that moment starts our board and clock too.
    const bool heardFirst = !early_.empty() && def_.boardSeat != 0;
    const double pastExpected = duration<double>(now - def_.expectedStart).count();
    if (heardFirst || (def_.boardSeat != 0 && pastExpected >= 2 * kSilenceSeconds)) {
      Open(def_.boardSeat, now);
    } else if (def_.boardSeat == 0 && pastExpected >= kSilenceSeconds) {
      def_.boardSeat = 1;  // nothing from the client: it waits for us, so we move first
      def_.wireSeat = 1;
      Open(1, now);
    } else if (duration<double>(now - created_).count() > kNoShowSeconds) {
      Line(R"({"event":"gone","reason":"the match never began"})");
      phase_ = Phase::Over;
      return false;
    }
    return phase_ != Phase::Over;
  }
  // Playing: fixed steps at the pace of the wall clock, each after the messages that had arrived
  // by its time; at most a second's worth at once.
  auto stepAt = [&] {
    return paceStart_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(paced_ + engine::kFixedStep));
  };
  int budget = 50;
  while (phase_ == Phase::Playing && stepAt() <= now && budget-- > 0) {
    const auto at = stepAt();
    while (!due_.empty() && due_.front().at <= at && phase_ == Phase::Playing) {
      Heard h = std::move(due_.front());
      due_.pop_front();
      Handle(h.ev, h.data);
    }
    if (phase_ == Phase::Playing) StepOnce();
  }
  if (budget < 0) {
    // Fell behind: what has arrived is handed on and the board goes on from here.
    while (!due_.empty() && phase_ == Phase::Playing) {
      Heard h = std::move(due_.front());
      due_.pop_front();
      Handle(h.ev, h.data);
    }
    paceStart_ = now - std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                           std::chrono::duration<double>(paced_));
  }
  return phase_ != Phase::Over;
}

}  // namespace computer

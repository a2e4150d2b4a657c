// Opening the engine a database address names, and the statement wrapper over it.
#include "db/Database.h"

namespace server {

bool IsPostgresUrl(const std::string& where) {
  return where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0;
}

Database::Database(const std::string& where, const std::string& synchronous)
    : engine_(IsPostgresUrl(where) ? OpenPostgres(where) : OpenSqlite(where, synchronous)) {
  std::lock_guard lock(mutex_);
  engine_->Migrate(SchemaMigrations());
}

Database::~Database() = default;

namespace {
// Idle readers kept open; more are opened while more reads run at once.
constexpr std::size_t kIdleReaders = 16;
}  // namespace

std::unique_ptr<Engine> Database::TakeReader() {
  {
    std::unique_lock lock(readersMutex_);
    readsMayGo_.wait(lock, [this] { return !holdReads_; });
    ++reading_;
    if (!readers_.empty()) {
      auto reader = std::move(readers_.back());
      readers_.pop_back();
      return reader;
    }
  }
  try {
    return engine_->OpenReader();
  } catch (...) {
    GiveBack(nullptr);
    throw;
  }
}

void Database::GiveBack(std::unique_ptr<Engine> reader) {
  // One left inside a transaction (its rollback failed) is closed, not reused.
  if (reader && !reader->Idle()) reader.reset();
  std::lock_guard lock(readersMutex_);
  if (reader && readers_.size() < kIdleReaders) readers_.push_back(std::move(reader));
  if (--reading_ == 0 && holdReads_) readsEnded_.notify_all();
}

namespace {
// How long new reads wait for those under way to end before the log is left for a later try: a
// read is a few hundred microseconds, and one that waits for the writer (none does) would
// otherwise hold both up.
constexpr std::chrono::milliseconds kReadsEndWithin{50};
}  // namespace

void Database::RestartLogBetweenReads() {
  {
    std::unique_lock lock(readersMutex_);
    holdReads_ = true;
    if (readsEnded_.wait_for(lock, kReadsEndWithin, [this] { return reading_ == 0; })) engine_->RestartLog();
    else engine_->PutOffLogRestart();
    holdReads_ = false;
  }
  readsMayGo_.notify_all();
}

void Database::RunGrouped(GroupedWrite& job) {
  std::unique_lock lock(groupMutex_);
  pending_.push_back(&job);
  // The first caller to find no group running runs all that wait, its own among them; the rest
  // wait for their group to be committed (or to run the next one themselves).
  while (!job.done) {
    if (leading_) {
      groupDone_.wait(lock);
      continue;
    }
    leading_ = true;
    std::vector<GroupedWrite*> group;
    group.swap(pending_);
    lock.unlock();
    CommitGroup(group);
    lock.lock();
    for (GroupedWrite* w : group) w->done = true;
    groupDone_.notify_all();
    // The group is answered; the next one waits while the log, if it must, starts again.
    lock.unlock();
    LookAfterLog();
    lock.lock();
    leading_ = false;
    groupDone_.notify_all();
  }
  if (job.error) std::rethrow_exception(job.error);
}

namespace {
// Writes one commit takes at most, those that joined while it ran among them.
constexpr std::size_t kMaxGroup = 64;
}  // namespace

bool Database::JoinPending(std::vector<GroupedWrite*>& group) {
  std::lock_guard lock(groupMutex_);
  if (pending_.empty()) return false;
  group.insert(group.end(), pending_.begin(), pending_.end());
  pending_.clear();
  return true;
}

void Database::CommitGroup(std::vector<GroupedWrite*>& group) {
  std::lock_guard lock(mutex_);
  try {
    Transaction tx(*engine_);
    std::size_t next = 0;
    if (group.size() == 1) {
      // Alone in its group, a write that fails takes the whole transaction back with it: no
      // savepoint needed.
      try {
        group.front()->run(*engine_);
      } catch (...) {
        group.front()->error = std::current_exception();
        return;  // tx rolls back
      }
      next = 1;
    }
    // Writes that came while these ran join them before the commit, so one sync serves all that
    // are ready; none waits for another to come.
    do {
      for (; next < group.size(); ++next) {
        GroupedWrite* w = group[next];
        engine_->Control(Engine::kSavepoint);
        try {
          w->run(*engine_);
          engine_->Control(Engine::kRelease);
        } catch (...) {
          w->error = std::current_exception();
          // Only this write is undone. Should the engine have lost the whole transaction instead,
          // this throws and the group fails as one: no write of it was committed.
          engine_->Control(Engine::kRollbackTo);
          engine_->Control(Engine::kRelease);
        }
      }
    } while (group.size() < kMaxGroup && JoinPending(group));
    tx.Commit();
  } catch (...) {
    const std::exception_ptr failed = std::current_exception();
    for (GroupedWrite* w : group)
      if (!w->error) w->error = failed;
  }
}

void Database::LookAfterLog() {
  std::lock_guard lock(mutex_);
  if (engine_->LogWantsRestart()) RestartLogBetweenReads();
}

std::size_t Database::WaitingWrites() {
  std::lock_guard lock(groupMutex_);
  return pending_.size();
}

int Database::SchemaVersion() {
  std::lock_guard lock(mutex_);
  return engine_->SchemaVersion();
}

void Statement::Put(int index, Arg value) {
  if (index < 1) throw std::out_of_range("statement arguments count from 1");
  const auto at = static_cast<std::size_t>(index - 1);
  if (args_.size() <= at) args_.resize(at + 1, Arg(nullptr));
  args_[at] = std::move(value);
}

bool Statement::executeStep() {
  if (!cursor_) cursor_ = db_->Run(sql_, args_);
  return cursor_->Next();
}

void Statement::exec() {
  cursor_ = db_->Run(sql_, args_);
  while (cursor_->Next()) {
  }
  cursor_.reset();
}

}  // namespace server

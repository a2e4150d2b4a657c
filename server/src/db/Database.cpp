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
    std::lock_guard lock(readersMutex_);
    if (!readers_.empty()) {
      auto reader = std::move(readers_.back());
      readers_.pop_back();
      return reader;
    }
  }
  return engine_->OpenReader();
}

void Database::GiveBack(std::unique_ptr<Engine> reader) {
  // One left inside a transaction (its rollback failed) is closed, not reused.
  if (!reader || !reader->Idle()) return;
  std::lock_guard lock(readersMutex_);
  if (readers_.size() < kIdleReaders) readers_.push_back(std::move(reader));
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

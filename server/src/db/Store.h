// The store as a request sees it: statements with `?` placeholders on the connection of the
// request's transaction, whichever engine (SQLite or PostgreSQL) holds the data.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace server {

// Bytes bound as a blob, not as text.
struct Blob {
  std::string bytes;
};

// One bound value: NULL, an integer, a double, a text or a blob.
using Arg = std::variant<std::nullptr_t, long long, double, std::string, Blob>;

// The rows one statement gave, read one at a time.
class Cursor {
 public:
  virtual ~Cursor() = default;
  // Moves to the next row; false once past the last.
  virtual bool Next() = 0;
  virtual bool IsNull(int col) const = 0;
  virtual long long Int(int col) const = 0;
  virtual double Real(int col) const = 0;
  // A text, a number as text, or a blob's bytes.
  virtual std::string Text(int col) const = 0;
};

// A connection inside the current transaction.
class Db {
 public:
  virtual ~Db() = default;
  // Runs one statement with `args` bound to its `?` in order. Throws std::runtime_error with the
  // engine's message when the statement fails.
  virtual std::unique_ptr<Cursor> Run(const std::string& sql, const std::vector<Arg>& args) = 0;
  // One or more statements without arguments.
  virtual void exec(const std::string& sql) = 0;
  // The key the last insert gave a table whose primary key is INTEGER PRIMARY KEY.
  virtual long long getLastInsertRowid() = 0;
  // "sqlite" or "postgresql".
  virtual const char* engine() const = 0;
};

// One column of a statement's current row.
class Column {
 public:
  Column(const Cursor* cursor, int index) : cursor_(cursor), index_(index) {}
  bool isNull() const { return cursor_->IsNull(index_); }
  long long getInt64() const { return cursor_->Int(index_); }
  int getInt() const { return static_cast<int>(cursor_->Int(index_)); }
  double getDouble() const { return cursor_->Real(index_); }
  std::string getString() const { return cursor_->Text(index_); }

 private:
  const Cursor* cursor_;
  int index_;
};

// A statement: bind its arguments (from 1), then step through its rows or exec it once.
class Statement {
 public:
  Statement(Db& db, std::string sql) : db_(&db), sql_(std::move(sql)) {}

  template <class T>
  void bind(int index, const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
      Put(index, Arg(static_cast<long long>(value ? 1 : 0)));
    } else if constexpr (std::is_integral_v<T>) {
      Put(index, Arg(static_cast<long long>(value)));
    } else if constexpr (std::is_floating_point_v<T>) {
      Put(index, Arg(static_cast<double>(value)));
    } else {
      Put(index, Arg(std::string(value)));
    }
  }
  void bind(int index, const char* text) { Put(index, Arg(std::string(text))); }
  void bind(int index, const void* bytes, int size) {
    Put(index, Arg(Blob{std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(size))}));
  }
  void bind(int index) { Put(index, Arg(nullptr)); }  // NULL

  // Runs the statement on the first call; moves to the next row. False once past the last.
  bool executeStep();
  // Runs it to the end (a write).
  void exec();
  // A column of the current row (from 0); only after executeStep answered true.
  Column getColumn(int index) const { return Column(cursor_.get(), index); }
  // Lets go of the rows; the bound arguments stay, so the statement may run again.
  void reset() { cursor_.reset(); }

 private:
  void Put(int index, Arg value);

  Db* db_;
  std::string sql_;
  std::vector<Arg> args_;
  std::unique_ptr<Cursor> cursor_;
};

// Binds each argument in order (texts, integers, doubles) and runs the statement once.
template <class... Args>
void Exec(Db& db, const char* sql, const Args&... args) {
  Statement st(db, sql);
  int i = 1;
  (st.bind(i++, args), ...);
  st.exec();
}

template <class... Args>
Statement Query(Db& db, const char* sql, const Args&... args) {
  Statement st(db, sql);
  int i = 1;
  (st.bind(i++, args), ...);
  return st;
}

}  // namespace server

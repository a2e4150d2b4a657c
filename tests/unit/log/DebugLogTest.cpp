// Debug log: numbering, the tail reader, file rotation, and credentials never written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/log/DebugLog.h"
#include "engine/log/Redaction.h"
#include "testsupport/TempDir.h"

namespace fs = std::filesystem;
using engine::DebugLog;
using engine::LogOptions;

namespace {

using testsupport::ReadAll;
using testsupport::TempDir;

// Checks numbering, the in-memory tail, masking and rotation by writing lines to a log and reading
// them back. Tests that need no stderr start from Quiet and adjust the tail size or the file
// before they construct the log. Masking is covered along two paths: values registered with one
// log, and credential fields recognised in text with no registration at all. Tests that touch the
// disk use a temporary directory and compare the file's text with what was written.
LogOptions Quiet() {
  LogOptions options;
  options.toStderr = false;
  return options;
}

TEST(DebugLog, LinesAreNumberedAndReadSinceANumber) {
  LogOptions options = Quiet();
  options.keptLines = 3;
  DebugLog log(options);
  EXPECT_EQ(log.Write("first"), 1u);
  // Line joins its arguments with nothing in between, so the spaces in the result come from the
  // strings themselves.
  EXPECT_EQ(log.Line("second ", 2, " ", 12.5), 2u);
  log.Write("multi\nline");
  log.Write("fourth");
  EXPECT_EQ(log.NextNumber(), 5u);

  auto all = log.Lines(0);  // the oldest line fell out of the tail of three
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].number, 2u);
  EXPECT_EQ(all[0].text, "second 2 12.5");
  EXPECT_EQ(all[1].text, "multi\\nline");  // one call is one line
  auto later = log.Lines(4);
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(later[0].text, "fourth");
  EXPECT_TRUE(log.Lines(5).empty());
}

TEST(DebugLog, RegisteredSecretNeverReachesAnyOutput) {
  TempDir dir;
  LogOptions options;
  options.file = dir.path() / "debug.log";
  DebugLog log(options);
  const std::string token = "eyJhbGciOiJIUzI1NiJ9.c2VjcmV0.sig";
  log.AddSecret(token);
  log.AddSecret("12");  // too short to mask safely: ignored

  // toStderr keeps its default here, so the same lines go to stderr and to the file, and the two
  // texts can be compared whole.
  testing::internal::CaptureStderr();
  log.Write("token is " + token);
  log.Line("answer ", "{\"data\":{\"note\":\"" + token + "\"}}");
  // Two copies with no separator must become two masks side by side, "glued******x".
  log.Line("glued", token, token, "x");
  // The Secret wrapper masks its value without registration, while the plain 12 stays readable
  // because the two-character secret was ignored.
  log.Line("pin ", engine::Secret{"4321"}, " amount 12");
  const std::string err = testing::internal::GetCapturedStderr();

  const std::string file = ReadAll(options.file);
  EXPECT_EQ(err, file);
  EXPECT_NE(file.find("token is ***"), std::string::npos) << file;
  EXPECT_NE(file.find("glued******x"), std::string::npos) << file;
  EXPECT_NE(file.find("pin *** amount 12"), std::string::npos) << file;
  EXPECT_EQ(file.find(token), std::string::npos) << file;
  // The token's middle part is searched for on its own, so a mask that covered only one end would
  // be noticed.
  EXPECT_EQ(file.find("c2VjcmV0"), std::string::npos) << file;
  for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find(token), std::string::npos);

  log.RemoveSecret(token);  // after sign-out the value is ordinary text again
  EXPECT_EQ(log.Redact("v " + token), "v " + token);
}

TEST(Redaction, CredentialFieldsAreMaskedWithoutRegistration) {
  struct Case {
    std::string in;
    std::string out;
  };
  // Keys match as whole names: code is masked, but refer_code and countryCode are not. A bare
  // number is masked without gaining quotes, null is left alone, an escaped quote does not end the
  // value, and an unterminated string is masked to its end.
  const Case cases[] = {
      {R"({"success":true,"token":"abc.def","playerId":"p1"})",
       R"({"success":true,"token":"***","playerId":"p1"})"},
      {R"({"pin" : "1234"})", R"({"pin" : "***"})"},
      {R"({"pin":1234,"x":1})", R"({"pin":***,"x":1})"},
      {R"({"phone":"919876543210","code":"4821","deviceType":"android"})",
       R"({"phone":"919876543210","code":"***","deviceType":"android"})"},
      {R"({"firebaseToken":"a\"b","n":1})", R"({"firebaseToken":"***","n":1})"},
      {R"({"token":""})", R"({"token":"***"})"},
      {R"({"refer_code":"AB12","countryCode":"91","token":null})",
       R"({"refer_code":"AB12","countryCode":"91","token":null})"},
      {"Authorization: Bearer eyJ.x.y rest", "Authorization: Bearer *** rest"},
      {"Bearer ", "Bearer "},
      {"GET /api?phone=91&otp=4821&deviceToken=d1", "GET /api?phone=91&otp=***&deviceToken=d1"},
      {"pin=1234&name=x", "pin=***&name=x"},
      {"countryCode=91&refer_code=AB", "countryCode=91&refer_code=AB"},
      {"Pages error: Couldn't connect to server", "Pages error: Couldn't connect to server"},
      {R"({"message":"token"})", R"({"message":"token"})"},
      {R"(unterminated {"token":"abc)", R"(unterminated {"token":"***")"},
  };
  for (const auto& c : cases) EXPECT_EQ(engine::MaskCredentialFields(c.in), c.out) << c.in;
}

TEST(DebugLog, FileRotatesBySizeAndKeepsTheNewestCopies) {
  TempDir dir;
  LogOptions options = Quiet();
  options.file = dir.path() / "logs" / "debug.log";
  // The 40 messages alone take 1270 bytes, more than the 600 that the current file and two copies
  // may hold, so the oldest lines must be dropped.
  options.maxFileBytes = 200;
  options.keptFiles = 2;
  {
    // The inner scope destroys this log before the files are read and before a second log opens
    // the same path.
    DebugLog log(options);
    for (int i = 0; i < 40; ++i) log.Line("line number ", i, " with some padding");
  }
  const std::string current = ReadAll(options.file);
  const std::string older = ReadAll(dir.path() / "logs" / "debug.log.1");
  EXPECT_LE(current.size(), 200u);
  // Numbers start at 1 and i at 0, so the last line carries number 40 beside the text 39.
  EXPECT_NE(current.find("40 line number 39 "), std::string::npos) << current;
  EXPECT_FALSE(older.empty());
  EXPECT_TRUE(fs::exists(dir.path() / "logs" / "debug.log.2"));
  EXPECT_FALSE(fs::exists(dir.path() / "logs" / "debug.log.3"));

  // A later run appends to the current file rather than truncating it.
  DebugLog again(options);
  again.Write("next run");
  // Position 0 means the old text still opens the file. This also needs the new line to fit in the
  // 200 bytes, since a rotation would have moved the old text away.
  EXPECT_EQ(ReadAll(options.file).find(current), 0u);
}

TEST(DebugLog, WritesFromSeveralThreadsKeepDistinctNumbers) {
  DebugLog log(Quiet());
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&log, t] {
      for (int i = 0; i < 250; ++i) log.Line("t", t, " i", i);
    });
  }
  for (auto& thread : threads) thread.join();
  const auto lines = log.Lines();
  // Four threads with 250 lines each make 1000, so the default tail must hold at least that many.
  ASSERT_EQ(lines.size(), 1000u);
  // Finding number i + 1 at index i rules out gaps and repeats, and also requires that lines enter
  // the tail in the order their numbers were taken.
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].number, i + 1);
}

}  // namespace

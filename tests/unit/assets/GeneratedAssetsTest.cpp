// The committed pictures and sounds are exactly what our generators make today.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs the art and sound generators into a temporary folder and holds the committed assets against
// the result: pictures by decoded pixels, JSON byte by byte, sounds by sample value. Two
// environment variables name the asset folder and the build folder that holds the generators, and
// the tests stop at once if either is unset. The picture and sound comparisons start from the
// freshly made files, so a committed file the generators do not make is not looked at. The avatar
// folder is checked for its exact contents instead.
fs::path Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? fs::path(v) : fs::path();
}

std::vector<unsigned char> Bytes(const fs::path& p) {
  // A file that cannot be opened gives an empty vector, which callers detect by size.
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

// Decoded RGBA pixels (the PNG encoder's choices do not matter, only the picture).
std::vector<unsigned char> Pixels(const fs::path& p, int& w, int& h) {
  SDL_Surface* raw = IMG_Load(p.string().c_str());
  // Leaves w and h untouched, so callers set them to 0 first and test the vector for emptiness.
  if (!raw) return {};
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  w = s->w;
  h = s->h;
  std::vector<unsigned char> out;
  for (int y = 0; y < s->h; ++y) {
    // Rows are copied one by one because a surface's pitch may include padding beyond the four
    // bytes per pixel.
    auto* row = static_cast<unsigned char*>(s->pixels) + y * s->pitch;
    out.insert(out.end(), row, row + s->w * 4);
  }
  SDL_FreeSurface(s);
  return out;
}

// Bytes that differ by more than `tolerance` (builds with other optimisation levels or maths
// libraries may round a last bit differently; a stale file differs by far more).
std::size_t Differences(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int tolerance) {
  // Buffers of unequal size count as wholly different, which also keeps the loop below within
  // both.
  if (a.size() != b.size()) return std::max(a.size(), b.size());
  std::size_t n = 0;
  // The limit itself is allowed: with a tolerance of 2, values 100 and 102 match while 100 and 103
  // count.
  for (std::size_t i = 0; i < a.size(); ++i) n += std::abs(int(a[i]) - int(b[i])) > tolerance;
  return n;
}

// Returns paths relative to the root, so the same entry can be looked up under both the fresh and
// the committed folder. Extensions are given with their dot.
std::set<fs::path> Files(const fs::path& root, const std::set<std::string>& exts) {
  std::set<fs::path> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file() && exts.count(e.path().extension().string())) out.insert(fs::relative(e.path(), root));
  return out;
}

class GeneratedAssets : public ::testing::Test {
 protected:
  void SetUp() override {
    assets_ = Env("VANTRELO_ASSETS");
    build_ = Env("VANTRELO_BUILD");
    ASSERT_FALSE(assets_.empty());
    ASSERT_FALSE(build_.empty());
    // The process id keeps test processes running side by side out of each other's output.
    fresh_ = fs::temp_directory_path() / ("vantrelo_assets_" + std::to_string(::getpid()));
    // An earlier process with the same id may have left files that would pass as freshly made.
    fs::remove_all(fresh_);
    // No subsystem is needed, since pictures are only decoded in memory.
    SDL_Init(0);
  }
  void TearDown() override {
    fs::remove_all(fresh_);
    SDL_Quit();
  }
  int Run(const std::string& cmd) { return std::system(cmd.c_str()); }

  fs::path assets_, build_, fresh_;
};

TEST_F(GeneratedAssets, CommittedPicturesMatchTheGenerator) {
  ASSERT_EQ(Run((build_ / "tools/artgen/vantrelo-artgen").string() + " " + assets_.string() + " " + fresh_.string() +
                " > /dev/null"),
            0);
  const auto made = Files(fresh_, {".png", ".json"});
  // Guards against a generator that reports success but writes next to nothing, which would leave
  // the loop little or nothing to compare.
  ASSERT_GT(made.size(), 50u);
  for (const auto& rel : made) {
    SCOPED_TRACE(rel.string() + " is stale: rebuild the `assets` target and commit the result");
    ASSERT_TRUE(fs::exists(assets_ / rel));
    if (rel.extension() == ".json") {
      EXPECT_EQ(Bytes(assets_ / rel), Bytes(fresh_ / rel));
      continue;
    }
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    auto a = Pixels(assets_ / rel, w1, h1);
    auto b = Pixels(fresh_ / rel, w2, h2);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(w1, w2);
    EXPECT_EQ(h1, h2);
    EXPECT_EQ(Differences(a, b, 2), 0u);
  }
}

TEST_F(GeneratedAssets, CommittedSoundsMatchTheGenerator) {
  ASSERT_EQ(Run((build_ / "tools/soundgen/vantrelo-soundgen").string() + " " + fresh_.string() + " > /dev/null"), 0);
  const auto made = Files(fresh_, {".wav"});
  for (const char* name : {"click", "hit", "pocket", "coin_collect", "foul", "player_turn", "tick", "win", "lost",
                           "striker_drag", "background"})
    EXPECT_TRUE(made.count(fs::path("sounds") / (std::string(name) + ".wav"))) << name;
  for (const auto& rel : made) {
    SCOPED_TRACE(rel.string());
    auto bytes = Bytes(assets_ / rel);
    // 44 bytes is the header of a plain PCM WAV file. The check also catches a missing file, which
    // reads as empty, before the header is indexed.
    ASSERT_GT(bytes.size(), 44u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    // 16-bit samples: compare them as numbers, allowing a last-bit difference.
    const auto fresh = Bytes(fresh_ / rel);
    // Must stop the test on a mismatch, because the code below reads both buffers by the same
    // index.
    ASSERT_EQ(bytes.size(), fresh.size()) << "stale: rebuild the `assets` target and commit the result";
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 44, fresh.begin()));
    std::size_t off = 0;
    for (std::size_t i = 44; i + 1 < bytes.size(); i += 2) {
      // Samples are little-endian, and the cast restores the sign: bytes FF FF give 65535, which
      // becomes -1.
      const int x = static_cast<std::int16_t>(bytes[i] | (bytes[i + 1] << 8));
      const int y = static_cast<std::int16_t>(fresh[i] | (fresh[i + 1] << 8));
      off += std::abs(x - y) > 2;
    }
    EXPECT_EQ(off, 0u) << "stale: rebuild the `assets` target and commit the result";
  }
}

// Avatar numbers are positions in name order, so the folder holds exactly the twelve numbered files.
TEST_F(GeneratedAssets, TwelveAvatarsInNameOrder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(assets_ / "Avatar")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  // Fatal on purpose: the loop below indexes twelve names.
  ASSERT_EQ(names.size(), 12u);
  for (int i = 0; i < 12; ++i) {
    char want[32];
    // Two digits make name order equal number order, so avatar_02 sorts before avatar_10.
    std::snprintf(want, sizeof want, "avatar_%02d.png", i);
    EXPECT_EQ(names[i], want);
  }
}

}  // namespace

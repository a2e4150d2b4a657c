// Replays a fuzz entry point without libFuzzer: every seed file, then seeded mutations of each.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// Main collects seed files, then feeds the linked entry point an empty input, each seed unchanged
// and 48 mutated copies of it. Sorted files and one fixed-seed generator let the same build repeat
// a run exactly.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

constexpr std::uintmax_t kLargestSeed = 16 * 1024;
constexpr int kMutationsPerSeed = 48;

void Run(const std::string& bytes) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

std::string Mutate(std::string bytes, std::mt19937& random) {
  std::uniform_int_distribution<int> kind(0, 4);
  // Gives an index below size, or 0 when size is 0. Callers pass size() + 1 where the end is also
  // a valid place, as for a new length or an insertion point.
  auto at = [&](std::size_t size) { return size ? std::uniform_int_distribution<std::size_t>(0, size - 1)(random) : 0; };
  const int rounds = 1 + static_cast<int>(random() % 4);
  for (int r = 0; r < rounds; ++r) {
    switch (kind(random)) {
      case 0:
        if (!bytes.empty()) bytes[at(bytes.size())] ^= static_cast<char>(1u << (random() % 8));
        break;
      case 1:
        bytes.resize(at(bytes.size() + 1));
        break;
      case 2:
        bytes.insert(at(bytes.size() + 1), 1 + random() % 8, static_cast<char>(random()));
        break;
      case 3:
        if (!bytes.empty()) bytes[at(bytes.size())] = (random() & 1) ? '\0' : '\xff';
        break;
      default:
        if (bytes.size() > 2) {
          const std::size_t from = at(bytes.size());
          // Keeps the copied piece inside the string: with 100 bytes and from = 90, min(10, 64)
          // allows a length of 1 to 10.
          const std::size_t length = 1 + at(std::min<std::size_t>(bytes.size() - from, 64));
          bytes.insert(at(bytes.size() + 1), bytes.substr(from, length));
        }
        break;
    }
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> files;
  for (int i = 1; i < argc; ++i) {
    std::error_code ec;
    if (std::filesystem::is_directory(argv[i], ec)) {
      for (const auto& entry : std::filesystem::directory_iterator(argv[i])) {
        // Only files found in a directory are held to the size limit; one named on the command
        // line is taken whatever its size.
        if (entry.is_regular_file() && entry.file_size() <= kLargestSeed) files.push_back(entry.path());
      }
    } else {
      files.emplace_back(argv[i]);
    }
  }
  // Directory order is unspecified, and all files draw from one generator, so the order decides
  // which mutations each seed gets.
  std::sort(files.begin(), files.end());
  Run("");
  std::mt19937 random(20261222);
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::string seed{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Run(seed);
    for (int m = 0; m < kMutationsPerSeed; ++m) Run(Mutate(seed, random));
  }
  std::printf("replayed %zu seeds with %d mutations each\n", files.size(), kMutationsPerSeed);
  return files.empty() ? 1 : 0;  // no seeds means the test ran nothing
}

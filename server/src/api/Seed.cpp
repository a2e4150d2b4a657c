// Demo content for --seed: tournaments, banners, polls, coupons, notices and their pictures.
#include "api/Api.h"

#include <array>
#include <cmath>

#include "core/Crypto.h"
#include "core/Log.h"

namespace server {

namespace {

// ---- A small PNG writer (stored deflate blocks), enough for generated demo pictures.

std::uint32_t Crc32(const std::string& bytes) {
  // Built on the first call and kept. Each entry is the CRC step for one byte value, worked bit by
  // bit: 128 shifts down to 1 in seven rounds, and the eighth makes it 0xEDB88320.
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  // The register starts as all ones and is inverted at the end, as PNG's CRC requires; empty input
  // gives 0.
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void Be32(std::string& out, std::uint32_t v) {
  // Highest byte first on any host, the order PNG uses for its integers: 320 is written as 00 00
  // 01 40.
  for (int s = 24; s >= 0; s -= 8) out += static_cast<char>((v >> s) & 0xFF);
}

void Chunk(std::string& png, const char* type, const std::string& data) {
  // The length counts the data alone, while the checksum below covers the type and the data. An
  // empty IEND thus has length 0 but still a CRC over its four letters.
  Be32(png, static_cast<std::uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  png += body;
  Be32(png, Crc32(body));
}

struct Rgb {
  unsigned char r, g, b;
};

// A picture of w x h: a vertical gradient between two colours with a light disc in the middle.
std::string MakePng(int w, int h, Rgb top, Rgb bottom) {
  std::string raw;
  for (int y = 0; y < h; ++y) {
    // Each row opens with a filter byte, 0 for unfiltered, followed by three bytes a pixel. A 96 x
    // 96 picture has 96 * (1 + 288) = 27744 raw bytes; without this byte, decoders would read
    // every row shifted.
    raw += '\0';
    // Runs from 0 on the top row to 1 on the bottom one; a picture one row high takes the top
    // colour instead of dividing by zero.
    const double t = h > 1 ? static_cast<double>(y) / (h - 1) : 0;
    for (int x = 0; x < w; ++x) {
      const double dx = x - w / 2.0, dy = y - h / 2.0;
      // The radius follows the shorter side, so the disc stays round and fits on wide banners: 320
      // x 120 gives a radius of 36 pixels.
      const bool disc = std::sqrt(dx * dx + dy * dy) < std::min(w, h) * 0.3;
      auto mix = [&](unsigned char a, unsigned char b) {
        const double v = a + (b - a) * t;
        return static_cast<char>(disc ? 255 - (255 - v) / 3 : v);
      };
      raw += mix(top.r, bottom.r);
      raw += mix(top.g, bottom.g);
      raw += mix(top.b, bottom.b);
    }
  }
  // IDAT holds a zlib stream: this two-byte header, the deflate blocks, then the checksum of the
  // uncompressed bytes.
  std::string z = "\x78\x01";
  // Adler-32: a sums the bytes starting from 1, b sums the running values of a. The modulus keeps
  // both below 65536, so they pack into one 32-bit word; a single byte 5 gives a = 6 and b = 6.
  std::uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  // A stored block's length field has 16 bits, so longer data is split: the 115320 raw bytes of a
  // 320 x 120 banner become blocks of 65535 and 49785. The pos == 0 test lets empty data still
  // produce one closing block.
  for (std::size_t pos = 0; pos < raw.size() || pos == 0;) {
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
    const bool last = pos + n >= raw.size();
    // The lowest bit marks the final block and the next two, left at zero, mean stored. The
    // remaining bits are padding up to the byte boundary where the length starts.
    z += static_cast<char>(last ? 1 : 0);
    // The length goes low byte first, then its bitwise complement, which decoders check. For
    // 49785, or 0xC279, the four bytes are 79 C2 86 3D.
    z += static_cast<char>(n & 0xFF);
    z += static_cast<char>(n >> 8);
    z += static_cast<char>(~n & 0xFF);
    z += static_cast<char>((~n >> 8) & 0xFF);
    z += raw.substr(pos, n);
    pos += n;
    if (last) break;
  }
  // Unlike the block lengths, the checksum is written high byte first, with b in the upper half.
  Be32(z, (b << 16) | a);
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  Be32(ihdr, static_cast<std::uint32_t>(w));
  Be32(ihdr, static_cast<std::uint32_t>(h));
  // The explicit length is needed because the bytes contain zeros, at which a plain literal would
  // end. They declare 8 bits a channel and RGB colour, matching the three bytes a pixel written
  // above, with no interlacing.
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);
  Chunk(png, "IHDR", ihdr);
  Chunk(png, "IDAT", z);
  Chunk(png, "IEND", "");
  return png;
}

void PutFile(Db& d, const std::string& name, const std::string& bytes, Millis now) {
  // Inserting under a name already present replaces the stored picture instead of failing, so the
  // fixed demo names can be written again.
  Statement st(d, "INSERT INTO files (name, content_type, data, created_at) VALUES (?,?,?,?) ON CONFLICT(name) DO UPDATE"
                  " SET content_type = excluded.content_type, data = excluded.data, created_at = excluded.created_at,"
                  " owner_id = ''");
  st.bind(1, name);
  st.bind(2, "image/png");
  // Bound with pointer and length as a blob, since PNG bytes contain zeros that would cut off a C
  // string.
  st.bind(3, bytes.data(), static_cast<int>(bytes.size()));
  st.bind(4, static_cast<std::int64_t>(now));
  st.exec();
}

// Amounts are in paise. LoadRoom later reads fee and bonusPart back as the room's terms, and
// PrizeOf sums winnerRow, so that must stay a JSON array of integers.
struct TournamentSeed {
  const char* name;
  const char* gameType;
  int mode;
  Paise fee, bonusPart;
  const char* winnerRow;  // paise
  int players;
  double minutes;
  int complexity, interval;
  bool bot;
};

}  // namespace

void Api::Seed() {
  db_.Write([&](Db& d) {
    auto have = Query(d, "SELECT COUNT(*) FROM tournaments");
    have.executeStep();
    // A single tournament row, demo or not, stops the whole seeding. Repeated runs therefore add
    // no duplicates, but they also don't refill banners, polls, coupons or notices deleted since.
    if (have.getColumn(0).getInt() > 0) return;
    have.reset();
    const Millis now = Now();
    // Carrom first: free, then paid with and without computer players; short matches for demos.
    const TournamentSeed tournaments[] = {
        {"Free Carrom", "Carrom", 1, 0, 0, "[0]", 2, 3, 1, 2, true},
        {"Carrom Quick", "Carrom", 1, 1000, 200, "[1800]", 2, 3, 2, 3, true},
        {"Carrom Pro", "Carrom", 1, 2500, 500, "[4500]", 2, 5, 3, 5, true},
        {"Carrom Duel", "Carrom", 1, 5000, 0, "[9000]", 2, 5, 2, 10, false},
        {"Snake & Ladder", "Snake", 2, 500, 100, "[900]", 2, 5, 1, 5, false},
        {"Free Fruit", "Fruit", 1, 0, 0, "[0]", 2, 1, 1, 2, true},
        {"Fruit Rush", "Fruit", 1, 1000, 200, "[1800]", 2, 1, 2, 3, true},
        {"Ludo Four", "Ludo", 3, 1000, 0, "[3000,600]", 4, 10, 2, 15, true},
    };
    int sort = 0;
    for (const auto& t : tournaments) {
      // Four-player tournaments get two winners and the others one, in step with the number of
      // prizes in winnerRow, such as "[3000,600]". The counter sort keeps the order of the array
      // above, starting at 0.
      Exec(d,
           "INSERT INTO tournaments (id, name, game_type, mode, bet_amount, bonus_deduction, players, winner, winner_row,"
           " time, complexity, interval_minutes, point_value, bot, active, sort, created_at, updated_at)"
           " VALUES (?,?,?,?,?,?,?,?,?,?,?,?,0,?,1,?,?,?)",
           NewId(), t.name, t.gameType, t.mode, static_cast<long long>(t.fee), static_cast<long long>(t.bonusPart),
           t.players, t.players == 4 ? 2 : 1, t.winnerRow, t.minutes, t.complexity, t.interval, t.bot ? 1 : 0, sort++,
           static_cast<long long>(now - kHour), static_cast<long long>(now));
    }
    const Rgb palette[][2] = {{{220, 60, 60}, {120, 20, 40}},  {{40, 120, 220}, {20, 40, 120}}, {{40, 170, 90}, {10, 80, 40}},
                              {{230, 170, 40}, {160, 80, 10}}, {{150, 70, 200}, {60, 20, 110}}, {{30, 170, 180}, {10, 70, 90}}};
    for (int i = 1; i <= 6; ++i)
      PutFile(d, "bot" + std::to_string(i) + ".png", MakePng(96, 96, palette[i - 1][0], palette[i - 1][1]), now);
    struct BannerSeed {
      const char* status;
      const char* location;
      const char* url;
    };
    const BannerSeed banners[] = {{"active", "HOME", "https://vantrelo.example/offers"},
                                  {"active", "HOME", ""},
                                  {"active", "HOME", "https://vantrelo.example/tournaments"},
                                  {"active", "GAME", "https://vantrelo.example/refer"},
                                  {"active", "GAME", ""},
                                  {"inactive", "HOME", ""},
                                  {"active", "LOBBY", ""}};
    // Raised before use, n numbers both the files and the sort order from 1. The colours wrap
    // around the six pairs: banner1 takes pair 1, banner6 pair 0 and banner7 pair 1 again.
    int n = 0;
    for (const auto& b : banners) {
      const std::string file = "banner" + std::to_string(++n) + ".png";
      PutFile(d, file, MakePng(320, 120, palette[n % 6][0], palette[n % 6][1]), now);
      Exec(d, "INSERT INTO banners (id, status, location, url, image_url, sort, created_at) VALUES (?,?,?,?,?,?,?)", NewId(),
           b.status, b.location, b.url, "/api/v1/files/" + file, n, static_cast<long long>(now));
    }
    const char* polls[] = {"Which game next: Ludo or Chess?", "Best time for tournaments: evening?",
                           "Do you want a weekly league?"};
    n = 0;
    for (const char* p : polls) {
      const std::string file = "poll" + std::to_string(++n) + ".png";
      // The shift by 2 starts the polls at another colour pair than the banners: poll1 takes pair
      // 3.
      PutFile(d, file, MakePng(240, 160, palette[(n + 2) % 6][0], palette[(n + 2) % 6][1]), now);
      Exec(d, "INSERT INTO polls (id, poll, image_url, location, status, sort, created_at) VALUES (?,?,?,?,?,?,?)", NewId(), p,
           "/api/v1/files/" + file, "HOME", "active", n, static_cast<long long>(now));
    }
    struct CouponSeed {
      const char* name;
      Paise min, max, bonus;
      bool active, showToAll, once;
    };
    // The set covers the different states: SECRET10 is active but not shown to all, OLD20 is shown
    // but inactive, and WELCOME50 alone is limited to one use.
    const CouponSeed coupons[] = {{"WELCOME50", 10000, 50000, 5000, true, true, true},
                                  {"BIG100", 50000, 500000, 10000, true, true, false},
                                  {"SECRET10", 1000, 100000, 1000, true, false, false},
                                  {"OLD20", 1000, 100000, 2000, false, true, false}};
    n = 0;
    for (const auto& c : coupons) {
      const std::string file = "coupon" + std::to_string(++n) + ".png";
      PutFile(d, file, MakePng(120, 120, palette[(n + 4) % 6][0], palette[(n + 4) % 6][1]), now);
      Exec(d,
           "INSERT INTO coupons (id, name, min_amount, max_amount, coupon_amount, active, show_to_all, use_only_once,"
           " image_url, created_at, updated_at) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
           NewId(), c.name, static_cast<long long>(c.min), static_cast<long long>(c.max), static_cast<long long>(c.bonus),
           c.active ? 1 : 0, c.showToAll ? 1 : 0, c.once ? 1 : 0, "/api/v1/files/" + file, static_cast<long long>(now),
           static_cast<long long>(now));
    }
    struct NoticeSeed {
      const char* title;
      const char* message;
      const char* url;
    };
    // These texts repeat values seeded above and must change with them: WELCOME50 starts at 10000
    // paise and gives 5000, and Carrom Pro lasts 5 minutes for a prize of 4500.
    const NoticeSeed notices[] = {
        {"Welcome to Vantrelo", "Play carrom against real players and win real money. Good luck!", ""},
        {"Weekend bonus", "Deposit ₹100 or more with WELCOME50 and get ₹50 bonus.", "https://vantrelo.example/offers"},
        {"New: Carrom Pro", "Five-minute matches with a ₹45 prize. Join from the lobby.", ""}};
    n = 0;
    for (const auto& nt : notices) {
      const std::string file = "notice" + std::to_string(++n) + ".png";
      PutFile(d, file, MakePng(96, 96, palette[(n + 1) % 6][0], palette[(n + 1) % 6][1]), now);
      // A NULL player_id ties the notice to no single player. Going back n minutes gives each its
      // own time, with the first in the array the newest.
      Exec(d, "INSERT INTO notices (player_id, title, message, url, image_url, created_at) VALUES (NULL,?,?,?,?,?)", nt.title,
           nt.message, nt.url, file, static_cast<long long>(now - n * kMinute));
    }
    LogInfo("seeded demo tournaments, banners, polls, coupons and notices");
  });
}

}  // namespace server

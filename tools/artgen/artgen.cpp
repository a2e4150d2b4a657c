// Draws every picture of the game (board, pieces, strikers, avatars, icons, tiles, panels, rings)
// and writes them as PNG files under the assets folder given on the command line.
//
//   vantrelo-artgen ASSETS_DIR [OUT_DIR]
//
// OUT_DIR defaults to ASSETS_DIR; a separate one lets a test compare a fresh run with the
// committed files.
// The board is drawn from assets/carrom/board.json so pockets and base lines sit exactly where
// the physics puts them; the picture's half extent in world units is written beside it.
#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Canvas.h"

namespace fs = std::filesystem;
using namespace artgen;

namespace {

constexpr float kPi = 3.14159265358979f;

// The palette every picture shares (and the layouts use the same values).
const RGBA kNavy = Hex("#0F1530");
const RGBA kIndigo = Hex("#1B2450");
const RGBA kPanel = Hex("#25306A");
const RGBA kGold = Hex("#F5B83D");
const RGBA kGoldDark = Hex("#B97A0E");
const RGBA kGoldLight = Hex("#FFE29A");
const RGBA kGreen = Hex("#22B573");
const RGBA kGreenDark = Hex("#137A4B");
const RGBA kRed = Hex("#E5484D");
const RGBA kRedDark = Hex("#9E1B22");
const RGBA kBlue = Hex("#3D7EFF");
const RGBA kBlueDark = Hex("#1F49B5");
const RGBA kPurple = Hex("#8E5CF7");
const RGBA kTeal = Hex("#19B5A8");
const RGBA kOrange = Hex("#FF8A3D");
const RGBA kCream = Hex("#FFF6E3");
const RGBA kWhite = Hex("#FFFFFF");
const RGBA kInk = Hex("#111111");

// Root for every path handed to Save. main sets it before the first picture is drawn; until then
// it is empty and pictures would land relative to the working directory.
fs::path gOut;
// Counts pictures that reached the disk: Save raises it after a successful write, and main prints
// it at the end. The board's JSON file is not included.
int gWritten = 0;

// Writes one canvas as a PNG at gOut / rel, creating missing folders on the way. A failed surface
// or write prints SDL's message and ends the whole program with status 1, so no later picture is
// drawn after a failure.
void Save(const Canvas& c, const std::string& rel) {
  fs::path p = gOut / rel;
  fs::create_directories(p.parent_path());
  // The surface made below borrows this buffer instead of copying it, so bytes must stay alive
  // until SDL_FreeSurface has run.
  auto bytes = c.Bytes();
  // Depth 32 and a pitch of width * 4 describe tightly packed rows of four bytes.
  // SDL_PIXELFORMAT_RGBA32 means R, G, B, A in memory order on either endianness, so the PNG
  // colours do not depend on the machine.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(bytes.data(), c.width(), c.height(), 32, c.width() * 4,
                                                      SDL_PIXELFORMAT_RGBA32);
  if (!s || IMG_SavePNG(s, p.string().c_str()) != 0) {
    std::fprintf(stderr, "artgen: cannot write %s: %s\n", p.string().c_str(), SDL_GetError());
    std::exit(1);
  }
  SDL_FreeSurface(s);
  ++gWritten;
}

// ---------------------------------------------------------------- board and pieces

struct BoardGeometry {
  // World units throughout. These defaults stand in field by field for whatever the JSON lacks, so
  // each must be usable on its own.
  float halfSize = 1.9568f;
  float baseLineY = 1.42f;
  float baseLineEndX = 1.1587f;
  float coinRadius = 0.0841f;
  float pocketRadius = 0.1177f;
  // Pocket centres as (x, y) with the origin at the board's centre and y pointing up.
  std::vector<std::pair<float, float>> pockets;
};

// Reads the board's measures out of the JSON, falling back to the defaults in BoardGeometry for a
// value that is absent or not a number. Only the pocket centres go into a list; the rest are
// single numbers.
BoardGeometry ReadBoard(const fs::path& file) {
  BoardGeometry g;
  std::ifstream in(file);
  // The false argument turns parse exceptions off. A missing or malformed file then yields a
  // discarded value, which the next line tests, instead of ending the program.
  auto j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded()) return g;
  // Gives the number under k, or def when o is not an object, the key is absent or the value has
  // another type. A "halfSize" written as a string therefore keeps the default 1.9568.
  auto num = [](const nlohmann::json& o, const char* k, float def) {
    return o.is_object() && o.contains(k) && o[k].is_number() ? o[k].get<float>() : def;
  };
  g.halfSize = num(j.value("board", nlohmann::json::object()), "halfSize", g.halfSize);
  g.baseLineY = num(j.value("board", nlohmann::json::object()), "baseLineY", g.baseLineY);
  g.baseLineEndX = num(j.value("board", nlohmann::json::object()), "baseLineEndX", g.baseLineEndX);
  g.coinRadius = num(j.value("piece", nlohmann::json::object()), "radius", g.coinRadius);
  auto pocket = j.value("pocket", nlohmann::json::object());
  g.pocketRadius = num(pocket, "radius", g.pocketRadius);
  // An entry counts only if it has a "position" array of exactly two elements; others are passed
  // over without a message.
  if (pocket.contains("places") && pocket["places"].is_array())
    for (const auto& pl : pocket["places"])
      if (pl.contains("position") && pl["position"].is_array() && pl["position"].size() == 2)
        g.pockets.emplace_back(pl["position"][0].get<float>(), pl["position"][1].get<float>());
  // A file that parsed but named no usable pocket gets four corner ones. The centre lies one
  // pocket radius inside each edge, so the hole touches both sides: 1.9568 - 0.1177 = 1.8391 with
  // the defaults.
  if (g.pockets.empty()) {
    float d = g.halfSize - g.pocketRadius;
    g.pockets = {{-d, -d}, {d, -d}, {d, d}, {-d, d}};
  }
  return g;
}

// The frame around the playing surface, in world units (a tournament frame is about 7 cm).
constexpr float kFrameUnits = 0.38f;

// Paints the board from the outside in, each Fill covering what is below it: frame, surface,
// lines, arrows, centre, then pockets on top. Positions are kept in world units and turned into
// pixels by the X, Y and U helpers, so a changed measure in the JSON moves the drawing with it.
void Board(const BoardGeometry& g) {
  const int S = 800;
  // Half the picture's width in world units, frame included. With the default halfSize it is
  // 1.9568 + 0.38 = 2.3368, so k is 800 / 4.6736, about 171 pixels per unit.
  const float E = g.halfSize + kFrameUnits;
  const float k = S / (2 * E);
  auto X = [&](float wx) { return S / 2.0f + wx * k; };
  // World y points up while picture rows run down, hence the minus sign. U below converts lengths,
  // which need no origin and no flip.
  auto Y = [&](float wy) { return S / 2.0f - wy * k; };
  auto U = [&](float units) { return units * k; };
  Canvas c(S, S);

  // Frame: dark polished wood with a lighter bevel.
  const RGBA frameA = Hex("#6E3B1C"), frameB = Hex("#3E1D0B");
  // The colour runs along the diagonal, from frameA at the top-left corner to frameB at the
  // bottom-right, where (x + y) / (2 * S) reaches 1. The sine is moved into 0..1 and the noise
  // bends its stripes; at most a quarter of the lighter tone is mixed in.
  c.Fill(RoundBox(0, 0, S, S, U(0.16f)), [&](float x, float y) {
    float grain = 0.5f + 0.5f * std::sin((x + y) * 0.05f + 3 * Noise(x * 0.02f, y * 0.02f, 7));
    return Mix(Mix(frameA, frameB, (x + y) / (2.0f * S)), Shade(frameA, 1.15f), grain * 0.25f);
  });
  // The bevel is the band between two nested boxes, 0.06 and 0.09 units in from the picture's
  // edge, about 10 and 15 pixels at the default scale.
  c.Fill(Subtract(RoundBox(U(0.06f), U(0.06f), S - U(0.06f), S - U(0.06f), U(0.12f)),
                  RoundBox(U(0.09f), U(0.09f), S - U(0.09f), S - U(0.09f), U(0.1f))),
         WithAlpha(Hex("#A8693A"), 0.55f));

  // Playing surface: light maple, warm towards the edges.
  const float in0 = X(-g.halfSize), in1 = X(g.halfSize);
  // The board is square and centred, so in0 and in1 serve as limits for both x and y.
  const RGBA maple = Hex("#EFD3A0"), mapleEdge = Hex("#DDB679");
  // Squaring r keeps the middle pale and puts the darkening near the rim: about 0.49 of mapleEdge
  // at the middle of a side and 0.97 in a corner. The noise is sampled 15 or 12 times more densely
  // in y than in x, which draws it out into grain running left to right.
  c.Fill(RoundBox(in0, in0, in1, in1, 2), [&](float x, float y) {
    float r = std::hypot(x - S / 2.0f, y - S / 2.0f) / (S * 0.6f);
    float grain = Noise(x * 0.012f, y * 0.18f, 3) * 0.6f + Noise(x * 0.05f, y * 0.6f, 4) * 0.4f;
    return Shade(Mix(maple, mapleEdge, r * r), 0.96f + 0.07f * grain);
  });
  // Cushion shadow along the inner edge.
  c.Fill(Subtract(RoundBox(in0, in0, in1, in1, 2), RoundBox(in0 + 6, in0 + 6, in1 - 6, in1 - 6, 4)),
         WithAlpha(Hex("#5A3418"), 0.35f), 6);

  const RGBA ink = Hex("#2A1A10");
  const RGBA lineRed = Hex("#C2262E");
  // The lower limit keeps lines visible at small scales. At the default scale 0.006 units is only
  // about 1.03 pixels, so 1.2 is used.
  const float lw = std::max(1.2f, U(0.006f));
  const float gap = g.coinRadius;  // the two base lines are a coin apart
  // Base lines on the four sides: two parallel lines ending in red circles.
  for (int side = 0; side < 4; ++side) {
    // Maps a point given relative to one side, along it and outwards from the centre, to pixels.
    // The sides are bottom, top, left and right for 0 to 3, so the code below is written once and
    // serves all four.
    auto P = [&](float along, float across) -> std::pair<float, float> {
      switch (side) {
        case 0: return {X(along), Y(-across)};
        case 1: return {X(along), Y(across)};
        case 2: return {X(-across), Y(along)};
        default: return {X(across), Y(along)};
      }
    };
    // The offsets put the lines one coin radius either side of baseLineY, 1.3359 and 1.5041 with
    // the defaults, which makes the space between them one coin diameter.
    for (float off : {-gap, gap}) {
      auto a = P(-g.baseLineEndX, g.baseLineY + off), b = P(g.baseLineEndX, g.baseLineY + off);
      c.Fill(Segment(a.first, a.second, b.first, b.second, lw), ink);
    }
    // The end circles sit midway between the two lines and have the same radius as the offset, so
    // they touch both.
    for (float end : {-g.baseLineEndX, g.baseLineEndX}) {
      auto m = P(end, g.baseLineY);
      // The dark disc goes first and is larger by 2 * lw than the red one laid over it; what stays
      // visible is the outline.
      c.Fill(Circle(m.first, m.second, U(gap) + lw), ink);
      c.Fill(Circle(m.first, m.second, U(gap) - lw), lineRed);
      c.Fill(Circle(m.first, m.second, U(gap) * 0.45f), WithAlpha(Hex("#F3D9A8"), 0.9f));
    }
  }
  // Diagonal arrows from the pockets towards the centre, each ending in an arc.
  for (const auto& pk : g.pockets) {
    // Just the signs of the pocket's centre are used, so the arrow runs on the exact diagonal even
    // if the pocket itself lies slightly off it.
    float dx = pk.first > 0 ? 1.0f : -1.0f, dy = pk.second > 0 ? 1.0f : -1.0f;
    // Distances from the centre on each axis, measured back from the playing edge: 1.5368 and
    // 0.7568 with the default size.
    float far = g.halfSize - 0.42f, near = g.halfSize - 1.2f;
    // The shaft stops at 97 percent of far, so its blunt end stays hidden under the arrow head
    // drawn next, whose tip is at far.
    float ax = X(dx * far * 0.97f), ay = Y(dy * far * 0.97f), bx = X(dx * near), by = Y(dy * near);
    c.Fill(Segment(ax, ay, bx, by, lw), ink);
    // arrow head pointing into the pocket
    float hx = X(dx * far), hy = Y(dy * far), s = U(0.07f);
    // The two rear corners step back towards the centre. In x that means subtracting dx, in y
    // adding dy, because hy is already a picture row and rows grow downwards.
    c.Fill(Polygon({{hx, hy}, {hx - dx * s * 1.4f, hy + dy * s * 0.2f}, {hx - dx * s * 0.2f, hy + dy * s * 1.4f}}), ink);
    // Worked out in world axes, with y up. Adding kPi turns it towards the centre, so the arc
    // spans 1.1 radians either side of that direction.
    float ang = std::atan2(dy, dx);
    c.Fill(Arc(X(dx * (near + 0.2f)), Y(dy * (near + 0.2f)), U(0.28f), ang + kPi - 1.1f, ang + kPi + 1.1f, lw), ink);
  }
  // Centre: the outer circle, a star rose and the small red circle under the queen.
  const float cx = S / 2.0f, cy = S / 2.0f;
  c.Fill(Ring(cx, cy, U(0.45f), lw), ink);
  c.Fill(Ring(cx, cy, U(0.42f), lw * 0.6f), lineRed);
  std::vector<std::pair<float, float>> star;
  // Sixteen corners at 22.5 degree steps alternate between the long radius 0.39 and the short
  // 0.16, which gives eight points. Corner 0 points right.
  for (int i = 0; i < 16; ++i) {
    float a = i * kPi / 8, r = U(i % 2 ? 0.16f : 0.39f);
    star.emplace_back(cx + r * std::cos(a), cy - r * std::sin(a));
  }
  c.Fill(Polygon(star), WithAlpha(lineRed, 0.18f));
  // Raising the distance by lw * 1.6 shrinks the star, and subtracting the shrunken one leaves
  // only an outline. The lambda refers to star by reference, so star has to outlive this call.
  c.Fill(Subtract(Polygon(star), [&](float x, float y) { return Polygon(star)(x, y) + lw * 1.6f; }), WithAlpha(ink, 0.8f));
  // Drawn after the star to cover the middle of its outline.
  c.Fill(Circle(cx, cy, U(gap) + lw), ink);
  c.Fill(Circle(cx, cy, U(gap)), lineRed);

  // Pockets: holes with a dark rim and a net shadow.
  for (const auto& pk : g.pockets) {
    // The pockets come after the lines and arrows, so a hole covers any ink that reaches it. The
    // shadow is 3 pixels wider than the hole and must be drawn before it.
    float px = X(pk.first), py = Y(pk.second), r = U(g.pocketRadius);
    c.Fill(Circle(px, py, r + 3), WithAlpha(Hex("#3B1F0C"), 0.7f), 3);
    c.Fill(Circle(px, py, r), Radial(Hex("#000000"), Hex("#1E1410"), px, py, r));
    c.Fill(Ring(px, py, r - 1.5f, 1.2f), WithAlpha(Hex("#7A4A26"), 0.6f));
  }
  // Save also creates images/board, which the stream below relies on: opening an ofstream does not
  // make folders.
  Save(c, "images/board/board.png");

  // The ordered variant writes keys in the order they are added, so "note" stays first and the
  // file's layout follows this code.
  nlohmann::ordered_json meta;
  meta["note"] = "written by tools/artgen: the board picture covers [-halfExtent, +halfExtent] on both axes";
  // Whoever places the picture needs this value, not halfSize, because the picture includes the
  // frame. It has to be the same E that set the scale above.
  meta["halfExtent"] = E;
  meta["pixels"] = S;
  std::ofstream(gOut / "images/board/board_picture.json") << meta.dump(2) << "\n";
}

// A piece: disc with turned grooves, a soft highlight and a darker rim.
void Coin(const std::string& name, RGBA base, RGBA groove, int S = 128) {
  // Sizes here are fractions of r or of S, so another S gives the same piece at a different
  // resolution.
  Canvas c(S, S);
  // One pixel is kept free around the disc so that its edge does not run into the picture's
  // border.
  float m = S / 2.0f, r = S / 2.0f - 1;
  // The gradient's centre lies up and to the left, in the same direction as the highlight added
  // last, so both suggest one light source.
  c.Fill(Circle(m, m, r), Radial(Shade(base, 1.12f), Shade(base, 0.78f), m - r * 0.3f, m - r * 0.35f, r * 1.6f));
  for (float f : {0.82f, 0.62f, 0.3f}) c.Fill(Ring(m, m, r * f, S / 128.0f * 1.6f), WithAlpha(groove, 0.7f));
  c.Fill(Ring(m, m, r - S / 64.0f, S / 64.0f), WithAlpha(Shade(base, 0.6f), 0.8f));
  // Painted last so the shine lies over the grooves and the rim alike.
  c.Fill(Circle(m - r * 0.32f, m - r * 0.36f, r * 0.22f), WithAlpha(kWhite, 0.28f), S / 12.0f);
  Save(c, "images/pieces/" + name + ".png");
}

// The disc's radius is 46 pixels and its softness about 15, together less than the half width of
// 64, which leaves the fade room inside the picture.
void Shadow() {
  const int S = 128;
  Canvas c(S, S);
  c.Fill(Circle(S / 2.0f, S / 2.0f, S * 0.36f), WithAlpha(kInk, 0.55f), S * 0.12f);
  Save(c, "images/pieces/shadow.png");
}

// Striker skins: each a disc with its own pattern; index = the "striker" preference.
void Striker(int index) {
  // The pattern below is mostly given as fractions of r, but ring widths and the star dots are
  // plain pixels chosen for this size; changing S changes their proportion to the disc.
  const int S = 160;
  const float m = S / 2.0f, r = S / 2.0f - 1;
  Canvas c(S, S);
  struct Skin {
    RGBA a, b, accent;
  };
  // A new skin needs a row here, a case in the switch below and a higher loop limit in main.
  // Without its own case it would get the pattern of the last row.
  const Skin skins[] = {
      {Hex("#FBF3E2"), Hex("#D9C9A8"), kBlue},        // classic ivory
      {Hex("#4C8DFF"), Hex("#1B3F9E"), kGoldLight},   // royal star
      {Hex("#FF6A4A"), Hex("#A3121E"), kGold},        // sunburst
      {Hex("#2FD08A"), Hex("#0B6B43"), kGold},        // emerald
      {Hex("#FFE08A"), Hex("#C98A12"), Hex("#7A4A00")},  // gold
      {Hex("#B58CFF"), Hex("#4B22A8"), Hex("#F2E6FF")},  // galaxy
  };
  // The index is not checked, so callers must stay within 0 to 5.
  const Skin& s = skins[index];
  c.Fill(Circle(m, m, r), Radial(s.a, s.b, m - r * 0.3f, m - r * 0.3f, r * 1.7f));
  c.Fill(Ring(m, m, r - 3, 2.5f), WithAlpha(s.accent, 0.9f));
  switch (index) {
    case 0:
      for (float f : {0.7f, 0.5f}) c.Fill(Ring(m, m, r * f, 2.2f), WithAlpha(s.accent, 0.85f));
      c.Fill(Circle(m, m, r * 0.16f), s.accent);
      break;
    case 1: {
      std::vector<std::pair<float, float>> star;
      // Ten corners alternate between long and short radii to make five points. Starting at kPi /
      // 2 and subtracting the sine puts the first point at the top.
      for (int i = 0; i < 10; ++i) {
        float a = kPi / 2 + i * kPi / 5, rr = r * (i % 2 ? 0.28f : 0.66f);
        star.emplace_back(m + rr * std::cos(a), m - rr * std::sin(a));
      }
      c.Fill(Polygon(star), s.accent);
      break;
    }
    case 2:
      // Twelve rays start every 30 degrees and are kPi / 14, about 12.9 degrees, wide, so the gaps
      // are a little wider than the rays.
      for (int i = 0; i < 12; ++i) {
        float a = i * kPi / 6, a2 = a + kPi / 14;
        c.Fill(Polygon({{m, m}, {m + r * 0.8f * std::cos(a), m - r * 0.8f * std::sin(a)},
                        {m + r * 0.8f * std::cos(a2), m - r * 0.8f * std::sin(a2)}}),
               WithAlpha(s.accent, 0.85f));
      }
      // Covers the middle, where all the rays meet in one point.
      c.Fill(Circle(m, m, r * 0.22f), Hex("#FFD27A"));
      break;
    case 3: {
      std::vector<std::pair<float, float>> gem;
      for (int i = 0; i < 6; ++i) gem.emplace_back(m + r * 0.5f * std::cos(i * kPi / 3), m - r * 0.5f * std::sin(i * kPi / 3));
      c.Fill(Polygon(gem), WithAlpha(kWhite, 0.25f));
      // As with the board's star, raising the distance shrinks the shape; here it leaves an
      // outline 4 pixels wide inside the hexagon's edge.
      c.Fill(Subtract(Polygon(gem), [&](float x, float y) { return Polygon(gem)(x, y) + 4; }), s.accent);
      c.Fill(Ring(m, m, r * 0.72f, 2), WithAlpha(s.accent, 0.8f));
      break;
    }
    case 4:
      for (float f : {0.78f, 0.58f, 0.38f}) c.Fill(Ring(m, m, r * f, 3), WithAlpha(s.accent, 0.55f));
      c.Fill(Circle(m, m, r * 0.18f), WithAlpha(s.accent, 0.8f));
      break;
    default:
      // Three arms a third of a turn apart. Each outer arc starts 0.7 radians after its inner one,
      // and that offset gives the look of a swirl.
      for (int i = 0; i < 3; ++i) {
        float a0 = i * 2 * kPi / 3;
        c.Fill(Arc(m, m, r * 0.45f, a0, a0 + 1.8f, 3.5f), WithAlpha(s.accent, 0.8f));
        c.Fill(Arc(m, m, r * 0.7f, a0 + 0.7f, a0 + 2.2f, 2.5f), WithAlpha(s.accent, 0.6f));
      }
      // The dots look scattered but depend only on i and fixed numbers, so a fresh run reproduces
      // them. With Hash values from 0 to 1 an offset stays within 0.64 * r per axis, and even a
      // corner of that square is 0.91 * r from the centre, still on the disc.
      for (int i = 0; i < 9; ++i)
        c.Fill(Circle(m + r * 0.8f * (Hash(i, 1, 9) - 0.5f) * 1.6f, m + r * 0.8f * (Hash(i, 2, 9) - 0.5f) * 1.6f, 2.2f),
               WithAlpha(kWhite, 0.9f));
      break;
  }
  c.Fill(Circle(m - r * 0.34f, m - r * 0.38f, r * 0.2f), WithAlpha(kWhite, 0.3f), 12);
  char name[64];
  // The two-digit number is part of the file name: index 0 becomes striker_00.png. Renumbering
  // skins therefore changes which file holds which picture.
  std::snprintf(name, sizeof name, "images/strikers/striker_%02d.png", index);
  Save(c, name);
}

// ---------------------------------------------------------------- avatars

void Avatar(int index) {
  // Draws one face from layers, back to front: backdrop, shoulders, neck, long hair, head, hair or
  // headgear, then the features. Coordinates are pixels for this size, with x taken from the
  // centre m, so S cannot change alone.
  const int S = 192;
  const float m = S / 2.0f;
  Canvas c(S, S);
  // The index picks from tables of different lengths by remainder. Since 7 leaves 1 when divided
  // by 6, the shirt moves in step with the skin, while the factor 5 makes the hair run backwards:
  // index 1 gives skin 1, hair 5 and shirt 1. Avatars 6 apart share all three and differ in
  // backdrop and, for some, in moustache or glasses.
  const RGBA backs[] = {kBlue, kTeal, kPurple, kOrange, kGreen, kRed, Hex("#F2C14E"), Hex("#5C6BC0"),
                        Hex("#EC6FA8"), Hex("#26A69A"), Hex("#7E57C2"), Hex("#FF7043")};
  const RGBA skins[] = {Hex("#F1C27D"), Hex("#C68642"), Hex("#8D5524"), Hex("#E0AC69"), Hex("#FFDBAC"), Hex("#A0662F")};
  const RGBA hairs[] = {Hex("#1B1B1B"), Hex("#3B2219"), Hex("#5A3825"), Hex("#111827"), Hex("#7C4A1E"), Hex("#2D2D2D")};
  const RGBA shirts[] = {kCream, Hex("#263238"), kGold, Hex("#E3F2FD"), Hex("#FCE4EC"), Hex("#1A237E")};
  RGBA back = backs[index % 12], skin = skins[index % 6], hair = hairs[(index * 5) % 6], shirt = shirts[(index * 7) % 6];
  c.Fill(Circle(m, m, m - 1), Radial(Shade(back, 1.2f), Shade(back, 0.75f), m * 0.7f, m * 0.5f, m * 1.5f));
  // Used to clip the shoulders, whose box reaches down to 230, below the picture's 192 rows;
  // without it they would stick out of the round backdrop.
  auto disc = Circle(m, m, m - 1);
  const int style = index % 6;
  // shoulders
  c.Fill(Intersect(disc, RoundBox(m - 62, 132, m + 62, 230, 46)), Vertical(shirt, Shade(shirt, 0.8f), 132, 192));
  // A triangle of skin laid over the shirt forms the open collar.
  c.Fill(Intersect(disc, Polygon({{m - 14, 132}, {m + 14, 132}, {m, 150}})), Shade(skin, 0.9f));
  // neck and head
  c.Fill(RoundBox(m - 13, 104, m + 13, 138, 8), Shade(skin, 0.88f));
  // Has to come before the head, which then covers the middle and leaves the hair showing at the
  // sides.
  if (style == 1 || style == 4)  // long hair behind the head
    c.Fill(RoundBox(m - 40, 52, m + 40, 140, 30), hair);
  c.Fill(Circle(m, 82, 36), Radial(Shade(skin, 1.08f), Shade(skin, 0.9f), m - 10, 72, 50));
  // hair styles
  switch (style) {
    // The hair is a circle slightly larger than the head, cut off at row 70, so it stops above the
    // eyes at row 84. The other clipped styles below work the same way with their own limits.
    case 0: c.Fill(Intersect(Circle(m, 78, 39), RoundBox(m - 50, 30, m + 50, 70, 8)), hair); break;
    case 1: c.Fill(Intersect(Circle(m, 80, 40), RoundBox(m - 50, 30, m + 50, 66, 10)), hair); break;
    // This style and the cap use fixed colours, not the hair table.
    case 2:  // turban
      c.Fill(Intersect(Circle(m, 74, 42), RoundBox(m - 50, 26, m + 50, 68, 14)), Hex("#E65100"));
      c.Fill(Segment(m - 34, 58, m + 30, 40, 4), WithAlpha(Hex("#FFB74D"), 0.9f));
      break;
    case 3:  // cap
      c.Fill(Intersect(Circle(m, 78, 38), RoundBox(m - 50, 34, m + 50, 66, 6)), kBlueDark);
      c.Fill(RoundBox(m - 6, 60, m + 52, 70, 5), Shade(kBlueDark, 0.8f));
      break;
    case 4:  // bun
      c.Fill(Circle(m, 40, 16), hair);
      c.Fill(Intersect(Circle(m, 80, 39), RoundBox(m - 50, 36, m + 50, 64, 10)), hair);
      break;
    default:  // short curls
      // Seven overlapping circles, 10 pixels apart, with every second one 4 pixels lower to make
      // an uneven edge.
      for (int i = 0; i < 7; ++i) c.Fill(Circle(m - 30 + i * 10, 52 + (i % 2) * 4, 11), hair);
      break;
  }
  // face
  c.Fill(Circle(m - 13, 84, 3.6f), kInk);
  c.Fill(Circle(m + 13, 84, 3.6f), kInk);
  // Angles are in radians and grow counter-clockwise as seen on the picture, so a range between
  // kPi and 2 * kPi is the lower half of the circle, a smile.
  c.Fill(Arc(m, 92, 13, kPi + 0.5f, 2 * kPi - 0.5f, 2.2f), Hex("#6D2B1F"));
  // Among the twelve avatars this applies to 2, 6 and 10. The angles lie in the upper half, so the
  // arc bends the opposite way to the mouth.
  if (index % 4 == 2) c.Fill(Arc(m, 112, 14, 0.4f, kPi - 0.4f, 3), hair);  // moustache
  // Applies to avatars 3 and 8. The rings share the eyes' centres, and the bridge fills the 8
  // pixels between them, since m - 13 + 9 is m - 4.
  if (index % 5 == 3) {  // glasses
    c.Fill(Ring(m - 13, 84, 9, 1.6f), kInk);
    c.Fill(Ring(m + 13, 84, 9, 1.6f), kInk);
    c.Fill(Segment(m - 4, 84, m + 4, 84, 1.4f), kInk);
  }
  char name[64];
  // Unlike the other pictures, these go into a top-level Avatar folder, not below images.
  std::snprintf(name, sizeof name, "Avatar/avatar_%02d.png", index);
  Save(c, name);
}

// ---------------------------------------------------------------- icons (white, tinted by the UI)

void Icon(const std::string& name, const std::function<void(Canvas&, float)>& draw) {
  // The second argument given to draw is a scale, 1 at this size. The callbacks in Icons ignore it
  // and use coordinates on a 96 by 96 grid, so a larger S alone would leave their drawings in the
  // top-left part.
  const int S = 96;
  Canvas c(S, S);
  draw(c, S / 96.0f);
  Save(c, "images/icons/" + name + ".png");
}

// Joins a disc and eight thick spokes into one shape and then cuts the hole. The cut must come
// last because the spokes start at the centre and would otherwise fill it.
void Gear(Canvas& c, float cx, float cy, float r, RGBA col) {
  Sdf teeth = Circle(cx, cy, r * 0.72f);
  for (int i = 0; i < 8; ++i) {
    float a = i * kPi / 4;
    teeth = Union(teeth, Segment(cx, cy, cx + r * std::cos(a), cy + r * std::sin(a), r * 0.16f));
  }
  c.Fill(Subtract(teeth, Circle(cx, cy, r * 0.32f)), col);
}

// Draws each icon through Icon, which creates the canvas and saves it. Most are white so a tint
// gives them their colour; both switches and the coin carry their own colours, which a tint other
// than white would alter.
void Icons() {
  const RGBA w = kWhite;
  Icon("home", [&](Canvas& c, float) {
    // The door's box reaches down to 90, past the wall's end at 82, so the cut is open at the
    // bottom and not a closed window.
    c.Fill(Subtract(Polygon({{48, 14}, {86, 46}, {76, 46}, {76, 82}, {20, 82}, {20, 46}, {10, 46}}),
                    RoundBox(40, 56, 56, 90, 3)), w);
  });
  Icon("wallet", [&](Canvas& c, float) {
    // The notch runs past the right edge, 90 against 84, which opens the side for the clasp drawn
    // next.
    c.Fill(Subtract(RoundBox(12, 26, 84, 78, 10), RoundBox(58, 42, 90, 62, 8)), w);
    c.Fill(Circle(68, 52, 5), w);
    c.Fill(RoundBox(18, 16, 70, 30, 6), WithAlpha(w, 0.7f));
  });
  Icon("settings", [&](Canvas& c, float) { Gear(c, 48, 48, 38, w); });
  Icon("back", [&](Canvas& c, float) {
    c.Fill(Segment(24, 48, 78, 48, 6), w);
    c.Fill(Segment(24, 48, 46, 26, 6), w);
    c.Fill(Segment(24, 48, 46, 70, 6), w);
  });
  Icon("close", [&](Canvas& c, float) {
    c.Fill(Segment(24, 24, 72, 72, 7), w);
    c.Fill(Segment(72, 24, 24, 72, 7), w);
  });
  // Shared by both sound icons so the speaker does not shift when one replaces the other. The
  // phone below does the same for vibration.
  auto speaker = [&](Canvas& c) {
    c.Fill(Polygon({{14, 38}, {30, 38}, {50, 20}, {50, 76}, {30, 58}, {14, 58}}), w);
  };
  Icon("sound_on", [&](Canvas& c, float) {
    speaker(c);
    // Angle 0 points right, so a range of 0.9 radians either side makes waves opening away from
    // the speaker.
    c.Fill(Arc(50, 48, 16, -0.9f, 0.9f, 3.5f), w);
    c.Fill(Arc(50, 48, 30, -0.9f, 0.9f, 3.5f), w);
  });
  Icon("sound_off", [&](Canvas& c, float) {
    speaker(c);
    c.Fill(Segment(60, 36, 84, 60, 4.5f), w);
    c.Fill(Segment(84, 36, 60, 60, 4.5f), w);
  });
  auto phone = [&](Canvas& c) {
    c.Fill(Subtract(RoundBox(32, 14, 64, 82, 7), RoundBox(37, 22, 59, 70, 2)), w);
    c.Fill(Circle(48, 76, 2.5f), w);
  };
  Icon("vibration_on", [&](Canvas& c, float) {
    phone(c);
    // The sign mirrors the lines about the centre column 48: the long ones fall at 24 and 72, the
    // short ones at 15 and 81.
    for (float s : {-1.0f, 1.0f}) {
      c.Fill(Segment(48 + s * 24, 34, 48 + s * 24, 62, 3), w);
      c.Fill(Segment(48 + s * 33, 40, 48 + s * 33, 56, 3), w);
    }
  });
  Icon("vibration_off", [&](Canvas& c, float) {
    phone(c);
    c.Fill(Segment(18, 18, 78, 78, 4.5f), w);
  });
  // The settings switches: a pill with its knob on the right (on, green) or the left (off, grey).
  Icon("switch_on", [&](Canvas& c, float) {
    c.Fill(RoundBox(6, 26, 90, 70, 22), kGreen);
    // The knob's centre is 20 pixels right of the middle here and 20 left in switch_off, on an
    // identical pill, so only the knob and the colours differ.
    c.Fill(Circle(68, 48, 17), w);
  });
  Icon("switch_off", [&](Canvas& c, float) {
    c.Fill(RoundBox(6, 26, 90, 70, 22), Hex("#5A6178"));
    c.Fill(Circle(28, 48, 17), Hex("#D8DCE6"));
  });
  Icon("menu", [&](Canvas& c, float) {
    for (float y : {28.0f, 48.0f, 68.0f}) c.Fill(Segment(20, y, 76, y, 5.5f), w);
  });
  Icon("trophy", [&](Canvas& c, float) {
    c.Fill(Polygon({{26, 14}, {70, 14}, {66, 44}, {56, 56}, {40, 56}, {30, 44}}), w);
    // The left handle takes the half circle from kPi / 2 to 3 * kPi / 2, the right one the
    // opposite half.
    c.Fill(Arc(26, 30, 12, kPi / 2, 3 * kPi / 2, 3.5f), w);
    c.Fill(Arc(70, 30, 12, -kPi / 2, kPi / 2, 3.5f), w);
    c.Fill(RoundBox(43, 54, 53, 70, 2), w);
    c.Fill(RoundBox(30, 70, 66, 82, 3), w);
  });
  Icon("gift", [&](Canvas& c, float) {
    // The ribbon is a gap, not a shape: the cutting box is taller than the gift on both ends, so
    // the slot goes right through. The lid is cut at the same columns.
    c.Fill(Subtract(RoundBox(18, 40, 78, 84, 5), RoundBox(44, 36, 52, 88, 0)), w);
    c.Fill(Subtract(RoundBox(14, 28, 82, 40, 4), RoundBox(44, 24, 52, 44, 0)), w);
    c.Fill(Ring(38, 20, 8, 3), w);
    c.Fill(Ring(58, 20, 8, 3), w);
  });
  Icon("share", [&](Canvas& c, float) {
    c.Fill(Segment(28, 48, 68, 26, 3.5f), w);
    c.Fill(Segment(28, 48, 68, 70, 3.5f), w);
    // Only the first entry spells out its type; the braces after it are read as the same pair of
    // floats.
    for (auto [x, y] : {std::pair{28.f, 48.f}, {68.f, 26.f}, {68.f, 70.f}}) c.Fill(Circle(x, y, 11), w);
  });
  Icon("help", [&](Canvas& c, float) {
    c.Fill(Ring(48, 48, 36, 4), w);
    c.Fill(Arc(48, 38, 12, -1.2f, kPi, 5), w);
    c.Fill(Segment(48, 50, 48, 58, 5), w);
    c.Fill(Circle(48, 70, 5), w);
  });
  Icon("profile", [&](Canvas& c, float) {
    c.Fill(Circle(48, 34, 17), w);
    // The rounded box goes down to 110, beyond the picture, and the second box cuts it at 84. That
    // gives round shoulders with a flat base.
    c.Fill(Intersect(RoundBox(16, 56, 80, 110, 30), RoundBox(0, 0, 96, 84, 0)), w);
  });
  Icon("bell", [&](Canvas& c, float) {
    c.Fill(Union(Circle(48, 42, 24), RoundBox(24, 42, 72, 70, 4)), w);
    c.Fill(RoundBox(16, 66, 80, 74, 4), w);
    c.Fill(Circle(48, 80, 7), w);
    c.Fill(Circle(48, 16, 5), w);
  });
  Icon("plus", [&](Canvas& c, float) {
    c.Fill(Segment(48, 20, 48, 76, 7), w);
    c.Fill(Segment(20, 48, 76, 48, 7), w);
  });
  Icon("clock", [&](Canvas& c, float) {
    c.Fill(Ring(48, 48, 34, 5), w);
    c.Fill(Segment(48, 48, 48, 26, 4.5f), w);
    c.Fill(Segment(48, 48, 64, 56, 4.5f), w);
  });
  Icon("star", [&](Canvas& c, float) {
    std::vector<std::pair<float, float>> star;
    for (int i = 0; i < 10; ++i) {
      float a = kPi / 2 + i * kPi / 5, r = i % 2 ? 17.0f : 40.0f;
      // The centre is at row 52, not 48, because a five-pointed star reaches further up than down:
      // 40 above and about 32 below, so it covers rows 12 to 84 and looks centred.
      star.emplace_back(48 + r * std::cos(a), 52 - r * std::sin(a));
    }
    c.Fill(Polygon(star), w);
  });
  Icon("lock", [&](Canvas& c, float) {
    // From 0 to kPi is the upper half circle, and its ends meet the top of the body at row 40.
    c.Fill(Arc(48, 40, 18, 0, kPi, 5.5f), w);
    c.Fill(Subtract(RoundBox(20, 40, 76, 84, 8), Circle(48, 60, 6)), w);
  });
  Icon("check", [&](Canvas& c, float) {
    c.Fill(Segment(20, 50, 40, 70, 7), w);
    c.Fill(Segment(40, 70, 78, 28, 7), w);
  });
  Icon("refresh", [&](Canvas& c, float) {
    // Leaves a gap of 0.8 radians on the right-hand side, where the triangle below forms the arrow
    // head.
    c.Fill(Arc(48, 48, 30, 0.5f, 2 * kPi - 0.3f, 5), w);
    c.Fill(Polygon({{88, 36}, {70, 56}, {60, 30}}), w);
  });
  Icon("chevron_right", [&](Canvas& c, float) {
    c.Fill(Segment(36, 20, 62, 48, 7), w);
    c.Fill(Segment(62, 48, 36, 76, 7), w);
  });
  Icon("chevron_left", [&](Canvas& c, float) {
    c.Fill(Segment(60, 20, 34, 48, 7), w);
    c.Fill(Segment(34, 48, 60, 76, 7), w);
  });
  Icon("info", [&](Canvas& c, float) {
    c.Fill(Ring(48, 48, 36, 4), w);
    c.Fill(Circle(48, 30, 5.5f), w);
    c.Fill(Segment(48, 44, 48, 70, 5.5f), w);
  });
  Icon("exit", [&](Canvas& c, float) {
    // The inner box extends past the outer one on the right, 62 against 54, so the frame is open
    // where the arrow leaves it.
    c.Fill(Subtract(RoundBox(14, 16, 54, 80, 6), RoundBox(22, 24, 62, 72, 2)), w);
    c.Fill(Segment(38, 48, 82, 48, 5), w);
    c.Fill(Segment(82, 48, 68, 34, 5), w);
    c.Fill(Segment(82, 48, 68, 62, 5), w);
  });
  Icon("coin", [&](Canvas& c, float) {
    c.Fill(Circle(48, 48, 38), Radial(kGoldLight, kGoldDark, 36, 34, 60));
    c.Fill(Ring(48, 48, 29, 3), WithAlpha(kGoldDark, 0.9f));
    c.Fill(Polygon({{48, 28}, {54, 42}, {68, 48}, {54, 54}, {48, 68}, {42, 54}, {28, 48}, {42, 42}}), WithAlpha(kWhite, 0.85f));
  });
  Icon("chat", [&](Canvas& c, float) {
    c.Fill(Union(RoundBox(12, 16, 84, 66, 14), Polygon({{26, 60}, {44, 62}, {22, 84}})), w);
  });
}

// ---------------------------------------------------------------- game tiles

void Tile(const std::string& name, RGBA top, RGBA bottom, const std::function<void(Canvas&)>& art) {
  // Paints the card and its light, lets art draw, then adds the border. The callback works in the
  // full 320 by 200 picture and is not clipped to the card, so it must keep away from the rounded
  // corners itself.
  const int W = 320, H = 200;
  Canvas c(W, H);
  auto card = RoundBox(0, 0, W, H, 22);
  c.Fill(card, Vertical(top, bottom, 0, H));
  // soft light from the top-left
  c.Fill(Intersect(card, Circle(40, -40, 220)), WithAlpha(kWhite, 0.10f), 2);
  art(c);
  // A 3 pixel border, drawn after the art so that nothing in the art can cover it.
  c.Fill(Subtract(card, RoundBox(3, 3, W - 3, H - 3, 19)), WithAlpha(kWhite, 0.35f));
  Save(c, "images/tiles/" + name + ".png");
}

void Tiles() {
  Tile("tile_carrom", Hex("#2B6CFF"), Hex("#15308F"), [](Canvas& c) {
    c.Fill(RoundBox(180, 30, 310, 160, 10), Hex("#5A2E12"));
    c.Fill(RoundBox(190, 40, 300, 150, 4), Hex("#EFD3A0"));
    for (auto [x, y] : {std::pair{196.f, 46.f}, {294.f, 46.f}, {196.f, 144.f}, {294.f, 144.f}}) c.Fill(Circle(x, y, 8), kInk);
    c.Fill(Ring(245, 95, 22, 1.5f), Hex("#C2262E"));
    // The first position is the middle, the other six go round it in order, about 14 pixels apart,
    // with a radius of 6.5 so they do not overlap. That order lets the odd and even test below
    // alternate light and dark round the ring.
    const std::pair<float, float> pos[] = {{245, 95}, {245, 81}, {233, 88}, {233, 102}, {245, 109}, {257, 102}, {257, 88}};
    for (int i = 0; i < 7; ++i)
      c.Fill(Circle(pos[i].first, pos[i].second, 6.5f), i == 0 ? Hex("#D32F2F") : (i % 2 ? Hex("#FFF3DC") : Hex("#222222")));
    c.Fill(Circle(245, 136, 9), Hex("#4C8DFF"));
    c.Fill(Ring(245, 136, 9, 1.2f), kWhite);
  });
  Tile("tile_snake", Hex("#22C07A"), Hex("#0B6B43"), [](Canvas& c) {
    // Cells repeat every 24 pixels but are 22 wide, which leaves 2 pixel lines of background
    // between them.
    for (int r = 0; r < 5; ++r)
      for (int q = 0; q < 5; ++q)
        c.Fill(RoundBox(186 + q * 24, 38 + r * 24, 208 + q * 24, 60 + r * 24, 3),
               (r + q) % 2 ? Hex("#FFF3C4") : Hex("#FFCF6B"));
    c.Fill(Segment(196, 150, 290, 48, 3.5f), Hex("#6D4C41"));
    c.Fill(Segment(212, 158, 304, 56, 3.5f), Hex("#6D4C41"));
    // Each rung moves 16 right and 18 up from the last, following the slope of the two rails.
    for (int i = 0; i < 6; ++i) c.Fill(Segment(200 + i * 16, 148 - i * 18, 214 + i * 16, 154 - i * 18, 2.5f), Hex("#8D6E63"));
    c.Fill(Arc(240, 80, 26, -0.5f, 2.6f, 7), Hex("#E53935"));
    c.Fill(Arc(214, 122, 26, 3.6f, 6.0f, 7), Hex("#E53935"));
    c.Fill(Circle(262, 64, 9), Hex("#E53935"));
    c.Fill(Circle(265, 61, 2), kWhite);
  });
  Tile("tile_ludo", Hex("#FF9F43"), Hex("#C2410C"), [](Canvas& c) {
    c.Fill(RoundBox(184, 30, 312, 158, 8), kWhite);
    const RGBA q[] = {Hex("#E53935"), Hex("#43A047"), Hex("#FDD835"), Hex("#1E88E5")};
    for (int i = 0; i < 4; ++i) {
      // The remainder picks the column and the whole-number division the row: i = 3 gives x = 264
      // and y = 110, the bottom-right yard.
      float x = 188 + (i % 2) * 76, y = 34 + (i / 2) * 76;
      c.Fill(RoundBox(x, y, x + 44, y + 44, 6), q[i]);
      c.Fill(Circle(x + 22, y + 22, 12), kWhite);
      c.Fill(Circle(x + 22, y + 22, 7), Shade(q[i], 0.8f));
    }
    // The four triangles meet at (248, 94), the exact middle of the white board. Each is given the
    // colour of a yard it borders, which is why q[3] comes before q[2].
    c.Fill(Polygon({{248, 94}, {232, 78}, {264, 78}}), q[0]);
    c.Fill(Polygon({{248, 94}, {264, 78}, {264, 110}}), q[1]);
    c.Fill(Polygon({{248, 94}, {264, 110}, {232, 110}}), q[3]);
    c.Fill(Polygon({{248, 94}, {232, 110}, {232, 78}}), q[2]);
  });
  Tile("tile_fruit", Hex("#FF5E7E"), Hex("#A3123A"), [](Canvas& c) {
    c.Fill(Circle(232, 112, 34), Radial(Hex("#FF6B6B"), Hex("#B71C1C"), 222, 100, 50));
    c.Fill(Segment(232, 80, 238, 62, 3), Hex("#5D4037"));
    c.Fill(Polygon({{238, 66}, {262, 54}, {250, 74}}), Hex("#66BB6A"));
    c.Fill(Circle(282, 130, 24), Radial(Hex("#FFB74D"), Hex("#E65100"), 276, 122, 34));
    c.Fill(Circle(276, 70, 14), Radial(Hex("#CE93D8"), Hex("#6A1B9A"), 272, 66, 20));
    c.Fill(Circle(292, 84, 12), Radial(Hex("#CE93D8"), Hex("#6A1B9A"), 290, 80, 18));
    c.Fill(Segment(196, 160, 300, 40, 2.5f), WithAlpha(kWhite, 0.7f));
  });
  Tile("tile_masterstrike", Hex("#8E5CF7"), Hex("#3B1C8F"), [](Canvas& c) {
    // Radii 60, 45, 30 and 15, drawn from large to small so each disc leaves a ring of the
    // previous one visible.
    for (int i = 0; i < 4; ++i) c.Fill(Circle(248, 96, 60 - i * 15), i % 2 ? kWhite : Hex("#E53935"));
    c.Fill(Segment(196, 160, 244, 100, 4), Hex("#FFE29A"));
    c.Fill(Polygon({{248, 96}, {236, 102}, {242, 90}}), Hex("#FFE29A"));
    c.Fill(Circle(196, 160, 10), Hex("#FBF3E2"));
  });
  Tile("tile_rummy", Hex("#19B5A8"), Hex("#0B5E57"), [](Canvas& c) {
    for (int i = 0; i < 3; ++i) {
      // Cards start at 176, 210 and 244, and later ones overlap those before. The last ends at
      // 304, or 307 with its shadow, short of the border at 317.
      float x = 176 + i * 34, y = 44 + (i == 1 ? -6 : 0);  // the fan ends inside the frame
      c.Fill(RoundBox(x + 3, y + 3, x + 63, y + 93, 8), WithAlpha(kInk, 0.3f), 4);
      c.Fill(RoundBox(x, y, x + 60, y + 90, 8), kWhite);
      RGBA suit = i == 1 ? Hex("#111111") : Hex("#E53935");
      // Two circles and a triangle are united before filling, so no seams show where they meet.
      c.Fill(Union(Circle(x + 24, y + 40, 8), Union(Circle(x + 36, y + 40, 8), Polygon({{x + 17, y + 44}, {x + 43, y + 44}, {x + 30, y + 60}}))), suit);
    }
  });
}

// ---------------------------------------------------------------- panels, buttons, rings, match parts

void Panels() {
  {
    // Nine-slice drawing keeps the corners at their size and stretches the rest, so the UI's slice
    // margins have to contain the 24 pixel corner radius.
    Canvas c(96, 96);  // stretched panel, drawn with nine slices in the UI
    c.Fill(RoundBox(0, 0, 96, 96, 24), Vertical(kPanel, Shade(kPanel, 0.8f), 0, 96));
    c.Fill(Subtract(RoundBox(0, 0, 96, 96, 24), RoundBox(2, 2, 94, 94, 22)), WithAlpha(kWhite, 0.18f));
    Save(c, "images/panels/panel.png");
  }
  {
    Canvas c(96, 96);  // white card, tinted by the UI
    c.Fill(RoundBox(0, 0, 96, 96, 18), kWhite);
    Save(c, "images/panels/card.png");
  }
  // The dark base ends at row 72 and the face at row 66, so 6 pixels of base show below it as a
  // raised edge. The shine is clipped to the face.
  auto button = [](const std::string& name, RGBA a, RGBA b) {
    Canvas c(192, 72);
    c.Fill(RoundBox(0, 4, 192, 72, 30), Shade(b, 0.7f));
    c.Fill(RoundBox(0, 0, 192, 66, 30), Vertical(a, b, 0, 66));
    c.Fill(Intersect(RoundBox(0, 0, 192, 66, 30), RoundBox(12, 4, 180, 26, 11)), WithAlpha(kWhite, 0.18f));
    Save(c, "images/panels/" + name + ".png");
  };
  button("button_green", Hex("#34D399"), kGreenDark);
  button("button_gold", kGoldLight, kGoldDark);
  button("button_blue", Hex("#6AA0FF"), kBlueDark);
  button("button_red", Hex("#FF7B7F"), kRedDark);
  {
    Canvas c(192, 72);
    c.Fill(Subtract(RoundBox(0, 0, 192, 72, 30), RoundBox(3, 3, 189, 69, 27)), kWhite);
    Save(c, "images/panels/button_outline.png");
  }
  {
    Canvas c(192, 64);
    c.Fill(RoundBox(0, 0, 192, 64, 14), WithAlpha(kWhite, 0.1f));
    c.Fill(Subtract(RoundBox(0, 0, 192, 64, 14), RoundBox(2, 2, 190, 62, 12)), WithAlpha(kWhite, 0.45f));
    Save(c, "images/panels/input.png");
  }
  {
    Canvas c(64, 256);  // screen background, stretched with linear filtering
    // The box overshoots the picture on every side, so the edge pixels are fully covered and no
    // half-transparent border gets stretched over the screen.
    c.Fill(RoundBox(-10, -10, 74, 266, 0), Vertical(kIndigo, kNavy, 0, 256));
    Save(c, "images/panels/background.png");
  }
  {
    Canvas c(128, 64);  // header bar
    // Overshooting by 20, the same as the corner radius, moves the rounded corners outside the
    // picture, so the bar runs from side to side with square ends.
    c.Fill(RoundBox(-20, -20, 148, 64, 20), Vertical(Hex("#2A3A8C"), Hex("#1B2560"), 0, 64));
    c.Fill(RoundBox(-20, 61, 148, 64, 0), WithAlpha(kGold, 0.7f));
    Save(c, "images/panels/header.png");
  }
  {
    Canvas c(128, 128);  // soft dim for overlays and the wait spinner
    c.Fill(Circle(64, 64, 40), WithAlpha(kWhite, 1), 1);
    Save(c, "images/panels/disc.png");
  }
  {
    Canvas c(96, 96);  // wait spinner: an open arc
    // The missing 1.2 radians make the turning visible; a closed ring would look still.
    c.Fill(Arc(48, 48, 36, 0.3f, 2 * kPi - 0.9f, 6), kGold);
    Save(c, "images/panels/spinner.png");
  }
}

void Rings() {
  const int S = 160;
  const float m = S / 2.0f;
  {
    Canvas c(S, S);
    // Blends by x + y, so the metal is lightest at the top-left and darkest at the bottom-right,
    // just like the premium ring's gold.
    c.Fill(Ring(m, m, m - 8, 6), [&](float x, float y) { return Mix(Hex("#F4F6FF"), Hex("#9AA3C7"), (x + y) / (2.0f * S)); });
    Save(c, "images/rings/ring_normal.png");
  }
  {
    Canvas c(S, S);
    // The half-transparent glow is wider than the ring and must lie beneath it.
    c.Fill(Ring(m, m, m - 8, 10), WithAlpha(kGold, 0.5f), 8);
    c.Fill(Ring(m, m, m - 8, 7), [&](float x, float y) { return Mix(kGoldLight, kGoldDark, (x + y) / (2.0f * S)); });
    for (int i = 0; i < 8; ++i) {
      float a = i * kPi / 4;
      c.Fill(Circle(m + (m - 8) * std::cos(a), m - (m - 8) * std::sin(a), 4), kWhite);
    }
    // Drawn after the beads on purpose: the bead at the top, centred on (80, 8), falls within the
    // crown and is hidden by it.
    std::vector<std::pair<float, float>> crown = {{m - 22, 20}, {m - 22, 2}, {m - 11, 12}, {m, 0}, {m + 11, 12}, {m + 22, 2}, {m + 22, 20}};
    c.Fill(Polygon(crown), kGold);
    Save(c, "images/rings/ring_premium.png");
  }
  {
    Canvas c(S, S);  // turn timer, filled radially by the UI
    // Plain white and the full circle, because colour and the part shown are left to the UI.
    c.Fill(Ring(m, m, m - 7, 6), kWhite);
    Save(c, "images/rings/ring_timer.png");
  }
}

void MatchParts() {
  {
    Canvas c(32, 32);
    c.Fill(Circle(16, 16, 12), kWhite, 2);
    Save(c, "images/match/guide_dot.png");
  }
  {
    Canvas c(64, 256);  // aim arrow pointing up; the renderer stretches its length
    // The tip touches row 0 and the shaft ends on the last row, so the picture's height is the
    // arrow's length with no padding. Opacity falls to 35 percent at the tail.
    c.Fill(Polygon({{32, 0}, {62, 44}, {42, 40}, {40, 256}, {24, 256}, {22, 40}, {2, 44}}),
           Vertical(kWhite, WithAlpha(kWhite, 0.35f), 0, 256));
    Save(c, "images/match/arrow.png");
  }
  {
    Canvas c(256, 40);  // base-line slider strip
    c.Fill(RoundBox(0, 4, 256, 36, 16), Vertical(Hex("#3A2A1E"), Hex("#1E140D"), 4, 36));
    c.Fill(Subtract(RoundBox(0, 4, 256, 36, 16), RoundBox(2, 6, 254, 34, 14)), WithAlpha(kGold, 0.6f));
    Save(c, "images/match/slider_strip.png");
  }
  {
    Canvas c(64, 64);  // slider knob
    c.Fill(Circle(32, 32, 28), Radial(kGoldLight, kGoldDark, 24, 22, 44));
    // Three grip lines, the middle one slightly longer, placed evenly about the knob's centre at x
    // = 32.
    c.Fill(Segment(24, 22, 24, 42, 2.5f), WithAlpha(Hex("#7A4A00"), 0.8f));
    c.Fill(Segment(32, 20, 32, 44, 2.5f), WithAlpha(Hex("#7A4A00"), 0.8f));
    c.Fill(Segment(40, 22, 40, 42, 2.5f), WithAlpha(Hex("#7A4A00"), 0.8f));
    Save(c, "images/match/slider_knob.png");
  }
  {
    Canvas c(64, 64);  // missed-turn marker, tinted lit or unlit
    c.Fill(Circle(32, 32, 24), kWhite);
    Save(c, "images/match/life.png");
  }
  {
    Canvas c(256, 64);  // foul banner
    // Both ends are notched 20 pixels inwards at the middle row 32, like a ribbon.
    c.Fill(Polygon({{0, 8}, {256, 8}, {236, 32}, {256, 56}, {0, 56}, {20, 32}}), Vertical(Hex("#FF6B6F"), kRedDark, 8, 56));
    Save(c, "images/match/banner.png");
  }
  {
    Canvas c(128, 256);  // one drape of the result curtain: four folds, a gold hem; stretched to half the screen
    c.Fill(RoundBox(0, 0, 128, 256, 0), [](float x, float y) {
      // Four full waves over 128 pixels make each fold 32 wide: x = 0 is a bright crest, x = 16 a
      // dark trough. Left and right edges both fall on a crest, so two drapes side by side join
      // without a jump in colour.
      const float fold = 0.5f + 0.5f * std::cos(x / 128.0f * 2 * kPi * 4);
      return Mix(Mix(Hex("#5E0A12"), Hex("#D8343F"), fold), Hex("#3A0409"), 0.25f * y / 256.0f);
    });
    // Covers the last 8 rows, over the folds.
    c.Fill(RoundBox(0, 248, 128, 256, 0), Vertical(kGoldLight, kGoldDark, 248, 256));
    Save(c, "images/match/curtain.png");
  }
}

void Logos() {
  {
    Canvas c(256, 256);  // studio mark: a striker-like disc with a spark
    c.Fill(Circle(128, 128, 120), Radial(Hex("#4C8DFF"), Hex("#1B2A8C"), 96, 90, 200));
    c.Fill(Ring(128, 128, 104, 4), WithAlpha(kGold, 0.9f));
    std::vector<std::pair<float, float>> spark;
    // Eight corners alternating between 70 and 22 give four points, the first one at the top. The
    // gradient's limits, 58 and 198, are 128 minus and plus 70, the spark's full height.
    for (int i = 0; i < 8; ++i) {
      float a = kPi / 2 + i * kPi / 4, r = i % 2 ? 22.0f : 70.0f;
      spark.emplace_back(128 + r * std::cos(a), 128 - r * std::sin(a));
    }
    c.Fill(Polygon(spark), Vertical(kGoldLight, kGold, 58, 198));
    Save(c, "images/logo/studio_logo.png");
  }
  {
    Canvas c(256, 256);  // game emblem: board corner with the queen
    // The card is inset by 8 pixels, and the gold border covers 6 pixels of its edge, so both
    // boxes must be changed together.
    c.Fill(RoundBox(8, 8, 248, 248, 48), Vertical(Hex("#2A3A8C"), kNavy, 8, 248));
    c.Fill(Subtract(RoundBox(8, 8, 248, 248, 48), RoundBox(14, 14, 242, 242, 42)), kGold);
    c.Fill(Circle(128, 128, 64), Radial(Hex("#FF6B6B"), Hex("#9E1B22"), 110, 106, 90));
    for (float f : {0.75f, 0.45f}) c.Fill(Ring(128, 128, 64 * f, 3), WithAlpha(Hex("#6E0F15"), 0.7f));
    c.Fill(Circle(106, 104, 14), WithAlpha(kWhite, 0.35f), 10);
    Save(c, "images/logo/emblem.png");
  }
}

}  // namespace

// The prize wheel: one white slice of an eighth, pointing up from the centre of a square (the
// screen tints and turns eight copies of it), and the pointer over the wheel.
void WheelParts() {
  {
    const int S = 256;
    // r leaves 4 pixels free at the top, and half is 22.5 degrees, half of an eighth turn. far
    // only needs to reach well beyond r.
    const float m = S / 2.0f, r = m - 4, half = kPi / 8, far = 2.0f * S;
    Canvas c(S, S);
    // The triangle gives the two straight sides and the circle the curved end. At a height of 512
    // it spreads 512 * tan(22.5 degrees), about 212, to each side, so its flat top lies far
    // outside the circle.
    const auto slice = Intersect(Circle(m, m, r), Polygon({{m, m}, {m - far * std::tan(half), m - far}, {m + far * std::tan(half), m - far}}));
    // The point sits in the centre of the square, so copies turned about the picture's middle meet
    // there and fill the circle.
    c.Fill(slice, kWhite);
    // Darker edges, so the tinted slices read as separate segments.
    for (float side : {-1.0f, 1.0f})
      c.Fill(Intersect(slice, Segment(m, m, m + side * r * std::sin(half), m - r * std::cos(half), 2.0f)), Hex("#D0D0D0"));
    c.Fill(Intersect(slice, Ring(m, m, r - 3, 3)), Hex("#E8E8E8"));
    Save(c, "images/rewards/wedge.png");
  }
  {
    Canvas c(64, 64);
    // A smaller bright triangle over a larger dark one leaves the border. The tip points down,
    // towards the wheel.
    c.Fill(Polygon({{10, 10}, {54, 10}, {32, 58}}), kGoldDark);
    c.Fill(Polygon({{16, 14}, {48, 14}, {32, 50}}), kGold);
    c.Fill(Circle(32, 22, 5), kGoldLight);
    Save(c, "images/rewards/pointer.png");
  }
}

// Snakes and ladders: the six die faces (face f at "dice/face_f") and the token, tinted per seat.
void SnakeParts() {
  const int S = 128;
  // Pip centres as fractions of the face. Row 0 is empty so that the face number can be used as
  // the index directly, and the places left over in short rows are zero.
  const float pips[7][6][2] = {
      {},
      {{0.5f, 0.5f}},
      {{0.28f, 0.28f}, {0.72f, 0.72f}},
      {{0.28f, 0.28f}, {0.5f, 0.5f}, {0.72f, 0.72f}},
      {{0.28f, 0.28f}, {0.72f, 0.28f}, {0.28f, 0.72f}, {0.72f, 0.72f}},
      {{0.28f, 0.28f}, {0.72f, 0.28f}, {0.5f, 0.5f}, {0.28f, 0.72f}, {0.72f, 0.72f}},
      {{0.28f, 0.25f}, {0.72f, 0.25f}, {0.28f, 0.5f}, {0.72f, 0.5f}, {0.28f, 0.75f}, {0.72f, 0.75f}},
  };
  for (int face = 1; face <= 6; ++face) {
    Canvas c(S, S);
    c.Fill(RoundBox(4, 4, S - 4, S - 4, 22), Vertical(kWhite, Hex("#DADDE3"), 4, S - 4));
    c.Fill(Subtract(RoundBox(4, 4, S - 4, S - 4, 22), RoundBox(8, 8, S - 8, S - 8, 18)), WithAlpha(kInk, 0.35f));
    // Reads exactly as many places as the face has pips, so the zero padding is never drawn; every
    // row must list at least that many. Face 1 gets a red pip, the others dark ones.
    for (int i = 0; i < face; ++i)
      c.Fill(Circle(pips[face][i][0] * S, pips[face][i][1] * S, S * 0.085f), face == 1 ? Hex("#D62B36") : kInk);
    Save(c, "images/dice/face_" + std::to_string(face) + ".png");
  }
  Canvas t(S, S);  // a white pawn seen from above, tinted by the seat colour
  const float m = S / 2.0f;
  // The shadow is slightly larger than the pawn and 4 pixels lower, so it shows mainly along the
  // bottom edge.
  t.Fill(Circle(m, m + 4, S * 0.44f), WithAlpha(kInk, 0.4f), S / 16.0f);
  t.Fill(Circle(m, m, S * 0.42f), Radial(kWhite, Hex("#B8B8B8"), m - 14, m - 16, S * 0.6f));
  t.Fill(Ring(m, m, S * 0.28f, 3), WithAlpha(kInk, 0.35f));
  t.Fill(Circle(m - 12, m - 14, S * 0.1f), WithAlpha(kWhite, 0.7f), S / 20.0f);
  Save(t, "images/pieces/token.png");

  {
    Canvas c(64, 256);  // a ladder standing upright, stretched between its foot and its top
    const RGBA wood = Hex("#B0793B");
    c.Fill(RoundBox(6, 0, 14, 256, 4), wood);
    c.Fill(RoundBox(50, 0, 58, 256, 4), wood);
    // Eight rungs, from row 16 to row 240, one every 32 rows. They overlap the rails by 4 pixels
    // on each side and are drawn over them, so no gap shows.
    for (int y = 16; y < 256; y += 32) c.Fill(RoundBox(10, y, 54, y + 7, 3), Shade(wood, 1.15f));
    Save(c, "images/board/ladder.png");
  }
  {
    Canvas c(64, 256);  // a snake, head at the top, tail at the bottom
    const RGBA skin = Hex("#2E9E4F");
    // The body is a chain of discs 2 rows apart, close enough to blend into one shape. Each centre
    // follows a sine up to 14 pixels off the middle column.
    for (int y = 40; y < 250; y += 2) {
      // Within this loop t is the position down the picture and hides the token's canvas of the
      // same name.
      const float t = static_cast<float>(y) / 256.0f;
      const float x = 32 + 14 * std::sin(t * 12.0f);
      // The radius shrinks from about 8.9 at the neck to 3.8 at the tail, and the test on y
      // changes the shade every 8 rows to make bands.
      c.Fill(Circle(x, static_cast<float>(y), 9.0f * (1.1f - t * 0.7f)), y % 16 < 8 ? skin : Shade(skin, 0.8f));
    }
    // Drawn after the body so that the head covers the blunt start of the neck.
    c.Fill(Circle(32, 26, 15), Shade(skin, 1.1f));
    c.Fill(Circle(26, 20, 3.5f), kInk);
    c.Fill(Circle(38, 20, 3.5f), kInk);
    c.Fill(Segment(32, 8, 32, 0, 1.5f), Hex("#D62B36"));
    Save(c, "images/board/snake.png");
  }
}

// ---------------------------------------------------------------- the fruit match

struct FruitLook {
  // Becomes part of the file names, and "melon" is also compared as text to add stripes, so
  // renaming an entry has effects beyond the table.
  const char* name;
  // skin and shade are the light and dark ends of the peel's gradient; flesh appears only in the
  // cut picture.
  RGBA skin, shade, flesh;
};

// For each fruit writes a whole and a "_cut" picture under the same name, then the bomb with its
// own pair and the backdrop. All the pairs use 128 by 128 canvases, so a cut picture can replace a
// whole one at the same size.
void FruitPictures() {
  const FruitLook looks[] = {{"apple", Hex("#FF5252"), Hex("#9E0F1A"), Hex("#FFF4D6")},
                             {"orange", Hex("#FFB74D"), Hex("#E65100"), Hex("#FFCC80")},
                             {"melon", Hex("#66BB6A"), Hex("#1B5E20"), Hex("#FF5A6E")},
                             {"lemon", Hex("#FFF176"), Hex("#C8A415"), Hex("#FFF9C4")},
                             {"plum", Hex("#BA68C8"), Hex("#4A148C"), Hex("#FFD54F")}};
  for (const FruitLook& f : looks) {
    {
      Canvas c(128, 128);
      c.Fill(Circle(64, 66, 54), Radial(f.skin, f.shade, 50, 50, 80));
      // The name is turned into a string because comparing two plain char pointers would compare
      // addresses, not text. The five stripes are 18 pixels apart at the top and 22 at the bottom,
      // and are clipped 2 pixels inside the peel.
      if (std::string(f.name) == "melon")
        for (int i = -2; i <= 2; ++i) c.Fill(Intersect(Segment(64 + i * 18, 14, 64 + i * 22, 118, 3.5f), Circle(64, 66, 52)), WithAlpha(Hex("#1B5E20"), 0.6f));
      c.Fill(Segment(64, 16, 70, 4, 3), Hex("#5D4037"));
      c.Fill(Polygon({{70, 10}, {94, 2}, {82, 18}}), Hex("#7CB342"));
      c.Fill(Circle(44, 44, 12), WithAlpha(kWhite, 0.45f), 6);
      Save(c, std::string("images/fruit/") + f.name + ".png");
    }
    {
      Canvas c(128, 128);  // the two halves drift apart, flesh up
      // The left half is cut at x = 54 and the right at x = 74, leaving a gap of 20 pixels; their
      // centres also differ by 8 rows, so the halves look displaced.
      const Sdf left = Intersect(Circle(56, 68, 46), Polygon({{0, 0}, {54, 0}, {54, 128}, {0, 128}}));
      const Sdf right = Intersect(Circle(72, 60, 46), Polygon({{74, 0}, {128, 0}, {128, 128}, {74, 128}}));
      for (const Sdf& half : {left, right}) c.Fill(half, Radial(f.skin, f.shade, 64, 64, 70));
      // The flesh has a radius of 38 inside the peel's 46 and stops 4 pixels before the cut, so a
      // rim of peel stays visible all round.
      c.Fill(Intersect(Circle(56, 68, 38), Polygon({{0, 0}, {50, 0}, {50, 128}, {0, 128}})), f.flesh);
      c.Fill(Intersect(Circle(72, 60, 38), Polygon({{78, 0}, {128, 0}, {128, 128}, {78, 128}})), f.flesh);
      // The slash lies over both halves and therefore comes last.
      c.Fill(Segment(20, 110, 110, 16, 2), WithAlpha(kWhite, 0.8f), 3);
      Save(c, std::string("images/fruit/") + f.name + "_cut.png");
    }
  }
  {
    Canvas c(128, 128);
    // The body goes first, and the neck, fuse and spark are laid over it in turn.
    c.Fill(Circle(60, 72, 48), Radial(Hex("#5A5A66"), Hex("#101014"), 44, 56, 70));
    c.Fill(RoundBox(70, 18, 92, 36, 4), Hex("#3A3A44"));
    c.Fill(Arc(100, 22, 14, 3.2f, 4.8f, 2.5f), Hex("#C8A27A"));
    c.Fill(Polygon({{104, 2}, {110, 12}, {122, 10}, {112, 18}, {118, 28}, {106, 20}, {96, 26}, {100, 14}}), Hex("#FFD54F"));
    c.Fill(Circle(44, 56, 9), WithAlpha(kWhite, 0.35f), 5);
    Save(c, "images/fruit/bomb.png");
  }
  {
    Canvas c(128, 128);
    // The wide orange glow has to be below the smaller pale one, which forms the hot centre.
    c.Fill(Circle(64, 64, 56), WithAlpha(Hex("#FFB300"), 0.55f), 14);
    c.Fill(Circle(64, 64, 30), WithAlpha(Hex("#FFF3C4"), 0.9f), 10);
    Save(c, "images/fruit/bomb_cut.png");
  }
  {
    Canvas c(360, 640);  // wooden planks behind the field
    c.Fill(RoundBox(0, 0, 360, 640, 0), Vertical(Hex("#5B3A24"), Hex("#2E1B10"), 0, 640));
    // Three dark lines, 3 pixels wide and centred on 90, 180 and 270, divide the width into four
    // equal planks.
    for (int i = 1; i < 4; ++i) c.Fill(RoundBox(i * 90 - 1.5f, 0, i * 90 + 1.5f, 640, 0), WithAlpha(Hex("#1A0F08"), 0.6f));
    // k % 4 gives each plank six marks. With Hash values from 0 to 1 a mark's centre lies 12 to 72
    // pixels into its 90 pixel plank, away from the gaps, and the fixed inputs make every run
    // place them alike.
    for (int k = 0; k < 24; ++k) {
      const float x = 12 + (k % 4) * 90 + Hash(k, 1, 5) * 60, y = Hash(k, 2, 5) * 620;
      c.Fill(Arc(x, y, 14 + Hash(k, 3, 5) * 10, 0.3f, 2.8f, 1.2f), WithAlpha(Hex("#7A5236"), 0.5f));
    }
    Save(c, "images/fruit/backdrop.png");
  }
}

// Returns 2 for a wrong number of arguments, 1 if SDL does not start and 0 when everything is
// written; a failed save ends the program with 1 from inside Save.
int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: vantrelo-artgen ASSETS_DIR [OUT_DIR]\n");
    return 2;
  }
  const fs::path assets = argv[1];
  // Only the output moves with OUT_DIR. The board's measures below are still read from ASSETS_DIR,
  // so a comparison run uses the same geometry.
  gOut = argc == 3 ? fs::path(argv[2]) : assets;
  // No subsystem is requested, since surfaces need neither a window nor a display; the tool can
  // run on a machine without a screen.
  if (SDL_Init(0) != 0) return 1;
  IMG_Init(IMG_INIT_PNG);
  Board(ReadBoard(assets / "carrom/board.json"));
  Coin("coin_black", Hex("#2B2B2E"), Hex("#0A0A0A"));
  Coin("coin_white", Hex("#FFF3DC"), Hex("#BFA57A"));
  Coin("coin_red", Hex("#E0242F"), Hex("#7E0A12"));
  Shadow();
  // The limit must match the rows of the skin table in Striker, which does not check its index.
  for (int i = 0; i < 6; ++i) Striker(i);
  // Twelve uses each backdrop colour in Avatar once; higher numbers would start repeating them.
  for (int i = 0; i < 12; ++i) Avatar(i);
  Icons();
  Tiles();
  Panels();
  Rings();
  MatchParts();
  SnakeParts();
  WheelParts();
  FruitPictures();
  Logos();
  IMG_Quit();
  SDL_Quit();
  std::printf("artgen: %d pictures written under %s\n", gWritten, gOut.string().c_str());
  return 0;
}

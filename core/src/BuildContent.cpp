// Loading of the help texts, page texts and game icons shipped with the build.
#include "core/BuildContent.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "core/RecordMapping.h"
#include "engine/log/DebugLog.h"
#include "engine/net/http/PictureDecoder.h"

namespace core {

namespace {
// Fills a DataManager with help sections, page texts and game icons read from the asset folder. A
// JSON file that is missing or does not parse is logged and read as null, and LoadHelpAndPages
// then leaves the fields it would have set untouched. A game whose icon file cannot be read still
// gets its entry, with a null sprite.
nlohmann::json ReadJson(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) {
    engine::Log().Line("content: missing ", file.string());
    return nullptr;
  }
  // With exceptions off, bad syntax gives a discarded value instead of a throw, and the next test
  // catches it.
  auto parsed = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) {
    engine::Log().Line("content: unreadable ", file.string());
    return nullptr;
  }
  return parsed;
}

std::vector<HelpClass> Section(const nlohmann::json& help, const char* title) {
  std::vector<HelpClass> out;
  auto it = help.find(title);
  // A title that is absent or not an array gives an empty list, which then replaces whatever the
  // field held.
  if (it == help.end() || !it->is_array()) return out;
  for (const auto& q : *it) {
    if (!q.is_object()) continue;
    // A question lacking one of the members still goes in, with an empty text in its place.
    out.push_back({MemberText(q, "name"), MemberText(q, "question"), MemberText(q, "answer")});
  }
  return out;
}
}  // namespace

void LoadHelpAndPages(DataManager& dm, const std::filesystem::path& assetDir) {
  const nlohmann::json help = ReadJson(assetDir / "texts" / "help.json");
  if (help.is_object()) {
    dm.generalAccount_help = Section(help, "General & Account");
    dm.gamePlay_help = Section(help, "Game Play");
    dm.bonusPromotion_help = Section(help, "Bonus & Promotions");
    dm.deposit_help = Section(help, "Deposits");
    dm.withdrawls_help = Section(help, "Withdrawls");
    dm.vipMembership_help = Section(help, "VIP Memebership");
    dm.carron_help = Section(help, "Carrom");
  }
  const nlohmann::json pages = ReadJson(assetDir / "texts" / "pages.json");
  if (pages.is_object()) {
    dm.aboutUsValue2 = MemberText(pages, "aboutUs");
    dm.pasaFairValue1 = MemberText(pages, "fairPlay");
  }
}

void LoadGameIcons(DataManager& dm, const std::filesystem::path& assetDir) {
  static const std::pair<const char*, const char*> kGames[] = {
      {"Carrom", "tile_carrom"}, {"Snake", "tile_snake"},   {"Ludo", "tile_ludo"},
      {"Rummy", "tile_rummy"},   {"Fruit", "tile_fruit"},   {"MasterStrike", "tile_masterstrike"},
  };
  // Cleared first so that loading again does not leave two entries per game.
  dm.recentManages.clear();
  for (const auto& [game, tile] : kGames) {
    const auto file = assetDir / "images" / "tiles" / (std::string(tile) + ".png");
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration. A file that did
    // not open yields no bytes.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    dm.recentManages.push_back({game, bytes.empty() ? nullptr : engine::DecodePicture(bytes, tile)});
  }
}

}  // namespace core

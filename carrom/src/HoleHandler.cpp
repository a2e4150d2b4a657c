// Catching in a pocket: sound, sensor, tint, shrink, frozen at the drop point, shape off, report.
#include "carrom/HoleHandler.h"


namespace carrom {

HoleHandler::HoleHandler(StrikerHost& screen, BoardPocket pocket)
    : delected(screen.PocketTint()), center(pocket.dropPoint), screen_(screen), pocket_(std::move(pocket)) {}

void HoleHandler::Caught(BodyId body) {
  screen_.PlayEffect("pocket");
  screen_.Board().Catch(pocket_, body);
  if (auto* obj = screen_.ObjectOf(body)) {
    obj->rect.scale = {obj->rect.scale.x - 0.05f, obj->rect.scale.y - 0.05f};
    obj->rect.anchoredPosition = {center.x, center.y};
  }
  screen_.SetTint(body, delected);
  screen_.Pocketed(body);
}

}  // namespace carrom

// Catching in a pocket: sound, sensor, tint, shrink, frozen at the drop point, shape off, report.
#include "carrom/HoleHandler.h"

#include "carrom/CarromScreen.h"
#include "carrom/OfflineStriker.h"
#include "carrom/OfflineStrikerAnimator.h"
#include "carrom/PuckAnimator.h"

namespace carrom {

HoleHandler::HoleHandler(CarromScreen& screen, BoardPocket pocket)
    : delected(screen.holeTint), center(pocket.dropPoint), screen_(screen), pocket_(std::move(pocket)) {}

void HoleHandler::Caught(BodyId body) {
  screen_.PlayEffect("pocket");
  screen_.Board().Catch(pocket_, body);
  if (auto* obj = screen_.ObjectOf(body)) {
    obj->rect.scale = {obj->rect.scale.x - 0.05f, obj->rect.scale.y - 0.05f};
    obj->rect.anchoredPosition = {center.x, center.y};
  }
  screen_.SetTint(body, delected);
  OfflineGameManager& gm = screen_.Manager();
  if (screen_.World().Tag(body) == "Player") {
    gm.GoaledColor({Color::STRIKER_COLOR, body});
    return;
  }
  for (const Puck& p : gm.pucks) {
    if (p.gameObject == body) {
      gm.GoaledColor({p.puckcolor, body});
      return;
    }
  }
}

}  // namespace carrom

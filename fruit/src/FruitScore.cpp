// The score pop-up's rise, fade and end.
#include "fruit/FruitScore.h"

#include "engine/runtime/App.h"
#include "engine/runtime/GameObject.h"
#include "engine/ui/Text.h"

namespace fruit {

// Each frame adds its time to the pop-up's age, which drives a straight-line fade and the end,
// while the rise is 120 units a second; at half of kLife the alpha is 0.5.
void FruitScore::Update() {
  age_ += static_cast<float>(app().time().deltaTime);
  gameObject()->rect.anchoredPosition.y += 120.0f * static_cast<float>(app().time().deltaTime);
  if (auto* text = gameObject()->GetComponent<engine::ui::Text>()) text->color.a = age_ < kLife ? 1 - age_ / kLife : 0;
  if (age_ >= kLife) CloseAnimation();
}

void FruitScore::CloseAnimation() { app().Destroy(gameObject()); }

}  // namespace fruit

// The trail's fade and end.
#include "fruit/FruitTrail.h"

#include "engine/runtime/App.h"
#include "engine/runtime/GameObject.h"
#include "engine/ui/Image.h"

namespace fruit {

// Ages the trail by frame time and fades its tint from 0.85 to 0, so 0.425 at half of kLife, then
// destroys the object.
void FruitTrail::Update() {
  age_ += static_cast<float>(app().time().deltaTime);
  if (auto* image = gameObject()->GetComponent<engine::ui::Image>()) image->tint.a = age_ < kLife ? 0.85f * (1 - age_ / kLife) : 0;
  if (age_ >= kLife) app().Destroy(gameObject());
}

}  // namespace fruit

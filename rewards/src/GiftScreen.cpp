// The gift panel and the two gift pop-ups beside the avatars.
#include "rewards/GiftScreen.h"

#include <utility>

#include "engine/ui/Button.h"
#include "engine/ui/Tween.h"

namespace rewards {

namespace {

// Lets the player pick a gift and shows gifts growing beside either avatar. CreateGiftScreen makes
// the layout and adds the component, Awake binds the parts by name, and Start makes a button per
// card when a template is given. A click runs through GiftButtonClick to the player's own pop-up
// and then to the send hook, while a received gift goes straight to OpenOppGift. Both sides share
// Pop, which looks the picture up by id and sets the timed hide.
constexpr double kGiftGrowSeconds = 0.75;
constexpr double kGiftShownSeconds = 2.0;

// A null node gives a null part, so a layout may lack a piece and the callers check just the
// result.
template <typename T>
T* GiftPart(engine::GameObject* node) {
  return node != nullptr ? node->GetComponent<T>() : nullptr;
}

}  // namespace

GiftScreen::GiftScreen(std::vector<GiftCard> cards, GiftScreenHooks hooks, engine::ui::LayoutLibrary* layouts,
                       std::string cardLayout)
    : giftCards(std::move(cards)), hooks_(std::move(hooks)), layouts_(layouts), cardLayout_(std::move(cardLayout)) {}

void GiftScreen::Awake() {
  if (Instance == nullptr) Instance = this;
  engine::GameObject* root = gameObject();
  giftScreenObj = root->FindChild("giftScreenObj");
  giftCardParent = root->Find("giftScreenObj/giftCardParent");
  player1GiftObj = root->FindChild("player1GiftObj");
  player2GiftObj = root->FindChild("player2GiftObj");
  player1GiftImg = GiftPart<engine::ui::Image>(root->Find("player1GiftObj/player1GiftImg"));
  player2GiftImg = GiftPart<engine::ui::Image>(root->Find("player2GiftObj/player2GiftImg"));
  if (auto* close = GiftPart<engine::ui::Button>(root->Find("giftScreenObj/GiftButtonClose")))
    close->onClick.AddListener([this] { GiftButtonClose(); });
}

void GiftScreen::Start() {
  // Without a library, a template name or a container no buttons are made, but the pop-ups below
  // are still hidden.
  if (layouts_ != nullptr && !cardLayout_.empty() && giftCardParent != nullptr) {
    for (const GiftCard& card : giftCards) {
      engine::GameObject* button = layouts_->Instantiate(cardLayout_, giftCardParent);
      // The template is the same for each card, so the first failure ends the loop; buttons
      // already made stay.
      if (button == nullptr) break;
      if (auto* img = GiftPart<engine::ui::Image>(button->FindChild("picture"))) img->sprite = card.giftSprite;
      if (auto* b = button->GetComponent<engine::ui::Button>()) {
        // The listener holds its own copy of the id, since a reference into giftCards would dangle
        // if that public vector changed.
        const std::string id = card.giftId;
        b->onClick.AddListener([this, id] { GiftButtonClick(id); });
      }
    }
  }
  // Hidden at start, whatever state the layout gives them; Pop switches them on when a gift
  // arrives.
  if (player1GiftObj != nullptr) player1GiftObj->SetActive(false);
  if (player2GiftObj != nullptr) player2GiftObj->SetActive(false);
}

void GiftScreen::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void GiftScreen::GiftButtonHomeClick() {
  if (giftScreenObj != nullptr) giftScreenObj->SetActive(true);
}

void GiftScreen::GiftButtonClose() {
  if (hooks_.click) hooks_.click();
  if (giftScreenObj != nullptr) giftScreenObj->SetActive(false);
}

void GiftScreen::GiftButtonClick(const std::string& id) {
  if (hooks_.click) hooks_.click();
  if (hooks_.log) hooks_.log("Gift Id : " + id);
  if (giftScreenObj != nullptr) giftScreenObj->SetActive(false);
  // Our own pop-up does not wait for the room: it is shown first, and also when no send hook was
  // given.
  OpenMyGift(id);
  SendGift(id);
}

void GiftScreen::SendGift(const std::string& id) {
  if (hooks_.send) hooks_.send(id);
}

engine::SpriteRef GiftScreen::PictureOf(const std::string& id) const {
  engine::SpriteRef found;
  // There is no early exit, so a later card overrides an earlier one with the same id, and an
  // unknown id leaves the empty sprite.
  for (const GiftCard& c : giftCards)
    if (c.giftId == id) found = c.giftSprite;
  return found;
}

// Hidden first, the picture of that id (none for an unknown id), grown from nothing; the hide
// 2 s later is not moved by a later gift, so a second gift within 2 s goes with the first's hide.
void GiftScreen::Pop(engine::GameObject* obj, engine::ui::Image* img, const std::string& id, const char* off) {
  if (obj == nullptr) return;
  obj->SetActive(false);
  if (img != nullptr) img->sprite = PictureOf(id);
  engine::ui::Tweener& tweens = engine::ui::Tweens(app());
  // A growth still running from an earlier gift is stopped before the scale goes back to zero, or
  // two tweens would work on the same scale.
  tweens.Kill(obj);
  obj->rect.scale = {0, 0};
  obj->SetActive(true);
  tweens.Scale(obj, {1, 1}, kGiftGrowSeconds);
  // Each side passes its own name for the delayed hide, which keeps the two avatars' timers apart.
  Invoke(off, kGiftShownSeconds, [this, obj] {
    if (obj == player1GiftObj) OffPlayer1();
    else OffPlayer2();
  });
}

void GiftScreen::OpenMyGift(const std::string& id) {
  lastMyGift = id;
  // Counted before Pop, so the id and the count change even when the layout has no pop-up object.
  ++myGiftsShown;
  Pop(player1GiftObj, player1GiftImg, id, "OffPlayer1");
}

void GiftScreen::OpenOppGift(const std::string& id) {
  lastOppGift = id;
  ++oppGiftsShown;
  Pop(player2GiftObj, player2GiftImg, id, "OffPlayer2");
}

void GiftScreen::OffPlayer1() {
  if (player1GiftObj != nullptr) player1GiftObj->SetActive(false);
}

// Serves as the delayed hide of the other player's pop-up and can be called early; hiding it twice
// does no harm.
void GiftScreen::OffPlayer2() {
  if (player2GiftObj != nullptr) player2GiftObj->SetActive(false);
}

GiftScreen* CreateGiftScreen(engine::App& app, engine::ui::LayoutLibrary& layouts, std::vector<GiftCard> cards,
                             GiftScreenHooks hooks, engine::Vec2 mine, engine::Vec2 theirs, std::string cardLayout) {
  engine::GameObject* root = layouts.InstantiateRoot(app, kGiftScreenLayout);
  if (root == nullptr) return nullptr;
  if (engine::GameObject* p = root->FindChild("player1GiftObj")) p->rect.anchoredPosition = mine;
  if (engine::GameObject* p = root->FindChild("player2GiftObj")) p->rect.anchoredPosition = theirs;
  if (engine::GameObject* panel = root->FindChild("giftScreenObj")) panel->SetActive(false);
  // The component keeps the address of `layouts` and uses it in Start, so the library must live at
  // least until then. An empty cardLayout makes no buttons.
  return root->AddComponent<GiftScreen>(std::move(cards), std::move(hooks), &layouts, std::move(cardLayout));
}

}  // namespace rewards

// The in-match gift panel: one button per gift, the chosen gift sent to the room, and the gift
// popping up beside the sender's avatar (ours here, theirs on the other phone).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/runtime/App.h"
#include "engine/runtime/Behaviour.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"

namespace rewards {

struct GiftCard {
  std::string giftId;
  engine::SpriteRef giftSprite;
};

// What the panel needs from the rest of the run; each may be left empty.
struct GiftScreenHooks {
  std::function<void()> click;                         // the button click sound
  std::function<void(const std::string& line)> log;    // the debug log
  std::function<void(const std::string& giftId)> send;  // the "SendGift" message to the room
};

// Lives on the panel's root and binds its parts by name: "giftScreenObj" (the panel) with
// "giftCardParent" in it, "player1GiftObj"/"player1GiftImg" (beside our avatar) and
// "player2GiftObj"/"player2GiftImg" (beside theirs). With a template (`cardLayout`, a layout
// name) it makes one button per card at start; without one, another part fills the container
// (the shell's gift picker does). Main thread only.
class GiftScreen : public engine::Behaviour {
 public:
  static inline GiftScreen* Instance = nullptr;

  GiftScreen(std::vector<GiftCard> cards, GiftScreenHooks hooks, engine::ui::LayoutLibrary* layouts = nullptr,
             std::string cardLayout = {});

  std::vector<GiftCard> giftCards;
  engine::GameObject* giftScreenObj = nullptr;
  engine::GameObject* giftCardParent = nullptr;
  engine::ui::Image* player1GiftImg = nullptr;
  engine::ui::Image* player2GiftImg = nullptr;
  engine::GameObject* player1GiftObj = nullptr;
  engine::GameObject* player2GiftObj = nullptr;
  // The last gift popped up beside each avatar, and how many have been (for harnesses).
  std::string lastMyGift, lastOppGift;
  int myGiftsShown = 0, oppGiftsShown = 0;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void GiftButtonHomeClick();
  void GiftButtonClose();
  // Click, log, the panel hidden, our pop-up, the message.
  void GiftButtonClick(const std::string& id);
  void SendGift(const std::string& id);
  void OpenMyGift(const std::string& id);
  void OpenOppGift(const std::string& id);
  // A gift of the other player, as the room relayed it.
  void ReceiveGift(const std::string& id) { OpenOppGift(id); }
  void OffPlayer1();
  void OffPlayer2();

  // No side effects. The picture of the last card with that id; null when none has it.
  engine::SpriteRef PictureOf(const std::string& id) const;

 private:
  void Pop(engine::GameObject* obj, engine::ui::Image* img, const std::string& id, const char* off);

  GiftScreenHooks hooks_;
  engine::ui::LayoutLibrary* layouts_;
  std::string cardLayout_;
};

inline constexpr const char* kGiftScreenRoot = "GiftScreen";
inline constexpr const char* kGiftScreenLayout = "panels/GiftScreen";

// Makes the panel as a root of the current screen over the match, the panel itself hidden; the
// pop-ups stand at `mine` and `theirs` (screen units from the centre of a 720 x 1280 screen).
// Null (and layouts.error() says why) when the layout cannot be made. Main thread.
GiftScreen* CreateGiftScreen(engine::App& app, engine::ui::LayoutLibrary& layouts, std::vector<GiftCard> cards,
                             GiftScreenHooks hooks, engine::Vec2 mine, engine::Vec2 theirs,
                             std::string cardLayout = {});

}  // namespace rewards

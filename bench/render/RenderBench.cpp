// The view's own work per frame, without a window: laying out a lobby-sized tree and reading the board.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "carrom/CarromLayout.h"
#include "carrom/CarromScreen.h"
#include "engine/runtime/App.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "carrom/CarromBoardModel.h"
#include "render/UiLayout.h"

namespace {

// A lobby-like screen: a header, a list of 40 cards, each a panel with an icon and three texts.
void BM_LayoutLobbySizedTree(benchmark::State& state) {
  engine::ManualClock clock;
  engine::App app(clock);
  engine::GameObject* root = app.CreateObject("Main");
  root->rect.size = {720, 1280};
  root->AddComponent<engine::ui::Image>();
  engine::GameObject* list = root->CreateChild("list");
  // Cards step down by 120 units and are 110 tall, leaving gaps of 10; card 39 sits at y = -4680.
  // Each card adds five objects (itself, an icon, three texts), so the tree holds 202 with the
  // root and list.
  for (int i = 0; i < 40; ++i) {
    engine::GameObject* card = list->CreateChild("card");
    card->rect.anchoredPosition = {0, -120.0f * i};
    card->rect.size = {680, 110};
    card->AddComponent<engine::ui::Image>();
    card->CreateChild("icon")->AddComponent<engine::ui::Image>();
    for (const char* t : {"title", "fee", "prize"}) card->CreateChild(t)->AddComponent<engine::ui::Text>()->text = t;
  }
  // Kept outside the loop because clear() retains capacity, so later passes time the layout rather
  // than vector growth.
  std::vector<render::UiItem> items;
  for (auto _ : state) {
    items.clear();
    // The target is 1.5 times the root's 720 x 1280 on both axes, so the proportions match.
    render::LayoutRoot(*root, 1080, 1920, items);
    benchmark::DoNotOptimize(items.data());
  }
  // Taken from the last pass, since each pass clears the list first.
  state.counters["nodes"] = static_cast<double>(items.size());
}
BENCHMARK(BM_LayoutLobbySizedTree);

void BM_ReadCarromBoard(benchmark::State& state) {
  engine::ManualClock clock;
  engine::App app(clock);
  carrom::CarromLayout layout;
  carrom::LoadCarromLayout(carrom::DefaultCarromLayoutPath(), layout);
  // The lambda holds layout by reference, so layout must stay alive until the scene has been
  // built.
  app.RegisterScene("Carrom", [&](engine::App& a) {
    carrom::CarromScreenConfig config;
    config.layout = layout;
    carrom::CreateCarromScreen(a, config);
  });
  app.LoadScene("Carrom");
  // Run once before timing; the loop neither advances the clock nor runs a frame, so it times
  // repeated reads of a standing board.
  app.Frame();
  carrom::CarromBoardModel model(layout);
  render::BoardState board;
  for (auto _ : state) {
    model.Read(app, board);
    benchmark::DoNotOptimize(board.quads.data());
  }
  state.counters["pictures"] = static_cast<double>(board.quads.size());
}
BENCHMARK(BM_ReadCarromBoard);

}  // namespace

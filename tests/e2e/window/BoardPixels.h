// What a picture of the carrom board must show where the layout puts things: maple, the red at
// the centre, the white and black coins.
#pragma once

#include <gtest/gtest.h>

#include "carrom/CarromLayout.h"
#include "render/Camera.h"
#include "testsupport/PixelCheck.h"

namespace testsupport {

// (mapleX, mapleY) is a board point no piece covers.
inline void ExpectBoardPixels(const engine::Sprite& shot, const render::OrthoCamera& cam,
                              const carrom::CarromLayout& layout, float mapleX, float mapleY) {
  auto at = [&](float x, float y) {
    const auto p = cam.WorldToScreen({x, y});
    return At(shot, p.x, p.y);
  };
  const Pixel maple = at(mapleX, mapleY);
  EXPECT_GT(maple.r, 200) << Show(maple);
  EXPECT_GT(maple.r, maple.b + 50) << Show(maple);
  const Pixel red = at(0, 0);
  EXPECT_GT(red.r, 150) << Show(red);
  EXPECT_LT(red.g, 80) << Show(red);
  for (const auto& coin : layout.puckPositions) {
    if (coin.color == carrom::Color::RED) continue;
    const Pixel p = at(coin.position.x, coin.position.y);
    if (coin.color == carrom::Color::WHITE) {
      EXPECT_GT(p.r + p.g + p.b, 600) << "white at " << coin.position.x << "," << coin.position.y << " " << Show(p);
    } else {
      EXPECT_LT(p.r + p.g + p.b, 200) << "black at " << coin.position.x << "," << coin.position.y << " " << Show(p);
    }
  }
}

}  // namespace testsupport

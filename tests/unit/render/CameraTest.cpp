// The board camera's world/screen conversions.
#include <gtest/gtest.h>

#include "render/Camera.h"

namespace {

using render::OrthoCamera;

// Checks a camera of half-height 5 on a 540 by 960 screen: 960 / 10 gives 96 pixels per unit, y
// grows upwards, and x = 1 lands at 270 + 96 = 366.
TEST(OrthoCamera, MapsTheCentreAndEdgesAndBack) {
  const OrthoCamera cam(5.0f, 540, 960);
  EXPECT_FLOAT_EQ(cam.scale(), 96.0f);
  const auto centre = cam.WorldToScreen({0, 0});
  EXPECT_FLOAT_EQ(centre.x, 270);
  EXPECT_FLOAT_EQ(centre.y, 480);
  const auto top = cam.WorldToScreen({0, 5});
  EXPECT_FLOAT_EQ(top.y, 960);
  const auto right = cam.WorldToScreen({1, -1.42f});
  EXPECT_FLOAT_EQ(right.x, 366);
  const auto back = cam.ScreenToWorld(right);
  EXPECT_NEAR(back.x, 1, 1e-5);
  EXPECT_NEAR(back.y, -1.42f, 1e-5);
}

}  // namespace

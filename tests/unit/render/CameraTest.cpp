// The carrom camera's fitting to the window and its world/screen conversions.
#include <gtest/gtest.h>

#include "render/Camera.h"

namespace {

using render::CarromCameraHalfHeight;
using render::OrthoCamera;

TEST(CarromCamera, HalfHeightFollowsTheAspect) {
  struct Case {
    int w, h;
    float halfHeight;
  };
  const Case cases[] = {
      {1080, 1920, 5.0f},  // 9:16
      {1080, 2160, 5.6f},  // 9:18, exactly 0.5
      {540, 1080, 5.6f},
      {1080, 2400, 6.0f},  // 9:20
      {720, 1600, 6.0f},
      {1000, 1000, 5.0f},  // wider than a phone
      {1078, 2160, 6.0f},  // just below 0.5
  };
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(CarromCameraHalfHeight(static_cast<float>(c.w) / c.h), c.halfHeight) << c.w << "x" << c.h;
}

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

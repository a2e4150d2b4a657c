// QR codes of upi: links: the three finder squares where a scanner looks for them, inside a
// white quiet zone, one size per text; a text too long for any code gives none.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "render/QrCode.h"

namespace {

bool Dark(const engine::Sprite& s, int moduleX, int moduleY, int scale) {
  const std::size_t px = static_cast<std::size_t>(moduleY * scale + scale / 2) * s.width + moduleX * scale + scale / 2;
  return s.rgba[px * 4] == 0;
}

TEST(QrCode, FinderSquaresInTheCornersInsideAWhiteQuietZone) {
  const std::string link = "upi://pay?pa=vantrelo.sandbox@upi&pn=Vantrelo&tr=order_0123456789abcdef&am=100&cu=INR";
  constexpr int kScale = 4;
  const auto code = render::QrCodeSprite(link, kScale);
  ASSERT_NE(code, nullptr);
  ASSERT_EQ(code->width, code->height);
  ASSERT_EQ(code->width % kScale, 0);
  const int modules = code->width / kScale, inner = modules - 8;
  // Sizes of a QR code are 21, 25, 29, ... modules.
  ASSERT_EQ((inner - 21) % 4, 0) << inner;
  EXPECT_EQ(code->rgba.size(), static_cast<std::size_t>(code->width) * code->height * 4);
  for (int i = 0; i < modules; ++i)
    for (int q = 0; q < 4; ++q) {
      EXPECT_FALSE(Dark(*code, i, q, kScale));
      EXPECT_FALSE(Dark(*code, q, i, kScale));
      EXPECT_FALSE(Dark(*code, i, modules - 1 - q, kScale));
    }
  // Each finder: a dark ring of 7, a light ring of 5, a dark centre of 3.
  for (const auto& [fx, fy] : {std::pair{4, 4}, std::pair{4 + inner - 7, 4}, std::pair{4, 4 + inner - 7}})
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 7; ++x) {
        const int ring = std::min(std::min(x, y), std::min(6 - x, 6 - y));
        EXPECT_EQ(Dark(*code, fx + x, fy + y, kScale), ring != 1) << fx << "," << fy << " " << x << "," << y;
      }
  EXPECT_EQ(code->name, "qr:" + link);
  // A longer text needs at least as many modules.
  const auto longer = render::QrCodeSprite(link + "&tn=" + std::string(200, 'x'), kScale);
  ASSERT_NE(longer, nullptr);
  EXPECT_GT(longer->width, code->width);
}

TEST(QrCode, TextBeyondTheLargestCodeGivesNone) {
  EXPECT_EQ(render::QrCodeSprite(std::string(4000, 'a')), nullptr);
  EXPECT_NE(render::QrCodeSprite(std::string(1000, 'a')), nullptr);
}

}  // namespace

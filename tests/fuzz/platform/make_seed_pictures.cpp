// Writes the picture fuzzer's seeds: small real PNGs and JPEGs of every colour type and
// layout the decoder meets (interlaced, palette, 16-bit, grey, progressive, restart marks).
// Run by hand when the seeds need remaking:
//   g++ -O1 make_seed_pictures.cpp -lpng -ljpeg -o /tmp/seeds && /tmp/seeds corpus/picture
#include <png.h>
#include <cstdio>
#include <jpeglib.h>

#include <string>
#include <vector>

namespace {

// Writes eight tiny pictures into the folder named by the first argument, or the current one,
// which must already exist. One helper drives libpng and the other libjpeg. Apart from palette
// images, samples come from one position formula, so no randomness enters: x 5, y 2, c 1 gives
// 287, kept to its low byte, 31.
unsigned char Sample(int x, int y, int c) { return static_cast<unsigned char>((x * 37 + y * 11 + c * 80) & 0xff); }

void Png(const std::string& path, int w, int h, int colorType, int depth, bool interlaced) {
  FILE* f = std::fopen(path.c_str(), "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_IHDR(png, info, w, h, depth, colorType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Both chunks must be set before png_write_info, which writes them out. The alpha list covers
  // entries 0 and 1 only, so entries 2 and 3 stay opaque.
  if (colorType == PNG_COLOR_TYPE_PALETTE) {
    png_color palette[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {250, 250, 250}};
    png_set_PLTE(png, info, palette, 4);
    png_byte alpha[2] = {0, 128};
    png_set_tRNS(png, info, alpha, 2, nullptr);
  }
  png_write_info(png, info);
  const int channels = colorType == PNG_COLOR_TYPE_RGBA ? 4 : colorType == PNG_COLOR_TYPE_RGB ? 3
                       : colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 1;
  const int bytes = depth == 16 ? 2 : 1;
  std::vector<std::vector<png_byte>> rows(h, std::vector<png_byte>(static_cast<std::size_t>(w * channels * bytes + 8)));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w * channels * bytes; ++x)
      rows[y][x] = colorType == PNG_COLOR_TYPE_PALETTE ? static_cast<png_byte>(depth == 2 ? ((x + y) & 1) * 0x1b : (x + y) % 4)
                                                       : Sample(x, y, 0);
  std::vector<png_bytep> pointers;
  for (auto& r : rows) pointers.push_back(r.data());
  // Takes the whole image at once because an interlaced picture goes over the rows in several
  // passes.
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

void Jpeg(const std::string& path, int w, int h, bool grey, bool progressive, int restart) {
  FILE* f = std::fopen(path.c_str(), "wb");
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, f);
  c.image_width = w;
  c.image_height = h;
  c.input_components = grey ? 1 : 3;
  c.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  // Needs in_color_space set first, and resets the settings that quality, progression and restart
  // then change, so it must stay ahead of them.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 60, TRUE);
  if (progressive) jpeg_simple_progression(&c);
  // Counted in rows of blocks, with 0 for no markers. The 16-line grey picture has two rows of
  // 8-line blocks, so 1 puts a marker between them.
  c.restart_in_rows = restart;
  jpeg_start_compress(&c, TRUE);
  std::vector<JSAMPLE> row(static_cast<std::size_t>(w * c.input_components));
  while (c.next_scanline < c.image_height) {
    for (int x = 0; x < w * c.input_components; ++x) row[x] = Sample(x, static_cast<int>(c.next_scanline), x % 3);
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&c, &p, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : ".";
  Png(dir + "/rgba.png", 13, 9, PNG_COLOR_TYPE_RGBA, 8, false);
  Png(dir + "/rgb_interlaced.png", 11, 7, PNG_COLOR_TYPE_RGB, 8, true);
  Png(dir + "/grey16.png", 6, 5, PNG_COLOR_TYPE_GRAY, 16, false);
  Png(dir + "/grey_alpha.png", 5, 6, PNG_COLOR_TYPE_GRAY_ALPHA, 8, true);
  Png(dir + "/palette.png", 9, 4, PNG_COLOR_TYPE_PALETTE, 2, false);
  Jpeg(dir + "/baseline.jpg", 17, 9, false, false, 0);
  Jpeg(dir + "/progressive.jpg", 12, 20, false, true, 0);
  Jpeg(dir + "/grey_restart.jpg", 24, 16, true, false, 1);
  return 0;
}

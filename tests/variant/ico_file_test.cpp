#include <zfield/ztools/ico_file.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

void Put16(Bytes& out, uint32_t v) {
  out.push_back(static_cast<unsigned char>(v));
  out.push_back(static_cast<unsigned char>(v >> 8));
}
void Put32(Bytes& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
void Set32(Bytes& out, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// One bitmap to write: rows from the top; for 1, 4 and 8 bits a pixel palette indexes, for 24
// and 32 bits 0xAARRGGBB values; mask rows from the top, '1' for transparent.
struct Bitmap {
  int width;
  int height;
  int bits;
  std::vector<uint32_t> palette;  // 0x00RRGGBB
  std::vector<std::vector<uint32_t>> rows;
  std::vector<std::string> mask;
  uint32_t coloursUsed = 0;
};

Bytes Dib(const Bitmap& b) {
  Bytes out;
  const uint32_t colourStride = (b.width * b.bits + 31) / 32 * 4;
  const uint32_t maskStride = (b.width + 31) / 32 * 4;
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(b.width));
  Put32(out, static_cast<uint32_t>(2 * b.height));
  Put16(out, 1);
  Put16(out, static_cast<uint32_t>(b.bits));
  Put32(out, 0);
  Put32(out, (colourStride + maskStride) * b.height);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, b.coloursUsed);
  Put32(out, 0);
  for (uint32_t c : b.palette) Put32(out, c & 0xFFFFFF);
  for (int y = b.height - 1; y >= 0; --y) {
    Bytes row(colourStride, 0);
    for (int x = 0; x < b.width; ++x) {
      const uint32_t v = b.rows[y][x];
      if (b.bits <= 8) {
        const int bit = x * b.bits;
        row[bit / 8] |= static_cast<unsigned char>(v << (8 - b.bits - bit % 8));
      } else {
        for (int k = 0; k < b.bits / 8; ++k) row[x * (b.bits / 8) + k] = static_cast<unsigned char>(v >> (8 * k));
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  for (int y = b.height - 1; y >= 0; --y) {
    Bytes row(maskStride, 0);
    for (int x = 0; x < b.width; ++x) {
      if (b.mask[y][x] == '1') row[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

Bytes Ico(const std::vector<Bitmap>& bitmaps) {
  Bytes out;
  Put16(out, 0);
  Put16(out, 1);
  Put16(out, static_cast<uint32_t>(bitmaps.size()));
  std::vector<Bytes> dibs;
  for (const Bitmap& b : bitmaps) dibs.push_back(Dib(b));
  uint32_t offset = static_cast<uint32_t>(6 + 16 * bitmaps.size());
  for (std::size_t i = 0; i < bitmaps.size(); ++i) {
    out.push_back(static_cast<unsigned char>(bitmaps[i].width));
    out.push_back(static_cast<unsigned char>(bitmaps[i].height));
    out.push_back(0);
    out.push_back(0);
    Put16(out, 1);
    Put16(out, static_cast<uint32_t>(bitmaps[i].bits));
    Put32(out, static_cast<uint32_t>(dibs[i].size()));
    Put32(out, offset);
    offset += static_cast<uint32_t>(dibs[i].size());
  }
  for (const Bytes& d : dibs) out.insert(out.end(), d.begin(), d.end());
  return out;
}

uint32_t RgbaAt(const IconImage& image, int x, int y) {
  const uint8_t* p = image.Pixel(x, y);
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// A 3 x 2 image with distinct colours and the top right pixel masked, its palette of four
// entries given as the colours used.
Bitmap Paletted(int bits) {
  return Bitmap{3, 2, bits, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF},
                {{1, 2, 3}, {3, 0, 1}}, {"001", "000"}, 4};
}

// The same with the whole palette the depth allows, the colours used left at 0.
Bitmap FullPalette(int bits) {
  Bitmap b = Paletted(bits);
  b.palette.resize(std::size_t{1} << bits);
  b.coloursUsed = 0;
  return b;
}

const uint32_t kPalettedPixels[2][3] = {{0xFF0000FF, 0x00FF00FF, 0x00000000},
                                        {0x0000FFFF, 0x000000FF, 0xFF0000FF}};

TEST(IcoFile, DecodesEveryDepthRowsFromTheTop) {
  const std::vector<Bitmap> bitmaps = {
      Paletted(4), Paletted(8), FullPalette(4), FullPalette(8),
      Bitmap{2, 2, 1, {0x000000, 0xFFFFFF}, {{1, 0}, {0, 1}}, {"00", "10"}},
      Bitmap{2, 1, 24, {}, {{0x123456, 0xABCDEF}}, {"01"}},
      // With an alpha channel the mask is not read.
      Bitmap{2, 1, 32, {}, {{0x80102030, 0x00405060}}, {"11"}},
      // All alpha bytes zero: an older image, whose mask decides.
      Bitmap{2, 1, 32, {}, {{0x00102030, 0x00405060}}, {"01"}},
  };
  const Bytes file = Ico(bitmaps);
  std::vector<IconImage> images;
  ASSERT_TRUE(DecodeIcoFile(file.data(), file.size(), images));
  ASSERT_EQ(images.size(), bitmaps.size());
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(images[i].width, 3);
    EXPECT_EQ(images[i].height, 2);
    EXPECT_EQ(images[i].bitCount, bitmaps[i].bits);
    ASSERT_EQ(images[i].rgba.size(), 3u * 2u * 4u);
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 3; ++x) EXPECT_EQ(RgbaAt(images[i], x, y), kPalettedPixels[y][x]);
    }
  }
  EXPECT_EQ(RgbaAt(images[4], 0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(RgbaAt(images[4], 1, 0), 0x000000FFu);
  EXPECT_EQ(RgbaAt(images[4], 0, 1), 0x00000000u);
  EXPECT_EQ(RgbaAt(images[4], 1, 1), 0xFFFFFFFFu);
  EXPECT_EQ(RgbaAt(images[5], 0, 0), 0x123456FFu);
  EXPECT_EQ(RgbaAt(images[5], 1, 0), 0x00000000u);
  EXPECT_EQ(RgbaAt(images[6], 0, 0), 0x10203080u);
  EXPECT_EQ(RgbaAt(images[6], 1, 0), 0x00000000u);
  EXPECT_EQ(RgbaAt(images[7], 0, 0), 0x102030FFu);
  EXPECT_EQ(RgbaAt(images[7], 1, 0), 0x00000000u);
}

TEST(IcoFile, RowsWiderThanOneWord) {
  Bitmap wide{33, 1, 4, {0x000000, 0x0000FF}, {std::vector<uint32_t>(33, 1)},
              {std::string(32, '0') + "1"}};
  wide.palette.resize(16);
  const Bytes file = Ico({wide});
  std::vector<IconImage> images;
  ASSERT_TRUE(DecodeIcoFile(file.data(), file.size(), images));
  EXPECT_EQ(RgbaAt(images[0], 0, 0), 0x0000FFFFu);
  EXPECT_EQ(RgbaAt(images[0], 31, 0), 0x0000FFFFu);
  EXPECT_EQ(RgbaAt(images[0], 32, 0), 0x00000000u);
}

// Byte offsets inside a one-image file made by Ico(): the directory entry, then the bitmap.
constexpr std::size_t kEntry = 6;
constexpr std::size_t kDib = 22;

TEST(IcoFile, RefusesMalformedFiles) {
  const Bytes good = Ico({Paletted(4)});
  struct Case {
    const char* what;
    std::size_t at;
    uint32_t value;
    int width;  // bytes written: 2 or 4
  };
  const Case cases[] = {
      {"reserved word", 0, 1, 2},
      {"cursor file", 2, 2, 2},
      {"no image", 4, 0, 2},
      {"too many images", 4, 65, 2},
      {"more entries than bytes", 4, 6, 2},
      {"image past the end", kEntry + 12, 0x10000, 4},
      {"image longer than the file", kEntry + 8, 0x1000, 4},
      {"offset and length wrap", kEntry + 12, 0xFFFFFFF0u, 4},
      {"short header size", kDib, 12, 4},
      {"header size past the image", kDib, 0x1000, 4},
      {"PNG image", kDib, 0x474E5089, 4},
      {"zero width", kDib + 4, 0, 4},
      {"negative width", kDib + 4, 0xFFFFFFFFu, 4},
      {"width over 256", kDib + 4, 257, 4},
      {"odd height", kDib + 8, 3, 4},
      {"height over 256", kDib + 8, 514, 4},
      {"zero height", kDib + 8, 0, 4},
      {"compressed", kDib + 16, 2, 4},
      {"16 bits a pixel", kDib + 14, 16, 2},
      {"palette larger than the depth", kDib + 32, 17, 4},
      {"palette shorter than the indexes", kDib + 32, 2, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bad = good;
    if (c.width == 2) {
      bad[c.at] = static_cast<unsigned char>(c.value);
      bad[c.at + 1] = static_cast<unsigned char>(c.value >> 8);
    } else {
      Set32(bad, c.at, c.value);
    }
    std::vector<IconImage> images(1);
    EXPECT_FALSE(DecodeIcoFile(bad.data(), bad.size(), images));
    EXPECT_TRUE(images.empty());
  }
  std::vector<IconImage> images;
  EXPECT_TRUE(DecodeIcoFile(good.data(), good.size(), images));
  EXPECT_FALSE(DecodeIcoFile(nullptr, good.size(), images));
  EXPECT_TRUE(images.empty());
}

TEST(IcoFile, RefusesEveryTruncation) {
  const Bytes good = Ico({Paletted(4), Bitmap{2, 1, 32, {}, {{0x80102030, 0x80405060}}, {"00"}}});
  for (std::size_t n = 0; n < good.size(); ++n) {
    // A copy of exactly n bytes, so that ASan sees any read past it.
    const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    std::vector<IconImage> images;
    EXPECT_FALSE(DecodeIcoFile(cut.data(), cut.size(), images)) << n << " bytes";
  }
}

TEST(IcoFile, OneBadImageRefusesTheFile) {
  Bytes file = Ico({Paletted(4), Paletted(4)});
  const std::size_t secondDib = 6 + 2 * 16 + (file.size() - 6 - 2 * 16) / 2;
  Set32(file, secondDib + 16, 1);  // compressed
  std::vector<IconImage> images;
  EXPECT_FALSE(DecodeIcoFile(file.data(), file.size(), images));
  EXPECT_TRUE(images.empty());
}

// The library's own icons, as the repository holds them.
Bytes ReadIcon(uint32_t id) {
  const std::string path = std::string(ZFIELD_SOURCE_DIR) + "/zfield/module/icons/" +
                           std::to_string(id) + ".ico";
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The 16 colours of the 4-bit images.
bool IsStandard16Colour(uint32_t rgb) {
  static const uint32_t kColours[] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                      0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                      0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  for (uint32_t c : kColours) {
    if (c == rgb) return true;
  }
  return false;
}

TEST(IcoFile, TheLibrarysIconFilesHoldTheirImages) {
  for (uint32_t id = 13950; id <= 13960; ++id) {
    SCOPED_TRACE(id);
    const Bytes file = ReadIcon(id);
    ASSERT_FALSE(file.empty());
    std::vector<IconImage> images;
    ASSERT_TRUE(DecodeIcoFile(file.data(), file.size(), images));
    const bool sixteenOnly = id == 13950 || id == 13955;
    ASSERT_EQ(images.size(), sixteenOnly ? 2u : 4u);
    const int sides[] = {32, 16, 32, 16};
    const int depths[] = {4, 4, 8, 8};
    for (std::size_t i = 0; i < images.size(); ++i) {
      const IconImage& image = images[i];
      EXPECT_EQ(image.width, sides[i]);
      EXPECT_EQ(image.height, sides[i]);
      EXPECT_EQ(image.bitCount, depths[i]);
      int opaque = 0;
      std::set<uint32_t> colours;
      for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
          const uint32_t rgba = RgbaAt(image, x, y);
          if ((rgba & 0xFF) == 0) continue;
          ++opaque;
          colours.insert(rgba);
          EXPECT_EQ(rgba & 0xFF, 0xFFu);
          if (image.bitCount == 4) {
            EXPECT_TRUE(IsStandard16Colour(rgba >> 8)) << x << "," << y;
          }
        }
      }
      // A picture: neither blank nor one colour.
      EXPECT_GT(opaque, image.width * image.height / 16);
      EXPECT_GE(colours.size(), 2u);
    }
  }
}

}  // namespace

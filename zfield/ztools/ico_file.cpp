#include <zfield/ztools/ico_file.h>

// Icon file layout, every integer little-endian:
//
//   directory  offset 0   reserved u16 (0), type u16 (1 = icon), count u16
//   entries    offset 6   count x 16 bytes:
//                +0 width u8 (0 = 256)    +1 height u8     +2 colour count u8   +3 reserved u8
//                +4 planes u16            +6 bits a pixel u16
//                +8 image bytes u32       +12 image offset u32, from the start of the file
//   image      a device-independent bitmap, at its offset, within its image bytes:
//                BITMAPINFOHEADER, 40 bytes or more (its first u32 gives its size):
//                  +4 width i32   +8 height i32, twice the image's (colour rows, then mask rows)
//                  +12 planes u16  +14 bits a pixel u16  +16 compression u32 (0 = none)
//                  +32 colours used u32 (0 = all 2^bits)
//                palette       for 1, 4 and 8 bits: colours-used entries of blue, green, red, 0
//                colour rows   height rows, bottom row first, each padded to 4 bytes: palette
//                              indexes packed from the high bits, or blue, green, red (24 bits)
//                              or blue, green, red, alpha (32 bits)
//                mask rows     height rows of 1 bit a pixel, high bit first, padded the same
//                              way; 1 marks a transparent pixel
// A 32-bit image whose alpha bytes are all zero is an older one that relies on its mask.
// The directory's own width, height and depth are not trusted: the bitmap header decides.

#include <cstring>
#include <utility>

namespace {

constexpr std::size_t kDirectorySize = 6;
constexpr std::size_t kEntrySize = 16;
constexpr std::size_t kInfoHeaderSize = 40;

uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
int32_t I32(const unsigned char* p) { return static_cast<int32_t>(U32(p)); }

// Bytes of one row of width pixels at bits a pixel, padded to 4 bytes.
uint64_t Stride(uint64_t width, uint64_t bits) { return (width * bits + 31) / 32 * 4; }

bool DecodeBitmap(const unsigned char* data, uint64_t length, IconImage& image) {
  if (length < kInfoHeaderSize) return false;
  const uint32_t headerSize = U32(data);
  if (headerSize < kInfoHeaderSize || headerSize > length) return false;
  const int32_t width = I32(data + 4);
  const int32_t doubledHeight = I32(data + 8);
  const uint16_t bits = U16(data + 14);
  const uint32_t compression = U32(data + 16);
  const uint32_t coloursUsed = U32(data + 32);
  if (width < 1 || width > kIcoMaxSide) return false;
  if (doubledHeight < 2 || doubledHeight % 2 != 0 || doubledHeight / 2 > kIcoMaxSide) return false;
  if (compression != 0) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  const int32_t height = doubledHeight / 2;

  uint64_t paletteEntries = 0;
  if (bits <= 8) {
    const uint64_t full = uint64_t{1} << bits;
    paletteEntries = coloursUsed == 0 ? full : coloursUsed;
    if (paletteEntries > full) return false;
  }
  const uint64_t colourStride = Stride(static_cast<uint64_t>(width), bits);
  const uint64_t maskStride = Stride(static_cast<uint64_t>(width), 1);
  const uint64_t paletteAt = headerSize;
  const uint64_t colourAt = paletteAt + paletteEntries * 4;
  const uint64_t maskAt = colourAt + colourStride * static_cast<uint64_t>(height);
  const uint64_t end = maskAt + maskStride * static_cast<uint64_t>(height);
  if (end > length) return false;

  image.width = static_cast<uint16_t>(width);
  image.height = static_cast<uint16_t>(height);
  image.bitCount = bits;
  image.rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);

  // Bit of the mask for pixel (x, y), rows counted from the top.
  const auto transparentAt = [&](int32_t x, int32_t y) {
    const unsigned char* mask = data + maskAt + static_cast<uint64_t>(height - 1 - y) * maskStride;
    return ((mask[x / 8] >> (7 - x % 8)) & 1) != 0;
  };

  bool anyAlpha = false;
  for (int32_t y = 0; y < height; ++y) {
    const unsigned char* colours = data + colourAt + static_cast<uint64_t>(height - 1 - y) * colourStride;
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* out = image.rgba.data() + 4 * (static_cast<std::size_t>(y) * width + x);
      const unsigned char* bgr;
      uint8_t alpha = transparentAt(x, y) ? 0 : 255;
      if (bits <= 8) {
        const unsigned bitOffset = static_cast<unsigned>(x) * bits;
        const unsigned shift = 8 - bits - bitOffset % 8;
        const unsigned index = (colours[bitOffset / 8] >> shift) & ((1u << bits) - 1);
        if (index >= paletteEntries) return false;
        bgr = data + paletteAt + index * 4;
      } else {
        bgr = colours + static_cast<std::size_t>(x) * (bits / 8);
        if (bits == 32) {
          alpha = bgr[3];
          anyAlpha = anyAlpha || alpha != 0;
        }
      }
      out[0] = bgr[2], out[1] = bgr[1], out[2] = bgr[0], out[3] = alpha;
    }
  }

  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* out = image.rgba.data() + 4 * (static_cast<std::size_t>(y) * width + x);
      // Only an alpha channel that says something overrides the mask.
      if (bits == 32 && !anyAlpha) out[3] = transparentAt(x, y) ? 0 : 255;
      if (out[3] == 0) std::memset(out, 0, 4);
    }
  }
  return true;
}

}  // namespace

bool DecodeIcoFile(const unsigned char* bytes, std::size_t size, std::vector<IconImage>& images) {
  images.clear();
  if (bytes == nullptr || size < kDirectorySize) return false;
  const uint16_t reserved = U16(bytes);
  const uint16_t type = U16(bytes + 2);
  const uint16_t count = U16(bytes + 4);
  if (reserved != 0 || type != 1 || count == 0 || count > kIcoMaxImages) return false;
  if (kDirectorySize + kEntrySize * count > size) return false;

  std::vector<IconImage> decoded(count);
  for (uint16_t i = 0; i < count; ++i) {
    const unsigned char* entry = bytes + kDirectorySize + kEntrySize * i;
    const uint64_t length = U32(entry + 8);
    const uint64_t offset = U32(entry + 12);
    if (offset > size || length > size - offset) return false;
    if (!DecodeBitmap(bytes + offset, length, decoded[i])) return false;
  }
  images = std::move(decoded);
  return true;
}

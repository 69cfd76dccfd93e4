#include <zfield/values/blob.h>

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

namespace {

std::vector<unsigned char> Pattern(uint32_t n, unsigned char seed = 1) {
  std::vector<unsigned char> bytes(n);
  for (uint32_t i = 0; i < n; ++i) bytes[i] = static_cast<unsigned char>(seed + i * 7);
  return bytes;
}

// The value's first count bytes are the pattern's.
bool StartsWith(const BlobRecord& value, const std::vector<unsigned char>& bytes, uint32_t count) {
  return value.Length() >= count && count <= bytes.size() &&
         (count == 0 || std::memcmp(value.Data(), bytes.data(), count) == 0);
}

// The value is exactly the pattern's first count bytes.
bool HoldsBytes(const BlobRecord& value, const std::vector<unsigned char>& bytes, uint32_t count) {
  return value.Length() == count && StartsWith(value, bytes, count);
}

// ---- The record and its kinds ----

static_assert(sizeof(sBlob) == 16, "header word, then the block pointer");
static_assert(std::is_standard_layout_v<sBlob>);
static_assert(!std::is_convertible_v<sBlob, sBlobText>);
static_assert(!std::is_convertible_v<sBlobImage, sBlob>);
static_assert(!std::is_assignable_v<sBlobSound&, const sBlobVideo&>);
static_assert(!std::is_assignable_v<sBlobRichText&, const sBlobText&>);

const char* KindOf(const sBlob&) { return "binary"; }
const char* KindOf(const sBlobText&) { return "memo"; }
const char* KindOf(const sBlobRichText&) { return "rtf"; }
const char* KindOf(const sBlobImage&) { return "image"; }
const char* KindOf(const sBlobSound&) { return "sound"; }
const char* KindOf(const sBlobVideo&) { return "video"; }

TEST(Blob, KindsAreDistinctOverloadTargets) {
  EXPECT_STREQ(KindOf(sBlob()), "binary");
  EXPECT_STREQ(KindOf(sBlobText()), "memo");
  EXPECT_STREQ(KindOf(sBlobRichText()), "rtf");
  EXPECT_STREQ(KindOf(sBlobImage()), "image");
  EXPECT_STREQ(KindOf(sBlobSound()), "sound");
  EXPECT_STREQ(KindOf(sBlobVideo()), "video");
}

TEST(Blob, NewValueIsEmptyWithoutBlock) {
  sBlobImage value;
  EXPECT_EQ(value.Length(), 0u);
  EXPECT_EQ(value.Data(), nullptr);
  EXPECT_EQ(value.Block(), nullptr);
  EXPECT_FALSE(value.IsModified());
}

TEST(Blob, ConstructorClearsLowReservedBitsAndKeepsBitsFourToSix) {
  alignas(sBlob) unsigned char storage[sizeof(sBlob)];
  std::memset(storage, 0xFF, sizeof storage);
  sBlob* value = new (storage) sBlob;
  EXPECT_EQ(value->Reserved(), 0x70u);
  EXPECT_FALSE(value->IsModified());
  EXPECT_EQ(value->Length(), 0u);
  EXPECT_EQ(value->Data(), nullptr);
  value->~sBlob();
}

TEST(Blob, CopiesCarryTheWholeHeader) {
  sBlobText original;
  const auto bytes = Pattern(5);
  original.SetData(bytes.data(), 5);
  original.SetReserved(0x5A);

  sBlobText copy(original);
  EXPECT_EQ(copy.Reserved(), 0x5Au);
  EXPECT_TRUE(copy.IsModified());
  EXPECT_EQ(copy.Length(), 5u);

  sBlobText assigned;
  assigned = original;
  EXPECT_EQ(assigned.Reserved(), 0x5Au);
  EXPECT_TRUE(assigned.IsModified());
  EXPECT_EQ(assigned.Block(), original.Block());
  EXPECT_EQ(original.Block()->refCount, 3u);
}

// ---- Allocation rule ----

struct AllocationCase {
  uint32_t length;
  uint32_t capacity;
};

class BlobAllocation : public testing::TestWithParam<AllocationCase> {};

TEST_P(BlobAllocation, CapacityFollowsTheHeapOrPageRule) {
  const AllocationCase& c = GetParam();
  const auto bytes = Pattern(c.length);
  sBlob value;
  ASSERT_TRUE(value.SetData(bytes.data(), c.length));
  ASSERT_NE(value.Block(), nullptr);
  EXPECT_EQ(value.Block()->capacity, c.capacity);
  EXPECT_EQ(value.Block()->length, c.length);
  EXPECT_EQ(value.Block()->refCount, 1u);
  EXPECT_TRUE(HoldsBytes(value, bytes, c.length));
  if (c.capacity >= BlobBlock::kPageThreshold) {
    EXPECT_EQ(reinterpret_cast<uintptr_t>(value.Block()) % BlobBlock::kPageSize, 0u) << "pages, not heap";
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, BlobAllocation,
                         testing::Values(AllocationCase{1, 13}, AllocationCase{100, 112},
                                         AllocationCase{4084, 4096},
                                         AllocationCase{8179, 8191},   // last heap block
                                         AllocationCase{8180, 8192},   // first page block
                                         AllocationCase{8181, 12288},  // rounded to pages
                                         AllocationCase{BlobRecord::kMaxLength, 16781312}));

// ---- SetLength ----

TEST(Blob, SetLengthKeepsTheBlockWithinHalfToFullRoom) {
  const auto bytes = Pattern(100);
  sBlob value;
  value.SetData(bytes.data(), 100);
  EXPECT_EQ(value.Length(), 100u);
  EXPECT_EQ(value.Block()->capacity, 112u);
  EXPECT_TRUE(value.IsModified());

  const BlobBlock* block = value.Block();
  value.SetLength(60);  // room 100 lies within [60, 120]
  EXPECT_EQ(value.Block(), block);
  EXPECT_EQ(value.Block()->length, 60u);
  EXPECT_TRUE(HoldsBytes(value, bytes, 60));

  value.SetLength(40);  // room 100 is more than twice 40
  EXPECT_NE(value.Block(), nullptr);
  EXPECT_EQ(value.Block()->capacity, 52u);
  EXPECT_TRUE(HoldsBytes(value, bytes, 40));
}

TEST(Blob, SetLengthGrowingWithinRoomStaysInPlaceAndZeroesTheNewBytes) {
  const auto bytes = Pattern(100);
  sBlob value;
  value.SetData(bytes.data(), 100);
  value.SetLength(60);
  const BlobBlock* block = value.Block();
  value.SetLength(100);
  EXPECT_EQ(value.Block(), block);
  EXPECT_TRUE(StartsWith(value, bytes, 60));
  const auto* data = static_cast<const unsigned char*>(value.Data());
  for (int i = 60; i < 100; ++i) EXPECT_EQ(data[i], 0) << i;

  value.SetLength(101);  // beyond the room
  EXPECT_EQ(value.Block()->capacity, 113u);
  EXPECT_TRUE(StartsWith(value, bytes, 60));
}

TEST(Blob, SetLengthOfAnEmptyValueAllocates) {
  sBlobSound value;
  EXPECT_TRUE(value.SetLength(20));
  EXPECT_EQ(value.Length(), 20u);
  EXPECT_EQ(value.Block()->capacity, 32u);
  EXPECT_TRUE(value.IsModified());
}

TEST(Blob, SetLengthToTheSameLengthChangesNothing) {
  const auto bytes = Pattern(30);
  sBlob value;
  value.SetData(bytes.data(), 30);
  value.ClearModified();
  const BlobBlock* block = value.Block();
  EXPECT_TRUE(value.SetLength(30));
  EXPECT_FALSE(value.IsModified());
  EXPECT_EQ(value.Block(), block);

  sBlob empty;
  EXPECT_TRUE(empty.SetLength(0));
  EXPECT_FALSE(empty.IsModified());
}

TEST(Blob, ZeroLengthReleasesTheBlock) {
  const auto bytes = Pattern(10);
  sBlob viaLength;
  viaLength.SetData(bytes.data(), 10);
  viaLength.SetLength(0);
  EXPECT_EQ(viaLength.Length(), 0u);
  EXPECT_EQ(viaLength.Data(), nullptr);

  sBlob viaData;
  viaData.SetData(bytes.data(), 10);
  viaData.ClearModified();
  viaData.SetData(bytes.data(), 0);
  EXPECT_EQ(viaData.Data(), nullptr);
  EXPECT_TRUE(viaData.IsModified());

  sBlob other;
  other.SetData(bytes.data(), 10);
  sBlob sharer(other);
  sharer.SetLength(0);  // lets go of its reference only
  EXPECT_EQ(other.Block()->refCount, 1u);
  EXPECT_TRUE(HoldsBytes(other, bytes, 10));
}

// ---- Copy on write ----

TEST(Blob, WritingThroughACopyLeavesTheOriginal) {
  const auto bytes = Pattern(16);
  sBlob original;
  original.SetData(bytes.data(), 16);
  sBlob copy = original;
  EXPECT_EQ(copy.Block(), original.Block());
  EXPECT_EQ(original.Block()->refCount, 2u);

  auto* writable = static_cast<unsigned char*>(copy.WritableData());
  ASSERT_NE(writable, nullptr);
  writable[0] = 0xEE;
  EXPECT_NE(copy.Block(), original.Block());
  EXPECT_EQ(original.Block()->refCount, 1u);
  EXPECT_EQ(copy.Block()->refCount, 1u);
  EXPECT_TRUE(HoldsBytes(original, bytes, 16));
  EXPECT_EQ(static_cast<const unsigned char*>(copy.Data())[0], 0xEE);
  EXPECT_EQ(std::memcmp(static_cast<const unsigned char*>(copy.Data()) + 1, bytes.data() + 1, 15), 0);
}

TEST(Blob, WritableDataOfAPrivateBlockWritesInPlace) {
  const auto bytes = Pattern(8);
  sBlob value;
  value.SetData(bytes.data(), 8);
  value.ClearModified();
  const BlobBlock* block = value.Block();
  EXPECT_EQ(value.WritableData(), value.Data());
  EXPECT_EQ(value.Block(), block);
  EXPECT_TRUE(value.IsModified());

  sBlob empty;
  EXPECT_EQ(empty.WritableData(), nullptr);
  EXPECT_TRUE(empty.IsModified());
}

TEST(Blob, GrowingASharedBlockWithinItsRoomStillTakesANewBlock) {
  const auto bytes = Pattern(100);
  sBlob original;
  original.SetData(bytes.data(), 100);
  original.SetLength(60);  // room 100, length 60
  sBlob copy = original;
  copy.SetLength(80);
  EXPECT_NE(copy.Block(), original.Block());
  EXPECT_EQ(copy.Block()->capacity, 92u);
  EXPECT_EQ(copy.Length(), 80u);
  EXPECT_TRUE(StartsWith(copy, bytes, 60));
  EXPECT_EQ(original.Length(), 60u);
  EXPECT_EQ(original.Block()->refCount, 1u);
  EXPECT_EQ(original.Block()->length, 60u);
  EXPECT_TRUE(HoldsBytes(original, bytes, 60));
}

TEST(Blob, SetDataOnASharedBlockLeavesTheOtherSharers) {
  const auto first = Pattern(12, 1);
  const auto second = Pattern(12, 99);
  sBlobVideo original;
  original.SetData(first.data(), 12);
  sBlobVideo copy = original;
  copy.SetData(second.data(), 12);
  EXPECT_NE(copy.Block(), original.Block());
  EXPECT_TRUE(HoldsBytes(original, first, 12));
  EXPECT_TRUE(HoldsBytes(copy, second, 12));
}

TEST(Blob, SetDataFromItsOwnBytes) {
  const auto bytes = Pattern(100);
  // Shrinking below half reallocates: the source is still the old block.
  sBlob shrunk;
  shrunk.SetData(bytes.data(), 100);
  shrunk.SetData(static_cast<const unsigned char*>(shrunk.Data()) + 50, 20);
  EXPECT_EQ(shrunk.Block()->capacity, 32u);
  EXPECT_EQ(std::memcmp(shrunk.Data(), bytes.data() + 50, 20), 0);

  // Within the room the bytes move inside the block, overlapping.
  sBlob moved;
  moved.SetData(bytes.data(), 100);
  const BlobBlock* block = moved.Block();
  moved.SetData(static_cast<const unsigned char*>(moved.Data()) + 10, 90);
  EXPECT_EQ(moved.Block(), block);
  EXPECT_EQ(std::memcmp(moved.Data(), bytes.data() + 10, 90), 0);
}

TEST(Blob, AssignmentLetsGoOfTheOldBlock) {
  const auto bytes = Pattern(10);
  sBlob a;
  a.SetData(bytes.data(), 10);
  sBlob b;
  b.SetData(bytes.data(), 4);
  sBlob keepsB = b;
  b = a;
  EXPECT_EQ(b.Block(), a.Block());
  EXPECT_EQ(a.Block()->refCount, 2u);
  EXPECT_EQ(keepsB.Block()->refCount, 1u);

  const sBlob& self = b;
  b = self;  // the same block: nothing but the header
  EXPECT_EQ(a.Block()->refCount, 2u);
  sBlob c = a;
  b = c;
  EXPECT_EQ(a.Block()->refCount, 3u);

  b = sBlob();
  EXPECT_EQ(b.Data(), nullptr);
  EXPECT_EQ(a.Block()->refCount, 2u);
}

// ---- Lengths outside the 24-bit field ----

TEST(Blob, LengthsBeyondTwentyFourBitsAreRefused) {
  const auto bytes = Pattern(10);
  sBlob value;
  value.SetData(bytes.data(), 10);
  value.ClearModified();
  const BlobBlock* block = value.Block();

  EXPECT_FALSE(value.SetLength(BlobRecord::kMaxLength + 1));
  EXPECT_FALSE(value.SetLength(0xFFFFFFFFu));
  EXPECT_FALSE(value.SetData(bytes.data(), BlobRecord::kMaxLength + 1));
  EXPECT_FALSE(value.SetData(nullptr, 3));
  EXPECT_EQ(value.Block(), block);
  EXPECT_TRUE(HoldsBytes(value, bytes, 10));
  EXPECT_FALSE(value.IsModified());

  EXPECT_TRUE(value.SetLength(BlobRecord::kMaxLength));
  EXPECT_EQ(value.Length(), BlobRecord::kMaxLength);
  EXPECT_TRUE(StartsWith(value, bytes, 10));
}

}  // namespace

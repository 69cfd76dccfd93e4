#include <zfield/foundation/ptableau.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <zfield/foundation/chaine.h>

namespace {

// Counts live objects, so every construction is matched by one destruction.
struct Tracked {
  static int live;
  int value;
  Tracked() : value(-1) { ++live; }
  explicit Tracked(int v) : value(v) { ++live; }
  Tracked(const Tracked& other) : value(other.value) { ++live; }
  Tracked& operator=(const Tracked&) = default;
  ~Tracked() { --live; }
};
int Tracked::live = 0;

std::vector<int> Values(const PTableau<int>& array) {
  return std::vector<int>(array.begin(), array.end());
}

std::vector<const int*> Addresses(const PTableau<int>& array) {
  std::vector<const int*> addresses;
  for (const int& element : array) addresses.push_back(&element);
  return addresses;
}

PTableau<int> Numbered(uint32_t count) {
  PTableau<int> array;
  for (uint32_t i = 0; i < count; ++i) array.Add(static_cast<int>(i));
  return array;
}

TEST(PTableau, ElementsKeepTheirAddressAcrossInsertionsAndRemovalsOfOthers) {
  PTableau<int> array = Numbered(10);
  const std::vector<const int*> before = Addresses(array);
  for (int i = 0; i < 100; ++i) array.InsertAt(0, 1000 + i);
  array.InsertAt(50, 7, 40);
  EXPECT_EQ(array.GetSize(), 150u);
  for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(&array[140 + i], before[i]) << i;
  array.RemoveAt(0, 140);
  EXPECT_EQ(Addresses(array), before);
  EXPECT_EQ(Values(array), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(PTableau, AddOfOwnElementCopiesItWhileTheArrayGrows) {
  PTableau<Chaine> array;
  array.Add(Chaine("first"));
  for (int i = 0; i < 40; ++i) array.Add(array[0]);
  EXPECT_EQ(array.GetSize(), 41u);
  EXPECT_EQ(array[40], "first");
}

// Array filled exactly to its capacity, then one element more.
struct GrowthCase {
  uint32_t full;
  uint32_t capacityAfterOneMore;
};

TEST(PTableau, GrowthStepDependsOnTheCount) {
  const GrowthCase cases[] = {
      {0, 4},            // an empty array takes 4 cells
      {20, 24},          // below 32: 4 cells
      {40, 45},          // 40 / 8
      {32768, 36864},    // an eighth up to 32768
      {40000, 41024},    // 1024 beyond
  };
  for (const GrowthCase& c : cases) {
    PTableau<int> array;
    array.SetSize(c.full);
    ASSERT_EQ(array.GetCapacity(), c.full) << c.full;
    array.Add(1);
    EXPECT_EQ(array.GetCapacity(), c.capacityAfterOneMore) << c.full;
    EXPECT_EQ(array.GetChunkCount(), c.full == 0 ? 1u : 2u) << c.full;
  }
}

TEST(PTableau, GrowthCoversARequestLargerThanTheStep) {
  PTableau<int> array = Numbered(4);
  array.InsertAt(2, 9, 10);
  EXPECT_EQ(array.GetSize(), 14u);
  EXPECT_EQ(array.GetCapacity(), 14u);
  EXPECT_EQ(Values(array), (std::vector<int>{0, 1, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 2, 3}));
}

TEST(PTableau, InsertionInsideUsesTheFirstFreeCell) {
  PTableau<int> array = Numbered(5);  // 8 cells, 3 free
  array.Add(5);
  const int* firstFree = &array[5];
  array.RemoveAt(5);  // the cell stays free, right after the count
  array.InsertAt(1, 42);
  EXPECT_EQ(&array[1], firstFree);
  EXPECT_EQ(array.GetCapacity(), 8u);
  EXPECT_EQ(Values(array), (std::vector<int>{0, 42, 1, 2, 3, 4}));
}

TEST(PTableau, GrowthInsideTakesTheFreeCellsThenTheNewChunk) {
  PTableau<int> array = Numbered(8);  // 8 cells in two chunks of 4
  const std::vector<const int*> cells = Addresses(array);
  array.RemoveAt(5, 3);  // cells 5, 6, 7 free, in that order
  array.InsertAt(1, 9, 5);
  ASSERT_EQ(array.GetCapacity(), 12u);
  EXPECT_EQ(&array[1], cells[5]);
  EXPECT_EQ(&array[2], cells[6]);
  EXPECT_EQ(&array[3], cells[7]);
  EXPECT_EQ(&array[5], &array[4] + 1);  // the first two cells of the new chunk
  EXPECT_EQ(&array[0], cells[0]);
  for (uint32_t i = 1; i < 5; ++i) EXPECT_EQ(&array[5 + i], cells[i]) << i;
  EXPECT_EQ(Values(array), (std::vector<int>{0, 9, 9, 9, 9, 9, 1, 2, 3, 4}));
}

TEST(PTableau, RemovedCellsGoToTheEndAndAreReused) {
  PTableau<int> array;
  array.SetSize(4);  // one chunk of 4, full
  const int* second = &array[1];
  array.RemoveAt(1);
  EXPECT_EQ(array.GetCapacity(), 4u);
  array.Add(5);
  EXPECT_EQ(&array[3], second);
  EXPECT_EQ(array.GetCapacity(), 4u);
}

TEST(PTableau, RemovingEverythingReleasesAllStorage) {
  PTableau<int> array = Numbered(50);
  array.RemoveAt(0, array.GetSize());
  EXPECT_EQ(array.GetSize(), 0u);
  EXPECT_EQ(array.GetCapacity(), 0u);
  EXPECT_EQ(array.GetChunkCount(), 0u);
  EXPECT_EQ(array.begin(), array.end());

  PTableau<int> other = Numbered(9);
  other.RemoveAt(3, 1000);  // n is reduced to count - at
  EXPECT_EQ(Values(other), (std::vector<int>{0, 1, 2}));
  other.RemoveAt(0, 3);
  EXPECT_EQ(other.GetCapacity(), 0u);
}

TEST(PTableau, RemovingTheLastOfSeveralKeepsTheCapacity) {
  PTableau<int> array = Numbered(6);
  const uint32_t capacity = array.GetCapacity();
  array.RemoveAt(5);
  EXPECT_EQ(array.GetSize(), 5u);
  EXPECT_EQ(array.GetCapacity(), capacity);
}

TEST(PTableau, RemoveAtOrBeyondTheCountDoesNothing) {
  PTableau<int> array = Numbered(3);
  array.RemoveAt(3);
  array.RemoveAt(0xFFFFFFFFu, 5);
  EXPECT_EQ(Values(array), (std::vector<int>{0, 1, 2}));
}

TEST(PTableau, FreeExtraLeavesOneWellFilledChunk) {
  PTableau<int> array;
  array.SetSize(100);  // one chunk of 100
  array.SetSize(96);
  const std::vector<const int*> before = Addresses(array);
  array.FreeExtra();
  EXPECT_EQ(array.GetCapacity(), 100u);
  EXPECT_EQ(Addresses(array), before);
}

TEST(PTableau, FreeExtraRebuildsOneChunkOfExactlyTheCount) {
  PTableau<Chaine> array;
  array.SetSize(90);  // one chunk of 90
  for (uint32_t i = 0; i < 96; ++i) array[i] = static_cast<int32_t>(i);
  ASSERT_EQ(array.GetChunkCount(), 2u);
  ASSERT_EQ(array.GetCapacity(), 101u);  // 96 of 101 is 95%, but in two chunks
  const Chaine shared = array[95];
  array.FreeExtra();
  EXPECT_EQ(array.GetCapacity(), 96u);
  EXPECT_EQ(array.GetChunkCount(), 1u);
  for (uint32_t i = 0; i < 96; ++i) {
    Chaine expected;
    expected = static_cast<int32_t>(i);
    EXPECT_EQ(array[i], expected) << i;
  }
  // The relocated text still shares its block with the copy taken before.
  EXPECT_TRUE(array[95].SharesBlockWith(shared));
  EXPECT_EQ(shared.ReferenceCount(), 2u);
}

TEST(PTableau, FreeExtraCompactsASparseSingleChunk) {
  PTableau<int> array = Numbered(100);
  array.RemoveAt(10, 60);
  array.FreeExtra();
  EXPECT_EQ(array.GetCapacity(), 40u);
  EXPECT_EQ(array[9], 9);
  EXPECT_EQ(array[10], 70);

  PTableau<int> empty;
  empty.FreeExtra();
  EXPECT_EQ(empty.GetCapacity(), 0u);
}

TEST(PTableau, WritingIndexBeyondTheCountGrowsTheArray) {
  PTableau<Chaine> texts;
  texts.Add(Chaine("a")).Add(Chaine("b"));
  texts[5] = "f";
  ASSERT_EQ(texts.GetSize(), 6u);
  for (uint32_t i = 2; i < 5; ++i) EXPECT_TRUE(texts[i].IsEmpty()) << i;
  EXPECT_EQ(texts[5], "f");

  PTableau<int> numbers;
  numbers.Add(1).Add(2);
  numbers[5];
  EXPECT_EQ(Values(numbers), (std::vector<int>{1, 2, 0, 0, 0, 0}));
}

TEST(PTableau, InsertAtBeyondTheCountFillsTheGapWithTheValue) {
  PTableau<int> array;
  array.Add(1).Add(2);
  array.InsertAt(5, 7);
  EXPECT_EQ(Values(array), (std::vector<int>{1, 2, 7, 7, 7, 7}));
  array.InsertAt(8, 3, 2);
  EXPECT_EQ(Values(array), (std::vector<int>{1, 2, 7, 7, 7, 7, 3, 3, 3, 3}));
  array.InsertAt(0, 0, 0);
  EXPECT_EQ(array.GetSize(), 10u);
}

TEST(PTableau, CopiesAreDeepAndSelfAssignmentKeepsTheElements) {
  PTableau<int> original = Numbered(7);
  PTableau<int> copy(original);
  EXPECT_EQ(copy.GetCapacity(), 7u);  // room for exactly the count, in one chunk
  copy[0] = 100;
  EXPECT_EQ(original[0], 0);
  copy = original;
  EXPECT_EQ(Values(copy), Values(original));
  const PTableau<int>& same = copy;
  copy = same;
  EXPECT_EQ(Values(copy), Values(original));

  PTableau<int> moved(static_cast<PTableau<int>&&>(copy));
  EXPECT_EQ(Values(moved), Values(original));
  EXPECT_EQ(copy.GetCapacity(), 0u);
}

TEST(PTableau, EveryElementConstructedIsDestroyed) {
  Tracked::live = 0;
  {
    PTableau<Tracked> array;
    array.SetSize(3);
    array.InsertAt(1, Tracked(5), 4);
    array[12];
    array.RemoveAt(2, 3);
    PTableau<Tracked> copy(array);
    copy = array;
    array.SetSize(2);
    EXPECT_EQ(Tracked::live, static_cast<int>(array.GetSize() + copy.GetSize()));
    EXPECT_EQ(array[1].value, 5);
  }
  EXPECT_EQ(Tracked::live, 0);
}

struct alignas(32) Wide {
  char bytes[32];
};

TEST(PTableau, CellsAreAlignedForTheirElementType) {
  PTableau<Wide> wide;
  PTableau<double> doubles;
  PTableau<char> bytes;
  for (int i = 0; i < 70; ++i) {
    wide.InsertAt(static_cast<uint32_t>(i / 2), Wide{});
    doubles.Add(1.5);
    bytes.Add('x');
  }
  for (const Wide& w : wide) EXPECT_EQ(reinterpret_cast<uintptr_t>(&w) % alignof(Wide), 0u);
  for (const double& d : doubles) EXPECT_EQ(reinterpret_cast<uintptr_t>(&d) % alignof(double), 0u);
  wide.FreeExtra();
  for (const Wide& w : wide) EXPECT_EQ(reinterpret_cast<uintptr_t>(&w) % alignof(Wide), 0u);
  EXPECT_EQ(bytes.GetSize(), 70u);
}

}  // namespace

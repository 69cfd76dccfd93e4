/*
 * Checks the associative containers through the positions of their nodes: Find takes a mode and
 * answers an index or None, and operator[] inserts an absent key. The sorted map keeps a cursor
 * from one look-up to the next, so tests leave it in various places to show that it affects the
 * cost but not the answer. A std::map acts as reference for a long random run, and a subclass
 * counts comparisons. The later tests cover the order of each kind of key, then the unsorted
 * FAssociative and the layout of its nodes.
 */
#include <zfield/foundation/fassociative.h>
#include <zfield/foundation/fdictionnary.h>
#include <zfield/foundation/fsortedmap.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <random>
#include <vector>

#include <zfield/foundation/chaine.h>

namespace {

constexpr uint32_t kNone = FAssociative<int, int>::None;

template <class K, class V>
std::vector<K> Keys(const FAssociative<K, V>& map) {
  std::vector<K> keys;
  for (uint32_t i = 0; i < map.GetSize(); ++i) keys.push_back(map.GetKey(i));
  return keys;
}

// Inserts out of order, so the sorted result is the map's own work; a value of 100 times its key
// shows later which node it came from.
FSortedMap<int, int> TensToThirty() {
  FSortedMap<int, int> map;
  for (int key : {30, 10, 20}) map[key] = key * 100;
  return map;
}

struct FindCase {
  int key;
  int mode;
  uint32_t expected;
};

TEST(FSortedMap, FindModesOnAbsentAndPresentKeys) {
  // For an absent key, mode 0 answers None, mode 1 the next greater key, mode 2 the next smaller
  // one and mode 4 the place it would take. With 25 among 10, 20, 30 that is None, 2, 1 and 2.
  // Past the last key mode 2 answers None too. Unknown modes act like mode 0, and a present key is
  // found in any mode.
  const FindCase cases[] = {
      {20, 0, 1},      {25, 0, kNone},  {25, 1, 2},     {25, 2, 1},     {25, 4, 2},
      {35, 4, 3},      {5, 4, 0},       {35, 2, kNone}, {5, 2, kNone},  {35, 1, kNone},
      {5, 1, 0},       {15, 1, 1},      {15, 2, 0},     {10, 2, 0},     {30, 1, 2},
      {30, 4, 2},      {5, 0, kNone},   {35, 0, kNone}, {25, 7, kNone}, {25, -1, kNone},
  };
  // The answer must not depend on where the cursor was left.
  const int cursorKeys[] = {10, 20, 30, 0};
  for (int cursorKey : cursorKeys) {
    for (const FindCase& c : cases) {
      FSortedMap<int, int> map = TensToThirty();
      map.Find(cursorKey);
      EXPECT_EQ(map.Find(c.key, c.mode), c.expected)
          << "key " << c.key << " mode " << c.mode << " cursor at " << cursorKey;
      EXPECT_EQ(map.GetSize(), 3u);
      // The cursor follows the answer, with -1 for None. After key 35 in mode 4 it is 3, one past
      // the last node.
      EXPECT_EQ(map.GetCursor(), c.expected == kNone ? -1 : static_cast<int>(c.expected));
    }
  }
}

TEST(FSortedMap, FindInsertPutsTheKeyInItsPlace) {
  const struct {
    int key;
    uint32_t index;
    std::vector<int> keys;
  } cases[] = {
      {25, 2, {10, 20, 25, 30}},
      {5, 0, {5, 10, 20, 30}},
      {35, 3, {10, 20, 30, 35}},
      {20, 1, {10, 20, 30}},
  };
  for (const auto& c : cases) {
    FSortedMap<int, int> map = TensToThirty();
    EXPECT_EQ(map.Find(c.key, 3), c.index) << c.key;
    EXPECT_EQ(Keys(map), c.keys) << c.key;
  }
  FSortedMap<int, int> empty;
  // With no node at all mode 4 answers None and not place 0, whereas mode 3 inserts and so answers
  // 0.
  EXPECT_EQ(empty.Find(7, 4), kNone);
  EXPECT_EQ(empty.Find(7, 3), 0u);
  EXPECT_EQ(empty.GetValue(0), 0);  // plain values start at zero here
}

TEST(FSortedMap, CursorLeftPastTheLastNodeCountsAsNone) {
  FSortedMap<int, int> map;
  for (int key : {10, 20, 30, 40}) map[key] = key;
  ASSERT_EQ(map.Nodes().GetCapacity(), 4u);  // no free cell after the last node
  EXPECT_EQ(map.Find(50, 4), 4u);
  EXPECT_EQ(map.GetCursor(), 4);
  // The cursor is sent past the end again before each look-up, because the look-up itself moves it
  // back onto a node.
  for (int key : {10, 20, 30, 40}) {
    map.Find(50, 4);
    EXPECT_EQ(map.Find(key), static_cast<uint32_t>(key / 10 - 1)) << key;
  }
  map.Find(50, 4);
  EXPECT_EQ(map.Find(35, 2), 2u);
  map.Find(50, 4);
  map[50] = 5;
  EXPECT_EQ(Keys(map), (std::vector<int>{10, 20, 30, 40, 50}));
}

TEST(FSortedMap, RemovalForgetsTheCursor) {
  FSortedMap<int, int> map = TensToThirty();
  EXPECT_EQ(map.Find(30), 2u);
  map.RemoveAt(2);
  EXPECT_EQ(map.GetCursor(), -1);
  EXPECT_EQ(map.Find(30), kNone);
  EXPECT_EQ(map.Find(20), 1u);
  map.RemoveAt(5);  // beyond the nodes: nothing
  EXPECT_EQ(map.GetSize(), 2u);
}

// The fixed seed repeats the same 20000 steps on each run, so a failing step number can be
// reproduced. Keys lie between -200 and 199, few enough for look-ups, insertions and removals to
// meet the same keys often.
TEST(FSortedMap, AgreesWithStdMapOnRandomOperations) {
  std::mt19937 random(1234);
  FSortedMap<int, int> map;
  std::map<int, int> reference;
  for (int step = 0; step < 20000; ++step) {
    const int key = static_cast<int>(random() % 400) - 200;
    const int mode = static_cast<int>(random() % 6);
    // 5 is this test's own number for a removal and is not passed to Find.
    if (mode == 5) {
      auto it = reference.find(key);
      if (it != reference.end()) {
        // Removal goes by position, so the key's rank has to be measured before the reference
        // erases it.
        map.RemoveAt(static_cast<uint32_t>(std::distance(reference.begin(), it)));
        reference.erase(it);
      }
      continue;
    }
    const auto lower = reference.lower_bound(key);
    const auto index = [&](std::map<int, int>::const_iterator it) {
      return static_cast<uint32_t>(std::distance(reference.cbegin(), it));
    };
    const bool present = lower != reference.end() && lower->first == key;
    uint32_t expected = kNone;
    if (present) {
      expected = index(lower);
    } else if (mode == 1) {
      expected = lower == reference.end() ? kNone : index(lower);
    } else if (mode == 2) {
      // The smaller neighbour stands just before the lower bound; a key beyond the last node gets
      // None, as 35 does in the table above.
      expected = lower == reference.begin() || lower == reference.end() ? kNone : index(lower) - 1;
    } else if (mode == 3 || mode == 4) {
      expected = index(lower);
    }
    ASSERT_EQ(map.Find(key, mode), expected) << "step " << step << " key " << key << " mode " << mode;
    if (mode == 3) {
      if (!present) reference[key] = 0;
      // Mode 3 has just ensured that a node stands at expected, so its value can be written.
      map.GetValue(expected) = key;
      reference[key] = key;
    }
  }
  ASSERT_EQ(map.GetSize(), reference.size());
  uint32_t i = 0;
  for (const auto& [key, value] : reference) {
    EXPECT_EQ(map.GetKey(i), key);
    EXPECT_EQ(map.GetValue(i), value);
    ++i;
  }
}

// Counts the comparisons a look-up costs.
class CountingMap : public FSortedMap<int, int> {
 public:
  int Compare(const int& a, const int& b) const override {
    ++comparisons;
    return FSortedMap<int, int>::Compare(a, b);
  }
  mutable int comparisons = 0;
};

TEST(FSortedMap, AscendingAppendsAndNeighbouringLookUpsCostOneOrTwoComparisons) {
  CountingMap map;
  for (int key = 0; key < 2000; ++key) {
    map.comparisons = 0;
    // The previous append left the cursor on the last node, so the next greater key is placed
    // beside it without a search through the map.
    map[key] = key;
    EXPECT_LE(map.comparisons, 2) << key;
  }
  map.Find(0);  // the run starts away from the last append
  for (int key = 0; key < 2000; ++key) {
    map.comparisons = 0;
    EXPECT_EQ(map.Find(key), static_cast<uint32_t>(key));
    EXPECT_LE(map.comparisons, 2) << key;
  }
  for (int key = 1999; key >= 0; --key) {
    map.comparisons = 0;
    EXPECT_EQ(map.Find(key, 2), static_cast<uint32_t>(key));
    EXPECT_LE(map.comparisons, 2) << key;
  }

  // An absent key beside the cursor is placed without a bisection either.
  CountingMap tens;
  for (int key = 0; key < 1000; key += 10) tens[key] = key;
  // Keys are multiples of 10, so key 510 has index 51: it is the answer to 505 upwards and to 515
  // downwards. The row in mode 3 has to stay last, because inserting 495 at 50 shifts the nodes
  // behind it.
  const FindCase beside[] = {{505, 1, 51}, {515, 2, 51}, {525, 4, 53}, {495, 3, 50}};
  for (const FindCase& c : beside) {
    tens.Find(c.key - 5);
    tens.comparisons = 0;
    EXPECT_EQ(tens.Find(c.key, c.mode), c.expected) << c.key;
    EXPECT_LE(tens.comparisons, 2) << c.key;
  }
}

// ChangeKey refuses an absent old key and a new key already in the map, even when both are the
// same. Otherwise the node moves to its sorted place: 30 changed to 15 lands between 10 and 20.
TEST(FSortedMap, ChangeKeyMovesTheNodeButNotItsValue) {
  const struct {
    int oldKey;
    int newKey;
    bool changed;
    std::vector<int> keys;
  } cases[] = {
      {10, 40, true, {20, 30, 40}},
      {10, 5, true, {5, 20, 30}},
      {10, 20, false, {10, 20, 30}},
      {10, 10, false, {10, 20, 30}},
      {15, 40, false, {10, 20, 30}},
      {30, 15, true, {10, 15, 20}},
      {20, 25, true, {10, 25, 30}},
  };
  for (const auto& c : cases) {
    FSortedMap<int, int> map = TensToThirty();
    const int* value = map.LookupValue(c.oldKey);
    EXPECT_EQ(map.ChangeKey(c.oldKey, c.newKey), c.changed) << c.oldKey << " to " << c.newKey;
    EXPECT_EQ(Keys(map), c.keys) << c.oldKey << " to " << c.newKey;
    // Where the old key is absent, value is null and must not be dereferenced, so these checks
    // belong to successful changes.
    if (c.changed) {
      EXPECT_EQ(map.LookupValue(c.newKey), value);
      EXPECT_EQ(*value, c.oldKey * 100);
      EXPECT_EQ(map.Find(c.oldKey), kNone);
    }
  }
}

TEST(FSortedMap, ValuesKeepTheirAddressWhileOtherNodesComeAndGo) {
  FDictionnary<Chaine> map;
  map["m"] = "middle";
  Chaine* middle = &map["m"];
  // The letters before m push its node along and the array grows, yet the value stays at its
  // address. The pass for m itself assigns through that same address, hence the final text "m".
  for (char c = 'a'; c <= 'z'; ++c) map[Chaine(&c, 1)] = Chaine(&c, 1);
  EXPECT_EQ(&map["m"], middle);
  map.RemoveAt(0);
  map.RemoveAt(map.Lookup("b"));
  EXPECT_EQ(map.LookupValue("m"), middle);
  EXPECT_EQ(*middle, "m");
}

TEST(FSortedMap, LookUpThroughAConstantMapInsertsNothing) {
  const FSortedMap<int, int> map = TensToThirty();
  EXPECT_EQ(map.Lookup(20), 1u);
  EXPECT_EQ(map.Lookup(25), kNone);
  ASSERT_NE(map.LookupValue(30), nullptr);
  EXPECT_EQ(*map.LookupValue(30), 3000);
  EXPECT_EQ(map.LookupValue(31), nullptr);
  EXPECT_EQ(map.GetSize(), 3u);
}

TEST(FSortedMap, CopiesAreIndependent) {
  FDictionnary<Chaine> original;
  original["one"] = "1";
  original["two"] = "2";
  FDictionnary<Chaine> copy(original);
  // The copy starts with no cursor, although the insertions have just used the original's.
  EXPECT_EQ(copy.GetCursor(), -1);
  copy["three"] = "3";
  copy["one"] = "uno";
  EXPECT_EQ(original.GetSize(), 2u);
  EXPECT_EQ(*original.LookupValue("one"), "1");
  original = copy;
  EXPECT_EQ(original.GetCursor(), -1);
  EXPECT_EQ(Keys(original), (std::vector<Chaine>{"one", "three", "two"}));
}

TEST(SortedKeyOrder, NumbersOrderByValueAsTheirTypeIs) {
  FSortedMap<int16_t, int> shorts;
  for (int16_t key : {int16_t{1}, int16_t{-1}, int16_t{-32768}, int16_t{32767}}) shorts[key] = 0;
  EXPECT_EQ(Keys(shorts), (std::vector<int16_t>{-32768, -1, 1, 32767}));

  FSortedMap<int32_t, int> ints;
  // INT32_MIN minus 5 does not fit in 32 bits, so an order taken from the difference of two keys
  // would fail on these values.
  for (int32_t key : {5, INT32_MIN, -5, INT32_MAX}) ints[key] = 0;
  EXPECT_EQ(Keys(ints), (std::vector<int32_t>{INT32_MIN, -5, 5, INT32_MAX}));

  FSortedMap<uint32_t, bool> identifiers;
  for (uint32_t key : {0x80000000u, 1u, 0xFFFFFFFFu, 0u}) identifiers[key] = true;
  EXPECT_EQ(Keys(identifiers), (std::vector<uint32_t>{0u, 1u, 0x80000000u, 0xFFFFFFFFu}));
}

// A key type of its own: a 64-bit count ordered as unsigned, as a timestamp key is.
struct Tick {
  int64_t count;
  friend bool operator==(const Tick& a, const Tick& b) { return a.count == b.count; }
};

}  // namespace

// A specialization cannot be declared inside the unnamed namespace, so that is closed here and
// reopened below. It has to come before the first FSortedMap with a Tick key, which would
// otherwise use the general order.
template <>
struct SortedKeyOrder<Tick> {
  static int Compare(const Tick& a, const Tick& b) {
    const auto x = static_cast<uint64_t>(a.count);
    const auto y = static_cast<uint64_t>(b.count);
    return x < y ? -1 : x > y ? 1 : 0;
  }
};

namespace {

TEST(SortedKeyOrder, AKeyTypeSuppliesItsOwnOrder) {
  FSortedMap<Tick, int> map;
  map[Tick{-1}] = 3;  // all bits set: the greatest as unsigned
  map[Tick{5}] = 2;
  map[Tick{0}] = 1;
  ASSERT_EQ(map.GetSize(), 3u);
  EXPECT_EQ(map.GetValue(0), 1);
  EXPECT_EQ(map.GetValue(1), 2);
  EXPECT_EQ(map.GetValue(2), 3);
}

TEST(SortedKeyOrder, TextsOrderByUnsignedBytesUpToTheTerminator) {
  FSortedMap<Chaine, int> map;
  for (const char* key : {"b", "\xC9t\xC9", "abc", "ab", "z", ""}) map[key] = 0;
  EXPECT_EQ(Keys(map), (std::vector<Chaine>{"", "ab", "abc", "b", "z", "\xC9t\xC9"}));
  // Bytes after an inner zero do not take part.
  map.RemoveAll();
  // The length is given explicitly, or the text would end at the inner zero before it was stored.
  map[Chaine("ab\0x", 4)] = 1;
  EXPECT_EQ(map.Find(Chaine("ab\0y", 4)), 0u);
}

TEST(FDictionnary, OrdersByBytesAndDistinguishesCase) {
  FDictionnary<int> map;
  for (const char* key : {"abc", "ABC", "\xC9T\xC9", "ETE", "abcd"}) map[key] = 1;
  EXPECT_EQ(Keys(map), (std::vector<Chaine>{"ABC", "ETE", "abc", "abcd", "\xC9T\xC9"}));
}

TEST(FDictionnaryNoCase, OneKeyWhatEverTheCaseAccentedCapitalsFirst) {
  FDictionnaryNoCase<int> map;
  map["abc"] = 1;
  map["ABC"] = 2;
  EXPECT_EQ(map.GetSize(), 1u);
  EXPECT_EQ(map.GetKey(0), "abc");
  EXPECT_EQ(map.GetValue(0), 2);

  // The two accented spellings that differ in case share one node, and plain ETE stays another. As
  // a signed byte 0xC9 is -55, below even the terminating zero, which is why abc followed by 0xC9
  // comes before abc alone.
  for (const char* key : {"ETE", "\xC9T\xC9", "\xE9t\xE9", "abc\xC9", "zz"}) map[key] = 0;
  // Upper-case images compared as signed bytes: 0xC9 sorts before every ASCII letter.
  EXPECT_EQ(Keys(map), (std::vector<Chaine>{"\xC9T\xC9", "abc\xC9", "abc", "ETE", "zz"}));
  EXPECT_EQ(map.Lookup("\xE9T\xE9"), 0u);
}

TEST(FAssociative, FindsByEqualityInInsertionOrder) {
  FAssociative<int, Chaine> map;
  map[30] = "c";
  map[10] = "a";
  map[20] = "b";
  EXPECT_EQ(Keys(map), (std::vector<int>{30, 10, 20}));
  // Without an order there are no neighbours: modes 1 and 2 find a present key and answer None for
  // 25. Mode 4 answers the last index for an absent key, 3 nodes giving 2.
  const FindCase cases[] = {
      {10, 0, 1}, {20, 1, 2}, {30, 2, 0}, {25, 0, kNone}, {25, 1, kNone},
      {25, 2, kNone}, {25, 4, 2}, {25, 9, kNone},
  };
  for (const FindCase& c : cases) {
    EXPECT_EQ(map.Find(c.key, c.mode), c.expected) << c.key << " mode " << c.mode;
  }
  EXPECT_EQ(map.Find(25, 3), 3u);
  EXPECT_EQ(Keys(map), (std::vector<int>{30, 10, 20, 25}));
  EXPECT_TRUE(map.GetValue(3).IsEmpty());
  EXPECT_EQ(map.Compare(4, 4), 0);
  // Compare tells equal from different and nothing more: the result is 1 in both directions, so it
  // cannot be used for sorting.
  EXPECT_EQ(map.Compare(4, 3), 1);
  EXPECT_EQ(map.Compare(3, 4), 1);

  FAssociative<int, Chaine> empty;
  EXPECT_EQ(empty.Find(1, 4), kNone);  // count - 1 of no node
  EXPECT_EQ(empty.GetCursor(), -1);
}

TEST(FAssociative, ChangeKeyKeepsThePlace) {
  FAssociative<int, Chaine> map;
  map[3] = "c";
  map[1] = "a";
  EXPECT_TRUE(map.ChangeKey(3, 9));
  EXPECT_FALSE(map.ChangeKey(9, 1));
  EXPECT_FALSE(map.ChangeKey(3, 4));
  EXPECT_EQ(Keys(map), (std::vector<int>{9, 1}));
  EXPECT_EQ(map.GetValue(0), "c");
}

TEST(FAssociativeNode, ValueThenKeyNaturallyAligned) {
  using Small = FAssociativeNode<uint32_t, bool>;
  EXPECT_EQ(offsetof(Small, value), 0u);
  // The one-byte bool comes first, so padding has to follow it to bring the four-byte key to an
  // aligned offset.
  EXPECT_EQ(offsetof(Small, key) % alignof(uint32_t), 0u);
  EXPECT_GT(offsetof(Small, key), 0u);
  using Text = FAssociativeNode<Chaine, int16_t>;
  EXPECT_EQ(offsetof(Text, value), 0u);
  EXPECT_EQ(offsetof(Text, key) % alignof(Chaine), 0u);

  FSortedMap<uint32_t, bool> set;
  for (uint32_t key = 0; key < 50; ++key) set[key * 7] = true;
  // Looks at real addresses too: the offset within a node is not enough if the array or the
  // distance between nodes is misaligned.
  for (const auto& node : set.Nodes()) {
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&node.key) % alignof(uint32_t), 0u);
  }
}

}  // namespace

#include <zfield/foundation/shared_handle.h>
#include <zfield/foundation/zflag.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct Base {
  virtual ~Base() = default;
  virtual int Kind() const { return 0; }
};

// Deleted through Base: counts its destructions.
struct Derived : Base {
  explicit Derived(int* deaths) : deaths(deaths) {}
  ~Derived() override { ++*deaths; }
  int Kind() const override { return 1; }
  int* deaths;
};

TEST(SharedHandle, CopiesShareOneObjectAndTheLastDeletesIt) {
  int deaths = 0;
  {
    SharedHandle<Base> first(new Derived(&deaths));
    EXPECT_EQ(first.ReferenceCount(), 1u);
    {
      SharedHandle<Base> second(first);
      SharedHandle<Base> third;
      third = second;
      EXPECT_EQ(first.ReferenceCount(), 3u);
      EXPECT_EQ(third.Get(), first.Get());
      EXPECT_EQ(third->Kind(), 1);
      EXPECT_EQ((*second).Kind(), 1);
    }
    EXPECT_EQ(first.ReferenceCount(), 1u);
    EXPECT_EQ(deaths, 0);
  }
  EXPECT_EQ(deaths, 1);
}

TEST(SharedHandle, AssignmentReleasesTheOldObject) {
  int oldDeaths = 0;
  int newDeaths = 0;
  SharedHandle<Base> handle(new Derived(&oldDeaths));
  const SharedHandle<Base> other(new Derived(&newDeaths));
  handle = other;
  EXPECT_EQ(oldDeaths, 1);
  EXPECT_EQ(other.ReferenceCount(), 2u);
  const SharedHandle<Base>& same = handle;
  handle = same;
  EXPECT_EQ(other.ReferenceCount(), 2u);
  handle.Reset();
  EXPECT_EQ(other.ReferenceCount(), 1u);
  EXPECT_EQ(newDeaths, 0);
}

TEST(SharedHandle, EmptyHandles) {
  SharedHandle<Base> empty;
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_FALSE(empty);
  EXPECT_EQ(empty.Get(), nullptr);
  EXPECT_EQ(empty.ReferenceCount(), 0u);
  SharedHandle<Base> fromNull(nullptr);
  EXPECT_TRUE(fromNull.IsEmpty());
  SharedHandle<Base> copy(empty);
  EXPECT_EQ(copy.ReferenceCount(), 0u);

  int deaths = 0;
  SharedHandle<Base> full(new Derived(&deaths));
  full = empty;
  EXPECT_EQ(deaths, 1);
  EXPECT_TRUE(full.IsEmpty());
  full.Reset(new Derived(&deaths));
  SharedHandle<Base> moved(static_cast<SharedHandle<Base>&&>(full));
  EXPECT_TRUE(full.IsEmpty());
  EXPECT_EQ(moved.ReferenceCount(), 1u);
}

enum class Field : uint16_t { kReversed = 0x0001, kTwo = 0x0002, kHigh = 0x0100 };

TEST(ZFlag, SetClearAndTestSingleBits) {
  ZFlag<Field, uint16_t> flags;
  EXPECT_EQ(flags.Value(), 0u);
  flags.Set(Field::kReversed);
  flags.Set(Field::kHigh, true);
  EXPECT_EQ(flags.Value(), 0x0101u);
  EXPECT_TRUE(flags.IsSet(Field::kReversed));
  EXPECT_FALSE(flags.IsSet(Field::kTwo));
  flags.Clear(Field::kReversed);
  flags.Set(Field::kHigh, false);
  EXPECT_EQ(flags.Value(), 0u);

  constexpr ZFlag<Field, uint16_t> stored(0x0003);
  static_assert(stored.IsSet(Field::kTwo) && !stored.IsSet(Field::kHigh));
  EXPECT_EQ(sizeof(stored), sizeof(uint16_t));
  EXPECT_EQ(stored, (ZFlag<Field, uint16_t>(3)));
}

}  // namespace

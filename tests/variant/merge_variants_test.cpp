#include <zfield/variant/merge_variants.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(ZMergeVariants, EmptyListAcceptsEveryOperation) {
  ZMergeVariants none;
  EXPECT_EQ(&none.Set(ZVariant(1)), &none);
  EXPECT_EQ(&(none <<= ZVariant(1)), &none);
  EXPECT_EQ(&(none += ZVariant(1)), &none);
  EXPECT_EQ(&(none -= ZVariant(1)), &none);
  EXPECT_EQ(&(none *= ZVariant(1)), &none);
  EXPECT_EQ(&(none /= ZVariant(1)), &none);
  EXPECT_EQ(none.Variants().GetSize(), 0u);
}

TEST(ZMergeVariants, SetReachesEachVariantInItsOwnType) {
  int32_t whole = 0;
  double real = 0;
  ZVariant wholeField(ZTypeConvertor{&whole, TYPE_LONG, 4});
  ZVariant realField(ZTypeConvertor{&real, TYPE_DOUBLE, 8});
  ZMergeVariants both;
  both.AddVariant(&wholeField);
  both.AddVariant(&realField);

  both.Set(ZVariant(2.5));
  EXPECT_EQ(whole, 2);
  EXPECT_EQ(real, 2.5);

  both <<= ZVariant("7.25");
  EXPECT_EQ(whole, 7);
  EXPECT_EQ(real, 7.25);
}

TEST(ZMergeVariants, CompoundOperationsApplyOncePerListing) {
  struct Case {
    const char* what;
    ZMergeVariants& (ZMergeVariants::*op)(const ZVariant&);
    int32_t right;
    int32_t expected;  // from 12, listed twice
  };
  const Case cases[] = {
      {"+=", &ZMergeVariants::operator+=, 1, 14},
      {"-=", &ZMergeVariants::operator-=, 5, 2},
      {"*=", &ZMergeVariants::operator*=, 2, 48},
      {"/=", &ZMergeVariants::operator/=, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int32_t record = 12;
    ZVariant field(ZTypeConvertor{&record, TYPE_LONG, 4});
    ZMergeVariants twice;
    twice.AddVariant(&field);
    twice.AddVariant(&field);
    EXPECT_EQ(&(twice.*c.op)(ZVariant(c.right)), &twice);
    EXPECT_EQ(record, c.expected);
  }
}

TEST(ZMergeVariants, RightValueIsReadAfreshForEachVariant) {
  int32_t first = 1;
  int32_t second = 10;
  ZVariant a(ZTypeConvertor{&first, TYPE_LONG, 4});
  ZVariant b(ZTypeConvertor{&second, TYPE_LONG, 4});
  ZMergeVariants list;
  list.AddVariant(&a);
  list.AddVariant(&b);
  list += a;  // a doubles first, then b adds a's new value
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 12);
}

TEST(ZMergeVariants, CopiesListTheSameVariants) {
  int32_t low = 0;
  int32_t high = 0;
  ZVariant lowField(ZTypeConvertor{&low, TYPE_LONG, 4});
  ZVariant highField(ZTypeConvertor{&high, TYPE_LONG, 4});
  ZMergeVariants original;
  original.AddVariant(&lowField);
  original.AddVariant(&highField);

  ZMergeVariants copy(original);
  copy.Set(ZVariant(5));
  EXPECT_EQ(low, 5);
  EXPECT_EQ(high, 5);

  ZMergeVariants assigned;
  assigned.AddVariant(&lowField);
  assigned = original;
  ASSERT_EQ(assigned.Variants().GetSize(), 2u);
  EXPECT_EQ(assigned.Variants()[0], &lowField);
  EXPECT_EQ(assigned.Variants()[1], &highField);
  assigned += ZVariant(1);
  EXPECT_EQ(low, 6);
  EXPECT_EQ(high, 6);

  ZMergeVariants& self = assigned;
  assigned = self;
  EXPECT_EQ(assigned.Variants().GetSize(), 2u);
}

TEST(ZMergeVariants, DestroyingTheListLeavesTheVariants) {
  int32_t record = 3;
  ZVariant field(ZTypeConvertor{&record, TYPE_LONG, 4});
  {
    ZMergeVariants list;
    list.AddVariant(&field);
  }
  EXPECT_TRUE(field.HasHandler());
  field += ZVariant(1);
  EXPECT_EQ(record, 4);
}

}  // namespace

// Variables at work on record bytes: addresses of occurrences, resetting and advancing
// cumulated values.

#include <zfield/ziradiz/dico.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// The environment variable wins over the path compiled in, so the tests can run against a source
// tree that moved after the build.
std::string SamplePath() {
  const char* root = std::getenv("ZFIELD_SOURCE_DIR");
  return std::string(root != nullptr ? root : ZFIELD_SOURCE_DIR) + "/samples/business.json";
}

// Copies bytes because a record offset need not be aligned for T. The size written is that of T,
// not the variable's length, so T must match the storage: int32_t for QUANTITY, int64_t for
// LINE_AMOUNT.
template <class T>
void Put(unsigned char* record, const DVariable* v, T value) {
  std::memcpy(record + v->GetRecordOffset(), &value, sizeof value);
}

template <class T>
T Get(const unsigned char* record, const DVariable* v) {
  T value;
  std::memcpy(&value, record + v->GetRecordOffset(), sizeof value);
  return value;
}

class OrderLineRecord : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    dico_ = DDico::LoadFile(SamplePath(), error);
    // A fatal failure in SetUp skips the test body, so no test runs with lines_ still null.
    ASSERT_NE(dico_, nullptr) << error;
    lines_ = dico_->FindRubric("ORDER_LINE");
  }
  const DVariable* Var(const char* name) const { return lines_->FindVariable(name); }

  std::unique_ptr<DDico> dico_;
  // Borrowed from dico_, and valid as long as that dictionary lives.
  const DRubric* lines_ = nullptr;
  // 98 bytes from the file, then the work area up to 132.
  unsigned char record_[132] = {};
};

TEST_F(OrderLineRecord, FieldAddressesOfRepeatedVariables) {
  const DVariable* address = dico_->FindRubric("CLIENT")->FindVariable("ADDRESS");
  unsigned char client[288] = {};
  std::memcpy(client + 48, "12 rue des Lilas", 16);
  // ADDRESS starts at 48 and repeats three times over 32 bytes, so its occurrences lie at 48, 80
  // and 112. This fills the third and leaves the second blank.
  std::memcpy(client + 48 + 64, "LYON", 4);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(address->GetFieldAdrInMappedRecord(client, i), client + 48 + 32 * i);
  EXPECT_EQ(std::memcmp(address->GetFieldAdrInMappedRecord(client, 2), "LYON", 4), 0);
  const unsigned char* constant = client;
  EXPECT_EQ(address->GetFieldAdrInMappedRecord(constant, 1), client + 80);
  // A null record or a negative occurrence gives null, not an address computed from it.
  EXPECT_EQ(address->GetFieldAdrInMappedRecord(static_cast<unsigned char*>(nullptr), 0), nullptr);
  EXPECT_EQ(address->GetFieldAdrInMappedRecord(client, -1), nullptr);
  // Work-area variables are addressed the same way, past the bytes of the file.
  EXPECT_EQ(Var("RUNNING_AMOUNT")->GetFieldAdrInMappedRecord(record_, 0), record_ + 120);
}

TEST_F(OrderLineRecord, ZeroClearsExactlyTheVariable) {
  // The fill is not zero, so a byte cleared by mistake shows as well as one left uncleared.
  // TOTAL_QUANTITY takes the eight bytes 112 to 119.
  std::memset(record_, 0xAB, sizeof record_);
  Var("TOTAL_QUANTITY")->Zero(record_);
  for (size_t i = 0; i < sizeof record_; ++i) EXPECT_EQ(record_[i], (i >= 112 && i < 120) ? 0 : 0xAB) << i;
  Var("TOTAL_QUANTITY")->Zero(nullptr);  // nothing to do
}

TEST_F(OrderLineRecord, CumulatingTheLinesOfAnOrder) {
  // A report reads three lines into one buffer: the work area keeps the totals between reads.
  struct Line {
    int32_t quantity;
    int64_t amountTicks;  // the computed LINE_AMOUNT, in ten-thousandths
  };
  const Line orderLines[] = {{3, 375000}, {1, 129900}, {12, 60000}};
  // The totals are zeroed once, before the first line. The loop then overwrites QUANTITY and
  // LINE_AMOUNT but leaves the totals to Step.
  for (const char* total : {"TOTAL_QUANTITY", "RUNNING_AMOUNT", "LINE_COUNTER"}) Var(total)->Zero(record_);
  for (const Line& line : orderLines) {
    Put<int32_t>(record_, Var("QUANTITY"), line.quantity);
    Put<int64_t>(record_, Var("LINE_AMOUNT"), line.amountTicks);
    for (const char* total : {"TOTAL_QUANTITY", "RUNNING_AMOUNT", "LINE_COUNTER"}) {
      // Source and target are the same buffer here. TOTAL_QUANTITY gains 3, 1 and 12, which makes
      // 16; RUNNING_AMOUNT gains 375000, 129900 and 60000, which makes 564900; LINE_COUNTER has no
      // source and gains one a line.
      EXPECT_TRUE(Var(total)->Step(record_, record_)) << total;
    }
  }
  EXPECT_EQ(Get<int64_t>(record_, Var("TOTAL_QUANTITY")), 16);
  EXPECT_EQ(Get<int64_t>(record_, Var("RUNNING_AMOUNT")), 564900);
  EXPECT_EQ(Get<int32_t>(record_, Var("LINE_COUNTER")), 3);
  // The source may be read in another buffer than the one advanced.
  unsigned char other[132] = {};
  Put<int32_t>(other, Var("QUANTITY"), 100);
  // The 100 comes from the first buffer and is added to the 16 held in the second. The QUANTITY of
  // 12 still in record_ plays no part.
  EXPECT_TRUE(Var("TOTAL_QUANTITY")->Step(other, record_));
  EXPECT_EQ(Get<int64_t>(record_, Var("TOTAL_QUANTITY")), 116);
  EXPECT_FALSE(Var("TOTAL_QUANTITY")->Step(nullptr, record_));
  EXPECT_TRUE(Var("LINE_COUNTER")->Step(nullptr, record_));  // no source: src is not read
  EXPECT_FALSE(Var("LINE_COUNTER")->Step(record_, nullptr));
}

// One cumulated variable TARGET at offset 0 whose source, when it has one, is SOURCE at 16.
struct StepCase {
  const char* what;
  // Type and length are given apart so that a case can declare a length too short for its type.
  int targetType, targetLength;
  std::vector<unsigned char> target;  // initial bytes
  int sourceType, sourceLength;       // sourceType -1: no source
  std::vector<unsigned char> source;
  bool ok;
  // Where ok is false this equals the initial bytes: a refused step must leave the target as it
  // was.
  std::vector<unsigned char> result;  // the target's bytes afterwards
};

// Gives the value in the machine's own byte order, which is how a record holds it.
template <class T>
std::vector<unsigned char> Bytes(T value) {
  std::vector<unsigned char> bytes(sizeof value);
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

// A fraction is cut from the source before the addition: 7 plus -2.9 gives 5, where cutting the
// sum 4.1 would give 4. Currency counts ten-thousandths, so a step of one adds 10000, and 129999
// read as an integer is 12. A double added to currency is rounded instead: 1.03125 is exact in
// binary and makes 10312.5, a true half, which goes to 10313, and its negative to -10313. A result
// that does not fit the target is refused, not wrapped or clamped.
const StepCase kStepCases[] = {
    {"int8 +1", 13, 1, Bytes<int8_t>(-5), -1, 0, {}, true, Bytes<int8_t>(-4)},
    {"int8 overflow", 13, 1, Bytes<int8_t>(127), -1, 0, {}, false, Bytes<int8_t>(127)},
    {"uint8 overflow", 14, 1, Bytes<uint8_t>(255), -1, 0, {}, false, Bytes<uint8_t>(255)},
    {"int16 + long", 15, 2, Bytes<int16_t>(100), 1, 4, Bytes<int32_t>(-300), true, Bytes<int16_t>(-200)},
    {"uint16 below zero", 16, 2, Bytes<uint16_t>(10), 15, 2, Bytes<int16_t>(-11), false, Bytes<uint16_t>(10)},
    {"uint32 to its top", 18, 4, Bytes<uint32_t>(4294967294u), -1, 0, {}, true, Bytes<uint32_t>(4294967295u)},
    {"long + double truncates", 1, 4, Bytes<int32_t>(7), 2, 8, Bytes<double>(2.9), true, Bytes<int32_t>(9)},
    {"int + negative double", 22, 4, Bytes<int32_t>(7), 2, 8, Bytes<double>(-2.9), true, Bytes<int32_t>(5)},
    {"int64 overflow", 26, 8, Bytes<int64_t>(std::numeric_limits<int64_t>::max()), -1, 0, {}, false,
     Bytes<int64_t>(std::numeric_limits<int64_t>::max())},
    {"int64 + currency truncates", 26, 8, Bytes<int64_t>(1), 29, 8, Bytes<int64_t>(129999), true, Bytes<int64_t>(13)},
    {"uint64 + uint64", 27, 8, Bytes<uint64_t>(18446744073709551614ull), 27, 8, Bytes<uint64_t>(1), true,
     Bytes<uint64_t>(18446744073709551615ull)},
    {"double + currency", 2, 8, Bytes<double>(1.5), 29, 8, Bytes<int64_t>(22500), true, Bytes<double>(3.75)},
    {"double +1", 2, 8, Bytes<double>(-0.25), -1, 0, {}, true, Bytes<double>(0.75)},
    {"double not finite", 2, 8, Bytes<double>(std::nan("")), -1, 0, {}, false, Bytes<double>(std::nan(""))},
    {"float + int", 23, 4, Bytes<float>(0.5f), 22, 4, Bytes<int32_t>(2), true, Bytes<float>(2.5f)},
    {"float overflow", 23, 4, Bytes<float>(std::numeric_limits<float>::max()), 2, 8, Bytes<double>(1e38), false,
     Bytes<float>(std::numeric_limits<float>::max())},
    {"currency +1", 29, 8, Bytes<int64_t>(10000), -1, 0, {}, true, Bytes<int64_t>(20000)},
    {"currency + int8", 29, 8, Bytes<int64_t>(10000), 13, 1, Bytes<int8_t>(-3), true, Bytes<int64_t>(-20000)},
    {"currency + double, half away from zero", 29, 8, Bytes<int64_t>(0), 2, 8, Bytes<double>(1.03125), true,
     Bytes<int64_t>(10313)},
    {"currency + negative half", 29, 8, Bytes<int64_t>(0), 2, 8, Bytes<double>(-1.03125), true, Bytes<int64_t>(-10313)},
    {"currency overflow", 29, 8, Bytes<int64_t>(std::numeric_limits<int64_t>::max() - 5), 29, 8, Bytes<int64_t>(10),
     false, Bytes<int64_t>(std::numeric_limits<int64_t>::max() - 5)},
    {"currency + huge integer", 29, 8, Bytes<int64_t>(0), 26, 8, Bytes<int64_t>(1000000000000000000), false,
     Bytes<int64_t>(0)},
    {"decimal is not stepped", 12, 4, Bytes<int32_t>(5), -1, 0, {}, false, Bytes<int32_t>(5)},
    {"text is not stepped", 0, 4, {'1', '2', '3', 0}, -1, 0, {}, false, {'1', '2', '3', 0}},
    {"date is not stepped", 4, 4, Bytes<int32_t>(100), -1, 0, {}, false, Bytes<int32_t>(100)},
    {"text source", 1, 4, Bytes<int32_t>(5), 0, 4, {'7', 0, 0, 0}, false, Bytes<int32_t>(5)},
    {"shorter than its type", 1, 2, {5, 0}, -1, 0, {}, false, {5, 0}},
    {"source shorter than its type", 1, 4, Bytes<int32_t>(5), 26, 4, Bytes<int32_t>(1), false, Bytes<int32_t>(5)},
};

class DicoStep : public testing::TestWithParam<StepCase> {};

TEST_P(DicoStep, AddsTheSourceOrOne) {
  const StepCase& c = GetParam();
  std::string json = R"({ "format": "ziradiz/1", "tables": [ { "name": "T", "variables": [ )"
                     R"({ "name": "TARGET", "type": )" +
                     std::to_string(c.targetType) + R"(, "length": )" + std::to_string(c.targetLength) +
                     R"(, "offset": 0, "stored": false, "calcKind": 4)";
  // This text closes TARGET and opens SOURCE, so the single closing text below fits with or
  // without a source.
  if (c.sourceType >= 0) {
    json += R"(, "source": "SOURCE" }, { "name": "SOURCE", "type": )" + std::to_string(c.sourceType) +
            R"(, "length": )" + std::to_string(c.sourceLength) + R"(, "offset": 16)";
  }
  json += " } ] } ] }";
  std::string error;
  const auto dico = DDico::LoadText(json, error);
  ASSERT_NE(dico, nullptr) << error;
  const DVariable* target = dico->FindRubric("T")->FindVariable("TARGET");
  unsigned char record[32] = {};
  std::memcpy(record, c.target.data(), c.target.size());
  // An empty vector may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!c.source.empty()) std::memcpy(record + 16, c.source.data(), c.source.size());
  EXPECT_EQ(target->Step(record, record), c.ok);
  // Compares bytes and not values, since a NaN is not equal to itself but its bytes are.
  EXPECT_EQ(std::vector<unsigned char>(record, record + c.result.size()), c.result);
  // Step must leave its source alone, whether it succeeds or is refused.
  EXPECT_EQ(std::vector<unsigned char>(record + 16, record + 16 + c.source.size()), c.source);
}

INSTANTIATE_TEST_SUITE_P(Types, DicoStep, testing::ValuesIn(kStepCases), [](const auto& info) {
  std::string name = info.param.what;
  for (char& ch : name) {
    // Test names may hold letters, digits and underscores, so "int8 +1" becomes int8__1. Two cases
    // must not come out the same. The cast is needed because isalnum is undefined for a negative
    // char.
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
});

}  // namespace

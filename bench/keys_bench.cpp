// Keys over 100 000 generated records of the sample's ORDERS table, each beside a hand-written
// program doing the same byte work with memcpy and memcmp:
//   KeyImage_ZFieldKey / KeyImage_Memcpy     a two-segment key per record (the first 4 bytes of
//                                            REFERENCE, extracted; ORDER_DATE, descending),
//                                            computed and exported as its 8-byte image
//   InRange_ZFieldKeyRange / InRange_Memcmp  whether that key lies in a range (year "2024",
//                                            dates from 1 March to 30 September inclusive)
//   Snapshot_ZExtract / Snapshot_Memcpy      each record snapshotted and compared with the
//                                            snapshot of the record before it
// Each record is first read into the bound record buffer (a memcpy on both sides), as a file
// manager would. Compare each pair's items_per_second; the counters of a pair (keys in range,
// snapshots equal to the one before) agree when both sides do the same work.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <zfield/dictionary/key_desc.h>
#include <zfield/dictionary/segment_desc.h>
#include <zfield/records/extract.h>
#include <zfield/records/field_key.h>
#include <zfield/records/field_key_range.h>
#include <zfield/records/field_set.h>
#include <zfield/values/date.h>
#include <zfield/variant/zvariant.h>
#include <zfield/ziradiz/dico.h>

namespace {

constexpr std::size_t kRecords = 100'000;
constexpr std::size_t kLength = 122;  // ORDERS on file
// Where the key's bytes lie in an ORDERS record.
constexpr std::size_t kReference = 12;
constexpr std::size_t kOrderDate = 23;

std::string SamplePath() {
  const char* root = std::getenv("ZFIELD_SOURCE_DIR");
  return std::string(root != nullptr ? root : ZFIELD_SOURCE_DIR) + "/samples/business.json";
}

// The sample dictionary, kRecords generated ORDERS records back to back, and the key: the first
// segment of key 2 (=EXTRACT(REFERENCE,0,4)) then the second of key 1 (ORDER_DATE, descending).
struct Sample {
  std::unique_ptr<DDico> dico;
  const DDicoBase* table = nullptr;
  std::vector<unsigned char> records;
  PTableau<ZSegmentDesc> key;

  Sample() {
    std::string error;
    dico = DDico::LoadFile(SamplePath(), error);
    if (dico == nullptr) std::abort();
    table = dico->FindRubric("ORDERS");
    const auto* orders = dynamic_cast<const DRubricTable*>(table);
    if (orders == nullptr) std::abort();
    const ZKeyDesc byYear(orders->FindKey(2));
    const ZKeyDesc byClientDate(orders->FindKey(1));
    key.Add(byYear.segments[0]);
    key.Add(byClientDate.segments[1]);

    std::mt19937 random(17);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> year(2021, 2026);
    std::uniform_int_distribution<int> month(1, 12);
    std::uniform_int_distribution<int> day(1, 28);
    records.resize(kRecords * kLength);
    for (std::size_t i = 0; i < kRecords; ++i) {
      unsigned char* r = records.data() + i * kLength;
      for (std::size_t k = 0; k < kLength; ++k) r[k] = static_cast<unsigned char>(byte(random));
      const int32_t number = static_cast<int32_t>(i + 1);
      std::memcpy(r, &number, 4);
      char text[16];
      std::snprintf(text, sizeof text, "C%07d", static_cast<int>(i % 5000));
      std::memcpy(r + 4, text, 8);
      r[11] = 0;
      std::snprintf(text, sizeof text, "%04d-%06d", year(random), static_cast<int>(i));
      std::memcpy(r + kReference, text, 11);
      const sDate date{static_cast<uint8_t>(day(random)), static_cast<uint8_t>(month(random)),
                       static_cast<uint16_t>(2024)};
      std::memcpy(r + kOrderDate, &date, 4);
      const double weight = static_cast<double>(byte(random)) / 8;  // a number, never a NaN
      std::memcpy(r + 41, &weight, 8);
      r[58 + 59] = 0;  // COMMENT is zero-terminated
      // Runs of equal records, so that snapshots compare equal as well as unequal.
      if (i % 4 == 1) std::memcpy(r, r - kLength, kLength);
    }
  }
  const unsigned char* Record(std::size_t i) const { return records.data() + (i % kRecords) * kLength; }
};

const Sample& TheSample() {
  static const Sample sample;
  return sample;
}

// A record buffer bound to the ORDERS table.
struct BoundRecord {
  unsigned char buffer[kLength + 16] = {};
  ZFieldSet set;
  explicit BoundRecord(const Sample& sample) {
    if (!set.Attach(sample.table, buffer, 0, 0, false)) std::abort();
  }
  void Read(const unsigned char* record) { std::memcpy(buffer, record, kLength); }
};

// ---------------------------------------------------------------------------------------------
// A key image per record.

void BM_KeyImage_ZFieldKey(benchmark::State& state) {
  const Sample& sample = TheSample();
  BoundRecord record(sample);
  ZFieldKey key;
  if (!static_cast<ZSegmentSet&>(key).Attach(sample.key, record.set)) std::abort();
  unsigned char image[8];
  std::size_t i = 0;
  for (auto _ : state) {
    record.Read(sample.Record(i++));
    key.FromSet(record.set);
    key.Export(image, sizeof image);
    benchmark::DoNotOptimize(image);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_KeyImage_ZFieldKey);

void BM_KeyImage_Memcpy(benchmark::State& state) {
  const Sample& sample = TheSample();
  unsigned char buffer[kLength + 16] = {};
  unsigned char image[8];
  std::size_t i = 0;
  for (auto _ : state) {
    std::memcpy(buffer, sample.Record(i++), kLength);
    benchmark::DoNotOptimize(buffer);
    std::memcpy(image, buffer + kReference, 4);
    std::memcpy(image + 4, buffer + kOrderDate, 4);
    benchmark::DoNotOptimize(image);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_KeyImage_Memcpy);

// ---------------------------------------------------------------------------------------------
// The range test per record.

void BM_InRange_ZFieldKeyRange(benchmark::State& state) {
  const Sample& sample = TheSample();
  BoundRecord record(sample);
  ZFieldKey key;
  if (!static_cast<ZSegmentSet&>(key).Attach(sample.key, record.set)) std::abort();
  ZFieldKeyRange range(key);
  range.Min()[0].Set(ZVariant("2024"));
  range.Max()[0].Set(ZVariant("2024"));
  range.Min()[1].Set(ZVariant(sDate{1, 3, 2024}));
  range.Max()[1].Set(ZVariant(sDate{30, 9, 2024}));
  int64_t in = 0;
  std::size_t i = 0;
  for (auto _ : state) {
    record.Read(sample.Record(i++));
    in += range.IsKeyInRange(record.set) ? 1 : 0;
  }
  benchmark::DoNotOptimize(in);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  state.counters["in_range"] = static_cast<double>(in) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_InRange_ZFieldKeyRange);

// The key compared as the range compares it: the year's bytes, then the date as a number.
int CompareKey(const unsigned char* year, int32_t date, const char* otherYear, int32_t otherDate) {
  const int order = std::memcmp(year, otherYear, 4);
  if (order != 0) return order;
  return date < otherDate ? -1 : date > otherDate ? 1 : 0;
}

void BM_InRange_Memcmp(benchmark::State& state) {
  const Sample& sample = TheSample();
  unsigned char buffer[kLength + 16] = {};
  const sDate low{1, 3, 2024};
  const sDate high{30, 9, 2024};
  int32_t lowDate;
  int32_t highDate;
  std::memcpy(&lowDate, &low, 4);
  std::memcpy(&highDate, &high, 4);
  int64_t in = 0;
  std::size_t i = 0;
  for (auto _ : state) {
    std::memcpy(buffer, sample.Record(i++), kLength);
    benchmark::DoNotOptimize(buffer);
    unsigned char key[8];
    std::memcpy(key, buffer + kReference, 4);
    std::memcpy(key + 4, buffer + kOrderDate, 4);
    int32_t date;
    std::memcpy(&date, key + 4, 4);
    in += CompareKey(key, date, "2024", lowDate) >= 0 && CompareKey(key, date, "2024", highDate) <= 0;
  }
  benchmark::DoNotOptimize(in);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  state.counters["in_range"] = static_cast<double>(in) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_InRange_Memcmp);

// ---------------------------------------------------------------------------------------------
// Snapshots of records, each compared with the one before.

void BM_Snapshot_ZExtract(benchmark::State& state) {
  const Sample& sample = TheSample();
  BoundRecord record(sample);
  ZExtract snapshots[2];
  record.Read(sample.Record(0));
  snapshots[0] = record.set;
  snapshots[1] = record.set;
  int64_t equal = 0;
  std::size_t i = 1;
  for (auto _ : state) {
    record.Read(sample.Record(i));
    ZExtract& current = snapshots[i & 1];
    current = record.set;
    equal += current == snapshots[(i + 1) & 1] ? 1 : 0;
    ++i;
  }
  benchmark::DoNotOptimize(equal);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  state.counters["equal"] = static_cast<double>(equal) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Snapshot_ZExtract);

void BM_Snapshot_Memcpy(benchmark::State& state) {
  const Sample& sample = TheSample();
  unsigned char buffer[kLength + 16] = {};
  std::vector<unsigned char> snapshots(2 * kLength);
  std::memcpy(snapshots.data(), sample.Record(0), kLength);
  std::memcpy(snapshots.data() + kLength, sample.Record(0), kLength);
  int64_t equal = 0;
  std::size_t i = 1;
  for (auto _ : state) {
    std::memcpy(buffer, sample.Record(i), kLength);
    benchmark::DoNotOptimize(buffer);
    unsigned char* current = snapshots.data() + (i & 1) * kLength;
    std::memcpy(current, buffer, kLength);
    equal += std::memcmp(current, snapshots.data() + ((i + 1) & 1) * kLength, kLength) == 0 ? 1 : 0;
    ++i;
  }
  benchmark::DoNotOptimize(equal);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  state.counters["equal"] = static_cast<double>(equal) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Snapshot_Memcpy);

}  // namespace

// PTableau and FSortedMap beside the standard containers a user would otherwise pick.
// Pairs to read side by side: PTableau_* / Vector_* and SortedMap_* / StdMap_*, at the same
// argument (element count).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <vector>

#include <zfield/foundation/chaine.h>
#include <zfield/foundation/fsortedmap.h>
#include <zfield/foundation/ptableau.h>

namespace {

void PTableau_AddAtEnd(benchmark::State& state) {
  const auto n = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    PTableau<int32_t> array;
    for (uint32_t i = 0; i < n; ++i) array.Add(static_cast<int32_t>(i));
    benchmark::DoNotOptimize(&array[n - 1]);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void Vector_PushBack(benchmark::State& state) {
  const auto n = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    std::vector<int32_t> array;
    for (uint32_t i = 0; i < n; ++i) array.push_back(static_cast<int32_t>(i));
    benchmark::DoNotOptimize(array.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void PTableau_InsertAtFront(benchmark::State& state) {
  const auto n = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    PTableau<int32_t> array;
    for (uint32_t i = 0; i < n; ++i) array.InsertAt(0, static_cast<int32_t>(i));
    benchmark::DoNotOptimize(&array[0]);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void Vector_InsertAtFront(benchmark::State& state) {
  const auto n = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    std::vector<int32_t> array;
    for (uint32_t i = 0; i < n; ++i) array.insert(array.begin(), static_cast<int32_t>(i));
    benchmark::DoNotOptimize(array.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// Texts as elements: the array moves 8-byte slot addresses, the vector moves the objects.
void PTableau_InsertTextAtFront(benchmark::State& state) {
  const auto n = static_cast<uint32_t>(state.range(0));
  const Chaine text("a text of some thirty characters.");
  for (auto _ : state) {
    PTableau<Chaine> array;
    for (uint32_t i = 0; i < n; ++i) array.InsertAt(0, text);
    benchmark::DoNotOptimize(&array[0]);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void Vector_InsertTextAtFront(benchmark::State& state) {
  const auto n = static_cast<uint32_t>(state.range(0));
  const Chaine text("a text of some thirty characters.");
  for (auto _ : state) {
    std::vector<Chaine> array;
    for (uint32_t i = 0; i < n; ++i) array.insert(array.begin(), text);
    benchmark::DoNotOptimize(array.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// Look-ups of every key in ascending order, the pattern of a record walk; the sorted map
// starts each look-up at its cursor.
void SortedMap_AscendingLookUps(benchmark::State& state) {
  const auto n = static_cast<uint32_t>(state.range(0));
  FSortedMap<uint32_t, uint32_t> map;
  for (uint32_t key = 0; key < n; ++key) map[key * 3] = key;
  for (auto _ : state) {
    uint64_t sum = 0;
    for (uint32_t key = 0; key < n; ++key) sum += map.GetValue(map.Find(key * 3));
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void StdMap_AscendingLookUps(benchmark::State& state) {
  const auto n = static_cast<uint32_t>(state.range(0));
  std::map<uint32_t, uint32_t> map;
  for (uint32_t key = 0; key < n; ++key) map[key * 3] = key;
  for (auto _ : state) {
    uint64_t sum = 0;
    for (uint32_t key = 0; key < n; ++key) sum += map.find(key * 3)->second;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// Look-ups in a scattered order, where the cursor does not help.
uint32_t Scattered(uint32_t i, uint32_t n) { return static_cast<uint32_t>((uint64_t{i} * 2654435761u) % n); }

void SortedMap_ScatteredLookUps(benchmark::State& state) {
  const auto n = static_cast<uint32_t>(state.range(0));
  FSortedMap<uint32_t, uint32_t> map;
  for (uint32_t key = 0; key < n; ++key) map[key * 3] = key;
  for (auto _ : state) {
    uint64_t sum = 0;
    for (uint32_t i = 0; i < n; ++i) sum += map.GetValue(map.Find(Scattered(i, n) * 3));
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void StdMap_ScatteredLookUps(benchmark::State& state) {
  const auto n = static_cast<uint32_t>(state.range(0));
  std::map<uint32_t, uint32_t> map;
  for (uint32_t key = 0; key < n; ++key) map[key * 3] = key;
  for (auto _ : state) {
    uint64_t sum = 0;
    for (uint32_t i = 0; i < n; ++i) sum += map.find(Scattered(i, n) * 3)->second;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(PTableau_AddAtEnd)->Arg(100)->Arg(10000);
BENCHMARK(Vector_PushBack)->Arg(100)->Arg(10000);
BENCHMARK(PTableau_InsertAtFront)->Arg(100)->Arg(10000);
BENCHMARK(Vector_InsertAtFront)->Arg(100)->Arg(10000);
BENCHMARK(PTableau_InsertTextAtFront)->Arg(100)->Arg(10000);
BENCHMARK(Vector_InsertTextAtFront)->Arg(100)->Arg(10000);
BENCHMARK(SortedMap_AscendingLookUps)->Arg(1000)->Arg(100000);
BENCHMARK(StdMap_AscendingLookUps)->Arg(1000)->Arg(100000);
BENCHMARK(SortedMap_ScatteredLookUps)->Arg(1000)->Arg(100000);
BENCHMARK(StdMap_ScatteredLookUps)->Arg(1000)->Arg(100000);

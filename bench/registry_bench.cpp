// Making handlers through the buffer-handler registry, one thread and eight at once, beside a
// plain new of the same class (the registry's lookup and lock are the difference). Compare
// each CreateHandler line with the New line of the same thread count.

#include <benchmark/benchmark.h>

#include <zfield/types/handler_registry.h>
#include <zfield/types/type_handler.h>

namespace {

// The null handler's own registered entry: a real lookup and creator call.
void BM_CreateHandler_Registered(benchmark::State& state) {
  for (auto _ : state) {
    ZTypeHandler* h = CreateHandler(TYPE_NONE, 0);
    benchmark::DoNotOptimize(h);
    delete h;
  }
  state.SetItemsProcessed(state.iterations());
}

// An unregistered code: the lookup misses and a null handler is made instead.
void BM_CreateHandler_Unregistered(benchmark::State& state) {
  for (auto _ : state) {
    ZTypeHandler* h = CreateHandler(3, 0);
    benchmark::DoNotOptimize(h);
    delete h;
  }
  state.SetItemsProcessed(state.iterations());
}

// Baseline: the same class made directly.
void BM_New(benchmark::State& state) {
  for (auto _ : state) {
    ZTypeHandler* h = new ZTypeHandler(0);
    benchmark::DoNotOptimize(h);
    delete h;
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_CreateHandler_Registered)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_CreateHandler_Unregistered)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_New)->Threads(1)->Threads(8)->UseRealTime();

#include <zfield/types/handler_registry.h>

#include <zfield/foundation/ptableau.h>
#include <zfield/module/module_exit_list.h>
#include <zfield/platform/extension_module.h>
#include <zfield/types/type_catalogue.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Test codes, outside the catalogue; each test registers what it uses and removes it again.
constexpr int16_t kProbeCode = 400;
constexpr int16_t kOtherProbeCode = 401;
constexpr int16_t kThrowingCode = 402;

std::atomic<int> g_lastProbeSize{0};
std::atomic<int> g_probesMade{0};

// A handler reporting a chosen type, and the size its creator was called with.
class Probe : public ZTypeHandler {
 public:
  Probe(uint16_t type, int16_t size) : ZTypeHandler(size), type_(type), size_(size) {}
  uint16_t Type() const override { return type_; }
  int16_t CreationSize() const { return size_; }

 private:
  uint16_t type_;
  int16_t size_;
};

template <int16_t Code>
ZTypeHandler* MakeProbe(int16_t size) {
  g_lastProbeSize = size;
  ++g_probesMade;
  return new Probe(static_cast<uint16_t>(Code), size);
}

ZTypeHandler* Throwing(int16_t size) {
  if (size != 0) throw std::runtime_error("creator failed");
  return new Probe(kThrowingCode, size);  // the registrar's own-type probe
}

std::vector<std::unique_ptr<ZTypeHandler>> Enumerate() {
  PTableau<ZTypeHandler*> out;
  PTableau<ZTypeHandler*>& same = EnumerateHandlers(out);
  EXPECT_EQ(&same, &out);
  std::vector<std::unique_ptr<ZTypeHandler>> handlers;
  for (ZTypeHandler* h : out) handlers.emplace_back(h);
  return handlers;
}

// What the registration table puts in one registry: code -> the Type() its handler reports.
std::map<int, int> TableEntries(ZF::HandlerRegistry registry) {
  static const std::map<int, int> kServedBy = {{TYPE_AUTRE, TYPE_ZSTRING},
                                               {TYPE_UP_AUTRE, TYPE_UP_ZSTRING},
                                               {TYPE_NC_AUTRE, TYPE_NC_ZSTRING}};
  std::map<int, int> entries;
  for (std::size_t i = 0; i < HandlerRegistrationCount; ++i) {
    const HandlerRegistration& row = HandlerRegistrationTable[i];
    if (row.registry != registry || row.creator == nullptr) continue;
    entries[row.code] = row.ownType ? row.code : kServedBy.at(row.code);
  }
  return entries;
}

// Another static, built before main: what it sees of the registries.
struct EarlyUser {
  std::vector<int> enumerated;
  int nullType = 0;
  EarlyUser() {
    PTableau<ZTypeHandler*> out;
    EnumerateHandlers(out);
    for (ZTypeHandler* h : out) {
      enumerated.push_back(static_cast<int16_t>(h->Type()));
      delete h;
    }
    std::unique_ptr<ZTypeHandler> h(CreateHandler(TYPE_NONE, 0));
    nullType = h->Type();
  }
};
EarlyUser g_earlyUser;

TEST(HandlerRegistry, FilledBeforeOtherStaticsUseIt) {
  std::vector<int> now;
  for (const auto& h : Enumerate()) now.push_back(static_cast<int16_t>(h->Type()));
  EXPECT_EQ(g_earlyUser.enumerated, now);
  ASSERT_FALSE(g_earlyUser.enumerated.empty());
  EXPECT_EQ(g_earlyUser.enumerated.front(), TYPE_NONE);  // the null handler's own entry
  EXPECT_EQ(g_earlyUser.nullType, 0xFFFF);
}

TEST(HandlerRegistry, UnregisteredCodesGiveNullHandlers) {
  const int16_t kCodes[] = {3, 8, 11, 17, 30, 31, 38, 127, 1000, -5, -2, 32767, -32768};
  for (int16_t code : kCodes) {
    SCOPED_TRACE(code);
    for (auto create : {&CreateHandler, &CreateValueHandler}) {
      std::unique_ptr<ZTypeHandler> h(create(code, 10));
      ASSERT_NE(h, nullptr);
      EXPECT_EQ(h->Type(), 0xFFFF);
      EXPECT_EQ(h->Size(), 0);
      EXPECT_TRUE(h->IsEmpty());
    }
  }
  // -1 is the null handler's own entry in the buffer registry; the value registry has none.
  std::unique_ptr<ZTypeHandler> null(CreateHandler(TYPE_NONE, 0));
  EXPECT_EQ(null->Type(), 0xFFFF);
  std::unique_ptr<ZTypeHandler> noValue(CreateValueHandler(TYPE_NONE, 0));
  EXPECT_EQ(noValue->Type(), 0xFFFF);
}

TEST(HandlerRegistry, EveryCodeWithoutAValueHandlerGivesANullValueHandler) {
  const std::map<int, int> values = TableEntries(ZF::HandlerRegistry::Value);
  for (const TypeCodeInfo& row : TypeCodeTable) {
    SCOPED_TRACE(row.code);
    std::unique_ptr<ZTypeHandler> h(CreateValueHandler(row.code, -1));
    const auto found = values.find(row.code);
    EXPECT_EQ(h->Type(), found == values.end() ? 0xFFFF : found->second);
  }
}

TEST(HandlerRegistry, RegistrationTableCoversEachRegistryOnce) {
  ASSERT_EQ(HandlerRegistrationCount, 57u);
  std::set<int> buffer;
  std::set<int> value;
  std::vector<int> explicitCodes;
  for (std::size_t i = 0; i < HandlerRegistrationCount; ++i) {
    const HandlerRegistration& row = HandlerRegistrationTable[i];
    auto& codes = row.registry == ZF::HandlerRegistry::Buffer ? buffer : value;
    EXPECT_TRUE(codes.insert(row.code).second) << "registered twice: " << row.code;
    if (!row.ownType) explicitCodes.push_back(row.code);
    EXPECT_NE(FindTypeCode(row.code), nullptr) << row.code;
  }
  // With the null handler, one buffer handler for each of the 45 codes, one value handler for
  // each of the 13.
  buffer.insert(TYPE_NONE);
  EXPECT_EQ(buffer.size(), 45u);
  for (const TypeCodeInfo& row : TypeCodeTable) EXPECT_TRUE(buffer.count(row.code)) << row.code;
  EXPECT_EQ(value, (std::set<int>{1, 2, 4, 5, 18, 19, 21, 24, 25, 28, 29, 33, 34}));
  EXPECT_EQ(explicitCodes, (std::vector<int>{TYPE_AUTRE, TYPE_NC_AUTRE, TYPE_UP_AUTRE}));
}

TEST(HandlerRegistry, FilledRowsMakeTheirCodesHandlers) {
  // Rows are filled as the handler families arrive; each filled row's handler reports its code
  // (9, 137 and 145 the code of the class that serves them) and is registered.
  for (auto registry : {ZF::HandlerRegistry::Buffer, ZF::HandlerRegistry::Value}) {
    for (const auto& [code, type] : TableEntries(registry)) {
      SCOPED_TRACE(code);
      std::unique_ptr<ZTypeHandler> h(registry == ZF::HandlerRegistry::Buffer
                                          ? CreateHandler(static_cast<int16_t>(code), 20)
                                          : CreateValueHandler(static_cast<int16_t>(code), 20));
      EXPECT_EQ(h->Type(), type);
      // Buffer handlers come without a buffer, value handlers with their value.
      EXPECT_EQ(h->GetBuffer() == nullptr, registry == ZF::HandlerRegistry::Buffer);
    }
  }
}

TEST(HandlerRegistry, EnumerationFollowsAscendingCodes) {
  TypeHandlerRegistrar probe(&MakeProbe<kProbeCode>, TypeHandlerRegistrar::kOwnType);
  // Registered under an explicit code, it reports another (as 9 reports 0).
  TypeHandlerRegistrar alias(&MakeProbe<kProbeCode>, kOtherProbeCode);

  std::map<int, int> expected = TableEntries(ZF::HandlerRegistry::Buffer);
  expected[TYPE_NONE] = 0xFFFF;
  expected[kProbeCode] = kProbeCode;
  expected[kOtherProbeCode] = kProbeCode;

  g_lastProbeSize = 0;
  const auto handlers = Enumerate();
  ASSERT_EQ(handlers.size(), expected.size());
  auto row = expected.begin();
  for (const auto& h : handlers) {
    SCOPED_TRACE(row->first);
    EXPECT_EQ(h->Type(), static_cast<uint16_t>(row->second));
    ++row;
  }
  EXPECT_EQ(g_lastProbeSize, -1);  // creators are asked for size -1
}

TEST(HandlerRegistry, RegistrarsAddReplaceAndRemove) {
  {
    TypeHandlerRegistrar own(&MakeProbe<kProbeCode>, TypeHandlerRegistrar::kOwnType);
    EXPECT_EQ(own.code, kProbeCode);  // resolved through the creator's handler
    EXPECT_EQ(own.creator, &MakeProbe<kProbeCode>);
    std::unique_ptr<ZTypeHandler> h(CreateHandler(kProbeCode, 7));
    EXPECT_EQ(h->Type(), kProbeCode);
    EXPECT_EQ(static_cast<Probe&>(*h).CreationSize(), 7);
    std::unique_ptr<ZTypeHandler> notValue(CreateValueHandler(kProbeCode, 7));
    EXPECT_EQ(notValue->Type(), 0xFFFF);
    {
      // A later registration of the code replaces the creator...
      TypeHandlerRegistrar later(&MakeProbe<kOtherProbeCode>, kProbeCode);
      std::unique_ptr<ZTypeHandler> replaced(CreateHandler(kProbeCode, 0));
      EXPECT_EQ(replaced->Type(), kOtherProbeCode);
    }
    // ...and its removal removes the code.
    std::unique_ptr<ZTypeHandler> removed(CreateHandler(kProbeCode, 0));
    EXPECT_EQ(removed->Type(), 0xFFFF);
  }
  {
    TypeHandlerRegistrar value(&MakeProbe<kProbeCode>, kProbeCode, ZF::HandlerRegistry::Value);
    std::unique_ptr<ZTypeHandler> h(CreateValueHandler(kProbeCode, 0));
    EXPECT_EQ(h->Type(), kProbeCode);
    std::unique_ptr<ZTypeHandler> notBuffer(CreateHandler(kProbeCode, 0));
    EXPECT_EQ(notBuffer->Type(), 0xFFFF);
  }
  std::unique_ptr<ZTypeHandler> gone(CreateValueHandler(kProbeCode, 0));
  EXPECT_EQ(gone->Type(), 0xFFFF);
}

TEST(HandlerRegistry, NullCreatorCountsAsAbsent) {
  const std::size_t before = Enumerate().size();
  TypeHandlerRegistrar empty(nullptr, kProbeCode);
  EXPECT_EQ(empty.code, kProbeCode);
  std::unique_ptr<ZTypeHandler> h(CreateHandler(kProbeCode, 0));
  EXPECT_EQ(h->Type(), 0xFFFF);
  EXPECT_EQ(Enumerate().size(), before);
  // Without a creator the own type cannot be known: nothing is registered.
  TypeHandlerRegistrar unresolved(nullptr, TypeHandlerRegistrar::kOwnType);
  EXPECT_EQ(unresolved.code, TypeHandlerRegistrar::kOwnType);
  EXPECT_EQ(Enumerate().size(), before);
}

TEST(HandlerRegistry, FailingCreatorReleasesTheLock) {
  TypeHandlerRegistrar throwing(&Throwing, TypeHandlerRegistrar::kOwnType);
  TypeHandlerRegistrar probe(&MakeProbe<kProbeCode>, kProbeCode);
  EXPECT_THROW(delete CreateHandler(kThrowingCode, 5), std::runtime_error);
  // Another thread still gets in (the lock is recursive, so only another thread shows it).
  int type = 0;
  std::thread other([&type] {
    std::unique_ptr<ZTypeHandler> h(CreateHandler(kProbeCode, 0));
    type = h->Type();
  });
  other.join();
  EXPECT_EQ(type, kProbeCode);
}

TEST(HandlerRegistry, CreateHandlerFromEightThreadsAtOnce) {
  TypeHandlerRegistrar probe(&MakeProbe<kProbeCode>, kProbeCode);
  TypeHandlerRegistrar value(&MakeProbe<kOtherProbeCode>, kOtherProbeCode, ZF::HandlerRegistry::Value);
  constexpr int kThreads = 8;
  constexpr int kRounds = 20000;
  struct Request {
    int16_t code;
    bool value;
    uint16_t type;
  };
  constexpr Request kRequests[] = {
      {kProbeCode, false, kProbeCode}, {kOtherProbeCode, true, kOtherProbeCode},
      {TYPE_NONE, false, 0xFFFF},      {3, false, 0xFFFF},
      {kProbeCode, true, 0xFFFF},
  };
  const int before = g_probesMade;
  std::atomic<int> wrong{0};
  std::atomic<int> probes{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      while (!go) std::this_thread::yield();
      for (int i = 0; i < kRounds; ++i) {
        const Request& r = kRequests[(i + t) % std::size(kRequests)];
        std::unique_ptr<ZTypeHandler> h(r.value ? CreateValueHandler(r.code, 0) : CreateHandler(r.code, 0));
        if (h == nullptr || h->Type() != r.type) ++wrong;
        if (r.type != 0xFFFF) ++probes;
      }
    });
  }
  go = true;
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(g_probesMade - before, probes.load());  // one creator call per probe handler
}

// Unload, run in a child process: the exit list runs in reverse, so what was built after load
// (the catalogue, on first use) goes first, and the registries go with the statics built at
// load; afterwards nothing is rebuilt and every creation gives a null handler.
struct UnloadObservations {
  int failures = 0;
  int* step = nullptr;
  int whenCatalogueGone = -1;
  int whenCatalogueLive = -1;
};

int g_step = 0;

bool CatalogueLive() { return GetTypeDesc(TYPE_LONG)->Categorie() == CAT_INTEGER; }

void ObserveBeforeCatalogue(void* context) {
  // Runs first: everything is still there.
  auto& seen = *static_cast<UnloadObservations*>(context);
  seen.whenCatalogueLive = ++g_step;
  if (!CatalogueLive()) ++seen.failures;
  if (Enumerate().empty()) ++seen.failures;
}

void ObserveAfterCatalogue(void* context) {
  // Runs once the catalogue is gone, before any static of the load.
  auto& seen = *static_cast<UnloadObservations*>(context);
  seen.whenCatalogueGone = ++g_step;
  if (CatalogueLive()) ++seen.failures;
  if (Enumerate().empty()) ++seen.failures;  // the registries are still filled
  if (LibraryInstance() == nullptr) ++seen.failures;
}

int RunUnload() {
  UnloadObservations seen;
  int failures = 0;
  if (LibraryInstance() == nullptr || AfxExtensionLibraryCount(LibraryInstance()) != 1) ++failures;
  ModuleExitList::Add(&ObserveAfterCatalogue, &seen);
  if (!CatalogueLive()) ++failures;  // first use: the catalogue's removal goes on the list now
  ModuleExitList::Add(&ObserveBeforeCatalogue, &seen);

  // What the module's unload does: the extension module first, then the exit list.
  HINSTANCE instance = LibraryInstance();
  StopLibraryExtension();
  if (AfxExtensionLibraryCount(instance) != 0) ++failures;
  ModuleExitList::RunInReverse();

  failures += seen.failures;
  if (seen.whenCatalogueLive != 1 || seen.whenCatalogueGone != 2) ++failures;
  if (ModuleExitList::Count() != 0) ++failures;
  if (LibraryInstance() != nullptr) ++failures;
  // After unload: nothing is rebuilt.
  if (!Enumerate().empty()) ++failures;
  std::unique_ptr<ZTypeHandler> h(CreateHandler(TYPE_NONE, 0));
  std::unique_ptr<ZTypeHandler> v(CreateValueHandler(TYPE_LONG, 0));
  if (h == nullptr || h->Type() != 0xFFFF || v == nullptr || v->Type() != 0xFFFF) ++failures;
  const BdDynTypeDesc* a = GetTypeDesc(TYPE_LONG);
  const BdDynTypeDesc* b = GetTypeDesc(3);
  if (a == nullptr || a != b || a->Categorie() != -1 || a->TypeName() != nullptr) ++failures;
  if (ModuleExitList::Count() != 0) ++failures;
  return failures;
}

TEST(HandlerRegistryDeathTest, UnloadRunsInReverseAndNothingIsUsedAfter) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: only this test has run
  EXPECT_EXIT(_exit(RunUnload()), ::testing::ExitedWithCode(0), "");
}

}  // namespace

// The dictionary's lock: recursive for its holder, exclusive between threads.

#include <zfield/ziradiz/dico.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

std::unique_ptr<DDico> SmallDico() {
  std::string error;
  auto dico = DDico::LoadText(R"({ "format": "ziradiz/1", "tables": [ { "name": "T" } ] })", error);
  EXPECT_NE(dico, nullptr) << error;
  return dico;
}

TEST(DicoHandler, EveryNodeAnswersTheDictionarysHandler) {
  const auto dico = SmallDico();
  DDicoHandler* handler = dico->GetHandler();
  EXPECT_EQ(handler->GetDico(), dico.get());
  // T gives no kind, so the cast relies on such an entry becoming a DRubricTable, the class with a
  // keys root.
  const auto* table = dynamic_cast<const DRubricTable*>(dico->FindRubric("T"));
  EXPECT_EQ(table->GetHandler(), handler);
  EXPECT_EQ(table->GetKeysRoot()->GetHandler(), handler);
  EXPECT_EQ(dico->GetRoot()->GetHandler(), handler);
}

TEST(DicoHandler, LockIsRecursiveAndUnLockRefusesWhatIsNotHeld) {
  const auto dico = SmallDico();
  DDicoHandler* handler = dico->GetHandler();
  EXPECT_FALSE(handler->UnLock(1));
  EXPECT_TRUE(handler->Lock(1));
  EXPECT_TRUE(handler->Lock(1));
  EXPECT_TRUE(handler->IsLockedByCaller());
  // Two Locks need two UnLocks: this one takes the hold from 2 to 1, so the caller still has it.
  EXPECT_TRUE(handler->UnLock(1));
  EXPECT_TRUE(handler->IsLockedByCaller());
  EXPECT_TRUE(handler->UnLock(1));
  EXPECT_FALSE(handler->IsLockedByCaller());
  EXPECT_FALSE(handler->UnLock(1));
}

TEST(DicoHandler, AnotherThreadWaitsForTheLastUnLock) {
  const auto dico = SmallDico();
  DDicoHandler* handler = dico->GetHandler();
  handler->Lock(1);
  // The second hold keeps the other thread waiting after the first UnLock below.
  handler->Lock(1);
  // Written by one thread while the other reads it, hence atomic.
  std::atomic<bool> acquired{false};
  std::thread other([&] {
    EXPECT_FALSE(handler->UnLock(1));  // not its lock
    handler->Lock(1);
    acquired = true;
    // The accelerator index has a lock of its own: lookups work under the walk lock.
    EXPECT_EQ(dico->FindByAccelerator(1), dico->FindRubric("T"));
    handler->UnLock(1);
  });
  // Gives the other thread time to reach Lock. If it is late the flag is still false, so a slow
  // machine cannot fail this check.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(acquired);
  handler->UnLock(1);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(acquired);
  handler->UnLock(1);
  // The join makes the final read certain and keeps dico alive for the thread, which uses it by
  // reference.
  other.join();
  EXPECT_TRUE(acquired);
}

}  // namespace

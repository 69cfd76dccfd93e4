#include <zfield/foundation/block_storage.h>

#include <zfield/module/module.h>
#include <zfield/platform/shared_section.h>
#include <zfield/platform/virtual_memory.h>

#include <pthread.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// ---------------------------------------------------------------------------------------------
// Pool.

// A segment is one region from the virtual-memory layer: this descriptor, then count blocks of
// stride bytes (a 12-byte header and capacity data bytes each).
struct BlockPool::Segment {
  Segment* next;
  char* memory;
  uint32_t capacity;
  uint32_t stride;
  uint32_t count;
};

namespace {

constexpr size_t kSegmentHeaderBytes = 64;

// Capacity of the heap blocks that stand in for pool blocks when no segment can be had: odd,
// and above every pool request.
constexpr uint32_t kFallbackCapacity = BlockPool::kBlockCapacity | 1;

TextBlockHeader* NextFree(TextBlockHeader* block) {
  TextBlockHeader* next;
  std::memcpy(&next, TextOfBlock(block), sizeof next);
  return next;
}

void SetNextFree(TextBlockHeader* block, TextBlockHeader* next) {
  std::memcpy(TextOfBlock(block), &next, sizeof next);
}

TextBlockHeader* HeapBlock(uint32_t capacity) {
  auto* block = static_cast<TextBlockHeader*>(std::malloc(sizeof(TextBlockHeader) + capacity));
  if (block == nullptr) return nullptr;
  block->references = 0;
  block->size = 0;
  block->capacity = capacity;
  return block;
}

}  // namespace

BlockPool* BlockPool::Create() {
  void* memory = VirtualAlloc(sizeof(BlockPool));
  if (memory == nullptr) return nullptr;
  auto* pool = new (memory) BlockPool;
  if (!pool->AppendSegment()) {
    pool->~BlockPool();
    VirtualFree(memory);
    return nullptr;
  }
  return pool;
}

void BlockPool::Destroy(BlockPool* pool) {
  if (pool == nullptr) return;
  {
    LockGuard guard(pool->lock_);
    for (Segment* segment = pool->segments_; segment != nullptr;) {
      Segment* next = segment->next;
      VirtualFree(segment);
      segment = next;
    }
    pool->segments_ = pool->lastSegment_ = nullptr;
    pool->freeHead_ = nullptr;
  }
  pool->~BlockPool();
  VirtualFree(pool);
}

// Builds a segment of blocksPerSegment_ blocks chained in address order, the last linked to
// null, appends it to the segment list and makes its first block the free head. Called with
// the lock held (or before the pool is shared) when the free list is empty.
bool BlockPool::AppendSegment() {
  const uint32_t capacity = blockCapacity_ < 4 ? 4 : (blockCapacity_ + 1) & ~1u;
  const uint32_t stride = capacity + sizeof(TextBlockHeader);
  const uint32_t count = blocksPerSegment_;
  void* region = VirtualAlloc(kSegmentHeaderBytes + size_t{stride} * count);
  if (region == nullptr) return false;
  auto* segment = static_cast<Segment*>(region);
  segment->next = nullptr;
  segment->memory = static_cast<char*>(region) + kSegmentHeaderBytes;
  segment->capacity = capacity;
  segment->stride = stride;
  segment->count = count;
  for (uint32_t i = 0; i < count; ++i) {
    auto* block = reinterpret_cast<TextBlockHeader*>(segment->memory + size_t{stride} * i);
    block->references = 0;
    block->size = 0;
    block->capacity = capacity;
    SetNextFree(block, i + 1 < count ? reinterpret_cast<TextBlockHeader*>(
                                           segment->memory + size_t{stride} * (i + 1))
                                     : nullptr);
  }
  if (lastSegment_ == nullptr) {
    segments_ = segment;
  } else {
    lastSegment_->next = segment;
  }
  lastSegment_ = segment;
  ++segmentCount_;
  freeHead_ = reinterpret_cast<TextBlockHeader*>(segment->memory);
  return true;
}

TextBlockHeader* BlockPool::Allocate(uint32_t n) {
  if (n > blockCapacity_) return HeapBlock(n | 1);
  lock_.Enter();
  TextBlockHeader* block = freeHead_;
  // An empty list means the last segment append was refused; try again, then make do.
  if (block == nullptr && !AppendSegment()) {
    lock_.Leave();
    return HeapBlock(kFallbackCapacity);
  }
  block = freeHead_;
  freeHead_ = NextFree(block);
  ++blocksInUse_;
  if (freeHead_ == nullptr) AppendSegment();
  lock_.Leave();
  return block;
}

void BlockPool::Release(TextBlockHeader* block) {
  if (block == nullptr) return;
  if (block->capacity & 1) {
    std::free(block);
    return;
  }
  lock_.Enter();
  SetNextFree(block, freeHead_);
  freeHead_ = block;
  --blocksInUse_;
  lock_.Leave();
}

BlockPoolStatistics BlockPool::Statistics() {
  LockGuard guard(lock_);
  BlockPoolStatistics statistics{};
  statistics.blockCapacity = blockCapacity_;
  statistics.blocksPerSegment = blocksPerSegment_;
  statistics.segments = segmentCount_;
  statistics.freeHead = freeHead_;
  for (TextBlockHeader* block = freeHead_; block != nullptr; block = NextFree(block)) {
    ++statistics.freeBlocks;
  }
  statistics.blocksInUse = blocksInUse_;
  return statistics;
}

bool BlockPool::IsIdle() {
  LockGuard guard(lock_);
  return blocksInUse_ == 0;
}

// ---------------------------------------------------------------------------------------------
// Module attach and detach.

namespace {

// Who made a section. A process id alone is not enough: a crashed process leaves its section
// behind, and a later process may get the same id. The start time (clock ticks after boot) and
// the sixteen random bytes the kernel gives every new program tell them apart.
struct ProcessIdentity {
  int32_t processId;
  uint32_t reserved;
  uint64_t startTicks;
  unsigned char random[16];

  bool operator==(const ProcessIdentity& other) const {
    return processId == other.processId && startTicks == other.startTicks &&
           std::memcmp(random, other.random, sizeof random) == 0;
  }
};

uint64_t ProcessStartTicks() {
  FILE* file = std::fopen("/proc/self/stat", "re");
  if (file == nullptr) return 0;
  char line[1024];
  const size_t read = std::fread(line, 1, sizeof line - 1, file);
  std::fclose(file);
  line[read] = '\0';
  // The command name, in parentheses, may hold anything; the start time is the twentieth
  // field after it.
  const char* field = std::strrchr(line, ')');
  if (field == nullptr) return 0;
  for (int skipped = 0; skipped < 20; ++skipped) {
    field = std::strchr(field + 1, ' ');
    if (field == nullptr) return 0;
  }
  return std::strtoull(field + 1, nullptr, 10);
}

ProcessIdentity CurrentProcessIdentity() {
  ProcessIdentity identity{};
  identity.processId = static_cast<int32_t>(getpid());
  identity.startTicks = ProcessStartTicks();
  if (const auto* random = reinterpret_cast<const unsigned char*>(getauxval(AT_RANDOM))) {
    std::memcpy(identity.random, random, sizeof identity.random);
  }
  return identity;
}

// Content of the section. The Windows section holds a critical section, the pool's address and
// the module count; here the lock is a process-shared mutex and the creator's identity follows,
// so that a section left behind by a dead process is recognised. `magic` is written last, once
// the rest is valid.
struct Rendezvous {
  uint32_t magic;
  uint32_t layout;
  pthread_mutex_t lock;
  BlockPool* pool;
  uint32_t modules;
  uint32_t reserved;
  ProcessIdentity creator;
};

constexpr uint32_t kRendezvousMagic = 0x32565342;  // "BSV2"
constexpr uint32_t kRendezvousLayout = sizeof(Rendezvous);

// The module's own state: each module carrying this code has one.
struct ModuleState {
  BlockPool* livePool;      // allocations; null before attach, after detach, or with no pool
  BlockPool* releasePool;   // releases; stays after detach while the pool may still be mapped
  SharedSection* section;   // null unless attached to the shared pool
  int32_t attachedProcess;  // the process that attached; a forked child must not detach
  bool attachAttempted;
  bool attached;
  bool shared;
};

constinit ModuleState g_module{};

bool InitialiseSectionLock(pthread_mutex_t* lock) {
  pthread_mutexattr_t attributes;
  if (pthread_mutexattr_init(&attributes) != 0) return false;
  pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
  const bool done = pthread_mutex_init(lock, &attributes) == 0;
  pthread_mutexattr_destroy(&attributes);
  return done;
}

// Joins or builds the shared pool; false when the section cannot be had.
bool AttachShared() {
  char name[64];
  BlockStorage::SectionName(static_cast<int>(getpid()), name);
  const ProcessIdentity self = CurrentProcessIdentity();
  auto* section = new SharedSection;
  // Each round either attaches, gives up, or removes one stale section and tries again.
  for (int round = 0; round < 4; ++round) {
    const SharedSection::Opened opened = section->OpenOrCreate(name, sizeof(Rendezvous));
    if (opened == SharedSection::Opened::Failed) break;
    auto* rendezvous = static_cast<Rendezvous*>(section->View());
    if (opened == SharedSection::Opened::Existing &&
        (rendezvous->magic != kRendezvousMagic || rendezvous->layout != kRendezvousLayout ||
         !(rendezvous->creator == self))) {
      section->Remove();  // left by an earlier process with our id, or not ours at all
      section->Close();
      continue;
    }
    if (opened == SharedSection::Opened::Mismatched) {
      section->Remove();
      section->Close();
      continue;
    }
    if (opened == SharedSection::Opened::Created) {
      BlockPool* pool = BlockPool::Create();
      if (pool == nullptr || !InitialiseSectionLock(&rendezvous->lock)) {
        BlockPool::Destroy(pool);
        section->Remove();
        break;
      }
      rendezvous->layout = kRendezvousLayout;
      rendezvous->pool = pool;
      rendezvous->modules = 0;
      rendezvous->creator = self;
      __atomic_store_n(&rendezvous->magic, kRendezvousMagic, __ATOMIC_RELEASE);
    }
    pthread_mutex_lock(&rendezvous->lock);
    ++rendezvous->modules;
    g_module.livePool = g_module.releasePool = rendezvous->pool;
    pthread_mutex_unlock(&rendezvous->lock);
    section->Unlock();
    g_module.section = section;
    g_module.shared = true;
    return true;
  }
  delete section;
  return false;
}

}  // namespace

void BlockStorage::SectionName(int processId, char (&name)[64]) {
  std::snprintf(name, sizeof name, "/BlockStorage V2 pid:%x", static_cast<unsigned>(processId));
}

bool BlockStorage::AttachModule() {
  if (g_module.attachAttempted) return g_module.livePool != nullptr;
  g_module.attachAttempted = true;
  g_module.attachedProcess = static_cast<int32_t>(getpid());
  g_module.attached = true;
  if (AttachShared()) return true;
  // No section: this module keeps a pool of its own, and its texts must stay in it.
  g_module.livePool = g_module.releasePool = BlockPool::Create();
  return g_module.livePool != nullptr;
}

void BlockStorage::DetachModule() {
  if (!g_module.attached) return;
  g_module.attached = false;
  BlockPool* pool = g_module.livePool;
  g_module.livePool = nullptr;
  bool destroy = false;
  if (!g_module.shared) {
    destroy = pool != nullptr;
  } else if (g_module.attachedProcess == static_cast<int32_t>(getpid())) {
    SharedSection* section = g_module.section;
    section->Lock();
    auto* rendezvous = static_cast<Rendezvous*>(section->View());
    pthread_mutex_lock(&rendezvous->lock);
    const bool last = --rendezvous->modules == 0;
    pthread_mutex_unlock(&rendezvous->lock);
    if (last) {
      pthread_mutex_destroy(&rendezvous->lock);
      rendezvous->magic = 0;
      section->Remove();
      destroy = true;
    }
  }
  // A forked child inherits its parent's attachment but not its section: it leaves both alone.
  if (g_module.section != nullptr) {
    delete g_module.section;  // unmaps, unlocks and closes
    g_module.section = nullptr;
  }
  if (destroy && pool->IsIdle()) {
    BlockPool::Destroy(pool);
    g_module.releasePool = nullptr;
  }
}

BlockPool* BlockStorage::CurrentPool() {
  if (!g_module.attachAttempted) {
    EnsureModuleStarted();
    if (!g_module.attachAttempted) AttachModule();
  }
  return g_module.livePool;
}

TextBlockHeader* BlockStorage::Allocate(uint32_t n) {
  BlockPool* pool = g_module.livePool;
  if (pool == nullptr) pool = CurrentPool();
  if (pool != nullptr) return pool->Allocate(n);
  return HeapBlock(n > BlockPool::kBlockCapacity ? n | 1 : kFallbackCapacity);
}

void BlockStorage::Release(TextBlockHeader* block) {
  if (block == nullptr) return;
  if (block->capacity & 1) {
    std::free(block);
  } else if (g_module.releasePool != nullptr) {
    g_module.releasePool->Release(block);
  }
}

BlockStorage::ModuleStatus BlockStorage::Status() {
  ModuleStatus status{};
  status.attached = g_module.attached;
  status.shared = g_module.shared && g_module.attached;
  status.pool = g_module.livePool;
  if (status.shared && g_module.section != nullptr) {
    auto* rendezvous = static_cast<Rendezvous*>(g_module.section->View());
    pthread_mutex_lock(&rendezvous->lock);
    status.modules = rendezvous->modules;
    pthread_mutex_unlock(&rendezvous->lock);
  }
  return status;
}

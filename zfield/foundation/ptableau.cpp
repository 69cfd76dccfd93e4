#include <zfield/foundation/ptableau.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Slot moves of up to this many addresses go through a buffer on the stack and two
// memmoves; longer ones rotate in place.
constexpr uint32_t kBufferedSlots = 64;

// Allocation failure is not handled: the process ends rather than run on a null block.
void* AllocateOrDie(std::size_t bytes, std::size_t align) {
  void* block;
  if (align <= alignof(std::max_align_t)) {
    block = std::malloc(bytes);
  } else {
    block = std::aligned_alloc(align, (bytes + align - 1) / align * align);
  }
  if (block == nullptr) std::abort();
  return block;
}

// Cells start after the chunk's link, at the first multiple of the cell alignment.
std::size_t CellOffset(std::size_t cellAlign) {
  return (sizeof(void*) + cellAlign - 1) / cellAlign * cellAlign;
}

void* NextChunk(void* chunk) {
  void* next;
  std::memcpy(&next, chunk, sizeof next);
  return next;
}

// Rotates first .. last so that the addresses from middle come first.
void RotateSlots(void** first, void** middle, void** last) {
  const std::size_t head = static_cast<std::size_t>(middle - first);
  const std::size_t tail = static_cast<std::size_t>(last - middle);
  if (head == 0 || tail == 0) return;
  void* buffer[kBufferedSlots];
  if (tail <= kBufferedSlots) {
    std::memcpy(buffer, middle, tail * sizeof(void*));
    std::memmove(first + tail, first, head * sizeof(void*));
    std::memcpy(first, buffer, tail * sizeof(void*));
  } else if (head <= kBufferedSlots) {
    std::memcpy(buffer, first, head * sizeof(void*));
    std::memmove(first, middle, tail * sizeof(void*));
    std::memcpy(first + tail, buffer, head * sizeof(void*));
  } else {
    std::rotate(first, middle, last);
  }
}

}  // namespace

void PTableauRoot::iTooMany() { std::abort(); }

uint32_t PTableauRoot::GetChunkCount() const {
  uint32_t n = 0;
  for (void* chunk = chunks_; chunk != nullptr; chunk = NextChunk(chunk)) ++n;
  return n;
}

void PTableauRoot::iGrowSlow(uint32_t n, uint32_t at, std::size_t cellSize,
                             std::size_t cellAlign) {
  const uint32_t wanted = iCountBeyond(count_, n);
  if (wanted <= capacity_) {
    // Inside, without growth: the first n free cells move in front of the elements from at.
    RotateSlots(slots_ + at, slots_ + count_, slots_ + count_ + n);
    count_ = wanted;
    return;
  }

  uint32_t step = count_ < 32 ? 4 : count_ < 32769 ? count_ / 8 : 1024;
  if (uint64_t{capacity_} + step < wanted) step = wanted - capacity_;
  const uint32_t newCapacity = iCountBeyond(capacity_, step);

  const std::size_t offset = CellOffset(cellAlign);
  char* chunk = static_cast<char*>(AllocateOrDie(offset + std::size_t{step} * cellSize, cellAlign));
  std::memcpy(chunk, &chunks_, sizeof chunks_);
  chunks_ = chunk;
  char* cells = chunk + offset;

  if (at >= count_) {
    // Appending keeps the old slots in order: the slot array can grow in place.
    void** slots = static_cast<void**>(std::realloc(slots_, std::size_t{newCapacity} * sizeof(void*)));
    if (slots == nullptr) std::abort();
    for (uint32_t i = 0; i < step; ++i) slots[capacity_ + i] = cells + std::size_t{i} * cellSize;
    slots_ = slots;
    capacity_ = newCapacity;
    count_ = wanted;
    return;
  }

  void** slots = static_cast<void**>(AllocateOrDie(std::size_t{newCapacity} * sizeof(void*),
                                                   alignof(void*)));
  void** out = slots;
  auto copyOld = [&](uint32_t from, uint32_t to) {
    if (to > from) {
      std::memcpy(out, slots_ + from, (to - from) * sizeof(void*));
      out += to - from;
    }
  };
  uint32_t nextNew = 0;
  auto takeNew = [&](uint32_t howMany) {
    for (uint32_t i = 0; i < howMany; ++i) *out++ = cells + std::size_t{nextNew++} * cellSize;
  };
  // Elements before at, then the old free cells and enough new ones to make n, then the
  // elements from at, then the remaining new cells.
  const uint32_t oldFree = capacity_ - count_;
  copyOld(0, at);
  copyOld(count_, capacity_);
  takeNew(n - oldFree);
  copyOld(at, count_);
  takeNew(step - nextNew);
  std::free(slots_);
  slots_ = slots;
  capacity_ = newCapacity;
  count_ = wanted;
}

void PTableauRoot::iShrink(uint32_t n, uint32_t at) {
  if (n == 0) return;
  if (n >= count_) {
    iRelease();
    return;
  }
  if (at + n < count_) {
    // The freed addresses go to the very end of the slot array.
    RotateSlots(slots_ + at, slots_ + at + n, slots_ + capacity_);
  }
  count_ -= n;
}

void PTableauRoot::iCompact(std::size_t cellSize, std::size_t cellAlign) {
  if (capacity_ == 0) return;
  const bool oneChunk = NextChunk(chunks_) == nullptr;
  if (oneChunk && uint64_t{count_} * 100 / capacity_ >= 95) return;
  if (count_ == 0) {
    iRelease();
    return;
  }
  const std::size_t offset = CellOffset(cellAlign);
  char* chunk = static_cast<char*>(AllocateOrDie(offset + std::size_t{count_} * cellSize, cellAlign));
  void* none = nullptr;
  std::memcpy(chunk, &none, sizeof none);
  void** slots = static_cast<void**>(AllocateOrDie(std::size_t{count_} * sizeof(void*),
                                                   alignof(void*)));
  for (uint32_t i = 0; i < count_; ++i) {
    slots[i] = chunk + offset + std::size_t{i} * cellSize;
    std::memcpy(slots[i], slots_[i], cellSize);
  }
  const uint32_t count = count_;
  iRelease();
  slots_ = slots;
  chunks_ = chunk;
  count_ = count;
  capacity_ = count;
}

void PTableauRoot::iRelease() {
  for (void* chunk = chunks_; chunk != nullptr;) {
    void* next = NextChunk(chunk);
    std::free(chunk);
    chunk = next;
  }
  std::free(slots_);
  chunks_ = nullptr;
  slots_ = nullptr;
  count_ = 0;
  capacity_ = 0;
}

void PTableauRoot::iMoveSlot(uint32_t from, uint32_t to) {
  if (from < to) {
    RotateSlots(slots_ + from, slots_ + from + 1, slots_ + to + 1);
  } else if (to < from) {
    RotateSlots(slots_ + to, slots_ + from, slots_ + from + 1);
  }
}

void PTableauRoot::iSwap(PTableauRoot& other) noexcept {
  std::swap(count_, other.count_);
  std::swap(capacity_, other.capacity_);
  std::swap(slots_, other.slots_);
  std::swap(chunks_, other.chunks_);
}

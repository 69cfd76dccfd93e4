#pragma once
// The C interface of the test modules: each is a shared object built from the foundation
// sources with its own copy of the allocator, exporting only these functions. Texts cross the
// interface as Chaine objects made with new, so that one module can release what another made.

#include <cstdint>

struct PoolModuleStatus {
  int attached;
  int shared;
  const void* pool;
  uint32_t modules;
  uint32_t segments;
  int64_t blocksInUse;
  const void* freeHead;
  uint32_t threadCached;  // free blocks in the calling thread's cache of this module
};

extern "C" {
using MakeTextFunction = void* (*)(const char* text);
using CopyTextFunction = void* (*)(const void* text);
using AppendTextFunction = void (*)(void* text, const char* more);
using ReleaseTextFunction = void (*)(void* text);
using TextDataFunction = const char* (*)(const void* text);
using TextCountFunction = uint32_t (*)(const void* text);
using StatusFunction = void (*)(PoolModuleStatus* status);
}

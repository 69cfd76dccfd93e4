#include <zfield/ziradiz/dico_base.h>

DDicoBase::~DDicoBase() = default;

DDicoBase* DDicoBase::GetFirstChild(eDicoBrowse mode) const {
  return mode == DICO_BROWSE_CHILDREN ? firstChild_ : nullptr;
}

DDicoBase* DDicoBase::GetSubRoot() const {
  for (const DDicoBase* node = this; node != nullptr; node = node->parent_) {
    if (IsDicoHolderKind(node->kind_)) return const_cast<DDicoBase*>(node);
  }
  return nullptr;
}

int DDicoBase::GetOccurrences() const { return 0; }
uint32_t DDicoBase::GetOccurrenceSize() const { return 0; }
signed char DDicoBase::GetStorageType() const { return 0; }
uint32_t DDicoBase::GetLength() const { return 0; }
uint32_t DDicoBase::GetRecordOffset() const { return 0; }
int DDicoBase::GetValueClass() const { return 0; }

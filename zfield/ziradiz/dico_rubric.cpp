#include <zfield/ziradiz/dico_rubric.h>

#include <zfield/ziradiz/dico_key.h>
#include <zfield/ziradiz/dico_variable.h>

#include <cstring>

DDicoBase* DRubric::GetFirstChild(eDicoBrowse mode) const {
  if (mode == DICO_BROWSE_VARIABLES) return firstVariable_;
  return DDicoBase::GetFirstChild(mode);
}

DVariable* DRubric::FindVariable(const char* name) const {
  if (name == nullptr) return nullptr;
  for (DDicoBase* node = firstVariable_; node != nullptr; node = node->GetNextItem()) {
    if (std::strcmp(node->GetDDFName(), name) == 0) return static_cast<DVariable*>(node);
  }
  return nullptr;
}

DKey* DRubricTable::FindKey(int keyNumber) const {
  for (DDicoBase* node = keysRoot_->GetFirstChild(DICO_BROWSE_CHILDREN); node != nullptr; node = node->GetNextItem()) {
    DKey* key = static_cast<DKey*>(node);
    if (key->GetKeyNumber() == keyNumber) return key;
  }
  return nullptr;
}

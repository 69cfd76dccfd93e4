#include <zfield/ziradiz/dico_rubric.h>

#include <zfield/ziradiz/dico_key.h>
#include <zfield/ziradiz/dico_variable.h>

DDicoBase* DRubric::GetFirstChild(eDicoBrowse mode) const {
  if (mode == DICO_BROWSE_VARIABLES) return firstVariable_;
  return DDicoBase::GetFirstChild(mode);
}

DVariable* DRubric::FindVariable(const char* name) const {
  if (name == nullptr) return nullptr;
  const auto it = variablesByName_.find(name);
  return it == variablesByName_.end() ? nullptr : it->second;
}

DKey* DRubricTable::FindKey(int keyNumber) const {
  const auto it = keysByNumber_.find(keyNumber);
  return it == keysByNumber_.end() ? nullptr : it->second;
}

#include <zfield/dictionary/table_infos.h>

#include <zfield/ziradiz/dico_base.h>

TableInfos::TableInfos(const DDicoBase* table, const Chaine& fileName) : fileName_(fileName) {
  if (table == nullptr) return;
  // Through the text constructor, so null texts give empty ones.
  id_ = RubricID(table->GetAccelerator(), Chaine(table->GetDDFName()));
  displayName_ = Chaine(table->GetHeader());
}

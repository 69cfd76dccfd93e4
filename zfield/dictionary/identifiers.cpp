#include <zfield/dictionary/identifiers.h>

#include <zfield/ziradiz/dico.h>

namespace {

// The node of that accelerator when it is of the expected kind, else null. The dictionary
// takes its own lock around the index search.
const DDicoBase* NodeOfKind(const DDico* dico, uint32_t accelerator, int kind) {
  if (dico == nullptr || accelerator == 0) return nullptr;
  const DDicoBase* node = dico->FindByAccelerator(accelerator);
  return node != nullptr && node->GetKind() == kind ? node : nullptr;
}

}  // namespace

bool DicoNodeIdentity::iEquals(const DicoNodeIdentity& other) const {
  if (!name_.IsEmpty() && !other.name_.IsEmpty()) return name_.EqualsNoCase(other.name_);
  return accelerator_ != 0 && accelerator_ == other.accelerator_;
}

RubricID::RubricID(const DRubric* table)
    : DicoNodeIdentity(table != nullptr ? table->GetAccelerator() : 0,
                       Chaine(table != nullptr ? table->GetDDFName() : nullptr)) {}

DRubric* RubricID::FindRubric(const DDico* dico) const {
  if (dico == nullptr) return nullptr;
  if (accelerator_ != 0) {
    return const_cast<DRubric*>(
        dynamic_cast<const DRubric*>(NodeOfKind(dico, accelerator_, DICO_KIND_TABLE)));
  }
  return dico->FindRubric(name_.Data());
}

uint32_t RubricID::GetAccel(const DDico* dico) const {
  if (accelerator_ == 0 && dico != nullptr) {
    if (const DRubric* table = dico->FindRubric(name_.Data())) accelerator_ = table->GetAccelerator();
  }
  return accelerator_;
}

const Chaine& RubricID::GetName(const DDico* dico) const {
  if (name_.IsEmpty()) {
    if (const DRubric* table = FindRubric(dico)) name_ = Chaine(table->GetDDFName());
  }
  return name_;
}

LinkID::LinkID(const DLink* link)
    : DicoNodeIdentity(link != nullptr ? link->GetAccelerator() : 0,
                       Chaine(link != nullptr ? link->GetDDFName() : nullptr)) {}

uint32_t LinkID::GetAccel(const DDico*) const { return accelerator_; }

const Chaine& LinkID::GetName(const DDico* dico) const {
  if (name_.IsEmpty()) {
    if (const DDicoBase* link = NodeOfKind(dico, accelerator_, DICO_KIND_LINK)) {
      name_ = Chaine(link->GetDDFName());
    }
  }
  return name_;
}

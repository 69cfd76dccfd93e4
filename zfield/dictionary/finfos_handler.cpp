#include <zfield/dictionary/finfos_handler.h>

#include <cstring>

#include <zfield/types/type_catalogue.h>
#include <zfield/ziradiz/dico.h>

// ---------------------------------------------------------------------------------------------
// The base: neutral answers.

ZFInfosHandler::~ZFInfosHandler() = default;
uint32_t ZFInfosHandler::Accelerator() const { return 0; }
Chaine ZFInfosHandler::Header() const { return Chaine(); }
Chaine ZFInfosHandler::Description() const { return Chaine(); }
Chaine ZFInfosHandler::Formula() const { return Chaine(); }
const DDicoBase* ZFInfosHandler::GetDicoDescription() const { return nullptr; }
uint32_t ZFInfosHandler::GetOffset() const { return 0; }
bool ZFInfosHandler::SetOffset(uint16_t) { return false; }
bool ZFInfosHandler::ReCalc(ZTypeHandler*) const { return false; }
bool ZFInfosHandler::ResetRecap(ZTypeHandler*) const { return false; }
bool ZFInfosHandler::StepRecap(ZTypeHandler*) const { return false; }
bool ZFInfosHandler::IsCalc() const { return false; }
bool ZFInfosHandler::IsRecap() const { return false; }
void* ZFInfosHandler::CalcBuffer(void* record) const { return record; }
void ZFInfosHandler::GetBorne(ZF::Borne bound, ZTypeHandler& handler) { handler.SetBorne(bound); }
ZFInfosHandler* ZFInfosHandler::Duplicate() const { return nullptr; }

// ---------------------------------------------------------------------------------------------
// From a dictionary node.

namespace {

// Calculation kinds of a variable: 3 computed, 4 cumulated; kind 1 values, as cumulated
// ones, have no place in the stored record.
constexpr int kCalcKindUnstored = 1;
constexpr int kCalcKindComputed = 3;
constexpr int kCalcKindCumulated = 4;
// The value class of a computed variable.
constexpr int kValueClassComputed = 6;

// Where a variable's value lies in the stored record: 0 for the values that have no place
// there (computed or cumulated ones, which live in the mapped record's work area), else its
// first occurrence's offset plus the occurrences before this one.
uint32_t StoredOffset(const DVariable& variable, uint16_t occurrence) {
  const int calcKind = variable.GetCalcKind();
  if (variable.IsComputed() || calcKind == kCalcKindUnstored || calcKind == kCalcKindCumulated ||
      variable.IsDicoCalc()) {
    return 0;
  }
  return variable.GetRecordOffset() + uint32_t{occurrence} * variable.GetOccurrenceSize();
}

}  // namespace

ZFInfosHandlerDico::ZFInfosHandlerDico(const DDicoBase* node, uint16_t occurrence)
    : node_(node), occurrence_(occurrence) {
  if (node == nullptr) return;
  variable_ = dynamic_cast<const DVariable*>(node);
  variableKind_ = IsDicoVariableKind(node->GetKind());
  if (variableKind_) {
    if (variable_ == nullptr) return;
    dictionaryOffset_ = StoredOffset(*variable_, occurrence);
    // The occurrence's address in the mapped record, as GetFieldAdrInMappedRecord gives it.
    dictionaryPlace_ = variable_->GetRecordOffset() +
                       uint64_t{occurrence} * variable_->GetOccurrenceSize();
  } else if (IsDicoSegmentKind(node->GetKind())) {
    dictionaryOffset_ = node->GetRecordOffset();
    dictionaryPlace_ = dictionaryOffset_;
  }
}

ZFInfosHandlerDico::~ZFInfosHandlerDico() = default;

uint32_t ZFInfosHandlerDico::Accelerator() const {
  return node_ != nullptr && node_->GetOccurrences() == 1 ? node_->GetAccelerator() : 0;
}

Chaine ZFInfosHandlerDico::Header() const {
  return node_ != nullptr ? Chaine(node_->GetHeader()) : Chaine();
}

Chaine ZFInfosHandlerDico::Description() const {
  return node_ != nullptr ? Chaine(node_->GetDescription()) : Chaine();
}

Chaine ZFInfosHandlerDico::Formula() const {
  return variable_ != nullptr ? Chaine(variable_->GetFormula()) : Chaine();
}

const DDicoBase* ZFInfosHandlerDico::GetDicoDescription() const { return node_; }

uint32_t ZFInfosHandlerDico::GetOffset() const {
  return hasExplicitOffset_ ? explicitOffset_ : dictionaryOffset_;
}

bool ZFInfosHandlerDico::SetOffset(uint16_t offset) {
  explicitOffset_ = offset;
  hasExplicitOffset_ = true;
  return true;
}

bool ZFInfosHandlerDico::ReCalc(ZTypeHandler* handler) const {
  if (variable_ == nullptr || record_ == nullptr || handler == nullptr) return false;
  // This occurrence's value: each occurrence of a repeated calculated variable has its own.
  handler->SetBuffer(variable_->GetFieldAdrInMappedRecord(record_, occurrence_));
  return true;
}

bool ZFInfosHandlerDico::ResetRecap(ZTypeHandler*) const {
  if (!IsRecap() || record_ == nullptr) return false;
  variable_->Zero(record_);
  return true;
}

bool ZFInfosHandlerDico::StepRecap(ZTypeHandler*) const {
  if (!IsRecap() || record_ == nullptr) return false;
  return variable_->Step(record_, record_);
}

bool ZFInfosHandlerDico::IsCalc() const {
  return variable_ != nullptr &&
         (variable_->GetCalcKind() == kCalcKindComputed || variable_->IsComputed() ||
          variable_->GetValueClass() == kValueClassComputed);
}

bool ZFInfosHandlerDico::IsRecap() const {
  return variable_ != nullptr && variable_->GetCalcKind() == kCalcKindCumulated;
}

void* ZFInfosHandlerDico::CalcBuffer(void* record) const {
  record_ = static_cast<unsigned char*>(record);
  if (record_ == nullptr) return nullptr;
  return record_ + (hasExplicitOffset_ ? uint64_t{explicitOffset_} : dictionaryPlace_);
}

void ZFInfosHandlerDico::GetBorne(ZF::Borne bound, ZTypeHandler& handler) {
  const DVariable* variable = variableKind_ ? variable_ : nullptr;
  const unsigned char* declared = nullptr;
  if (variable != nullptr && bound == ZF::BorneMax) declared = variable->GetMax();
  if (variable != nullptr && bound == ZF::BorneMin) declared = variable->GetMin();
  // A declared bound is the variable's storage bytes: the handler takes its first Size()
  // bytes, so only a handler no wider than the variable whose value is plain bytes. Copying
  // into a wider handler would read past the bound, and into an object-valued one would
  // overwrite a live object.
  void* buffer = handler.GetBuffer();
  if (declared != nullptr && buffer != nullptr && handler.Size() <= variable->GetLength() &&
      !GetTypeDesc(handler.Type())->IsObjectValue()) {
    std::memcpy(buffer, declared, handler.Size());
    return;
  }
  ZFInfosHandler::GetBorne(bound, handler);
}

ZFInfosHandler* ZFInfosHandlerDico::Duplicate() const { return new ZFInfosHandlerDico(*this); }

// ---------------------------------------------------------------------------------------------
// From the caller's values.

ZFInfosHandlerLocal::ZFInfosHandlerLocal(const ZFInfosHandler& other)
    : accelerator(other.Accelerator()),
      offset(static_cast<uint16_t>(other.GetOffset())),
      header(other.Header()),
      description(other.Description()) {}

ZFInfosHandlerLocal::~ZFInfosHandlerLocal() = default;
uint32_t ZFInfosHandlerLocal::Accelerator() const { return accelerator; }
Chaine ZFInfosHandlerLocal::Header() const { return header; }
Chaine ZFInfosHandlerLocal::Description() const { return description; }
uint32_t ZFInfosHandlerLocal::GetOffset() const { return offset; }

bool ZFInfosHandlerLocal::SetOffset(uint16_t newOffset) {
  offset = newOffset;
  return true;
}

void* ZFInfosHandlerLocal::CalcBuffer(void* record) const {
  return record != nullptr ? static_cast<unsigned char*>(record) + offset : nullptr;
}

ZFInfosHandler* ZFInfosHandlerLocal::Duplicate() const { return new ZFInfosHandlerLocal(*this); }

// Dictionary texts from the fuzzer: a dictionary that loads is walked through every query the
// library relies on; one that does not gives one line of error and nothing else.

#include <zfield/ziradiz/dico.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

// Record bytes for the variables whose first occurrence fits.
unsigned char gRecord[4096];

void Visit(const DDico& dico, const DDicoBase* node) {
  Require(node->GetHandler() == dico.GetHandler());
  if (node->GetAccelerator() != 0) Require(dico.FindByAccelerator(node->GetAccelerator()) == node);
  volatile size_t sink = 0;
  for (const char* text : {node->GetDDFName(), node->GetHeader(), node->GetDescription()}) {
    if (text != nullptr) sink = sink + std::strlen(text);
  }
  sink = sink + node->GetOccurrences() + node->GetOccurrenceSize() + node->GetLength() + node->GetRecordOffset() +
         static_cast<size_t>(node->GetValueClass()) + static_cast<size_t>(node->GetStorageType());
  const DDicoBase* subRoot = node->GetSubRoot();
  if (node->GetKind() != DICO_KIND_DICTIONARY) Require(subRoot != nullptr && IsDicoHolderKind(subRoot->GetKind()));

  if (const auto* rubric = dynamic_cast<const DRubric*>(node)) {
    Require(dico.FindRubric(rubric->GetDDFName()) == rubric);
    for (DDicoBase* v = rubric->GetFirstChild(DICO_BROWSE_VARIABLES); v != nullptr; v = v->GetNextItem()) {
      Require(dynamic_cast<const DVariable*>(v) != nullptr);
    }
  }
  if (const auto* table = dynamic_cast<const DRubricTable*>(node)) {
    Require(table->GetKeysRoot() != nullptr && table->GetLinksRoot() != nullptr);
    sink = sink + std::strlen(table->GetFileName()) + table->GetPageSize();
  }
  if (const auto* variable = dynamic_cast<const DVariable*>(node)) {
    const uint64_t end = uint64_t{variable->GetRecordOffset()} + variable->GetLength();
    const DVariable* source = variable->GetSource();
    const bool sourceFits =
        source == nullptr || uint64_t{source->GetRecordOffset()} + source->GetLength() <= sizeof gRecord;
    if (end <= sizeof gRecord && sourceFits) {
      variable->Zero(gRecord);
      variable->Step(gRecord, gRecord);
      variable->Step(gRecord, gRecord);
    }
    if (variable->GetFormula() != nullptr) sink = sink + std::strlen(variable->GetFormula());
    if (variable->GetLength() > 0) {
      for (const unsigned char* bound : {variable->GetMin(), variable->GetMax()}) {
        if (bound != nullptr) sink = sink + bound[variable->GetLength() - 1];
      }
    }
  }
  if (const auto* link = dynamic_cast<const DLink*>(node)) {
    if (link->GetLinkedKey() != nullptr) Require(link->GetLinkedKey()->GetSubRoot() == link->GetLinkedTable());
  }
  if (const auto* segment = dynamic_cast<const DSegmentAttached*>(node)) {
    if (segment->GetAttachedVariable() != nullptr) Require(segment->GetAttachedVariable()->GetSubRoot() == subRoot);
  }
  if (const auto* segment = dynamic_cast<const DSubLinkAttached*>(node)) {
    // Only a link's segment can find its variable through the link.
    const auto* link = dynamic_cast<const DLink*>(segment->GetParent());
    if (segment->GetAttachedVariable() != nullptr) {
      Require(link != nullptr && segment->GetAttachedVariable()->GetSubRoot() == link->GetLinkedTable());
    }
  }
  for (DDicoBase* child = node->GetFirstChild(DICO_BROWSE_CHILDREN); child != nullptr; child = child->GetNextItem()) {
    Require(child->GetParent() == node);
    Visit(dico, child);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error = "stale";
  const auto dico = DDico::LoadText(text, error);
  if (dico == nullptr) {
    Require(error.rfind("<text>", 0) == 0);
    Require(error.find('\n') == std::string::npos);
    return 0;
  }
  Require(error.empty());
  Require(dico->GetHandler()->Lock(1));
  Visit(*dico, dico->GetRoot());
  Require(dico->GetHandler()->UnLock(1));
  return 0;
}

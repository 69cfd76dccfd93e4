#include <zfield/dictionary/field_naming.h>

#include <zfield/types/type_codes.h>
#include <zfield/ziradiz/dico.h>

namespace {

// The text bases that have upper-case and case-insensitive variants.
constexpr int16_t kTextBases[] = {TYPE_ZSTRING, TYPE_STR,       TYPE_AUTRE,
                                  TYPE_PADDED_STR, TYPE_CHARACTER, TYPE_CHAINE};

}  // namespace

Chaine DicoFieldName(const DDicoBase* node, uint16_t occurrence, bool noBrackets) {
  if (node == nullptr) return Chaine();
  switch (node->GetCategory()) {
    case DICO_CAT_VARIABLE: {
      Chaine name(node->GetDDFName());
      if (node->GetOccurrences() >= 2) {
        Chaine indexed;
        indexed.Format(noBrackets ? "%s%u" : "%s[%u]", name.Data(), unsigned{occurrence});
        return indexed;
      }
      return name;
    }
    case DICO_CAT_SEGMENT: {
      uint32_t position = 0;
      uint16_t variableOccurrence = 0;
      const DVariable* variable = DicoAttachedVariable(node, position, variableOccurrence);
      if (variable == nullptr) return Chaine(node->GetDDFName());
      Chaine name = DicoFieldName(variable, variableOccurrence, noBrackets);
      if (position != 0) {
        Chaine suffix;
        suffix.Format("@%u", unsigned{position});
        name += suffix;
      }
      return name;
    }
    default:
      return Chaine();
  }
}

const DVariable* DicoAttachedVariable(const DDicoBase* node, uint32_t& position,
                                      uint16_t& occurrence) {
  position = 0;
  occurrence = 0;
  if (node == nullptr) return nullptr;
  const DVariable* variable = nullptr;
  switch (node->GetKind()) {
    case DICO_KIND_SEGMENT:
    case DICO_KIND_SUBLINK_SEGMENT:
      break;
    case DICO_KIND_SEGMENT_IN_VARIABLE:
      if (const auto* segment = dynamic_cast<const DSegmentAttached*>(node)) {
        variable = segment->GetAttachedVariable();
      }
      break;
    case DICO_KIND_SUBLINK_VARIABLE:
      if (const auto* segment = dynamic_cast<const DSubLinkAttached*>(node)) {
        variable = segment->GetAttachedVariable();
      }
      break;
    default:
      return nullptr;
  }
  // Without a variable, or with one whose occurrences have no size, the segment is placed by
  // its record offset, as a segment lying in no variable is.
  if (variable == nullptr || variable->GetOccurrenceSize() == 0) {
    position = node->GetRecordOffset();
    return nullptr;
  }
  const auto* segment = static_cast<const DSegment*>(node);
  const uint32_t inVariable = segment->GetPositionInVariable();
  const uint32_t occurrenceSize = variable->GetOccurrenceSize();
  position = inVariable % occurrenceSize;
  occurrence = static_cast<uint16_t>(inVariable / occurrenceSize);
  return variable;
}

int16_t DicoCaseType(int16_t type, bool noCase, bool upper) {
  if (type > TYPE_CHAINE || (!upper && !noCase)) return type;
  for (const int16_t base : kTextBases) {
    if (type != base) continue;
    return static_cast<int16_t>((upper ? TYPE_UPPER_VARIANT : TYPE_NOCASE_VARIANT) + base);
  }
  return type;
}

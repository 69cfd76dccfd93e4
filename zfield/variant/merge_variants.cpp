#include <zfield/variant/merge_variants.h>

ZMergeVariants& ZMergeVariants::operator=(const ZMergeVariants& other) {
  if (this == &other) return *this;
  variants.RemoveAll();
  for (uint32_t i = 0; i < other.variants.GetSize(); ++i) variants.Add(other.variants[i]);
  return *this;
}

void ZMergeVariants::AddVariant(ZVariant* variant) { variants.Add(variant); }

ZMergeVariants& ZMergeVariants::iApply(ZVariant& (ZVariant::*operation)(const ZVariant&),
                                       const ZVariant& value) {
  for (uint32_t i = 0; i < variants.GetSize(); ++i) {
    if (variants[i] != nullptr) (variants[i]->*operation)(value);
  }
  return *this;
}

ZMergeVariants& ZMergeVariants::Set(const ZVariant& value) { return iApply(&ZVariant::Set, value); }
ZMergeVariants& ZMergeVariants::operator+=(const ZVariant& value) {
  return iApply(&ZVariant::operator+=, value);
}
ZMergeVariants& ZMergeVariants::operator-=(const ZVariant& value) {
  return iApply(&ZVariant::operator-=, value);
}
ZMergeVariants& ZMergeVariants::operator*=(const ZVariant& value) {
  return iApply(&ZVariant::operator*=, value);
}
ZMergeVariants& ZMergeVariants::operator/=(const ZVariant& value) {
  return iApply(&ZVariant::operator/=, value);
}

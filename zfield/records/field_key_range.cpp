#include <zfield/records/field_key_range.h>

#include <zfield/records/segment.h>

ZFieldKeyRange::ZFieldKeyRange(const ZFieldKey& key) { iAttach(key); }

ZFieldKeyRange::ZFieldKeyRange(const ZFieldKeyRange& other) : ZFieldKey() { iCopy(other); }

ZFieldKeyRange& ZFieldKeyRange::operator=(const ZFieldKeyRange& other) {
  if (this != &other) iCopy(other);
  return *this;
}

bool ZFieldKeyRange::iAttach(const ZFieldKey& key) {
  ZFieldKey::Copy(key);
  max_ = key;
  max_.SetMax();
  min_ = key;
  min_.SetMin();
  bounds_.SetValue(ZF::RangeHasLow | ZF::RangeHasUp);
  return true;
}

void ZFieldKeyRange::iCopy(const ZFieldKeyRange& other) {
  iAttach(other.Key());
  // The bounds are matched by segment name, so they survive a key whose segments moved.
  max_ <<= other.max_;
  min_ <<= other.min_;
  bounds_ = other.bounds_;
}

bool ZFieldKeyRange::Free() {
  ZFieldKey::Free();
  min_.Free();
  max_.Free();
  bounds_.SetValue(0);
  return true;
}

void ZFieldKeyRange::SetBornes(bool hasLow, bool hasUp, bool lowExclusive, bool upExclusive) {
  bounds_.SetValue(0);
  bounds_.Set(ZF::RangeHasLow, hasLow);
  bounds_.Set(ZF::RangeHasUp, hasUp);
  bounds_.Set(ZF::RangeLowExclusive, lowExclusive);
  bounds_.Set(ZF::RangeUpExclusive, upExclusive);
}

ZMergeVariants ZFieldKeyRange::operator[](const Chaine& name) {
  ZMergeVariants both;
  both.AddVariant(&max_[name]);
  both.AddVariant(&min_[name]);
  return both;
}

bool ZFieldKeyRange::IsKeyInRange(const ZFieldSet& record) const {
  iFromSet(record);
  const ZSegmentSet& key = *this;
  if (hasLow()) {
    if (IsLowExclusive() ? key <= min_ : key < min_) return false;
  }
  if (hasUp()) return IsUpExclusive() ? key < max_ : key <= max_;
  return true;
}

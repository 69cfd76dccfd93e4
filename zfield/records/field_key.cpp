#include <zfield/records/field_key.h>

#include <zfield/dictionary/key_desc.h>

ZFieldKey& ZFieldKey::operator=(const ZFieldKey& other) { return Copy(other); }

ZFieldKey& ZFieldKey::Copy(const ZFieldKey& other) {
  keyID_ = other.keyID_;
  ZSegmentSet::Copy(other);
  return *this;
}

bool ZFieldKey::Attach(const ZKeyDesc& key, const ZFieldSet& record) {
  if (!ZSegmentSet::Attach(key.segments, record)) return false;
  keyID_ = static_cast<uint32_t>(key.keyNumber);
  return true;
}

void ZFieldKey::Free() {
  keyID_ = kNoKey;
  ZSegmentSet::Free();
}

bool ZFieldKey::IsOn(const Chaine& names) const { return IsOn(names.Split(',')); }

bool ZFieldKey::IsOn(const PTableau<Chaine>& names) const {
  const uint32_t n = names.GetSize();
  if (n == 0 || n > Size()) return false;
  for (uint32_t i = 0; i < n; ++i) {
    if (!At(static_cast<uint16_t>(i)).Name().EqualsNoCase(names[i])) return false;
  }
  return true;
}

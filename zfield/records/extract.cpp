#include <zfield/records/extract.h>

#include <zfield/records/field.h>
#include <zfield/records/field_key.h>
#include <zfield/records/field_set.h>
#include <zfield/records/segment_set.h>

namespace {

// The most a value image takes in one exchange (ZVariant counts bytes in 16 bits).
constexpr uint32_t kLargestExchange = 0xFFFF;

uint16_t ExchangeLength(uint32_t left) {
  return static_cast<uint16_t>(left < kLargestExchange ? left : kLargestExchange);
}

// a is not unequal to b, as a's handler compares them; texts stored byte for byte alike are
// not read to tell.
bool Equal(const ZVariant& a, const ZVariant& b) { return a.HasSameTextBytes(b) || !(a != b); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Building and copying.

bool ZExtract::StartBuild() {
  iClean();
  return true;
}

bool ZExtract::AddHandler(const ZVariant& model) {
  ZVariant& value = values_[values_.GetSize()];
  // A duplicate shares model's storage until it is given its own; a value handler already
  // holds its own and keeps model's value. A model without a handler gives a value without
  // one.
  value = model;
  if (value.HasHandler()) value.SetLocalBuffer();
  return true;
}

ZExtract::ZExtract(const ZExtract& other) { iCopy(other); }

ZExtract& ZExtract::operator=(const ZExtract& other) {
  Copy(other);
  return *this;
}

void ZExtract::Copy(const ZExtract& other) {
  if (this == &other) return;
  iClean();
  iCopy(other);
}

void ZExtract::iCopy(const ZExtract& other) {
  for (const ZVariant& source : other.values_) {
    AddHandler(source);
    ZVariant& copy = values_[values_.GetSize() - 1];
    // Copies carry the value: a fresh local buffer holds none. The value moves whole, as its
    // image (an object value as the object), since both sides have the same type and size: no
    // conversion can change it.
    if (copy.GetBuffer() != source.GetBuffer()) source.Export(copy.GetBuffer(), copy.Size(), 0);
  }
}

// ---------------------------------------------------------------------------------------------
// Filling.

ZExtract& ZExtract::operator=(const ZFieldSet& record) {
  if (values_.IsEmpty()) record.InitExtract(*this);
  const uint32_t fields = record.Size();
  const uint32_t n = values_.GetSize();
  for (uint32_t i = 0; i < n; ++i) {
    values_[i].Set(i < fields ? record.At(static_cast<uint16_t>(i)) : ZField::Unknown());
  }
  return *this;
}

ZExtract& ZExtract::operator=(const ZFieldKey& key) {
  if (values_.IsEmpty()) {
    for (uint32_t i = 0; i < key.Size(); ++i) AddHandler(key.At(static_cast<uint16_t>(i)));
  }
  const uint32_t n = values_.GetSize();
  // Segment positions are 16-bit: values past 65535 have no segment to come from.
  for (uint32_t i = 0; i < n && i <= 0xFFFF; ++i) {
    values_[i].Set(key.At(static_cast<uint16_t>(i)));
  }
  return *this;
}

// ---------------------------------------------------------------------------------------------
// Comparisons.

bool ZExtract::operator==(const ZExtract& other) const {
  const uint32_t n = values_.GetSize();
  // Values past the end of other do not exist: an extract holding them equals nothing.
  if (n > other.values_.GetSize()) return false;
  for (uint32_t i = 0; i < n; ++i) {
    if (!Equal(values_[i], other.values_[i])) return false;
  }
  return true;
}

bool ZExtract::operator==(const ZFieldSet& record) const {
  const uint32_t n = values_.GetSize();
  const uint32_t fields = record.Size();
  for (uint32_t i = 0; i < n; ++i) {
    const ZVariant& field = i < fields ? record.At(static_cast<uint16_t>(i)) : ZField::Unknown();
    if (!Equal(values_[i], field)) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Image.

bool ZExtract::Export(void* dst, uint32_t size, uint32_t skip) const {
  auto* out = static_cast<unsigned char*>(dst);
  uint32_t w = 0;
  for (const ZVariant& value : values_) {
    if (w >= size) break;
    const uint32_t s = value.Size();
    if (skip > s) {
      skip -= s;
      continue;
    }
    if (out != nullptr) {
      // At most the value's own slice: a cut object value writes zero bytes for as many
      // bytes as it is asked, which must not run over the values after it or past the image.
      const uint32_t slice = s - skip;
      value.Export(out + w, ExchangeLength(size - w < slice ? size - w : slice),
                   static_cast<uint16_t>(skip));
    }
    w += s - skip;
    skip = 0;
  }
  return true;
}

bool ZExtract::Import(const void* src, uint32_t size) {
  const auto* in = static_cast<const unsigned char*>(src);
  uint32_t r = 0;
  for (ZVariant& value : values_) {
    if (r >= size) break;
    if (in != nullptr) value.Import(in + r, ExchangeLength(size - r));
    r += value.Size();
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// The operations of records and segment sets on extracts.

bool ZFieldSet::InitExtract(ZExtract& extract) const {
  const uint32_t n = Size();
  for (uint32_t i = 0; i < n; ++i) extract.AddHandler(At(static_cast<uint16_t>(i)));
  return true;
}

ZFieldSet& ZFieldSet::operator<<=(const ZExtract& extract) {
  // A field past the extract's end has no value to take: it is left as it is.
  const uint32_t n = Size() < extract.Size() ? Size() : extract.Size();
  for (uint32_t i = 0; i < n; ++i) At(static_cast<uint16_t>(i)).Set(extract[i]);
  return *this;
}

bool ZSegmentSet::operator==(const ZExtract& extract) const {
  const uint32_t n = Size();
  // A segment past the extract's end has no value to equal.
  if (n > extract.Size()) return false;
  for (uint32_t i = 0; i < n; ++i) {
    const ZVariant& segment = At(static_cast<uint16_t>(i));
    if (!Equal(segment, extract[i])) return false;
  }
  return true;
}

ZSegmentSet& ZSegmentSet::operator<<=(const ZExtract& extract) {
  // A segment past the extract's end has no value to take: it is left as it is.
  const uint32_t n = Size() < extract.Size() ? Size() : extract.Size();
  for (uint32_t i = 0; i < n; ++i) At(static_cast<uint16_t>(i)).Set(extract[i]);
  return *this;
}

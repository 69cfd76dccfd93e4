#include <zfield/records/segment_set.h>

#include <zfield/dictionary/segment_desc.h>
#include <zfield/records/field_set.h>
#include <zfield/types/type_codes.h>

namespace {

// The most a value image takes in one exchange (ZVariant counts bytes in 16 bits).
constexpr uint32_t kLargestExchange = 0xFFFF;

uint16_t ExchangeLength(uint32_t left) {
  return static_cast<uint16_t>(left < kLargestExchange ? left : kLargestExchange);
}

// Whether a segment holds a text: its handler compares its own text with the other side's
// (Chaine::Compare, or CompareNoCase for the case-insensitive category).
bool IsTextSegment(TypeCategorie categorie) {
  return categorie == CAT_TEXT || categorie == CAT_TEXT_NOCASE;
}

// Whether a comes after b (1), before it (-1) or neither (0) in a's direction, as a's handler
// compares them: a > b, then a < b (mirrored for a descending segment). A text on the left is
// compared as its handler compares it, with both texts read once instead of once for each of
// the two comparisons, and not at all when the stored bytes alone show them equal.
int SegmentOrder(const ZSegment& a, const ZSegment& b) {
  const TypeCategorie categorie = a.Categorie();
  if (IsTextSegment(categorie)) {
    if (a.HasSameTextBytes(b)) return 0;
    const Chaine left = a.AsChaine();
    const Chaine right = b.AsChaine();
    const int order = categorie == CAT_TEXT_NOCASE ? left.CompareNoCase(right) : left.Compare(right);
    return a.IsDescending() ? -order : order;
  }
  const ZVariant& x = a;
  const ZVariant& y = b;
  if (a.IsDescending()) {
    if (x < y) return 1;
    if (x > y) return -1;
  } else {
    if (x > y) return 1;
    if (x < y) return -1;
  }
  return 0;
}

}  // namespace

ZSegmentSet::ZSegmentSet(const ZSegmentSet& other) : segments_(other.segments_) {}

ZSegmentSet& ZSegmentSet::operator=(const ZSegmentSet& other) { return Copy(other); }

ZSegmentSet& ZSegmentSet::Copy(const ZSegmentSet& other) {
  if (this != &other) segments_ = other.segments_;
  return *this;
}

bool ZSegmentSet::Attach(const PTableau<ZSegmentDesc>& descriptions, const ZFieldSet& record) {
  segments_.RemoveAll();
  for (const ZSegmentDesc& description : descriptions) {
    segments_.SetSize(segments_.GetSize() + 1);
    // A segment that fails stays a default segment: Attach keeps the null handler and leaves
    // the texts empty.
    segments_[segments_.GetSize() - 1].Attach(description, record);
  }
  return segments_.GetSize() > 0;
}

ZSegment& ZSegmentSet::iAt(uint16_t i) const {
  if (i >= segments_.GetSize()) segments_.SetSize(uint32_t{i} + 1);
  return segments_[i];
}

int ZSegmentSet::iFind(const Chaine& name) const {
  const uint32_t n = segments_.GetSize();
  for (uint32_t i = 0; i < n; ++i) {
    if (static_cast<const PTableau<ZSegment>&>(segments_)[i].Name().EqualsNoCase(name)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

ZSegment& ZSegmentSet::operator[](const Chaine& name) {
  const int i = iFind(name);
  return i < 0 ? ZSegment::Unknow() : segments_[static_cast<uint32_t>(i)];
}

const ZSegment& ZSegmentSet::operator[](const Chaine& name) const {
  const int i = iFind(name);
  return i < 0 ? ZSegment::Unknow() : segments_[static_cast<uint32_t>(i)];
}

bool ZSegmentSet::iCompare(const ZSegmentSet& other, bool orEqual, bool ifAfter,
                           bool ifBefore) const {
  const uint32_t n = segments_.GetSize();
  if (n != other.segments_.GetSize()) return !orEqual;
  const PTableau<ZSegment>& mine = segments_;
  const PTableau<ZSegment>& theirs = other.segments_;
  for (uint32_t i = 0; i < n; ++i) {
    const int order = SegmentOrder(mine[i], theirs[i]);
    if (order > 0) return ifAfter;
    if (order < 0) return ifBefore;
  }
  return orEqual;
}

bool ZSegmentSet::IsSameAs(const ZSegmentSet& other) const {
  const uint32_t n = segments_.GetSize();
  if (n != other.segments_.GetSize()) return false;
  const PTableau<ZSegment>& mine = segments_;
  const PTableau<ZSegment>& theirs = other.segments_;
  for (uint32_t i = 0; i < n; ++i) {
    if (!mine[i].IsSameAs(theirs[i])) return false;
  }
  return true;
}

bool ZSegmentSet::HasDesc(const PTableau<ZSegmentDesc>& descriptions) const {
  const uint32_t n = segments_.GetSize();
  if (n != descriptions.GetSize()) return false;
  const PTableau<ZSegment>& mine = segments_;
  for (uint32_t i = 0; i < n; ++i) {
    if (!mine[i].HasDesc(descriptions[i])) return false;
  }
  return true;
}

ZSegmentSet& ZSegmentSet::operator<<=(const ZSegmentSet& src) {
  for (ZSegment& segment : segments_) {
    const int match = src.iFind(segment.Name());
    if (match < 0) {
      segment.SetBorne(ZF::BorneZero);
    } else {
      const PTableau<ZSegment>& from = src.segments_;
      segment.Set(from[static_cast<uint32_t>(match)]);
    }
  }
  return *this;
}

ZSegmentSet& ZSegmentSet::FromSet(const ZFieldSet& record) {
  iFromSet(record);
  return *this;
}

void ZSegmentSet::iFromSet(const ZFieldSet& record) const {
  for (ZSegment& segment : segments_) segment.GetValue(record);
}

bool ZSegmentSet::SetMin() {
  for (ZSegment& segment : segments_) segment.SetBorne(ZF::BorneMin);
  return true;
}

bool ZSegmentSet::SetMax() {
  for (ZSegment& segment : segments_) segment.SetBorne(ZF::BorneMax);
  return true;
}

// Key image: each segment's value image at the sum of the sizes of the segments before it.
// Positions are counted in 32 bits, so a set whose image passes 65535 bytes keeps its layout.

uint32_t ZSegmentSet::Export(void* dst, uint32_t size) const {
  auto* out = static_cast<unsigned char*>(dst);
  uint32_t w = 0;
  for (const ZSegment& segment : static_cast<const PTableau<ZSegment>&>(segments_)) {
    if (w >= size) break;
    if (out != nullptr) segment.Export(out + w, ExchangeLength(size - w), 0);
    w += segment.Size();
  }
  return w;
}

uint32_t ZSegmentSet::Import(const void* src, uint32_t size) {
  const auto* in = static_cast<const unsigned char*>(src);
  uint32_t r = 0;
  for (ZSegment& segment : segments_) {
    if (r >= size) break;
    if (in != nullptr) segment.Import(in + r, ExchangeLength(size - r));
    r += segment.Size();
  }
  return r;
}

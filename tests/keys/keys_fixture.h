#pragma once
// Records bound to real byte buffers for the key tests: a small dictionary of one table with
// keys of every shape, the sample dictionary, and helpers that write and read stored bytes.

#include <zfield/dictionary/key_desc.h>
#include <zfield/dictionary/segment_desc.h>
#include <zfield/foundation/chaine.h>
#include <zfield/records/field_set.h>
#include <zfield/ziradiz/dico.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace keys_fixture {

// Table R, 36 bytes:
//   0 CODE   fixed text, 4     4 NUM  int32      8 SMALL int16     10 ID uint32
//   14 NAME  fixed text, 10   24 AMOUNT currency 32 DAY date
// Keys: 0 NUM; 1 CODE, NUM descending; 2 4 bytes of NAME from its third; 3 RAW, 6 bytes of
// the record from offset 10 (ID and the first two bytes of NAME); 4 none (physical order);
// 5 CODE, DAY, NUM; 6 SMALL, NUM descending.
// Table O, 24 bytes: N int32 at 0, 4 bytes of padding, TEXT a live Chaine at 8, M int32 at 16.
inline constexpr std::string_view kDictionary = R"({
  "format": "ziradiz/1",
  "tables": [
    { "name": "R", "file": "R.DAT",
      "variables": [
        { "name": "CODE", "type": 7, "length": 4, "offset": 0 },
        { "name": "NUM", "type": 1, "length": 4, "offset": 4 },
        { "name": "SMALL", "type": 15, "length": 2, "offset": 8 },
        { "name": "ID", "type": 18, "length": 4, "offset": 10 },
        { "name": "NAME", "type": 7, "length": 10, "offset": 14 },
        { "name": "AMOUNT", "type": 29, "length": 8, "offset": 24 },
        { "name": "DAY", "type": 4, "length": 4, "offset": 32 }
      ],
      "keys": [
        { "name": "BY_NUM", "number": 0,
          "segments": [ { "variable": "NUM", "length": 4, "type": 1 } ] },
        { "name": "BY_CODE_NUM", "number": 1,
          "segments": [ { "variable": "CODE", "length": 4, "type": 7 },
                        { "variable": "NUM", "length": 4, "type": 1, "flags": 64 } ] },
        { "name": "BY_NAME_PART", "number": 2,
          "segments": [ { "variable": "NAME", "position": 2, "length": 4, "type": 7 } ] },
        { "name": "BY_RAW", "number": 3,
          "segments": [ { "name": "RAW", "offset": 10, "length": 6, "type": 7 } ] },
        { "name": "PHYSICAL", "number": 4, "segments": [] },
        { "name": "BY_CODE_DAY_NUM", "number": 5,
          "segments": [ { "variable": "CODE", "length": 4, "type": 7 },
                        { "variable": "DAY", "length": 4, "type": 4 },
                        { "variable": "NUM", "length": 4, "type": 1 } ] },
        { "name": "BY_SMALL_NUM", "number": 6,
          "segments": [ { "variable": "SMALL", "length": 2, "type": 15 },
                        { "variable": "NUM", "length": 4, "type": 1, "flags": 64 } ] }
      ] },
    { "name": "O", "file": "O.DAT",
      "variables": [
        { "name": "N", "type": 1, "length": 4, "offset": 0 },
        { "name": "TEXT", "type": 25, "length": 8, "offset": 8 },
        { "name": "M", "type": 1, "length": 4, "offset": 16 }
      ] }
  ]
})";

inline constexpr uint32_t kRecordLength = 36;

inline std::unique_ptr<DDico> LoadFixture() {
  std::string error;
  std::unique_ptr<DDico> dico = DDico::LoadText(kDictionary, error);
  EXPECT_NE(dico, nullptr) << error;
  return dico;
}

inline std::unique_ptr<DDico> LoadSample() {
  const char* root = std::getenv("ZFIELD_SOURCE_DIR");
  const std::string path = std::string(root != nullptr ? root : ZFIELD_SOURCE_DIR) + "/samples/business.json";
  std::string error;
  std::unique_ptr<DDico> dico = DDico::LoadFile(path, error);
  EXPECT_NE(dico, nullptr) << error;
  return dico;
}

inline ZKeyDesc KeyOf(const DDico& dico, const char* table, int number) {
  const auto* holder = dynamic_cast<const DRubricTable*>(dico.FindRubric(table));
  EXPECT_NE(holder, nullptr) << table;
  return ZKeyDesc(holder != nullptr ? holder->FindKey(number) : nullptr);
}

// A segment description written by hand: name, formula and the "STD" properties text.
inline ZSegmentDesc SegmentDesc(const char* name, const char* formula, const char* properties = "",
                                uint8_t flags = 0) {
  ZSegmentDesc desc;
  desc.name = name;
  desc.formula = formula;
  desc.properties.AsChaine() = properties;
  desc.flags = flags;
  return desc;
}

// A record buffer of its own bytes (zero at first) and the record attached to it.
class Record {
 public:
  Record(const DDico& dico, const char* table, uint32_t length) : bytes_(new unsigned char[length]()) {
    EXPECT_TRUE(record_.Attach(dico.FindRubric(table), bytes_.get(), 0, 0, false)) << table;
  }
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;

  ZFieldSet& Set() { return record_; }
  const ZFieldSet& Set() const { return record_; }
  unsigned char* Bytes() { return bytes_.get(); }

  template <class T>
  void Put(uint32_t offset, T value) {
    std::memcpy(bytes_.get() + offset, &value, sizeof value);
  }
  // Exactly length bytes: the text, zero-filled.
  void PutText(uint32_t offset, uint32_t length, const char* text) {
    std::memset(bytes_.get() + offset, 0, length);
    std::memcpy(bytes_.get() + offset, text, std::min<size_t>(length, std::strlen(text)));
  }

 private:
  std::unique_ptr<unsigned char[]> bytes_;
  ZFieldSet record_;
};

// A record of table R.
class RRecord : public Record {
 public:
  explicit RRecord(const DDico& dico) : Record(dico, "R", kRecordLength) {}
  RRecord& Code(const char* code) {
    PutText(0, 4, code);
    return *this;
  }
  RRecord& Num(int32_t num) {
    Put(4, num);
    return *this;
  }
  RRecord& Small(int16_t small) {
    Put(8, small);
    return *this;
  }
  RRecord& Id(uint32_t id) {
    Put(10, id);
    return *this;
  }
  RRecord& Name(const char* name) {
    PutText(14, 10, name);
    return *this;
  }
};

inline std::string Text(const Chaine& text) { return std::string(text.Data(), text.Length()); }

// A value's image, Size() bytes.
inline std::string ImageOf(const ZVariant& value) {
  std::string image(value.Size(), '\0');
  value.Export(image.data(), value.Size(), 0);
  return image;
}

}  // namespace keys_fixture

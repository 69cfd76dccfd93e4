#pragma once
// Dictionaries and record buffers for the record tests.

#include <zfield/foundation/chaine.h>
#include <zfield/foundation/ptableau.h>
#include <zfield/ziradiz/dico.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace records_fixture {

inline std::string SourcePath(const std::string& relative) {
  const char* root = std::getenv("ZFIELD_SOURCE_DIR");
  return std::string(root != nullptr ? root : ZFIELD_SOURCE_DIR) + "/" + relative;
}

inline std::unique_ptr<DDico> LoadFile(const std::string& relative) {
  std::string error;
  std::unique_ptr<DDico> dico = DDico::LoadFile(SourcePath(relative), error);
  EXPECT_NE(dico, nullptr) << error;
  return dico;
}

// tests/records/fixtures/records.json: R (one variable of each kind of interest, two keys), S
// (the same names in another layout) and BIG (a record of 90008 bytes).
inline std::unique_ptr<DDico> LoadRecords() { return LoadFile("tests/records/fixtures/records.json"); }
inline std::unique_ptr<DDico> LoadSample() { return LoadFile("samples/business.json"); }

inline const DVariable* Variable(const DDico& dico, const char* table, const char* name) {
  const DRubric* holder = dico.FindRubric(table);
  return holder != nullptr ? holder->FindVariable(name) : nullptr;
}

inline const DKey* Key(const DDico& dico, const char* table, int number) {
  const auto* holder = dynamic_cast<const DRubricTable*>(dico.FindRubric(table));
  return holder != nullptr ? holder->FindKey(number) : nullptr;
}

inline std::string Text(const Chaine& text) { return std::string(text.Data(), text.Length()); }

inline std::vector<std::string> Texts(const PTableau<Chaine>& texts) {
  std::vector<std::string> out;
  for (const Chaine& text : texts) out.push_back(Text(text));
  return out;
}

// A record buffer of raw bytes, filled with a marker so that untouched bytes show.
struct Record {
  explicit Record(size_t size, unsigned char fill = 0xEE) : bytes(size, fill) {}
  void* data() { return bytes.data(); }
  unsigned char* at(size_t offset) { return bytes.data() + offset; }
  std::vector<unsigned char> Slice(size_t offset, size_t count) const {
    return std::vector<unsigned char>(bytes.begin() + offset, bytes.begin() + offset + count);
  }
  int32_t Long(size_t offset) const {
    int32_t value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
  }
  void SetLong(size_t offset, int32_t value) { std::memcpy(bytes.data() + offset, &value, sizeof value); }

  std::vector<unsigned char> bytes;
};

}  // namespace records_fixture

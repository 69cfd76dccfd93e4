#pragma once
// Small dictionaries for the description tests: loading them and finding their nodes.

#include <zfield/foundation/chaine.h>
#include <zfield/foundation/ptableau.h>
#include <zfield/ziradiz/dico.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dico_fixture {

// The dictionary of a JSON text; a failed load fails the test and gives null.
inline std::unique_ptr<DDico> Load(std::string_view json) {
  std::string error;
  std::unique_ptr<DDico> dico = DDico::LoadText(json, error);
  EXPECT_NE(dico, nullptr) << error;
  return dico;
}

inline std::string SamplePath() {
  const char* root = std::getenv("ZFIELD_SOURCE_DIR");
  return std::string(root != nullptr ? root : ZFIELD_SOURCE_DIR) + "/samples/business.json";
}

inline std::unique_ptr<DDico> LoadSample() {
  std::string error;
  std::unique_ptr<DDico> dico = DDico::LoadFile(SamplePath(), error);
  EXPECT_NE(dico, nullptr) << error;
  return dico;
}

inline std::vector<const DDicoBase*> Children(const DDicoBase* node,
                                              eDicoBrowse mode = DICO_BROWSE_CHILDREN) {
  std::vector<const DDicoBase*> children;
  if (node == nullptr) return children;
  for (const DDicoBase* child = node->GetFirstChild(mode); child != nullptr;
       child = child->GetNextItem()) {
    children.push_back(child);
  }
  return children;
}

inline const DRubricTable* Table(const DDico& dico, const char* name) {
  return dynamic_cast<const DRubricTable*>(dico.FindRubric(name));
}

inline const DVariable* Variable(const DDico& dico, const char* table, const char* name) {
  const DRubric* holder = dico.FindRubric(table);
  return holder != nullptr ? holder->FindVariable(name) : nullptr;
}

inline const DKey* Key(const DDico& dico, const char* table, int number) {
  const DRubricTable* holder = Table(dico, table);
  return holder != nullptr ? holder->FindKey(number) : nullptr;
}

inline const DLink* Link(const DDico& dico, const char* table, const char* name) {
  const DRubricTable* holder = Table(dico, table);
  if (holder == nullptr) return nullptr;
  for (const DDicoBase* link : Children(holder->GetLinksRoot())) {
    if (link->GetDDFName() != nullptr && std::strcmp(link->GetDDFName(), name) == 0) {
      return dynamic_cast<const DLink*>(link);
    }
  }
  return nullptr;
}

// The segment at index of a key or a link, or null.
inline const DDicoBase* Segment(const DDicoBase* owner, size_t index) {
  const std::vector<const DDicoBase*> segments = Children(owner);
  return index < segments.size() ? segments[index] : nullptr;
}

inline std::string Text(const Chaine& text) { return std::string(text.Data(), text.Length()); }

inline std::vector<std::string> Texts(const PTableau<Chaine>& texts) {
  std::vector<std::string> out;
  for (const Chaine& text : texts) out.push_back(Text(text));
  return out;
}

}  // namespace dico_fixture

namespace dico_fixture {

inline std::string FixturePath(const char* name) {
  const char* root = std::getenv("ZFIELD_SOURCE_DIR");
  return std::string(root != nullptr ? root : ZFIELD_SOURCE_DIR) + "/tests/dictionary/fixtures/" + name;
}

// tests/dictionary/fixtures/descriptions.json: table T (every shape of variable, key, segment
// and link), table U (the linked table) and W, a kind-5 holder.
inline std::unique_ptr<DDico> LoadDescriptions() {
  std::string error;
  std::unique_ptr<DDico> dico = DDico::LoadFile(FixturePath("descriptions.json"), error);
  EXPECT_NE(dico, nullptr) << error;
  return dico;
}

}  // namespace dico_fixture

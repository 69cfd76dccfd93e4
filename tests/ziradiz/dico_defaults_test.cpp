// What the loader supplies where a dictionary file is silent, and how it resolves names.

#include <zfield/ziradiz/dico.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// The environment variable is read at run time and takes precedence over the macro of the same
// name, so the tests can run against another source tree without a rebuild. A variable that is set
// but empty still wins, and the path then starts at "/tests".
std::string FixturePath(const std::string& name) {
  const char* root = std::getenv("ZFIELD_SOURCE_DIR");
  return std::string(root != nullptr ? root : ZFIELD_SOURCE_DIR) + "/tests/ziradiz/fixtures/" + name;
}

// The mode selects only the first child; from there the walk follows the sibling chain until null.
// The vector keeps chain order, which the tests rely on when they index it, and holds plain
// pointers to nodes that it does not own.
std::vector<DDicoBase*> Children(const DDicoBase* node, eDicoBrowse mode = DICO_BROWSE_CHILDREN) {
  std::vector<DDicoBase*> children;
  for (DDicoBase* child = node->GetFirstChild(mode); child != nullptr; child = child->GetNextItem()) {
    children.push_back(child);
  }
  return children;
}

class Defaults : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    dico_ = DDico::LoadFile(FixturePath("defaults.json"), error);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests use dico_ and
    // table_ without checking them again.
    ASSERT_NE(dico_, nullptr) << error;
    // "Clientèle" in Windows-1252.
    table_ = dynamic_cast<DRubricTable*>(dico_->FindRubric("CLIENT\xE8LE"));
    // Null here means either that no rubric has this name or that the one found is not a
    // DRubricTable.
    ASSERT_NE(table_, nullptr);
  }

  std::unique_ptr<DDico> dico_;
  DRubricTable* table_ = nullptr;
};

// Numbering starts one past the largest given value, 50, and does not fill the gaps below it. The
// given 7 leaves the counter alone: the variables get 51, 7 and 52. The third key has no segment,
// so the first link follows its 57 with 58.
TEST_F(Defaults, AcceleratorsFollowTheLargestGivenInFileOrder) {
  // Given: the table 50 and QUANTITÉ 7. The others, in file order: variables, keys with their
  // segments, links with theirs, then the next tables.
  const auto variables = Children(table_, DICO_BROWSE_VARIABLES);
  const auto keys = Children(table_->GetKeysRoot());
  const auto links = Children(table_->GetLinksRoot());
  // These sizes must hold before the table below is built, since it indexes up to links[6].
  ASSERT_EQ(variables.size(), 3u);
  ASSERT_EQ(keys.size(), 3u);
  ASSERT_EQ(links.size(), 7u);
  const DDicoBase* work = dico_->FindRubric("WORK");
  const DDicoBase* empty = dico_->FindRubric("EMPTY");
  struct Case {
    const DDicoBase* node;
    uint32_t accelerator;
  };
  const Case cases[] = {
      {table_, 50},
      {variables[0], 51},
      {variables[1], 7},
      {variables[2], 52},
      {keys[0], 53},
      {keys[0]->GetFirstChild(DICO_BROWSE_CHILDREN), 54},
      {keys[1], 55},
      {keys[1]->GetFirstChild(DICO_BROWSE_CHILDREN), 56},
      {keys[2], 57},
      {links[0], 58},
      {links[0]->GetFirstChild(DICO_BROWSE_CHILDREN), 59},
      {links[1], 60},
      {links[6], 65},
      {work, 66},
      {work->GetFirstChild(DICO_BROWSE_VARIABLES), 67},
      {empty, 68},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.node->GetAccelerator(), c.accelerator);
    // The lookup must return the very same node, so the number works in both directions.
    EXPECT_EQ(dico_->FindByAccelerator(c.accelerator), c.node);
  }
  EXPECT_EQ(dico_->FindByAccelerator(69), nullptr);
}

TEST_F(Defaults, NodeDefaults) {
  // An absent file name reads as an empty string, while an absent description is null, so callers
  // have to treat the two differently.
  EXPECT_STREQ(table_->GetFileName(), "");
  EXPECT_EQ(table_->GetPageSize(), 0u);
  EXPECT_EQ(table_->GetFlags(), 0u);
  EXPECT_EQ(table_->GetDescription(), nullptr);
  // In Windows-1252 the byte 80 is the euro sign, which Latin-1 does not have, so this text tells
  // the two encodings apart.
  EXPECT_STREQ(table_->GetHeader(), "Client\xE8le \x80 \xAB tous \xBB");

  const DVariable* code = table_->FindVariable("CODE");
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(code->GetKind(), DICO_KIND_VARIABLE);
  EXPECT_EQ(code->GetOccurrences(), 1);
  EXPECT_EQ(code->GetOccurrenceSize(), 8u);
  EXPECT_TRUE(code->IsBufferOK());
  EXPECT_FALSE(code->IsComputed());
  EXPECT_FALSE(code->IsDicoCalc());
  EXPECT_EQ(code->GetCalcKind(), 0);
  EXPECT_EQ(code->GetValueClass(), 0);
  EXPECT_EQ(code->GetFormula(), nullptr);
  EXPECT_EQ(code->GetMin(), nullptr);
  EXPECT_EQ(code->GetMax(), nullptr);
  EXPECT_EQ(code->GetSource(), nullptr);
  EXPECT_EQ(code->GetHeader(), nullptr);
  EXPECT_EQ(code->GetDescription(), nullptr);

  // Names are converted too: "QUANTITÉ". Lookups compare the Windows-1252 bytes.
  const DVariable* quantity = table_->FindVariable("QUANTIT\xC9");
  ASSERT_NE(quantity, nullptr);
  EXPECT_STREQ(quantity->GetDDFName(), "QUANTIT\xC9");
  EXPECT_EQ(table_->FindVariable("QUANTITÉ"), nullptr);
  // Variable names match case exactly, unlike the table names that links give.
  EXPECT_EQ(table_->FindVariable("code"), nullptr);
  EXPECT_EQ(table_->FindVariable(nullptr), nullptr);

  const DVariable* lines = table_->FindVariable("LINES");
  EXPECT_EQ(lines->GetKind(), 26);
  // Kind 26 reports zero occurrences where CODE reports one, so a size multiplied by this count
  // can be zero.
  EXPECT_EQ(lines->GetOccurrences(), 0);

  const auto work = Children(dico_->FindRubric("WORK"), DICO_BROWSE_VARIABLES);
  ASSERT_EQ(work.size(), 1u);
  EXPECT_FALSE(dynamic_cast<const DVariable*>(work[0])->IsBufferOK());
  const auto* empty = dynamic_cast<const DRubricTable*>(dico_->FindRubric("EMPTY"));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetFirstChild(DICO_BROWSE_VARIABLES), nullptr);
  EXPECT_EQ(Children(empty).size(), 2u);
  // The keys root exists even when there are no keys, and walking it simply yields nothing.
  EXPECT_EQ(Children(empty->GetKeysRoot()).size(), 0u);
}

TEST_F(Defaults, KeyNumbersAndSegmentKinds) {
  const auto keys = Children(table_->GetKeysRoot());
  // The second key is given 5. The third still gets its position, 2, rather than 6, and number 1
  // stays unused, so FindKey(1) finds nothing.
  const int numbers[] = {0, 5, 2};  // the position among the keys unless given
  for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(dynamic_cast<const DKey*>(keys[i])->GetKeyNumber(), numbers[i]);
  EXPECT_EQ(keys[0]->GetDDFName(), nullptr);
  EXPECT_EQ(table_->FindKey(5), keys[1]);
  EXPECT_EQ(table_->FindKey(1), nullptr);

  // With a variable the kind is 23, without one 22.
  const DDicoBase* inVariable = keys[0]->GetFirstChild(DICO_BROWSE_CHILDREN);
  EXPECT_EQ(inVariable->GetKind(), DICO_KIND_SEGMENT_IN_VARIABLE);
  EXPECT_EQ(inVariable->GetRecordOffset(), 0u);
  const DDicoBase* atOffset = keys[1]->GetFirstChild(DICO_BROWSE_CHILDREN);
  EXPECT_EQ(atOffset->GetKind(), DICO_KIND_SEGMENT);
  EXPECT_STREQ(atOffset->GetDDFName(), "RAW");
  EXPECT_EQ(atOffset->GetRecordOffset(), 2u);
  // Without a variable the position is 0, even though the record offset is 2.
  EXPECT_EQ(dynamic_cast<const DSegment*>(atOffset)->GetPositionInVariable(), 0u);
  EXPECT_EQ(keys[2]->GetFirstChild(DICO_BROWSE_CHILDREN), nullptr);

  // A kind-23 segment naming no variable lies at its record offset.
  const DDicoBase* firstLink = Children(table_->GetLinksRoot())[0];
  const auto* loose = dynamic_cast<const DSegmentAttached*>(firstLink->GetFirstChild(DICO_BROWSE_CHILDREN));
  ASSERT_NE(loose, nullptr);
  // The kind alone does not guarantee a variable, so this pointer needs a null check before use.
  EXPECT_EQ(loose->GetAttachedVariable(), nullptr);
  EXPECT_EQ(loose->GetRecordOffset(), 0u);
}

// Resolution has two steps: the name selects the table, then the number selects a key within it. A
// failure at either step leaves null from there on, but the link keeps its name as written.
TEST_F(Defaults, LinkedKeys) {
  const auto links = Children(table_->GetLinksRoot());
  struct Case {
    const char* tableName;  // as given
    const DDicoBase* table;
    const DDicoBase* key;
  };
  const DRubric* work = dico_->FindRubric("WORK");
  const Case cases[] = {
      {nullptr, nullptr, nullptr},                           // no table named
      {"client\xE8le", table_, table_->FindKey(5)},          // ASCII letters in another case
      {"CLIENT\xC8LE", nullptr, nullptr},                    // other letters keep their case
      {"NOWHERE", nullptr, nullptr},
      {"Work", work, nullptr},                               // a holder without keys
      {"Client\xE8le", table_, nullptr},                     // no key 9
      {"Client\xE8le", table_, nullptr},                     // no key number given
  };
  // Rows pair with links by index, so the counts must agree before the loop reads cases[i].
  ASSERT_EQ(links.size(), std::size(cases));
  for (size_t i = 0; i < links.size(); ++i) {
    SCOPED_TRACE(i);
    const auto* link = dynamic_cast<const DLink*>(links[i]);
    ASSERT_NE(link, nullptr);
    // EXPECT_STREQ matches null only with null, so the first link must report no name at all
    // rather than an empty one.
    EXPECT_STREQ(link->GetLinkedTableName(), cases[i].tableName);
    EXPECT_EQ(link->GetLinkedTable(), cases[i].table);
    EXPECT_EQ(link->GetLinkedKey(), cases[i].key);
  }
  // The bytes C8 and E8 differ by 20 hex, just as ASCII capitals and small letters do, so folding
  // case on every byte would wrongly find the table here.
  EXPECT_EQ(dico_->FindRubric("CLIENT\xC8LE"), nullptr);
}

}  // namespace

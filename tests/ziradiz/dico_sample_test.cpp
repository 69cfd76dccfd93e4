// The sample business dictionary, walked the way the library walks it.

#include <zfield/ziradiz/dico.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Takes the tree named in the environment first and the one fixed at build time otherwise. The
// expected values below mirror this one sample, so an edit to it has to be matched in the tests.
std::string SamplePath() {
  const char* root = std::getenv("ZFIELD_SOURCE_DIR");
  return std::string(root != nullptr ? root : ZFIELD_SOURCE_DIR) + "/samples/business.json";
}

// The tests share one dictionary, loaded once for the suite, so a test must not change it. The
// helpers build on each other: Table finds a table by name, KeyOf and LinkOf go from there to a
// node, Children turns a chain of siblings into a vector, and Names turns that into text that can
// be compared whole.
class BusinessSample : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    // release() takes the dictionary from its smart pointer, so from here the static pointer owns
    // it until TearDownTestSuite deletes it. Nodes handed out by the helpers belong to the
    // dictionary and are not deleted by the tests.
    dico_ = DDico::LoadFile(SamplePath(), error).release();
    ASSERT_NE(dico_, nullptr) << error;
  }
  static void TearDownTestSuite() {
    delete dico_;
    dico_ = nullptr;
  }

  // Gives null for a name that is not found and also for SETTINGS, which is a holder of variables
  // but not a DRubricTable. The tests reach that one through FindRubric.
  static DRubricTable* Table(const char* name) { return dynamic_cast<DRubricTable*>(dico_->FindRubric(name)); }

  static std::vector<DDicoBase*> Children(const DDicoBase* node, eDicoBrowse mode = DICO_BROWSE_CHILDREN) {
    std::vector<DDicoBase*> children;
    // The mode chooses the first child and has no part in the steps after it, which follow the
    // sibling chain to its end. Browsing the variables of a table therefore relies on the
    // variables being last in that chain, behind the two roots.
    for (DDicoBase* child = node->GetFirstChild(mode); child != nullptr; child = child->GetNextItem()) {
      children.push_back(child);
    }
    return children;
  }

  static std::vector<std::string> Names(const std::vector<DDicoBase*>& nodes) {
    std::vector<std::string> names;
    // Nodes such as attached segments have no name, and a std::string must not be built from a
    // null pointer.
    for (const DDicoBase* node : nodes) names.push_back(node->GetDDFName() != nullptr ? node->GetDDFName() : "(null)");
    return names;
  }

  // The number is the one the key declares, not its place in the list. The table has to exist, as
  // the result of Table is used unchecked.
  static DKey* KeyOf(const char* table, int number) { return Table(table)->FindKey(number); }

  static DLink* LinkOf(const char* table, const char* name) {
    for (DDicoBase* link : Children(Table(table)->GetLinksRoot())) {
      // Links are compared with exact case, unlike the tables that FindRubric looks up. If none
      // matches, the result is null.
      if (std::strcmp(link->GetDDFName(), name) == 0) return dynamic_cast<DLink*>(link);
    }
    return nullptr;
  }

  static DDico* dico_;
};

DDico* BusinessSample::dico_ = nullptr;

TEST_F(BusinessSample, TablesInFileOrderUnderTheRoot) {
  const DDicoBase* root = dico_->GetRoot();
  EXPECT_EQ(root->GetKind(), DICO_KIND_DICTIONARY);
  // The sub-root of a node is the table or holder it belongs to. The root lies above them and so
  // has none.
  EXPECT_EQ(root->GetSubRoot(), nullptr);
  const auto tables = Children(root);
  EXPECT_EQ(Names(tables), (std::vector<std::string>{"CLIENT", "ORDERS", "ORDER_LINE", "SETTINGS"}));
  struct Expected {
    const char* name;
    uint32_t accelerator;
    int kind;
    // Null marks a holder that is no table: it has no file, and the cast to DRubricTable below
    // must fail for it.
    const char* file;
    uint32_t pageSize;
    uint32_t flags;
    const char* header;
  };
  const Expected expected[] = {
      {"CLIENT", 1000, 1, "CLIENT.DAT", 4096, 0x20, "Clients"},
      {"ORDERS", 2000, 1, "ORDERS.DAT", 2048, 0x28, "Commandes"},
      {"ORDER_LINE", 3000, 1, "ORDERLIN.DAT", 1024, 0, "Lignes de commande"},
      {"SETTINGS", 4000, 2, nullptr, 0, 0, "Param\xE8tres"},
  };
  for (size_t i = 0; i < tables.size(); ++i) {
    const Expected& e = expected[i];
    // Adds the table's name to a failure inside the loop, which would otherwise show just the
    // values.
    SCOPED_TRACE(e.name);
    const DDicoBase* node = tables[i];
    EXPECT_EQ(node->GetKind(), e.kind);
    EXPECT_EQ(node->GetCategory(), DICO_CAT_HOLDER);
    EXPECT_EQ(node->GetAccelerator(), e.accelerator);
    EXPECT_EQ(node->GetFlags(), e.flags);
    EXPECT_STREQ(node->GetHeader(), e.header);
    EXPECT_EQ(node->GetParent(), root);
    // A table is its own sub-root, so code that asks any node below it or the table itself gets
    // the same answer.
    EXPECT_EQ(node->GetSubRoot(), node);
    EXPECT_EQ(node->GetHandler(), dico_->GetHandler());
    EXPECT_NE(dynamic_cast<const DRubric*>(node), nullptr);
    const auto* table = dynamic_cast<const DRubricTable*>(node);
    // The cast must succeed exactly where a file is expected. SETTINGS still passes the DRubric
    // test above.
    ASSERT_EQ(table != nullptr, e.file != nullptr);
    if (table != nullptr) {
      EXPECT_STREQ(table->GetFileName(), e.file);
      EXPECT_EQ(table->GetPageSize(), e.pageSize);
    }
  }
}

TEST_F(BusinessSample, FindRubricIgnoresAsciiCase) {
  const char* const spellings[] = {"CLIENT", "client", "Client", "oRdEr_LiNe", "settings"};
  for (const char* name : spellings) EXPECT_NE(dico_->FindRubric(name), nullptr) << name;
  // Both spellings must reach the same node, not equal copies.
  EXPECT_EQ(dico_->FindRubric("order_line"), dico_->FindRubric("ORDER_LINE"));
  // The whole name has to match: the start of ORDERS is not enough, and a trailing blank is not
  // trimmed. An empty or null name finds nothing.
  EXPECT_EQ(dico_->FindRubric("ORDER"), nullptr);
  EXPECT_EQ(dico_->FindRubric("CLIENT "), nullptr);
  EXPECT_EQ(dico_->FindRubric(""), nullptr);
  EXPECT_EQ(dico_->FindRubric(nullptr), nullptr);
}

TEST_F(BusinessSample, ClientVariablesInFileOrder) {
  // The stored variables are packed without gaps, so an offset is the one before plus length times
  // occurrences. ADDRESS at 48 with 3 times 32 bytes ends at 144, where POSTCODE starts. ACTIVE is
  // the last in the file and ends at 273, while NOTES sits apart at 280. Numbers such as
  // DISCOUNT_RATE at 240 keep their offset whatever their size, so nothing may be inserted for
  // alignment.
  struct Expected {
    const char* name;
    signed char type;
    uint32_t length, offset;
    int occurrences;
    uint32_t flags;
    bool stored;
  };
  // Upper-case text is a base type with flag bit 11 (0x800); the memo lives in the work area.
  const Expected expected[] = {
      {"CODE", 0, 8, 0, 1, 0x800, true},         {"NAME", 0, 40, 8, 1, 0, true},
      {"ADDRESS", 7, 32, 48, 3, 0, true},        {"POSTCODE", 7, 5, 144, 1, 0, true},
      {"COUNTRY", 7, 2, 149, 1, 0x800, true},    {"PHONE", 10, 20, 151, 1, 0, true},
      {"EMAIL", 9, 60, 171, 1, 0, true},         {"CATEGORY", 21, 1, 231, 1, 0, true},
      {"STATUS", 21, 1, 232, 1, 0x800, true},    {"PRIORITY", 13, 1, 233, 1, 0, true},
      {"ORDER_COUNT", 16, 2, 234, 1, 0, true},   {"LOYALTY_POINTS", 18, 4, 236, 1, 0, true},
      {"DISCOUNT_RATE", 23, 4, 240, 1, 0, true}, {"CREDIT_LIMIT", 29, 8, 244, 1, 0, true},
      {"BALANCE", 29, 8, 252, 1, 0, true},       {"CREATED_ON", 4, 4, 260, 1, 0, true},
      {"LAST_CONTACT", 28, 8, 264, 1, 0, true},  {"ACTIVE", 19, 1, 272, 1, 0, true},
      {"NOTES", 33, 8, 280, 1, 0, false},
  };
  const DRubricTable* client = Table("CLIENT");
  const auto variables = Children(client, DICO_BROWSE_VARIABLES);
  // Fatal on a mismatch, because the loop indexes the expected list by the size of the other one.
  ASSERT_EQ(variables.size(), std::size(expected));
  for (size_t i = 0; i < variables.size(); ++i) {
    const Expected& e = expected[i];
    SCOPED_TRACE(e.name);
    const auto* v = dynamic_cast<const DVariable*>(variables[i]);
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(v->GetDDFName(), e.name);
    EXPECT_EQ(v->GetKind(), DICO_KIND_VARIABLE);
    EXPECT_EQ(v->GetCategory(), DICO_CAT_VARIABLE);
    // The sample numbers these in file order, from 1001 for CODE to 1019 for NOTES.
    EXPECT_EQ(v->GetAccelerator(), 1001 + i);
    EXPECT_EQ(v->GetStorageType(), e.type);
    EXPECT_EQ(v->GetLength(), e.length);
    EXPECT_EQ(v->GetRecordOffset(), e.offset);
    EXPECT_EQ(v->GetOccurrences(), e.occurrences);
    // Both describe a single occurrence. For ADDRESS they give 32, though its three occurrences
    // take 96 bytes of the record.
    EXPECT_EQ(v->GetOccurrenceSize(), e.length);
    EXPECT_EQ(v->GetFlags(), e.flags);
    // False for NOTES, which is not stored in the file.
    EXPECT_EQ(v->IsBufferOK(), e.stored);
    EXPECT_EQ(v->GetSubRoot(), client);
    EXPECT_EQ(v->GetParent(), client);
    // Finding the variable by name must lead to the same node as browsing to it.
    EXPECT_EQ(client->FindVariable(e.name), v);
  }
}

TEST_F(BusinessSample, BrowseModes) {
  const DRubricTable* client = Table("CLIENT");
  // Direct children: the keys root, the links root, then the variables.
  const auto children = Children(client);
  // CLIENT has its two roots and 19 variables, so 21 children.
  ASSERT_EQ(children.size(), 2u + 19u);
  EXPECT_EQ(children[0], client->GetKeysRoot());
  EXPECT_EQ(children[1], client->GetLinksRoot());
  EXPECT_EQ(children[2], client->GetFirstChild(DICO_BROWSE_VARIABLES));
  struct Root {
    const DDicoBase* node;
    int kind;
    std::vector<std::string> children;
  };
  const Root roots[] = {
      {client->GetKeysRoot(),
       DICO_KIND_KEYS_ROOT,
       {"BY_CODE", "BY_NAME", "BY_COUNTRY_BALANCE", "BY_DEPARTMENT", "BY_TOWN"}},
      {client->GetLinksRoot(), DICO_KIND_LINKS_ROOT, {"TO_ORDERS"}},
      {Table("ORDERS")->GetLinksRoot(), DICO_KIND_LINKS_ROOT, {"TO_CLIENT", "TO_LINES", "TO_FIRST_LINE"}},
      {Table("ORDER_LINE")->GetKeysRoot(), DICO_KIND_KEYS_ROOT, {"BY_ORDER_LINE", "BY_PRODUCT"}},
  };
  for (const Root& r : roots) {
    EXPECT_EQ(r.node->GetKind(), r.kind);
    EXPECT_EQ(r.node->GetCategory(), DICO_CAT_FOLDER);
    // The roots are folders that group nodes. They share accelerator 0, which FindByAccelerator
    // does not find, so they are reached through their table.
    EXPECT_EQ(r.node->GetAccelerator(), 0u);
    // Asking a folder for variables gives null, not its keys or links.
    EXPECT_EQ(r.node->GetFirstChild(DICO_BROWSE_VARIABLES), nullptr);
    EXPECT_EQ(Names(Children(r.node)), r.children);
  }
  // The calls without an argument above give the table's roots. An index on either side of that
  // one gives null.
  EXPECT_EQ(client->GetKeysRoot(1), nullptr);
  EXPECT_EQ(client->GetLinksRoot(-1), nullptr);
  // Mode 5 ends with the last variable; other modes give nothing.
  const auto settings = Children(dico_->FindRubric("SETTINGS"), DICO_BROWSE_VARIABLES);
  EXPECT_EQ(Names(settings), (std::vector<std::string>{"COMPANY", "CURRENCY", "VAT_DEFAULT", "FISCAL_YEAR_START",
                                                       "USER_NAME", "EXPORT_FOLDER", "LICENCE"}));
  // SETTINGS has no keys root and no links root, so both modes start at the same variable. For
  // CLIENT they differ by the two roots.
  EXPECT_EQ(Names(Children(dico_->FindRubric("SETTINGS"))), Names(settings));
  EXPECT_EQ(client->GetFirstChild(static_cast<eDicoBrowse>(1)), nullptr);
  // A variable is a leaf and has no children in either mode.
  EXPECT_EQ(settings[0]->GetFirstChild(DICO_BROWSE_VARIABLES), nullptr);
  EXPECT_EQ(settings[0]->GetFirstChild(DICO_BROWSE_CHILDREN), nullptr);
}

TEST_F(BusinessSample, RunTimeTypeTests) {
  const DRubricTable* client = Table("CLIENT");
  const DDicoBase* key = KeyOf("CLIENT", 0);
  const DDicoBase* link = LinkOf("ORDER_LINE", "TO_CLIENT");
  const DDicoBase* attached = key->GetFirstChild(DICO_BROWSE_CHILDREN);
  const DDicoBase* subLink = link->GetFirstChild(DICO_BROWSE_CHILDREN);
  // The second segment of this key lies at a record offset and in no variable, so it stands for
  // the plain DSegment.
  const DDicoBase* plain = Children(KeyOf("ORDERS", 2))[1];
  // A node can pass several tests, because the classes derive from one another. A table is also a
  // DRubric, while SETTINGS is a DRubric alone. An attached segment and one attached through a
  // sub-link are both DSegment, but neither is the other. The two roots at the end pass none of
  // them.
  struct Case {
    const DDicoBase* node;
    bool variable, table, rubric, isKey, isLink, segment, segmentAttached, subLinkAttached;
  };
  const Case cases[] = {
      {client->GetFirstChild(DICO_BROWSE_VARIABLES), true, false, false, false, false, false, false, false},
      {client, false, true, true, false, false, false, false, false},
      {dico_->FindRubric("SETTINGS"), false, false, true, false, false, false, false, false},
      {key, false, false, false, true, false, false, false, false},
      {link, false, false, false, false, true, false, false, false},
      {attached, false, false, false, false, false, true, true, false},
      {subLink, false, false, false, false, false, true, false, true},
      {plain, false, false, false, false, false, true, false, false},
      {client->GetKeysRoot(), false, false, false, false, false, false, false, false},
      {dico_->GetRoot(), false, false, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    // Most of these nodes share class names with others, so the kind tells which case failed.
    SCOPED_TRACE(c.node->GetKind());
    EXPECT_EQ(dynamic_cast<const DVariable*>(c.node) != nullptr, c.variable);
    EXPECT_EQ(dynamic_cast<const DRubricTable*>(c.node) != nullptr, c.table);
    EXPECT_EQ(dynamic_cast<const DRubric*>(c.node) != nullptr, c.rubric);
    EXPECT_EQ(dynamic_cast<const DKey*>(c.node) != nullptr, c.isKey);
    EXPECT_EQ(dynamic_cast<const DLink*>(c.node) != nullptr, c.isLink);
    EXPECT_EQ(dynamic_cast<const DSegment*>(c.node) != nullptr, c.segment);
    EXPECT_EQ(dynamic_cast<const DSegmentAttached*>(c.node) != nullptr, c.segmentAttached);
    EXPECT_EQ(dynamic_cast<const DSubLinkAttached*>(c.node) != nullptr, c.subLinkAttached);
  }
}

TEST_F(BusinessSample, KeysAndTheirSegments) {
  struct Segment {
    int kind;
    const char* variable;  // null: at a record offset
    // For a segment in a variable the record offset is the variable's offset plus the position:
    // ADDRESS at 48 plus 64 gives 112. A segment in no variable has position 0 and states its
    // offset itself.
    uint32_t position, length, recordOffset;
    // Taken from the variable where there is one, as with 29 for BALANCE.
    signed char type;
    // The bits add up: 0x140 is a descending segment with an extended type.
    uint32_t flags;
    // Given just for a segment in no variable, since an attached one has no name of its own.
    const char* name;
  };
  struct Key {
    const char* table;
    int number;
    const char* name;
    uint32_t accelerator, flags;
    // In the order they make up the key. A segment may cover part of a variable, as BY_DEPARTMENT
    // takes the first 2 of the 5 bytes of POSTCODE. Segments need not touch either:
    // BY_YEAR_SEQUENCE takes bytes 12 to 15 and then 17 to 22, leaving out byte 16.
    std::vector<Segment> segments;
  };
  // 0x40 descending, 0x100 extended type, 0x400 case-insensitive.
  const Key keys[] = {
      {"CLIENT", 0, "BY_CODE", 1101, 0, {{23, "CODE", 0, 8, 0, 0, 0x100, nullptr}}},
      {"CLIENT", 1, "BY_NAME", 1102, 3,
       {{23, "NAME", 0, 40, 8, 0, 0x400, nullptr}, {23, "CODE", 0, 8, 0, 0, 0, nullptr}}},
      {"CLIENT", 2, "BY_COUNTRY_BALANCE", 1103, 3,
       {{23, "COUNTRY", 0, 2, 149, 7, 0x100, nullptr}, {23, "BALANCE", 0, 8, 252, 29, 0x140, nullptr}}},
      {"CLIENT", 3, "BY_DEPARTMENT", 1104, 3,
       {{23, "POSTCODE", 0, 2, 144, 7, 0, nullptr}, {23, "CODE", 0, 8, 0, 0, 0, nullptr}}},
      // The third address line: 64 bytes into the repeated variable.
      {"CLIENT", 4, "BY_TOWN", 1105, 3, {{23, "ADDRESS", 64, 32, 112, 7, 0x400, nullptr}}},
      {"ORDERS", 0, "BY_NUMBER", 2101, 0x10, {{23, "ORDER_NO", 0, 4, 0, 1, 0x100, nullptr}}},
      {"ORDERS", 1, "BY_CLIENT_DATE", 2102, 3,
       {{23, "CLIENT_CODE", 0, 8, 4, 0, 0, nullptr}, {23, "ORDER_DATE", 0, 4, 23, 4, 0x140, nullptr}}},
      {"ORDERS", 2, "BY_YEAR_SEQUENCE", 2103, 3,
       {{23, "REFERENCE", 0, 4, 12, 7, 0, nullptr}, {22, nullptr, 0, 6, 17, 7, 0, "SEQUENCE"}}},
      {"ORDER_LINE", 0, "BY_ORDER_LINE", 3101, 0,
       {{23, "ORDER_NO", 0, 4, 0, 1, 0, nullptr}, {23, "LINE_NO", 0, 2, 4, 15, 0, nullptr}}},
      {"ORDER_LINE", 1, "BY_PRODUCT", 3102, 3,
       {{23, "PRODUCT", 0, 12, 6, 0, 0x100, nullptr}, {23, "UNIT_PRICE", 0, 8, 62, 29, 0x140, nullptr}}},
  };
  for (const Key& k : keys) {
    SCOPED_TRACE(k.name);
    const DRubricTable* table = Table(k.table);
    const DKey* key = table->FindKey(k.number);
    ASSERT_NE(key, nullptr);
    EXPECT_STREQ(key->GetDDFName(), k.name);
    EXPECT_EQ(key->GetKeyNumber(), k.number);
    EXPECT_EQ(key->GetKind(), DICO_KIND_KEY);
    EXPECT_EQ(key->GetCategory(), DICO_CAT_KEY);
    EXPECT_EQ(key->GetAccelerator(), k.accelerator);
    EXPECT_EQ(key->GetFlags(), k.flags);
    // The parent is the keys root and not the table. Code that needs the table has to ask for the
    // sub-root.
    EXPECT_EQ(key->GetParent(), table->GetKeysRoot());
    EXPECT_EQ(key->GetSubRoot(), table);
    const auto segments = Children(key);
    // Stops here on a mismatch, because the loop uses the same index in both lists.
    ASSERT_EQ(segments.size(), k.segments.size());
    for (size_t i = 0; i < segments.size(); ++i) {
      const Segment& s = k.segments[i];
      const auto* segment = dynamic_cast<const DSegment*>(segments[i]);
      ASSERT_NE(segment, nullptr);
      EXPECT_EQ(segment->GetKind(), s.kind);
      EXPECT_EQ(segment->GetCategory(), DICO_CAT_SEGMENT);
      EXPECT_EQ(segment->GetPositionInVariable(), s.position);
      EXPECT_EQ(segment->GetLength(), s.length);
      EXPECT_EQ(segment->GetRecordOffset(), s.recordOffset);
      EXPECT_EQ(segment->GetStorageType(), s.type);
      EXPECT_EQ(segment->GetFlags(), s.flags);
      EXPECT_EQ(segment->GetSubRoot(), table);
      const auto* attached = dynamic_cast<const DSegmentAttached*>(segment);
      // The segment must be of the attached class exactly when a variable is expected, which also
      // decides the branch below.
      ASSERT_EQ(attached != nullptr, s.variable != nullptr);
      if (attached != nullptr) {
        // Compares nodes and not names: the segment has to refer to the variable of this very
        // table.
        EXPECT_EQ(attached->GetAttachedVariable(), table->FindVariable(s.variable));
        EXPECT_EQ(segment->GetDDFName(), nullptr);
      } else {
        EXPECT_STREQ(segment->GetDDFName(), s.name);
      }
    }
  }
}

TEST_F(BusinessSample, LinksReachTheKeysOfTheirTables) {
  struct Link {
    const char* table;
    const char* name;
    uint32_t flags;
    const char* linkedTable;
    // The number of a key in the linked table. TO_ORDERS leads from CLIENT to key 1 of ORDERS,
    // which begins with CLIENT_CODE, and TO_CLIENT leads back to key 0, which is CODE.
    int linkedKey;
  };
  const Link links[] = {
      {"CLIENT", "TO_ORDERS", 1, "ORDERS", 1},         {"ORDERS", "TO_CLIENT", 2, "CLIENT", 0},
      {"ORDERS", "TO_LINES", 1, "ORDER_LINE", 0},      {"ORDERS", "TO_FIRST_LINE", 0, "ORDER_LINE", 0},
      {"ORDER_LINE", "TO_ORDER", 2, "ORDERS", 0},      {"ORDER_LINE", "TO_CLIENT", 4, "CLIENT", 0},
  };
  for (const Link& l : links) {
    SCOPED_TRACE(l.name);
    const DLink* link = LinkOf(l.table, l.name);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetKind(), DICO_KIND_LINK);
    EXPECT_EQ(link->GetCategory(), DICO_CAT_LINK);
    EXPECT_EQ(link->GetFlags(), l.flags);
    EXPECT_EQ(link->GetSubRoot(), Table(l.table));
    EXPECT_STREQ(link->GetLinkedTableName(), l.linkedTable);
    // CLIENT links to ORDERS, which comes later in the file, and ORDERS links back to CLIENT. Both
    // directions must give the real table, whichever was read first.
    EXPECT_EQ(link->GetLinkedTable(), Table(l.linkedTable));
    EXPECT_EQ(link->GetLinkedKey(), KeyOf(l.linkedTable, l.linkedKey));
    // A key's sub-root is its table, a DRubric.
    EXPECT_EQ(link->GetLinkedKey()->GetSubRoot(), Table(l.linkedTable));
    EXPECT_NE(dynamic_cast<const DRubric*>(link->GetLinkedKey()->GetSubRoot()), nullptr);
  }
}

TEST_F(BusinessSample, LinkSegmentsLieOnEitherSide) {
  // This side: a variable of the link's own table.
  const auto toLines = Children(LinkOf("ORDERS", "TO_LINES"));
  ASSERT_EQ(toLines.size(), 1u);
  // A segment on this side is a plain attached one, with the same class as the segments of a key.
  const auto* own = dynamic_cast<const DSegmentAttached*>(toLines[0]);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->GetAttachedVariable(), Table("ORDERS")->FindVariable("ORDER_NO"));
  // Through the sub-link: a variable of the linked table.
  const auto toClient = Children(LinkOf("ORDER_LINE", "TO_CLIENT"));
  ASSERT_EQ(toClient.size(), 1u);
  const auto* through = dynamic_cast<const DSubLinkAttached*>(toClient[0]);
  ASSERT_NE(through, nullptr);
  EXPECT_EQ(through->GetKind(), DICO_KIND_SUBLINK_VARIABLE);
  EXPECT_EQ(through->GetAttachedVariable(), Table("CLIENT")->FindVariable("CODE"));
  // The variable belongs to CLIENT, but the segment itself still belongs to ORDER_LINE, the table
  // that holds the link. The two sub-roots must not be taken for one another.
  EXPECT_EQ(through->GetAttachedVariable()->GetSubRoot(), Table("CLIENT"));
  EXPECT_EQ(through->GetSubRoot(), Table("ORDER_LINE"));
  // At an offset of the linked table's record.
  const auto firstLine = Children(LinkOf("ORDERS", "TO_FIRST_LINE"));
  // The count is checked before the second segment is read.
  ASSERT_EQ(firstLine.size(), 2u);
  EXPECT_EQ(firstLine[1]->GetKind(), DICO_KIND_SUBLINK_SEGMENT);
  EXPECT_STREQ(firstLine[1]->GetDDFName(), "FIRST_LINE_NO");
  // Offset 4 and type 15 are those of LINE_NO in ORDER_LINE, the second part of the key this link
  // uses.
  EXPECT_EQ(firstLine[1]->GetRecordOffset(), 4u);
  EXPECT_EQ(firstLine[1]->GetStorageType(), 15);
}

TEST_F(BusinessSample, EveryNodeIsFoundByItsAccelerator) {
  // Segments carry none in the file: they get 1 + the largest given (4007), in file order.
  std::vector<const DDicoBase*> segments;
  std::set<uint32_t> seen;
  // Walks the tree with a list of nodes still to visit, taking the last one added. Nodes therefore
  // do not come in file order, and the order in which numbers were assigned is checked apart at
  // the end.
  std::vector<const DDicoBase*> pending{dico_->GetRoot()};
  size_t nodes = 0;
  while (!pending.empty()) {
    const DDicoBase* node = pending.back();
    pending.pop_back();
    // The children are added before the node is examined, so the nodes skipped below still lead to
    // what they hold.
    for (DDicoBase* child = node->GetFirstChild(DICO_BROWSE_CHILDREN); child != nullptr; child = child->GetNextItem()) {
      pending.push_back(child);
    }
    const int kind = node->GetKind();
    if (kind == DICO_KIND_DICTIONARY || kind == DICO_KIND_KEYS_ROOT || kind == DICO_KIND_LINKS_ROOT) {
      EXPECT_EQ(node->GetAccelerator(), 0u);
      continue;
    }
    ++nodes;
    // insert reports false when the number was already there, so this catches two nodes with one
    // accelerator.
    EXPECT_TRUE(seen.insert(node->GetAccelerator()).second) << node->GetAccelerator();
    EXPECT_EQ(dico_->FindByAccelerator(node->GetAccelerator()), node);
    if (IsDicoSegmentKind(kind)) {
      EXPECT_GT(node->GetAccelerator(), 4007u);
      segments.push_back(node);
    }
  }
  // Four tables, 53 variables, ten keys and six links, plus the segments. The roots are left out
  // of the count.
  EXPECT_EQ(nodes, 4u + 53u + 10u + 6u + segments.size());
  EXPECT_EQ(segments.size(), 24u);
  // Numbering follows the file. CLIENT's five keys hold 1, 2, 2, 2 and 1 segments and take 4008 to
  // 4015, so the second segment of BY_NAME has 4010 and the first link of CLIENT starts at 4016.
  EXPECT_EQ(KeyOf("CLIENT", 0)->GetFirstChild(DICO_BROWSE_CHILDREN)->GetAccelerator(), 4008u);
  EXPECT_EQ(Children(KeyOf("CLIENT", 1))[1]->GetAccelerator(), 4010u);
  EXPECT_EQ(LinkOf("CLIENT", "TO_ORDERS")->GetFirstChild(DICO_BROWSE_CHILDREN)->GetAccelerator(), 4016u);
  EXPECT_EQ(dico_->FindByAccelerator(0), nullptr);
  // The 24 segments end at 4031, so 4032 is the first number past them. 999 lies just below the
  // first table's 1000.
  EXPECT_EQ(dico_->FindByAccelerator(4008u + 24u), nullptr);
  EXPECT_EQ(dico_->FindByAccelerator(999), nullptr);
}

TEST_F(BusinessSample, TextsAreWindows1252) {
  struct Case {
    const char* table;
    const char* variable;
    const char* header;
    const char* description;
  };
  // Byte 80 is the euro sign in Windows-1252, while Latin-1 has a control character there, so
  // CREDIT_LIMIT tells the two apart. The accented letters have the same byte in both.
  const Case cases[] = {
      {"CLIENT", "PHONE", "T\xE9l\xE9phone", nullptr},
      {"CLIENT", "CREDIT_LIMIT", "Encours autoris\xE9 (\x80)", nullptr},
      {"CLIENT", "NOTES", "Notes", "M\xE9mo libre, hors du fichier"},
      {"ORDERS", "ORDER_NO", "N\xB0 de commande", nullptr},
      {"ORDER_LINE", "QUANTITY", "Quantit\xE9", nullptr},
  };
  for (const Case& c : cases) {
    const DVariable* v = dico_->FindRubric(c.table)->FindVariable(c.variable);
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(v->GetHeader(), c.header);
    // Where the file gives no description the result must be null, not an empty string.
    // EXPECT_STREQ takes two nulls as equal and tells null from empty.
    EXPECT_STREQ(v->GetDescription(), c.description);
  }
  EXPECT_STREQ(Table("ORDER_LINE")->GetDescription(), "D\xE9tail des commandes");
}

TEST_F(BusinessSample, BoundsAreStorageBytes) {
  struct Case {
    const char* table;
    const char* variable;
    std::vector<unsigned char> min, max;  // empty: not declared
  };
  // The bytes stand in record order, lowest first: 0F 27 is 0x270F, so QUANTITY runs from 1 to
  // 9999. Either bound may be missing without the other, and a minimum of zero, as for
  // CREDIT_LIMIT, still counts as declared.
  const Case cases[] = {
      {"CLIENT", "PRIORITY", {0x00}, {0x09}},
      {"CLIENT", "CREDIT_LIMIT", {0, 0, 0, 0, 0, 0, 0, 0}, {}},
      {"ORDER_LINE", "QUANTITY", {0x01, 0, 0, 0}, {0x0F, 0x27, 0, 0}},
      {"ORDER_LINE", "UNIT_PRICE", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variable);
    const DVariable* v = dico_->FindRubric(c.table)->FindVariable(c.variable);
    ASSERT_NE(v, nullptr);
    // Null has to mean that no bound was declared. The check is fatal because the bytes are read
    // next.
    ASSERT_EQ(v->GetMin() != nullptr, !c.min.empty());
    ASSERT_EQ(v->GetMax() != nullptr, !c.max.empty());
    if (v->GetMin() != nullptr) {
      // The bound carries no length of its own. It has as many bytes as the variable.
      EXPECT_EQ(std::vector<unsigned char>(v->GetMin(), v->GetMin() + v->GetLength()), c.min);
    }
    if (v->GetMax() != nullptr) {
      EXPECT_EQ(std::vector<unsigned char>(v->GetMax(), v->GetMax() + v->GetLength()), c.max);
    }
  }
}

TEST_F(BusinessSample, ComputedAndCumulatedVariables) {
  struct Case {
    const char* name;
    // The two flags are independent of each other: a cumulated variable is neither stored nor
    // computed, as kind 4 shows. IsComputed holds for LINE_AMOUNT, of kind 3.
    bool stored, computed;
    int calcKind, valueClass;
    const char* formula;
    // What Step adds to a cumulated variable. LINE_COUNTER names none and so counts by one.
    const char* source;
  };
  const Case cases[] = {
      {"QUANTITY", true, false, 0, 0, nullptr, nullptr},
      {"LINE_AMOUNT", false, true, 3, 6, "=QUANTITY*UNIT_PRICE", nullptr},
      {"TOTAL_QUANTITY", false, false, 4, 0, "=SUM(QUANTITY)", "QUANTITY"},
      {"RUNNING_AMOUNT", false, false, 4, 0, "=SUM(LINE_AMOUNT)", "LINE_AMOUNT"},
      {"LINE_COUNTER", false, false, 4, 0, "=COUNT()", nullptr},
  };
  const DRubric* lines = dico_->FindRubric("ORDER_LINE");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DVariable* v = lines->FindVariable(c.name);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->IsBufferOK(), c.stored);
    EXPECT_EQ(v->IsComputed(), c.computed);
    EXPECT_FALSE(v->IsDicoCalc());
    EXPECT_EQ(v->GetCalcKind(), c.calcKind);
    EXPECT_EQ(v->GetValueClass(), c.valueClass);
    EXPECT_STREQ(v->GetFormula(), c.formula);
    // The source comes from its own member and is not read out of the formula: LINE_AMOUNT names
    // QUANTITY in its formula and still has none. Where there is one, it is the variable node of
    // the same table.
    EXPECT_EQ(v->GetSource(), c.source != nullptr ? lines->FindVariable(c.source) : nullptr);
  }
  EXPECT_EQ(dico_->FindRubric("ORDERS")->FindVariable("ROW_VERSION")->GetValueClass(), 7);
}

}  // namespace

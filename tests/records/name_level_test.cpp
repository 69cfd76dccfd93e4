// ZNameLevel: trees of levels built from full field names.

#include <zfield/records/name_level.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

PTableau<Chaine> Names(const std::vector<std::string>& names) {
  PTableau<Chaine> out;
  for (const std::string& name : names) out.Add(Chaine(name.c_str()));
  return out;
}

// A level as text: name{field,field|sub-level|sub-level}, sub-levels in map order.
std::string Shape(const ZNameLevel& level) {
  std::string out = level.Name().Data();
  out += "{";
  const char* separator = "";
  for (const Chaine& field : level.GetFields()) {
    out += separator;
    out += field.Data();
    separator = ",";
  }
  const FDictionnaryNoCase<ZNameLevel>& sublevels = level.GetSubLevel();
  for (uint32_t i = 0; i < sublevels.GetSize(); ++i) {
    out += "|";
    out += Shape(sublevels.GetValue(i));
  }
  return out + "}";
}

struct BuildCase {
  const char* what;
  std::vector<std::string> names;
  std::string shape;
};

TEST(NameLevel, BuildShapes) {
  const BuildCase cases[] = {
      {"one common level becomes the root", {"Client.Nom", "Client.Ville"}, "Client{Nom,Ville}"},
      {"several first levels become sub-levels", {"A.X", "B.Y"}, "{|A{X}|B{Y}}"},
      {"bare names win: only they are built", {"Nom", "A.X"}, "{Nom}"},
      {"a level path under the common level", {"A\xBB" "B.X"}, "A{|B{X}}"},
      {"all bare: the empty level is the one group", {"Nom", "Ville"}, "{Nom,Ville}"},
      {"no names", {}, "{}"},
      {"the first level comes from the first \xBB before any '.'",
       {"A.B\xBB" "C.X", "D.Y"}, "{|A.B{|C{X}}|D{Y}}"},
      {"every later full stop opens one more level",
       {"A\xBB" "B.X.Y", "A\xBB" "B.Z"}, "A{|B{Z|X{Y}}}"},
      {"levels differing in case are one sub-level, named as last met",
       {"a.X", "A.Y", "b.Z"}, "{|a{Y,X}|b{Z}}"},
      {"sub-levels deeper down", {"C\xBB" "A\xBB" "B.X", "C\xBB" "A.Y", "C.Z"},
       "C{Z|A{Y|B{X}}}"},
  };
  for (const BuildCase& c : cases) {
    ZNameLevel root;
    EXPECT_TRUE(root.Build(Names(c.names))) << c.what;
    EXPECT_EQ(Shape(root), c.shape) << c.what;
  }
}

TEST(NameLevel, SubLevelsIgnoreCaseInSignedOrder) {
  ZNameLevel root;
  // Signed upper-case images: an accented capital (0xC9) sorts before plain letters.
  ASSERT_TRUE(root.Build(Names({"b.X", "\xE9t\xE9.Y", "A.Z"})));
  const FDictionnaryNoCase<ZNameLevel>& sublevels = root.GetSubLevel();
  ASSERT_EQ(sublevels.GetSize(), 3u);
  EXPECT_STREQ(sublevels.GetKey(0).Data(), "\xE9t\xE9");
  EXPECT_STREQ(sublevels.GetKey(1).Data(), "A");
  EXPECT_STREQ(sublevels.GetKey(2).Data(), "b");
  EXPECT_NE(sublevels.LookupValue("B"), nullptr);
}

TEST(NameLevel, BuildTwiceKeepsFieldsAndName) {
  ZNameLevel root;
  ASSERT_TRUE(root.Build(Names({"Nom", "A.X"})));
  ASSERT_TRUE(root.Build(Names({"Ville", "B.Y"})));
  EXPECT_EQ(Shape(root), "{Nom,Ville}") << "bare names of the second list are appended";

  ZNameLevel named;
  ASSERT_TRUE(named.Build(Names({"Client.Nom"})));
  ASSERT_TRUE(named.Build(Names({"A.X", "B.Y"})));
  EXPECT_EQ(Shape(named), "Client{Nom|A{X}|B{Y}}")
      << "the sub-levels are rebuilt, the name and the fields stay";
}

TEST(NameLevel, CopiesAreDeep) {
  ZNameLevel root;
  ASSERT_TRUE(root.Build(Names({"C\xBB" "A.X", "C.Y"})));
  ZNameLevel copy(root);
  ZNameLevel assigned;
  assigned = root;
  ASSERT_TRUE(root.Build(Names({"Z.Q", "W.R"})));
  EXPECT_EQ(Shape(copy), "C{Y|A{X}}");
  EXPECT_EQ(Shape(assigned), "C{Y|A{X}}");
  EXPECT_EQ(Shape(root), "C{Y|W{R}|Z{Q}}");

  // Assigning a level from one of its own sub-levels.
  ZNameLevel tree;
  ASSERT_TRUE(tree.Build(Names({"A\xBB" "B.X", "A.Y"})));
  tree = tree.GetSubLevel().GetValue(0);
  EXPECT_EQ(Shape(tree), "B{X}");
}

// The levels a name passes through, counted down the first sub-level of each level.
uint32_t Depth(const ZNameLevel& level) {
  uint32_t depth = 0;
  for (const ZNameLevel* at = &level; at->GetSubLevel().GetSize() > 0; ++depth) {
    at = &at->GetSubLevel().GetValue(0);
  }
  return depth;
}

// A full name of a field n levels down: L\xBBL\xBB ... L.x.
std::string Nested(uint32_t levels) {
  std::string name = "L";
  for (uint32_t i = 1; i < levels; ++i) name += "\xBBL";
  return name + ".x";
}

TEST(NameLevel, NamesNestedPastTheLevelLimitAreRefused) {
  const uint32_t most = ZNameLevel::kMaxLevels;
  struct Case {
    const char* what;
    std::vector<std::string> names;
    bool built;
    uint32_t depth;  // below the root
  };
  const Case cases[] = {
      // A common first level is the root itself: the levels below it are one fewer.
      {"at the limit, common first level", {Nested(most)}, true, most - 1},
      {"at the limit, several first levels", {Nested(most), "z.y"}, true, most},
      {"one level too many", {Nested(most + 1), "z.y"}, false, most},
      // Deep enough to exhaust the stack if it were followed down.
      {"far too deep", {Nested(100000), "z.y"}, false, most},
  };
  for (const Case& c : cases) {
    ZNameLevel root;
    EXPECT_EQ(root.Build(Names(c.names)), c.built) << c.what;
    EXPECT_EQ(Depth(root), c.depth) << c.what;
    // A refused build stops at the first group that failed: z comes after L and is not built.
    EXPECT_EQ(root.GetSubLevel().LookupValue("z") != nullptr, c.built && c.names.size() > 1)
        << c.what;
    const ZNameLevel copy(root);
    EXPECT_EQ(Depth(copy), c.depth) << c.what;
  }
}

}  // namespace

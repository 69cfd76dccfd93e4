// The built command run end to end: on the sample, and on small bad files, each of which must
// give its one error line and exit status.

#include <command/embedded_sample.h>
#include <zfield/foundation/chaine.h>
#include <zfield/ziradiz/dico.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

size_t Lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

class CommandTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = testing::TempDir() + "zfield_command_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = new std::string(pattern);
    const Outcome sample = Exec({"sample", "--out", *dir_ + "/s"});
    ASSERT_EQ(sample.status, 0) << sample.err;
  }
  static void TearDownTestSuite() {
    std::filesystem::remove_all(*dir_);
    delete dir_;
  }

  static std::string Dir() { return *dir_; }
  static std::string Sample(const std::string& name) { return *dir_ + "/s/" + name; }

  // Runs the command with its output and error streams in files, standard input from stdinPath.
  static Outcome Exec(const std::vector<std::string>& args, const std::string& stdinPath = "/dev/null") {
    const std::string out = *dir_ + "/stdout", err = *dir_ + "/stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, stdinPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> words = {ZFIELD_COMMAND_PATH};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    Outcome run;
    if (posix_spawn(&pid, ZFIELD_COMMAND_PATH, &actions, nullptr, argv.data(), environ) == 0) {
      int status = 0;
      waitpid(pid, &status, 0);
      run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = ReadFile(out);
    run.err = ReadFile(err);
    return run;
  }

  static std::string* dir_;
};
std::string* CommandTest::dir_ = nullptr;

// "{d}" in a case stands for the test's directory, "{s}" for the sample written into it.
std::string Expand(std::string text, const std::string& dir) {
  for (const auto& [mark, by] : {std::pair<std::string, std::string>{"{d}", dir}, {"{s}", dir + "/s"}}) {
    for (size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), by);
  }
  return text;
}

struct BadCase {
  const char* what;
  std::vector<std::string> args;
  int status;
  std::string error;     // the whole line, or its start when prefixOnly
  bool prefixOnly = false;
  size_t linesBefore = 0;  // records written before the error
};

TEST_F(CommandTest, BadInputGivesOneLineAndItsStatus) {
  // Bad files, made from the sample's records: ORDERS records are 122 bytes, 128 framed.
  const std::string ordersSeq = ReadFile(Sample("ORDERS.seq"));
  const std::string twoOrders = ordersSeq.substr(0, 256);
  const std::string record(122, 'r');
  WriteFile(Dir() + "/partial.dat", ReadFile(Sample("CLIENT.dat")).substr(0, 2 * 273 + 5));
  WriteFile(Dir() + "/nan.seq", twoOrders + "x12," + record + "\r\n");
  WriteFile(Dir() + "/comma.seq", twoOrders + "122;" + record + "\r\n");
  WriteFile(Dir() + "/crlf.seq", twoOrders + "122," + record + "\n\n");
  WriteFile(Dir() + "/short.seq", twoOrders + "122," + record.substr(0, 60));
  WriteFile(Dir() + "/length.seq", twoOrders + "100," + record.substr(0, 100) + "\r\n");
  WriteFile(Dir() + "/ctrlz.seq", twoOrders + "\x1A" + "x");
  WriteFile(Dir() + "/first.seq", "x");
  WriteFile(Dir() + "/memo.json",
            R"({"format":"ziradiz/1","tables":[{"name":"NOTES","variables":[)"
            R"({"name":"ID","type":1,"length":4,"offset":0},{"name":"MEMO","type":33,"length":16,"offset":4}]}]})");
  WriteFile(Dir() + "/any.dat", std::string(20, 'a'));

  const std::vector<BadCase> cases = {
      {"unreadable file", {"dump", "--table", "CLIENT", "--format", "hex", "{d}/missing.dat"}, 1,
       "zfield: cannot read {d}/missing.dat: No such file or directory"},
      {"a directory", {"dump", "--table", "CLIENT", "--format", "hex", "{d}"}, 1, "zfield: cannot read {d}: Is a directory"},
      {"unknown table", {"dump", "--table", "NOPE"}, 2, "zfield: unknown table NOPE (known tables: CLIENT, ORDERS, ORDER_LINE)"},
      {"a holder without a file", {"describe", "SETTINGS"}, 2,
       "zfield: SETTINGS holds variables but has no record file (tables: CLIENT, ORDERS, ORDER_LINE)"},
      {"unknown key number", {"keys", "--table", "CLIENT", "--key", "9"}, 2,
       "zfield: table CLIENT has no key 9 (known keys: 0 BY_CODE, 1 BY_NAME, 2 BY_COUNTRY_BALANCE, 3 BY_DEPARTMENT, 4 BY_TOWN)"},
      {"unknown key name", {"--table", "ORDERS", "keys", "--key", "BY_X"}, 2,
       "zfield: table ORDERS has no key BY_X (known keys: 0 BY_NUMBER, 1 BY_CLIENT_DATE, 2 BY_YEAR_SEQUENCE)"},
      {"too many --from values", {"keys", "--table", "CLIENT", "--key", "0", "--from", "A,B"}, 2,
       "zfield: --from gives 2 values but key 0 BY_CODE has 1 segment"},
      {"too many --to values", {"keys", "--table", "ORDERS", "--key", "1", "--to", "A,B,C"}, 2,
       "zfield: --to gives 3 values but key 1 BY_CLIENT_DATE has 2 segments"},
      {"--exclusive-from alone", {"keys", "--table", "CLIENT", "--key", "0", "--exclusive-from"}, 2,
       "zfield: --exclusive-from needs --from"},
      {"raw partial record", {"dump", "--table", "CLIENT", "--format", "hex", "{d}/partial.dat"}, 1,
       "zfield: {d}/partial.dat: offset 546: partial record of 5 bytes (the record length is 273)"},
      {"length not a number", {"dump", "--table", "ORDERS", "--format", "hex", "{d}/nan.seq"}, 1,
       "zfield: {d}/nan.seq: record 3 at offset 256: length is not a number", false, 2},
      {"missing comma", {"dump", "--table", "ORDERS", "--format", "hex", "{d}/comma.seq"}, 1,
       "zfield: {d}/comma.seq: record 3 at offset 256: missing comma after the length", false, 2},
      {"missing CR LF", {"dump", "--table", "ORDERS", "--format", "hex", "{d}/crlf.seq"}, 1,
       "zfield: {d}/crlf.seq: record 3 at offset 256: missing CR LF after the record", false, 2},
      {"length past the end", {"dump", "--table", "ORDERS", "--format", "hex", "{d}/short.seq"}, 1,
       "zfield: {d}/short.seq: record 3 at offset 256: length 122 runs past the end of the file", false, 2},
      {"length of another record", {"dump", "--table", "ORDERS", "--format", "hex", "{d}/length.seq"}, 1,
       "zfield: {d}/length.seq: record 3 at offset 256: length 100 differs from the record length 122 of table ORDERS", false,
       2},
      {"data after Ctrl-Z", {"dump", "--table", "ORDERS", "--format", "hex", "{d}/ctrlz.seq"}, 1,
       "zfield: {d}/ctrlz.seq: offset 257: data after the end-of-file mark (Ctrl-Z)", false, 2},
      {"sequential asked of a raw file", {"--input-format", "sequential", "dump", "--table", "ORDERS", "--format", "hex", "{d}/first.seq"},
       1, "zfield: {d}/first.seq: record 1 at offset 0: length is not a number"},
      {"raw asked of a sequential file", {"--input-format", "raw", "dump", "--table", "ORDERS", "--format", "hex", "{s}/ORDERS.seq"},
       1, "zfield: {s}/ORDERS.seq: offset 38308: partial record of 92 bytes (the record length is 122)"},
      {"stored object", {"--dict", "{d}/memo.json", "dump", "--format", "hex", "{d}/any.dat"}, 1,
       "zfield: table NOTES cannot be read from a record file: its variable MEMO is of object type 33 (sBlobText)"},
      {"records of another dictionary", {"--dict", "{s}/business.json", "dump", "--table", "CLIENT"}, 2,
       "zfield: no record file given: only the sample dictionary comes with records"},
      {"which table", {"--dict", "{s}/business.json", "dump", "{d}/any.dat"}, 2,
       "zfield: which table does {d}/any.dat hold? name it with --table (known tables: CLIENT, ORDERS, ORDER_LINE)"},
      {"CSV of every table", {"dump", "--format", "csv"}, 2,
       "zfield: dump --format csv writes one table: name it with --table (known tables: CLIENT, ORDERS, ORDER_LINE)"},
      {"--record-length without a file", {"--record-length", "10", "dump"}, 2, "zfield: --record-length needs a record file"},
      {"--input-format without a file", {"--input-format", "raw", "dump"}, 2, "zfield: --input-format needs a record file"},
      {"a table name that is not UTF-8", {"dump", "--table", "\xFF"}, 2, "zfield: --table: byte 0xFF at 0 is not UTF-8"},
      {"a table name without Windows-1252 form", {"dump", "--table", "\xE4\xB8\xAD"}, 2,
       "zfield: --table: character U+4E2D has no Windows-1252 form"},
      {"unknown type", {"value", "NOPE", "1"}, 2, "zfield: unknown type NOPE (zfield types lists them)"},
      {"--size of a number", {"value", "TYPE_LONG", "1", "--size", "4"}, 2,
       "zfield: --size sets the length of a character field; TYPE_LONG has a size of its own"},
      {"--size out of range", {"value", "0", "x", "--size", "0"}, 2, "zfield: --size 0 is outside 1 to 32767"},
      {"unreadable RTF", {"rtf", "{d}/missing.rtf"}, 1, "zfield: cannot read {d}/missing.rtf: No such file or directory"},
      {"describe of two tables", {"--table", "CLIENT", "describe", "ORDERS"}, 2,
       "zfield: describe names two tables: ORDERS and --table CLIENT"},
      {"unknown subcommand", {"frobnicate"}, 2,
       "zfield: unknown subcommand frobnicate (subcommands: describe, dump, keys, types, value, rtf, sample)"},
      // The parser's own words: only their start and the status are ours.
      {"no subcommand", {}, 2, "zfield: ", true},
      {"unknown format", {"dump", "--format", "xml"}, 2, "zfield: --format", true},
      {"missing --key", {"keys", "--table", "CLIENT"}, 2, "zfield: --key", true},
      {"unknown option", {"dump", "--colour"}, 2, "zfield: ", true},
      {"record length out of range", {"--record-length", "0", "dump"}, 2, "zfield: --record-length", true},
      {"unknown encoding", {"--encoding", "latin1", "types"}, 2, "zfield: --encoding", true},
  };
  for (const BadCase& c : cases) {
    std::vector<std::string> args;
    for (const std::string& arg : c.args) args.push_back(Expand(arg, Dir()));
    const std::string error = Expand(c.error, Dir());
    const Outcome run = Exec(args);
    EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err;
    EXPECT_EQ(Lines(run.err), 1u) << c.what << ": " << run.err;
    if (c.prefixOnly) {
      EXPECT_EQ(run.err.substr(0, error.size()), error) << c.what;
    } else {
      EXPECT_EQ(run.err, error + "\n") << c.what;
    }
    EXPECT_EQ(Lines(run.out), c.linesBefore) << c.what;
  }
}

TEST_F(CommandTest, DictionaryErrorsAreTheLoadersLine) {
  for (const std::string& text : {std::string("{\"format\": \"ziradiz/1\", \"tables\": [}"),
                                  std::string(R"({"format":"ziradiz/1","tables":[{"name":"T","variables":[{"name":"A","type":1}]}]})")}) {
    const std::string path = Dir() + "/bad.json";
    WriteFile(path, text);
    std::string expected;
    ASSERT_EQ(DDico::LoadFile(path, expected), nullptr);
    const Outcome run = Exec({"--dict", path, "dump", "--format", "hex", "x.dat"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "zfield: " + expected + "\n");
  }
}

TEST_F(CommandTest, SampleRecordsReadTheSameFromEveryForm) {
  for (const char* table : {"CLIENT", "ORDERS", "ORDER_LINE"}) {
    const Outcome embedded = Exec({"dump", "--table", table, "--format", "hex"});
    ASSERT_EQ(embedded.status, 0) << embedded.err;
    EXPECT_EQ(embedded.err, "") << "no progress line off a terminal";
    EXPECT_EQ(Lines(embedded.out), 300u);
    const std::string dictionary = Sample("business.json");
    for (const std::string& file : {Sample(std::string(table) + ".dat"), Sample(std::string(table) + ".seq")}) {
      const Outcome fromFile = Exec({"--dict", dictionary, "dump", "--format", "hex", file});
      EXPECT_EQ(fromFile.status, 0) << fromFile.err;
      EXPECT_EQ(fromFile.out, embedded.out) << file;
    }
    // Standard input, whose name tells no table.
    const Outcome piped = Exec({"dump", "--table", table, "--format", "hex", "-"}, Sample(std::string(table) + ".seq"));
    EXPECT_EQ(piped.out, embedded.out) << "standard input";
  }
  EXPECT_EQ(ReadFile(Sample("business.json")), std::string(EmbeddedSampleDictionary()));
}

TEST_F(CommandTest, DumpWithoutATableShowsEveryTable) {
  const Outcome run = Exec({"dump", "--format", "hex"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Lines(run.out), 3u * 301);
  EXPECT_EQ(run.out.substr(0, 9), "[CLIENT]\n");
  EXPECT_NE(run.out.find("\n[ORDERS]\n"), std::string::npos);
  EXPECT_NE(run.out.find("\n[ORDER_LINE]\n"), std::string::npos);
}

TEST_F(CommandTest, RecordLengthReplacesTheTables) {
  const Outcome run = Exec({"--table", "ORDERS", "--record-length", "100", "dump", "--format", "hex", Sample("ORDERS.dat")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Lines(run.out), 366u);
  EXPECT_EQ(run.out.find('\n'), 200u);
}

TEST_F(CommandTest, SampleListsWhatItWrote) {
  const Outcome run = Exec({"sample", "--out", Dir() + "/again"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string d = Dir() + "/again/";
  EXPECT_EQ(run.out, d + "business.json\n" + d + "CLIENT.dat: 300 records of 273 bytes\n" + d +
                         "CLIENT.seq: 300 records of 273 bytes\n" + d + "ORDERS.dat: 300 records of 122 bytes\n" + d +
                         "ORDERS.seq: 300 records of 122 bytes\n" + d + "ORDER_LINE.dat: 300 records of 98 bytes\n" + d +
                         "ORDER_LINE.seq: 300 records of 98 bytes\n");
  EXPECT_EQ(ReadFile(d + "CLIENT.dat"), ReadFile(Sample("CLIENT.dat")));
  const Outcome blocked = Exec({"sample", "--out", Sample("CLIENT.dat") + "/x"});
  EXPECT_EQ(blocked.status, 1);
  EXPECT_EQ(blocked.err.rfind("zfield: cannot create " + Sample("CLIENT.dat") + "/x: ", 0), 0u) << blocked.err;
}

struct RtfCase {
  std::vector<std::string> options;
  std::string input;
  std::string output;
};

TEST_F(CommandTest, RtfBothWays) {
  const std::string header = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\froman Arial;}}\\f0\\fs20 ";
  const std::vector<RtfCase> cases = {
      {{}, "{\\rtf1 x\\'41y}", "xAy"},
      {{}, "{\\rtf1 caf\\'e9}", "caf\xC3\xA9"},
      {{"--encoding", "cp1252"}, "{\\rtf1 caf\\'e9}", "caf\xE9"},
      {{}, "{\\rtf1 a\\par b}", "a\r\nb"},
      {{}, "plain text", "plain text"},
      {{"--to-rtf"}, "abc", header + "abc\\par }"},
      {{"--to-rtf"}, "caf\xC3\xA9\n{x}", header + "caf\\'e9\\par \\{x\\}\\par }"},
      {{"--to-rtf", "--encoding", "cp1252"}, "caf\xE9", header + "caf\\'e9\\par }"},
      {{"--to-rtf"}, "", header + "\\par }"},
  };
  for (const RtfCase& c : cases) {
    WriteFile(Dir() + "/in.txt", c.input);
    std::vector<std::string> args = {"rtf", Dir() + "/in.txt"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Outcome run = Exec(args);
    EXPECT_EQ(run.status, 0) << c.input << ": " << run.err;
    EXPECT_EQ(run.out, c.output) << c.input;
  }
  WriteFile(Dir() + "/in.txt", "caf\xE9");
  const Outcome bad = Exec({"rtf", "--to-rtf", Dir() + "/in.txt"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, "zfield: " + Dir() + "/in.txt: byte 0xE9 at 3 is not UTF-8 (use --encoding cp1252 for Windows-1252 text)\n");
  const Outcome piped = Exec({"rtf", "-"}, Dir() + "/in.txt");
  EXPECT_EQ(piped.out, "caf\xC3\xA9");
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream stream(line);
  return std::vector<std::string>(std::istream_iterator<std::string>(stream), std::istream_iterator<std::string>());
}

TEST_F(CommandTest, TypesListsTheCatalogue) {
  const Outcome run = Exec({"types"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Lines(run.out), 45u);
  std::istringstream lines(run.out);
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(lines, line);) rows.push_back(Words(line));
  EXPECT_EQ(rows[0], (std::vector<std::string>{"CODE", "NAME", "C", "TYPE", "CATEGORY", "GENERIC", "SIZE", "ICON", "DESCRIPTION"}));
  const auto row = [&](const char* code) {
    for (const auto& r : rows) {
      if (r[0] == code) return r;
    }
    return std::vector<std::string>();
  };
  EXPECT_EQ(row("29"), (std::vector<std::string>{"29", "TYPE_CURRENCY", "ZCurrency", "CAT_DECIMAL", "GEN_NUMBER", "8", "13955",
                                                  "Monnaie", "(64", "bits,", "pr\xC3\xA9" "cision", "4)"}));
  EXPECT_EQ(row("7"), (std::vector<std::string>{"7", "TYPE_STR", "char", "*", "CAT_TEXT", "GEN_TEXT", "field", "13950", "Cha\xC3\xAE" "ne",
                                                 "de", "longueur", "fixe"}));
  EXPECT_EQ(row("146"), (std::vector<std::string>{"146", "TYPE_NC_PADDED_STR", "-", "CAT_TEXT_NOCASE", "GEN_TEXT", "field", "13950", "-"}));
  EXPECT_EQ(row("25")[5], std::to_string(sizeof(Chaine)));
  const Outcome cp1252 = Exec({"--encoding", "cp1252", "types"});
  EXPECT_NE(cp1252.out.find("Monnaie (64 bits, pr\xE9" "cision 4)"), std::string::npos);
}

TEST_F(CommandTest, DescribeGivesTheCursorDescription) {
  const Outcome run = Exec({"describe", "ORDERS"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> lines;
  std::istringstream stream(run.out);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "table ORDERS (accelerator 2000)");
  EXPECT_EQ(lines[1], "  properties: [BTrieve]BalancedIndex=Yes,Compressed=Yes,filename=ORDERS.DAT,pagesize=2048");
  EXPECT_EQ(Words(lines[3]), (std::vector<std::string>{"NAME", "TYPE", "SIZE", "OFFSET", "FLAGS"}));
  const auto has = [&](const std::string& wanted) { return std::find(lines.begin(), lines.end(), wanted) != lines.end(); };
  EXPECT_TRUE(has("    0 BY_NUMBER, flags 0x05, [BTrieve]AutoInc=Yes"));
  EXPECT_TRUE(has("      ORDER_DATE  descending"));
  EXPECT_TRUE(has("      SEQUENCE  =EXTRACT(17,6)  [STD]SegSize=6,SegType=7;[BTrieve]Extended=No"));
  EXPECT_TRUE(has("    TO_FIRST_LINE (accelerator 2203) \"Premi\xC3\xA8re ligne de la commande\" -> ORDER_LINE key 0, kind 0"));
  const auto field = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("WEIGHT_KG") != std::string::npos; });
  ASSERT_NE(field, lines.end());
  EXPECT_EQ(Words(*field)[1], "2");
  EXPECT_EQ(Words(*field)[2], "TYPE_DOUBLE");
  EXPECT_EQ(Words(*field)[3], "8");
  EXPECT_EQ(Words(*field)[4], "41");

  const Outcome all = Exec({"describe"});
  ASSERT_EQ(all.status, 0) << all.err;
  EXPECT_EQ(all.out.rfind("table CLIENT", 0), 0u);
  EXPECT_NE(all.out.find("\n\ntable ORDERS "), std::string::npos);
  EXPECT_NE(all.out.find("\n\ntable ORDER_LINE "), std::string::npos);
  EXPECT_EQ(all.out.find("SETTINGS"), std::string::npos) << "a holder without a file has no cursor";
}

TEST_F(CommandTest, DescribeJsonIsOneDocument) {
  const Outcome run = Exec({"--table", "CLIENT", "describe", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json document = nlohmann::json::parse(run.out);
  ASSERT_TRUE(document.is_array());
  ASSERT_EQ(document.size(), 1u);
  const nlohmann::json& client = document[0];
  EXPECT_EQ(client["name"], "CLIENT");
  EXPECT_EQ(client["accelerator"], 1000);
  EXPECT_EQ(client["fields"][2]["name"], "ADDRESS[0]");
  EXPECT_EQ(client["fields"][2]["offset"], 48);
  EXPECT_EQ(client["fields"][0]["typeName"], "TYPE_UP_ZSTRING");
  EXPECT_EQ(client["keys"].size(), 5u);
  EXPECT_EQ(client["keys"][2]["name"], "BY_COUNTRY_BALANCE");
  EXPECT_EQ(client["keys"][2]["segments"][1]["descending"], true);
  EXPECT_EQ(client["links"][0]["table"], "ORDERS");
  EXPECT_EQ(client["links"][0]["key"]["name"], "BY_CLIENT_DATE");
  EXPECT_EQ(client["links"][0]["header"], "Commandes du client");
  const Outcome all = Exec({"describe", "--json"});
  EXPECT_EQ(nlohmann::json::parse(all.out).size(), 3u);
}

}  // namespace

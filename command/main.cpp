// The zfield command: reads a dictionary and record files, and shows, checks and converts
// their records with the library's own behaviour. The arguments are read here; each
// subcommand lives in its own module (describe_command.h, dump_command.h, ...).
//
// Exit status: 0 success, 1 bad data or dictionary, 2 bad usage. Every failure prints one
// line "zfield: <what>" on standard error.

#include <command/command_environment.h>
#include <command/describe_command.h>
#include <command/dump_command.h>
#include <command/keys_command.h>
#include <command/rtf_command.h>
#include <command/sample_command.h>
#include <command/table_layout.h>
#include <command/types_command.h>
#include <command/value_command.h>

#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <map>
#include <string>
#include <unistd.h>

namespace {

void PrintError(const std::string& message) {
  // Only the first line: the command's errors are one line each.
  const std::string line = "zfield: " + message.substr(0, message.find('\n')) + "\n";
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
}

int ExitCode(ExitStatus status) { return static_cast<int>(status); }

template <class T>
std::optional<T> Given(const CLI::Option* option, const T& value) {
  return option->count() > 0 ? std::optional<T>(value) : std::nullopt;
}

int Run(int argc, char** argv) {
  CLI::App app{"Shows, checks and converts the records of indexed record files described by a data dictionary.",
               "zfield"};
  app.require_subcommand(1);
  app.fallthrough();

  GlobalOptions global;
  std::string dictionary, table, inputFormat = "detect", encoding = "utf8";
  uint32_t recordLength = 0;
  CLI::Option* dictionaryOption =
      app.add_option("--dict", dictionary, "Dictionary file (JSON); the embedded sample without it");
  CLI::Option* tableOption = app.add_option("--table", table, "Table to work on");
  app.add_option("--input-format", inputFormat, "Record file format; detected when absent")
      ->check(CLI::IsMember({"raw", "sequential"}));
  CLI::Option* recordLengthOption =
      app.add_option("--record-length", recordLength, "Bytes of each record, instead of the table's")
          ->check(CLI::Range(uint32_t{1}, TableLayout::kMaxRecordLength));
  app.add_option("--encoding", encoding, "Encoding of the texts shown and given (utf8 by default)")
      ->check(CLI::IsMember({"utf8", "cp1252"}));

  DescribeOptions describe;
  std::string describeTable;
  CLI::App* describeCommand = app.add_subcommand("describe", "Cursor description of a table, or of every table");
  CLI::Option* describeTableOption = describeCommand->add_option("TABLE", describeTable, "Table to describe");
  describeCommand->add_flag("--json", describe.json, "Machine-readable JSON");

  DumpOptions dump;
  std::string dumpFile, dumpFormat = "text";
  CLI::App* dumpCommand = app.add_subcommand("dump", "Records of a table, as text, CSV, JSON lines or hexadecimal");
  CLI::Option* dumpFileOption = dumpCommand->add_option("FILE", dumpFile, "Record file; the sample's records without it");
  dumpCommand->add_option("--format", dumpFormat, "text (default), csv, jsonl or hex")
      ->check(CLI::IsMember({"text", "csv", "jsonl", "hex"}));

  KeysOptions keys;
  std::string keysFile, from, to;
  CLI::App* keysCommand = app.add_subcommand("keys", "Key value and key image of each record, within a range");
  CLI::Option* keysFileOption = keysCommand->add_option("FILE", keysFile, "Record file; the sample's records without it");
  keysCommand->add_option("--key", keys.key, "Key number or name")->required();
  CLI::Option* fromOption = keysCommand->add_option("--from", from, "Lower bound: segment values V,... (\\, for a comma)");
  CLI::Option* toOption = keysCommand->add_option("--to", to, "Upper bound: segment values V,...");
  keysCommand->add_flag("--exclusive-from", keys.exclusiveFrom, "Leave out keys equal to the lower bound");
  keysCommand->add_flag("--exclusive-to", keys.exclusiveTo, "Leave out keys equal to the upper bound");

  CLI::App* typesCommand = app.add_subcommand("types", "The type catalogue");

  ValueOptions value;
  int size = 0;
  CLI::App* valueCommand = app.add_subcommand("value", "A text set into a value of a type, and every reading of it");
  valueCommand->add_option("TYPE", value.type, "Type code or name")->required();
  valueCommand->add_option("TEXT", value.text, "The text")->required();
  CLI::Option* sizeOption = valueCommand->add_option("--size", size, "Length of a character field");

  RtfOptions rtf;
  CLI::App* rtfCommand = app.add_subcommand("rtf", "Plain text of an RTF document, or the RTF document of a text");
  rtfCommand->add_option("FILE", rtf.file, "The document or text file; - for standard input")->required();
  rtfCommand->add_flag("--to-rtf", rtf.toRtf, "Make an RTF document of a plain text");

  SampleOptions sample;
  CLI::App* sampleCommand = app.add_subcommand("sample", "Write the sample dictionary and its record files");
  sampleCommand->add_option("--out", sample.directory, "Directory to write into")->required();

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == 0) return app.exit(error);  // --help
    // A word that names no subcommand is left over, and the parser only says one is missing.
    if (app.get_subcommands().empty() && !app.remaining().empty()) {
      PrintError("unknown subcommand " + app.remaining().front() +
                 " (subcommands: describe, dump, keys, types, value, rtf, sample)");
      return ExitCode(ExitStatus::kBadUsage);
    }
    PrintError(std::string(error.what()) + " (see zfield --help)");
    return ExitCode(ExitStatus::kBadUsage);
  }

  global.dictionary = Given(dictionaryOption, dictionary);
  global.table = Given(tableOption, table);
  global.inputFormat = inputFormat == "raw"          ? InputFormat::kRaw
                       : inputFormat == "sequential" ? InputFormat::kSequential
                                                     : InputFormat::kDetect;
  global.recordLength = Given(recordLengthOption, recordLength);
  global.encoding = encoding == "cp1252" ? TextEncoding::kCp1252 : TextEncoding::kUtf8;

  OutputStream out(STDOUT_FILENO, "standard output");
  // On a terminal only, and not on the one the records themselves go to, which would tear it up.
  ProgressMeter progress(STDERR_FILENO, ::isatty(STDERR_FILENO) == 1 && ::isatty(STDOUT_FILENO) != 1);
  CommandEnvironment environment{global, out, progress, TextEncoder(global.encoding)};

  static const std::map<std::string, DumpFormat> kDumpFormats = {
      {"text", DumpFormat::kText}, {"csv", DumpFormat::kCsv}, {"jsonl", DumpFormat::kJsonl}, {"hex", DumpFormat::kHex}};

  Status status;
  if (describeCommand->parsed()) {
    describe.table = Given(describeTableOption, describeTable);
    status = RunDescribe(environment, describe);
  } else if (dumpCommand->parsed()) {
    dump.file = Given(dumpFileOption, dumpFile);
    dump.format = kDumpFormats.at(dumpFormat);
    status = RunDump(environment, dump);
  } else if (keysCommand->parsed()) {
    keys.file = Given(keysFileOption, keysFile);
    keys.from = Given(fromOption, from);
    keys.to = Given(toOption, to);
    status = RunKeys(environment, keys);
  } else if (typesCommand->parsed()) {
    status = RunTypes(environment);
  } else if (valueCommand->parsed()) {
    value.size = Given(sizeOption, size);
    status = RunValue(environment, value);
  } else if (rtfCommand->parsed()) {
    status = RunRtf(environment, rtf);
  } else if (sampleCommand->parsed()) {
    status = RunSample(environment, sample);
  }
  // What was written stays written, before the error line that ends it.
  const Status written = out.Finish();
  if (status.IsOk()) status = written;
  if (!status.IsOk()) PrintError(status.Message());
  return ExitCode(status.Exit());
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    PrintError("out of memory");
  } catch (const std::exception& error) {
    PrintError(error.what());
  }
  return ExitCode(ExitStatus::kBadData);
}

#include <command/describe_command.h>

#include <command/command_dictionary.h>
#include <command/cursor_description_writer.h>
#include <command/table_selection.h>

#include <vector>

Status RunDescribe(CommandEnvironment& environment, const DescribeOptions& options) {
  if (options.table && environment.options.table && *options.table != *environment.options.table) {
    return Status::BadUsage("describe names two tables: " + *options.table + " and --table " + *environment.options.table);
  }
  CommandDictionary dictionary;
  if (Status status = CommandDictionary::Load(environment.options.dictionary, environment.encoder, dictionary);
      !status.IsOk()) {
    return status;
  }
  std::vector<const DRubricTable*> tables;
  const std::optional<std::string>& named = options.table ? options.table : environment.options.table;
  if (named) {
    std::string name;
    Status status;
    if (!UserText(environment, *named, "TABLE", name, status)) return status;
    const DRubricTable* table = dictionary.FindTable(name, status);
    if (table == nullptr) return status;
    tables.push_back(table);
  } else {
    tables = dictionary.Tables();
  }
  if (Status status = WriteCursorDescriptions(dictionary, tables, options.json, environment.out); !status.IsOk()) {
    return status;
  }
  return environment.out.Finish();
}

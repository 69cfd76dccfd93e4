#include <command/dump_command.h>

#include <command/command_dictionary.h>
#include <command/table_layout.h>
#include <command/table_records.h>
#include <command/record_pipeline.h>
#include <command/table_selection.h>
#include <zfield/ziradiz/dico.h>

#include <vector>

Status RunDump(CommandEnvironment& environment, const DumpOptions& options) {
  CommandDictionary dictionary;
  if (Status status = CommandDictionary::Load(environment.options.dictionary, environment.encoder, dictionary);
      !status.IsOk()) {
    return status;
  }
  if (Status status = CheckRecordInputOptions(environment, dictionary, options.file); !status.IsOk()) return status;

  std::vector<const DRubricTable*> tables;
  if (environment.options.table || options.file || dictionary.Tables().size() == 1) {
    Status status;
    const DRubricTable* table = SelectTable(environment, dictionary, options.file, status);
    if (table == nullptr) return status;
    tables.push_back(table);
  } else {
    if (options.format == DumpFormat::kCsv || options.format == DumpFormat::kJsonl) {
      return Status::BadUsage("dump --format " + std::string(DumpFormatName(options.format)) +
                              " writes one table: name it with --table (known tables: " + dictionary.TableList() + ")");
    }
    tables = dictionary.Tables();
    if (tables.empty()) return Status::BadData("the dictionary has no table");
  }

  std::unique_ptr<RecordFormatter> formatter;
  if (Status status = CreateRecordFormatter(options.format, dictionary, environment.out, formatter); !status.IsOk()) {
    return status;
  }
  const bool several = tables.size() > 1;
  for (const DRubricTable* table : tables) {
    Status status = StreamTableRecords(
        environment, dictionary, *table, options.file,
        [&](const TableLayout& layout) { return formatter->BeginTable(layout, several); },
        [&](MappedRecord& mapped, const unsigned char* bytes, uint32_t length) {
          return formatter->Record(mapped.Data(), bytes, length);
        });
    if (!status.IsOk()) return status;
    if (status = formatter->EndTable(); !status.IsOk()) return status;
  }
  return environment.out.Finish();
}

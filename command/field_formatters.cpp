// The text, CSV and JSONL forms of dump read every field of a record through the library's
// records layer: a ZFieldSet attached to the mapped record gives AsText() for the text form,
// and its fields in position order give the CSV header and values (CsvWriter) and the JSONL
// members (JsonWriter: numbers from the fields of the number kind, texts as strings). Until
// that layer is part of the library these forms are refused with one line, and dump offers
// the hexadecimal form.

#include <command/record_formatter.h>

#include <string>

Status CreateFieldFormatter(DumpFormat format, const CommandDictionary&, OutputStream&,
                            std::unique_ptr<RecordFormatter>&) {
  return Status::BadData("dump --format " + std::string(DumpFormatName(format)) +
                         ": field values need the library's records layer, which this build lacks "
                         "(--format hex shows the records' bytes)");
}

#pragma once
// The records of one table as dump and keys read them: from a record file, or generated for
// the sample; and the mapped record they are bound to.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <command/record_reader.h>
#include <command/record_stream.h>
#include <command/sample_records.h>
#include <command/status.h>
#include <command/table_layout.h>

struct RecordInputOptions {
  // The record file; none reads the generated sample records.
  std::optional<std::string> file;
  InputFormat format = InputFormat::kDetect;
  // Replaces the table's record length for the file.
  std::optional<uint32_t> recordLength;
};

// Opens the records of the table: the file's (raw, sequential or detected, of the table's
// record length or the one asked for; the shorter records of a table of variable-length
// records zero-padded), or without a file the generated sample records, which only the
// sample dictionary has. An unreadable file gives BadData; sample records asked of another
// dictionary give BadUsage.
Status OpenTableRecords(const TableLayout& layout, const RecordInputOptions& options, bool sampleDictionary,
                        const std::string& tableName, std::unique_ptr<RecordStream>& out);

// The generated records of a sample table as a stream.
std::unique_ptr<RecordStream> GeneratedRecords(const TableLayout& layout);

// The buffer a record is mapped to, MappedLength() bytes: the record's bytes, then the work
// area of the variables not stored, which keeps its bytes from one record to the next (where
// cumulated values add up). A record shorter than the table's has its missing tail zeroed; the
// bytes of a longer one past the table's record are not mapped. One thread at a time.
class MappedRecord {
 public:
  explicit MappedRecord(const TableLayout& layout);

  void Load(const unsigned char* bytes, uint32_t length);
  unsigned char* Data() { return bytes_.data(); }
  const unsigned char* Data() const { return bytes_.data(); }
  uint32_t Size() const { return static_cast<uint32_t>(bytes_.size()); }

 private:
  uint32_t recordLength_;
  std::vector<unsigned char> bytes_;
};

// The sequential form of one record, appended to out: "LENGTH," the bytes, CR LF.
void AppendSequentialRecord(std::string& out, const unsigned char* record, uint32_t length);

// Upper-case hexadecimal digits of bytes, as the library writes them, appended to out.
void AppendHex(std::string& out, const unsigned char* bytes, size_t count);

#include <command/csv_writer.h>

#include <array>

namespace {

// What a byte asks of a field: nothing (plain ASCII), quotes, or encoding (above 0x7F). One
// pass over this table decides, not find_first_of (which searches the set once per byte) then
// the encoder's own pass: this runs for every value dump writes, and most values are plain.
enum ByteClass : unsigned char { kPlain, kHigh, kQuote };
constexpr std::array<ByteClass, 256> kClasses = [] {
  std::array<ByteClass, 256> table{};
  for (int b = 0x80; b < 0x100; ++b) table[b] = kHigh;
  table[','] = table['"'] = table['\r'] = table['\n'] = kQuote;
  return table;
}();

// The highest class of a field's bytes.
ByteClass ClassOf(std::string_view field) {
  ByteClass highest = kPlain;
  for (const char c : field) {
    const ByteClass kind = kClasses[static_cast<unsigned char>(c)];
    if (kind == kQuote) return kQuote;
    if (kind > highest) highest = kind;
  }
  return highest;
}

}  // namespace

void CsvWriter::AppendField(std::string& out, std::string_view cp1252, const TextEncoder& encoder) {
  switch (ClassOf(cp1252)) {
    case kPlain: out.append(cp1252); return;
    case kHigh: encoder.Append(out, cp1252); return;
    case kQuote: break;
  }
  out.push_back('"');
  size_t start = 0;
  for (size_t quote = cp1252.find('"'); quote != std::string_view::npos; quote = cp1252.find('"', start)) {
    encoder.Append(out, cp1252.substr(start, quote + 1 - start));
    out.push_back('"');
    start = quote + 1;
  }
  encoder.Append(out, cp1252.substr(start));
  out.push_back('"');
}

void CsvWriter::Field(std::string_view cp1252) {
  if (rowStarted_) out_.Put(',');
  rowStarted_ = true;
  AppendField(out_.Buffer(), cp1252, encoder_);
}

void CsvWriter::EndRow() {
  out_.Write("\r\n");
  rowStarted_ = false;
  out_.MaybeFlush();
}

#include <command/csv_writer.h>

void CsvWriter::AppendField(std::string& out, std::string_view cp1252, const TextEncoder& encoder) {
  if (cp1252.find_first_of(",\"\r\n") == std::string_view::npos) {
    encoder.Append(out, cp1252);
    return;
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

// The value is a ZVariant of the type and size, assigned the text; each line is one of its
// conversions, and the stored bytes are its buffer's Size() bytes. Until the variants are
// part of the library the report is refused with one line, after value has checked its
// arguments.

#include <command/value_report.h>

Status WriteValueReport(int16_t, int16_t, const std::string&, const TextEncoder&, OutputStream&) {
  return Status::BadData("value: conversions need the library's variants, which this build lacks");
}

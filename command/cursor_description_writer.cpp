// Each description is the library's ZCursorDesc, filled by BuildCursorDesc from the table
// node: its fields, keys, links and "BTrieve" properties are written as they stand, the
// type names from the catalogue (TypeCodeName, GetTypeDesc). Until the descriptions are part
// of the library, describe is refused with one line after the tables have been looked up.

#include <command/cursor_description_writer.h>

Status WriteCursorDescriptions(const CommandDictionary&, const std::vector<const DRubricTable*>&, bool,
                               OutputStream&) {
  return Status::BadData("describe: cursor descriptions need the library's dictionary binding, which this build lacks");
}

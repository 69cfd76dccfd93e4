// A key's values and images come from the library's records layer: a ZFieldSet attached to
// the mapped record, a ZFieldKey of the key's description on it, and for --from/--to a
// ZFieldKeyRange whose Min()/Max() take the given values segment by segment and whose bounds
// SetBornes sets; IsKeyInRange then selects the records, and the key's segment texts and
// its image (the concatenated storage forms) are written for each. Until that layer is part
// of the library, keys is refused with one line after its arguments have been checked.

#include <command/key_lister.h>

std::vector<std::string> SplitSegmentValues(std::string_view text) {
  std::vector<std::string> values(1);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' && i + 1 < text.size()) {
      values.back().push_back(text[++i]);
    } else if (c == ',') {
      values.emplace_back();
    } else {
      values.back().push_back(c);
    }
  }
  return values;
}

Status CreateKeyLister(const CommandDictionary&, const TableLayout&, const DKey&, const KeyRangeRequest&,
                       OutputStream&, std::unique_ptr<KeyLister>&) {
  return Status::BadData("keys: key values need the library's records layer, which this build lacks");
}

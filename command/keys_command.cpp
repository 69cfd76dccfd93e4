#include <command/keys_command.h>

#include <command/command_dictionary.h>
#include <command/key_lister.h>
#include <command/record_pipeline.h>
#include <command/table_selection.h>
#include <zfield/dictionary/key_desc.h>
#include <zfield/ziradiz/dico.h>

namespace {

// The values of one bound, in Windows-1252, no more than the key has segments.
bool BoundValues(const CommandEnvironment& environment, const CommandDictionary& dictionary, const DKey& key,
                 const char* option, const std::optional<std::string>& given,
                 std::optional<std::vector<std::string>>& values, Status& status) {
  if (!given) return true;
  std::string text;
  if (!UserText(environment, *given, option, text, status)) return false;
  values = SplitSegmentValues(text);
  // The description's own count: a key one of whose segments has no name has none at all.
  const size_t segments = ZKeyDesc(&key).segments.GetSize();
  if (values->size() > segments) {
    status = TooManySegmentValues(option, values->size(), dictionary.KeyLabel(key), segments);
    return false;
  }
  return true;
}

}  // namespace

Status RunKeys(CommandEnvironment& environment, const KeysOptions& options) {
  if (options.exclusiveFrom && !options.from) return Status::BadUsage("--exclusive-from needs --from");
  if (options.exclusiveTo && !options.to) return Status::BadUsage("--exclusive-to needs --to");
  CommandDictionary dictionary;
  if (Status status = CommandDictionary::Load(environment.options.dictionary, environment.encoder, dictionary);
      !status.IsOk()) {
    return status;
  }
  if (Status status = CheckRecordInputOptions(environment, dictionary, options.file); !status.IsOk()) return status;
  Status status;
  const DRubricTable* table = SelectTable(environment, dictionary, options.file, status);
  if (table == nullptr) return status;
  std::string keyText;
  if (!UserText(environment, options.key, "--key", keyText, status)) return status;
  const DKey* key = dictionary.FindKey(*table, keyText, status);
  if (key == nullptr) return status;

  KeyRangeRequest range;
  range.exclusiveFrom = options.exclusiveFrom;
  range.exclusiveTo = options.exclusiveTo;
  if (!BoundValues(environment, dictionary, *key, "--from", options.from, range.from, status)) return status;
  if (!BoundValues(environment, dictionary, *key, "--to", options.to, range.to, status)) return status;

  std::unique_ptr<KeyLister> lister;
  status = StreamTableRecords(
      environment, dictionary, *table, options.file,
      [&](const TableLayout& layout) { return CreateKeyLister(dictionary, layout, *key, range, environment.out, lister); },
      [&](MappedRecord& mapped, const unsigned char*, uint32_t) { return lister->Record(mapped.Data()); });
  if (!status.IsOk()) return status;
  return environment.out.Finish();
}

#include <command/value_command.h>

#include <command/table_selection.h>
#include <command/type_names.h>
#include <command/value_report.h>
#include <zfield/types/type_catalogue.h>
#include <zfield/types/type_codes.h>

Status RunValue(CommandEnvironment& environment, const ValueOptions& options) {
  const std::optional<int16_t> type = ParseTypeCode(options.type);
  if (!type) return Status::BadUsage("unknown type " + options.type + " (zfield types lists them)");
  const bool sizedByField = GetTypeDesc(*type)->IsSizedByField() || BaseOfVariant(*type) == TYPE_PADDED_STR;
  int16_t size = -1;
  if (options.size) {
    if (!sizedByField) {
      return Status::BadUsage(std::string("--size sets the length of a character field; ") + TypeCodeName(*type) +
                              " has a size of its own");
    }
    if (*options.size < 1 || *options.size > kMaxFieldSize) {
      return Status::BadUsage("--size " + std::to_string(*options.size) + " is outside 1 to " + std::to_string(kMaxFieldSize));
    }
    size = static_cast<int16_t>(*options.size);
  }
  std::string text;
  Status status;
  if (!UserText(environment, options.text, "TEXT", text, status)) return status;
  if (status = WriteValueReport(*type, size, text, environment.encoder, environment.out); !status.IsOk()) return status;
  return environment.out.Finish();
}

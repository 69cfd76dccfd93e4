#pragma once
// What every subcommand works with: the global options, the output, the progress line.

#include <cstdint>
#include <optional>
#include <string>

#include <command/output_stream.h>
#include <command/progress_meter.h>
#include <command/record_reader.h>
#include <command/text_encoding.h>

// The options given before (or after) the subcommand.
struct GlobalOptions {
  std::optional<std::string> dictionary;   // --dict FILE; the embedded sample without it
  std::optional<std::string> table;        // --table T, as given (the command's encoding)
  InputFormat inputFormat = InputFormat::kDetect;
  std::optional<uint32_t> recordLength;    // --record-length N
  TextEncoding encoding = TextEncoding::kUtf8;
};

// Built by main for one run; subcommands write their output to out and report through their
// Status. One thread.
struct CommandEnvironment {
  GlobalOptions options;
  OutputStream& out;
  ProgressMeter& progress;
  TextEncoder encoder;
};

#pragma once
// The dictionary file reader behind DDico::LoadFile and DDico::LoadText.
//
// The file is UTF-8 JSON:
//   { "format": "ziradiz/1", "tables": [ table... ] }
//   table     { name, kind (1; 2 or 5 hold variables without file), accelerator, header,
//               description, flags, file, pageSize, variables: [...], keys: [...], links: [...] }
//   variable  { name, kind (18-21, 26), type, length, offset, occurrences, occurrenceSize,
//               stored, computed, dicoCalc, calcKind, valueClass, formula, min, max, source,
//               accelerator, header, description, flags }
//   key       { name, number, segments: [...], accelerator, header, description, flags }
//   link      { name, table, key, segments: [...], accelerator, header, description, flags }
//   segment   { name, kind (22-25), variable, position, offset, length, type, accelerator,
//               header, description, flags }
// Texts become Windows-1252. Nodes without an accelerator get 1 + the largest one given, in
// file order: each table, then its variables, its keys each followed by its segments, and its
// links each followed by their segments.

#include <zfield/ziradiz/dico.h>

#include <memory>
#include <string>
#include <string_view>

class DicoLoader {
 public:
  // text is the whole file; path names it in errors. Null, with error set, on any fault.
  static std::unique_ptr<DDico> Load(std::string_view text, const std::string& path, std::string& error);

 private:
  class Reader;  // one load: the document walk, its checks and the nodes it builds
};

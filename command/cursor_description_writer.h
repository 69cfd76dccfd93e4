#pragma once
// The output of `zfield describe`: the cursor description of tables.

#include <vector>

#include <command/status.h>

class CommandDictionary;
class DRubricTable;
class OutputStream;

// Writes the cursor description of each table in turn (cursor_description_writer.cpp): its
// fields with name, type code and name, size, offset and flags; its keys with number,
// segments (formula, descending) and properties; its links; its properties text. json asks
// for one JSON document: an array with one object per table.
Status WriteCursorDescriptions(const CommandDictionary& dictionary, const std::vector<const DRubricTable*>& tables,
                               bool json, OutputStream& out);

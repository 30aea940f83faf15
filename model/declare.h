// The start of every file declaration: label, prefix and the record's rows.
//
// A file's declaration is built from the same field list as its record type
// (TARVEL_RECORD), so the record a program fills and the record the file
// stores cannot disagree: the declaration takes the layout's rows (groups
// and arrays included, offsets as laid out) and its memos. The caller adds
// the version, the attributes and the keys.
#pragma once

#include "platform/files/file_declaration.h"
#include "platform/values/record_layout.h"

#include <string>

namespace model {

platform::FileDeclaration declareFile(std::string label, const platform::RecordLayout& layout);

}  // namespace model

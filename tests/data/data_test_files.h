// Small data files for the shell tests: a scratch directory and a keyed
// file of two layouts (the second stands for a newer structure), with
// setters over the record image.
#pragma once

#include "platform/files/file_declaration.h"
#include "platform/files/keyed_file.h"
#include "tests/support/field_row.h"
#include "tests/support/record_text.h"
#include "tests/support/scratch_dir.h"

#include <cstdlib>
#include <filesystem>
#include <sqlcipher/sqlite3.h>
#include <string>

namespace shelltest {

// A scratch directory named for the shell tests.
class ScratchDir : public testsupport::ScratchDir {
public:
    ScratchDir() : testsupport::ScratchDir("tarvel-shell") {}
};

using testsupport::row;

// Layout (30 bytes): ITM:CODE STRING(10) at 0, ITM:NAME STRING(20) at 10;
// key ITM:BY_CODE on CODE (NOCASE). The newer layout adds ITM:QTY LONG at 30.
inline platform::FileDeclaration itemDeclaration(bool newer = false)
{
    using platform::FieldType;
    platform::FileDeclaration d("Items", "ITM");
    d.version(newer ? 2 : 1).create().thread();
    if (newer)
        d.fields({row("ITM:CODE", FieldType::String, 10, 0), row("ITM:NAME", FieldType::String, 20, 10),
                  row("ITM:QTY", FieldType::Long, 4, 30)});
    else
        d.fields({row("ITM:CODE", FieldType::String, 10, 0), row("ITM:NAME", FieldType::String, 20, 10)});
    d.key("ITM:BY_CODE", {"ITM:CODE"}, platform::KeyFlag::Nocase);
    return d;
}

using testsupport::getText;
using testsupport::putText;

// Creates the file at path with one record per code.
inline void makeItems(const std::string& path, std::initializer_list<const char*> codes, bool newer = false)
{
    platform::KeyedFile f(itemDeclaration(newer), path);
    f.CREATE();
    f.OPEN(platform::AccessMode::Shared);
    for (const char* c : codes) {
        f.CLEAR();
        putText(f.record(), 0, 10, c);
        f.ADD();
    }
    f.CLOSE();
}

// Damages the keys of a file as an interrupted build leaves them (46).
inline void dropKeys(const std::string& path)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "UPDATE tarvel_meta SET keys_ok = 0", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

}  // namespace shelltest

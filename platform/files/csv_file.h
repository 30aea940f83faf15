// Comma-delimited text files (the export files), written byte for byte.
//
// A CsvFile is declared like a keyed file (FileDeclaration, no keys, no
// memos) and has a record buffer of the declared layout. ADD appends the
// buffer as one line:
//
//   * fields in declaration order (groups skipped: their members are the
//     fields), separated by commas, the line ended by CR LF;
//   * text fields (STRING, CSTRING, PSTRING) in double quotes, also when
//     empty; trailing blanks removed, leading blanks kept, a double quote
//     inside written twice; the bytes are the record's own (Windows-1252);
//   * DECIMAL / PDECIMAL fields without quotes, with exactly their declared
//     places, no thousands separator, "-" when negative ("150.50", "-0.05");
//   * other numbers without quotes, as plain integers (REALs in the shortest
//     form that reads back exactly).
//
// Example: a STRING(8) "DEP3", a DECIMAL(1,0) 0 and a DECIMAL(9,2) -150.5
// give the line  "DEP3",0,-150.50<CR><LF>.
//
// CREATE makes a new empty file under an unguessable name and renames it over
// the name, so a link planted there is replaced, never written through; OPEN
// refuses a link (5).
//
// Errors: CREATE/OPEN 3 (no directory), 5 (refused), OPEN 2 (missing);
// ADD 37 (not open), 90 with the system's code and text when a write fails.
#pragma once

#include "platform/files/file_declaration.h"

#include <array>
#include <memory>
#include <string>

namespace platform {

class CsvFile {
public:
    explicit CsvFile(FileDeclaration decl, std::string diskName = {});
    ~CsvFile();
    CsvFile(const CsvFile&) = delete;
    CsvFile& operator=(const CsvFile&) = delete;

    const FileDeclaration& declaration() const { return decl_; }
    void setName(std::string diskName) { diskName_ = std::move(diskName); }
    const std::string& NAME() const { return diskName_; }
    bool isOpen() const { return fd_ >= 0; }

    std::string& record();
    void CLEAR();            // blank text, zero numbers

    void CREATE();           // an existing file of the name is replaced
    void OPEN();             // lines are appended after the existing ones
    void CLOSE();
    void REMOVE();
    void ADD();

    // The line ADD writes for a record image (without touching any file).
    std::string line(const std::string& image) const;

private:
    std::string path() const;

    FileDeclaration decl_;
    std::string diskName_;
    int fd_ = -1;
    std::array<std::unique_ptr<std::string>, 65> buffers_{};
};

}  // namespace platform

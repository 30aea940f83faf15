// The relations and members of referential integrity as data, and the byte
// handling of linking values (internal to the ri_*.cpp files).
//
// A linking value is the bytes of a linking field in the record image
// (a SHORT code, or a group of text fields for an asset code), so values
// compare and move without conversion.
#pragma once

#include "platform/files/keyed_file.h"

#include <optional>
#include <string>
#include <vector>

namespace data::ri {

using FileFn = platform::KeyedFile& (*)();

struct Relation {
    FileFn parent;
    const char* parentField;
    FileFn child;
    const char* childField;
    const char* childKey;
};

struct Member {
    const char* label;
    FileFn file;
    const char* linkField;                 // nullptr: no linking values
    bool hasUpdate;
    std::vector<FileFn> updateFiles;       // the transaction, the file itself first
    std::vector<const Relation*> cascades; // in order
    bool hasRemove;
    std::vector<FileFn> removeFiles;
    std::vector<const Relation*> restricts;
    // A record whose field holds the mark is removed, though still in the
    // file (an asset marked deleted); nullptr: only a deleted record is.
    const char* removedField = nullptr;
    char removedMark = 0;
};

// The member of a file (by its object); nullptr when it has none.
const Member* memberOf(const platform::KeyedFile& file);
const Member& member(const char* label);

// Bytes of a field in the calling thread's buffer.
struct FieldBytes {
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    bool text = false;   // text compares by the key's case rule
};
FieldBytes fieldBytesOf(const platform::KeyedFile& file, const char* label);
std::string readBytes(platform::KeyedFile& file, const FieldBytes& f);
void writeBytes(platform::KeyedFile& file, const FieldBytes& f, std::string value);

// A parent's value as the child's field of `size` holds it when stored:
// cut or blank-padded (an asset code stored into ASS:ASSETS gets a blank
// indicator; ASS:ASSETS stored into a 13-character field drops it).
std::string storedAs(std::string value, std::uint32_t size);
// The child value that is linked to a parent value: as stored, but nothing
// when the parent's extra bytes are not blank (an asset marked 'D' or 'T'
// has no linked children).
std::optional<std::string> linkedAs(const std::string& parentValue, std::uint32_t size);

// This thread's save area: the saved linking value of a member (cleared,
// blanks or zeros, until saved).
std::string& savedLink(const Member& m);

// Carries a parent's changed value into the children of one relation, and
// on into their own children where their code changed. false after the
// failure was saved and reported (the transaction is then rolled back).
bool cascade(const Relation& r, const std::string& oldParent, const std::string& newParent);
// Whether a child of the relation carries the parent's value. false when
// none does; true when one does or the reading failed, each reported.
bool restricted(const Relation& r, const std::string& parentValue);

// Carries the member's linking value, changed against the saved one, into
// its children (inside the open transaction); false after a failure was
// reported, the transaction rolled back when `rollBack`.
bool cascadeLink(const Member& m, bool rollBack);
int update(const Member& m, std::uint8_t formFlag);
// After a write refused with 89 (the error saved): re-reads the record at
// `position` under watch and tells what another station did to it.
int changedElsewhere(const Member& m, const std::string& position, std::uint8_t formFlag);
int remove(const Member& m);
void saveLinks(const Member& m);

}  // namespace data::ri

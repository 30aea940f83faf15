// The update routine of a member:
//
//   count the child files; LOGOUT(2, transaction files)  -- fails: 34, 1
//   keep the position; PUT                                -- 89: re-read; changed: 38 or 15, 2
//                                                         --     removed: 15 "removed", 3
//                                                         --     re-read fails: 15, 1
//                                                         -- other: 15, 1
//   linking value changed: cascade into each child        -- fails: rolled back, 1
//   COMMIT                                                -- fails: 15, 1
//   0
#include "data/referential_integrity.h"
#include "data/ri_members.h"

#include "data/file_use.h"
#include "data/saved_file_error.h"
#include "data/warning_catalogue.h"
#include "data/warnings.h"

#include "platform/values/errors.h"
#include "platform/files/transaction.h"

namespace data::ri {

namespace {

using platform::ERRORCODE;
using platform::KeyedFile;
namespace err = platform::err;

// Counts the transaction's files other than the caller's own, which its
// form holds open; they are uncounted when the vector goes.
std::vector<FileUse> countChildren(const std::vector<FileFn>& files)
{
    std::vector<FileUse> uses;
    uses.reserve(files.size());
    for (std::size_t i = 1; i < files.size(); ++i) uses.emplace_back(files[i]());
    return uses;
}

std::vector<KeyedFile*> transactionFiles(const std::vector<FileFn>& files)
{
    std::vector<KeyedFile*> out;
    for (FileFn f : files) out.push_back(&f());
    return out;
}

}  // namespace

int changedElsewhere(const Member& m, const std::string& position, std::uint8_t formFlag)
{
    KeyedFile& file = m.file();
    const platform::FileBuffer typed = file.buffer();
    file.WATCH();
    file.GET(position);
    if (ERRORCODE() != err::NoError && ERRORCODE() != err::RecordNotFound) {
        // The stored record could not be read (the file failed, or its user
        // gave up a wait for it): the save failed for that cause, and the
        // form keeps what was typed, to be saved again.
        SaveFileError();
        file.buffer() = typed;
        ShowWarningWithText(15, m.label);
        return 1;
    }
    // A position is never given to another record (keyed_file.h): no
    // record there means this one was removed.
    bool removed = ERRORCODE() == err::RecordNotFound;
    if (!removed && m.removedField) {
        const FieldBytes mark = fieldBytesOf(file, m.removedField);
        removed = readBytes(file, mark).front() == m.removedMark;
    }
    if (removed) {
        // Nothing is left to save into: the user's values stay in the buffer
        // to be seen, and the caller writes nothing more.
        file.buffer() = typed;
        ShowWarningWithText(15, RemovedByAnotherStation);
        return RIRemovedElsewhere;
    }
    // The stored record replaces the user's values in the buffer.
    if (formFlag == RIFormShowsChanges) ShowWarningNoText(38);
    else ShowWarningWithText(15, "Record Changed by Another Station");
    return 2;
}

bool cascadeLink(const Member& m, bool rollBack)
{
    if (!m.linkField) return true;
    KeyedFile& file = m.file();
    const FieldBytes link = fieldBytesOf(file, m.linkField);
    const std::string now = readBytes(file, link);
    const std::string saved = savedLink(m);
    if (now == saved) return true;
    for (const Relation* r : m.cascades) {
        if (!cascade(*r, saved, now)) {
            if (rollBack) platform::ROLLBACK();
            KeyedFile& child = r->child();
            writeBytes(child, fieldBytesOf(child, r->childField), storedAs(now, fieldBytesOf(child, r->childField).size));
            return false;
        }
    }
    return true;
}

int update(const Member& m, std::uint8_t formFlag)
{
    KeyedFile& file = m.file();
    const auto uses = countChildren(m.updateFiles);
    platform::LOGOUT(2, transactionFiles(m.updateFiles));
    if (ERRORCODE() != err::NoError) {
        SaveFileError();
        ShowWarning(34, "Update", m.label);
        return 1;
    }

    const std::string position = file.POSITION();
    file.PUT();
    if (ERRORCODE() != err::NoError) {
        const bool changedByAnother = ERRORCODE() == err::RecordChanged;
        SaveFileError();
        if (!changedByAnother) {
            ShowWarningWithText(15, m.label);
            return 1;
        }
        return changedElsewhere(m, position, formFlag);
    }

    if (!cascadeLink(m, /*rollBack=*/true)) return 1;

    platform::COMMIT();
    if (ERRORCODE() != err::NoError) {
        // Nothing was stored: say so rather than let the form close as if
        // the record were saved.
        SaveFileError();
        ShowWarningWithText(15, m.label);
        return 1;
    }
    return 0;
}

}  // namespace data::ri

bool data::RICascadeAssetMaster() { return ri::cascadeLink(ri::member("AssetMaster"), /*rollBack=*/false); }

int data::RIChangedElsewhereAssetMaster(const std::string& position)
{
    return ri::changedElsewhere(ri::member("AssetMaster"), position, 0);
}

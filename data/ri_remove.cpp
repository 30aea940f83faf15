// The remove routine of a member:
//
//   keep the position in the first key (file position without keys)
//   count the child files; LOGOUT(2, parent and children) -- fails: 34, 1
//   re-read the stored record from the kept position      -- fails: 17, 1
//   each restricting child carrying the value             -- 13 (or 35), rolled back, 1
//   DELETE                                                -- fails: 17, 1
//   COMMIT                                                -- fails: 17, 1
//   0
#include "data/ri_members.h"

#include "data/file_use.h"
#include "data/saved_file_error.h"
#include "data/warnings.h"

#include "platform/values/errors.h"
#include "platform/files/transaction.h"

namespace data::ri {

namespace {

using platform::ERRORCODE;
using platform::KeyedFile;
namespace err = platform::err;

platform::KeyId firstKey(const KeyedFile& file)
{
    const auto& keys = file.declaration().keys();
    for (std::size_t k = 0; k < keys.size(); ++k)
        if (!keys[k].isIndex()) return platform::KeyId{int(k)};
    return platform::KeyId{};
}

int failed(const Member& m)
{
    SaveFileError();
    ShowWarningWithText(17, m.label);
    return 1;
}

}  // namespace

int remove(const Member& m)
{
    KeyedFile& file = m.file();
    const platform::KeyId key = firstKey(file);
    const std::string position = key.index >= 0 ? file.POSITION(key) : file.POSITION();

    std::vector<FileUse> uses;
    std::vector<KeyedFile*> files;
    for (std::size_t i = 0; i < m.removeFiles.size(); ++i) {
        if (i > 0) uses.emplace_back(m.removeFiles[i]());
        files.push_back(&m.removeFiles[i]());
    }
    platform::LOGOUT(2, files);
    if (ERRORCODE() != err::NoError) {
        SaveFileError();
        ShowWarning(34, "Delete", m.label);
        return 1;
    }

    if (key.index >= 0) file.GET(key, position);
    else file.GET(position);
    // The record is gone or unreadable: deleting now could only fail.
    if (ERRORCODE() != err::NoError) return failed(m);

    if (m.linkField) {
        const std::string value = readBytes(file, fieldBytesOf(file, m.linkField));
        for (const Relation* r : m.restricts) {
            if (restricted(*r, value)) {
                platform::ROLLBACK();
                return 1;
            }
        }
    }

    file.DELETE();
    if (ERRORCODE() != err::NoError) return failed(m);
    platform::COMMIT();
    if (ERRORCODE() != err::NoError) return failed(m);
    return 0;
}

}  // namespace data::ri

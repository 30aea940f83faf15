// Reading the children of a relation: carrying a changed code into them, and
// finding whether any still points at a parent that is to be removed.
//
// The children carrying a value are found first (positioned on the child
// key at that value, read on while the key still matches) and changed
// afterwards, each re-read by its file position. So changing a child, which
// moves it in the very key being read, cannot end the pass early or meet a
// child twice.
#include "data/ri_members.h"

#include "data/saved_file_error.h"
#include "data/warnings.h"

#include "platform/values/errors.h"
#include "platform/values/text.h"

namespace data::ri {

namespace {

using platform::ERRORCODE;
using platform::KeyedFile;
namespace err = platform::err;

const char* labelOf(const KeyedFile& f) { return f.declaration().label().c_str(); }

// Equal under the child key's rule: NOCASE text ignores letter case.
bool keyEqual(const std::string& a, const std::string& b, bool text, bool nocase)
{
    return text && nocase ? platform::UPPER(a) == platform::UPPER(b) : a == b;
}

// Positions of the children that carry `value` exactly. false after a read
// error was saved and reported.
bool childrenCarrying(const Relation& r, const std::string& value, std::vector<std::string>& positions,
                      bool firstOnly = false)
{
    KeyedFile& child = r.child();
    const FieldBytes f = fieldBytesOf(child, r.childField);
    const platform::KeyId key = child.KEY(r.childKey);
    const bool nocase = child.declaration().keys()[std::size_t(key.index)].nocase();
    child.CLEAR(platform::ClearMode::Lowest);
    writeBytes(child, f, value);
    child.SET(key, key);
    for (child.NEXT();; child.NEXT()) {
        if (ERRORCODE() == err::RecordNotAvailable) return true;
        if (ERRORCODE() != err::NoError) {
            SaveFileError();
            ShowWarningWithText(35, labelOf(child));
            return false;
        }
        const std::string carried = readBytes(child, f);
        if (!keyEqual(carried, value, f.text, nocase)) return true;
        // A NOCASE key also brings codes that differ only in case: those
        // are other parents' children.
        if (carried == value) {
            positions.push_back(child.POSITION());
            if (firstOnly) return true;
        }
    }
}

}  // namespace

bool cascade(const Relation& r, const std::string& oldParent, const std::string& newParent)
{
    KeyedFile& child = r.child();
    const FieldBytes f = fieldBytesOf(child, r.childField);
    const auto oldValue = linkedAs(oldParent, f.size);
    if (!oldValue) return true;   // nothing was linked to the old value
    const std::string newValue = storedAs(newParent, f.size);

    std::vector<std::string> positions;
    if (!childrenCarrying(r, *oldValue, positions)) return false;

    const Member* own = memberOf(child);
    const bool hasChildren = own && own->linkField && !own->cascades.empty();
    const FieldBytes ownLink = hasChildren ? fieldBytesOf(child, own->linkField) : FieldBytes{};
    for (const std::string& position : positions) {
        child.GET(position);
        if (ERRORCODE() != err::NoError) {
            SaveFileError();
            ShowWarningWithText(35, labelOf(child));
            return false;
        }
        const std::string ownOld = hasChildren ? readBytes(child, ownLink) : std::string();
        writeBytes(child, f, newValue);
        if (hasChildren) {
            const std::string ownNew = readBytes(child, ownLink);
            if (ownNew != ownOld) {
                // The child's own children follow before the child is written.
                for (const Relation* next : own->cascades)
                    if (!cascade(*next, ownOld, ownNew)) return false;
            }
        }
        child.PUT();
        if (ERRORCODE() != err::NoError) {
            SaveFileError();
            ShowWarningWithText(15, labelOf(child));
            return false;
        }
    }
    return true;
}

bool restricted(const Relation& r, const std::string& parentValue)
{
    KeyedFile& child = r.child();
    const auto value = linkedAs(parentValue, fieldBytesOf(child, r.childField).size);
    if (!value) return false;
    std::vector<std::string> positions;
    if (!childrenCarrying(r, *value, positions, /*firstOnly=*/true)) return true;
    if (positions.empty()) return false;
    SaveFileError();
    ShowWarningWithText(13, labelOf(child));
    return true;
}

}  // namespace data::ri

// Views over a keyed file (see view.h).
#include "platform/files/view.h"

#include "platform/values/errors.h"

namespace platform {

void View::OPEN()
{
    clearError();
    if (!file_.isOpen()) {
        setError(37);
        return;
    }
    // Index -1 means file order. Otherwise it must name one of the declared keys: with 3 keys,
    // indexes 0 to 2 pass and 3 fails.
    if (key_.index < -1 || key_.index >= int(file_.declaration().keys().size())) {
        setError(err::InvalidDataFile);
        return;
    }
    open_ = true;
    file_.startCursor(cursor_, key_.index);
    // With no record read yet, POSITION reports an error until NEXT or PREVIOUS finds one.
    lastId_ = 0;
}

void View::CLOSE()
{
    clearError();
    open_ = false;
    cursor_ = ReadCursor{};
}

void View::SET()
{
    clearError();
    if (!open_) {
        setError(37);
        return;
    }
    file_.startCursor(cursor_, key_.index);
}

void View::SETfromBuffer()
{
    clearError();
    if (!open_) {
        setError(37);
        return;
    }
    file_.startCursor(cursor_, key_.index);
    // In file order there are no key values to take, so this acts like SET.
    if (key_.index >= 0) {
        cursor_.values = extractKey(file_.declaration(), key_.index, file_.record());
        cursor_.bound = 1;
    }
}

void View::RESET(std::string_view position)
{
    clearError();
    if (!open_) {
        setError(37);
        return;
    }
    file_.resetCursor(cursor_, key_.index, position);
}

void View::read(int direction)
{
    clearError();
    if (!open_) {
        setError(37);
        return;
    }
    FileBuffer& b = file_.buffer();
    // The buffer as it was: restored when no record passes. Kept in the
    // view's own strings, whose room serves every read.
    saved_.record.assign(b.record);
    // assign() copies into the view's existing strings and reuses their capacity, so repeated
    // reads avoid fresh allocations.
    saved_.memos.resize(b.memos.size());
    for (std::size_t i = 0; i < b.memos.size(); ++i) saved_.memos[i].assign(b.memos[i]);
    saved_.readCopy.assign(b.readCopy);
    const std::int64_t current = b.current;
    const bool watchArmed = b.watchArmed, watched = b.watched;
    StoredRow row;
    while (file_.readThrough(cursor_, direction, row)) {
        // Each candidate is taken with WATCH armed as it was before the read, whatever takeRow did
        // for a candidate the filter refused.
        b.watchArmed = watchArmed;
        file_.takeRow(b, row);
        if (!filter_ || filter_()) {
            lastId_ = row.id;
            lastImage_ = row.image;
            return;
        }
    }
    // The error that ended the loop (33 at either end, or the file's own) is held while the buffer
    // is restored and then put back, so the caller sees it.
    const ErrorState saved = currentErrorState();
    b.record.assign(saved_.record);
    // The saved memos are copied back by value, so saved_ keeps its strings for the next read.
    b.memos = saved_.memos;
    b.current = current;
    b.readCopy.assign(saved_.readCopy);
    b.watchArmed = watchArmed;
    b.watched = watched;
    currentErrorState() = saved;
}

void View::NEXT() { read(+1); }
void View::PREVIOUS() { read(-1); }

std::string View::POSITION()
{
    clearError();
    if (!open_ || lastId_ == 0) {
        setError(err::RecordNotAvailable);
        return {};
    }
    return file_.positionOf(key_.index, lastId_, lastImage_);
}

void View::REGET(std::string_view position)
{
    clearError();
    if (!open_) {
        setError(37);
        return;
    }
    file_.GET(key_, position);
    // Only a successful GET moves the view's last record; after a failure, POSITION still names
    // the record read before.
    if (ERRORCODE() == 0) {
        lastId_ = file_.buffer().current;
        lastImage_ = file_.buffer().readCopy;
    }
}

}  // namespace platform

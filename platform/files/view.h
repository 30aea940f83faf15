// A view over one keyed file: its records in the order of a key (or file
// order), passed through an optional filter, read forward and backward, with
// positions to come back to.
//
// The view reads into the primary file's record buffer (of the running
// logical thread), so the filter and the caller see the record through the
// file's fields. The filter is a predicate evaluated with the candidate
// record in the buffer; a record it refuses is skipped. When reading meets
// the end (33) the buffer is left as it was before the read.
//
//     closed --OPEN--> open --SET / RESET--> reading --NEXT/PREVIOUS--> ...
//        ^               |                                   |
//        '----CLOSE------'-----------------------------------'
//
// The projection names the fields the caller relies on: they are filled on
// every read (the rest of the buffer is filled too, with the same record).
// Errors: 37 the file is not open; 36 the view's key is not a key of the
// file; 33 at either end; the file's own errors otherwise.
#pragma once

#include "platform/files/keyed_file.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class View {
public:
    explicit View(KeyedFile& primary) : file_(primary) { file_.attachCursor(&cursor_); }
    ~View() { file_.detachCursor(&cursor_); }
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    void project(std::vector<std::string> fieldLabels) { projection_ = std::move(fieldLabels); }
    const std::vector<std::string>& projection() const { return projection_; }
    void setFilter(std::function<bool()> predicate) { filter_ = std::move(predicate); }
    void setOrder(KeyId key) { key_ = key; }
    KeyId order() const { return key_; }

    void OPEN();
    void CLOSE();
    bool isOpen() const { return open_; }

    // Back to the start: NEXT reads the first record, PREVIOUS the last.
    void SET();
    // At the key values in the buffer (a locate): NEXT reads the first record
    // not below them, PREVIOUS the last not above them.
    void SETfromBuffer();
    // At a position: the record there (or, when gone, its successor) is next.
    void RESET(std::string_view position);
    void NEXT();
    void PREVIOUS();
    // The position of the record last read through the view (fits STRING(512)).
    std::string POSITION();
    // The record last read through the view, as read (its position is
    // made from them).
    std::int64_t lastId() const { return lastId_; }
    const std::string& lastImage() const { return lastImage_; }
    // Re-reads exactly the record at `position` (honours WATCH).
    void REGET(std::string_view position);
    void WATCH() { file_.WATCH(); }

    KeyedFile& file() { return file_; }

private:
    void read(int direction);

    KeyedFile& file_;
    KeyId key_{-1};
    std::vector<std::string> projection_;
    std::function<bool()> filter_;
    ReadCursor cursor_;
    bool open_ = false;
    std::int64_t lastId_ = 0;
    std::string lastImage_;
    struct Saved {
        std::string record, readCopy;
        std::vector<std::string> memos;
    } saved_;   // the buffer while a read looks for a record that passes
};

}  // namespace platform

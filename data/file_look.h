// A look at a data file that changes nothing on disk.
//
// A check that may refuse an operation reads the files it needs before the
// operation changes anything, and a refusal must leave every file as it
// was. Counting a use (file_use.h) would not: the open routine makes a
// missing file, converts one of another structure, and an open for writing
// may bring what the store keeps beside the records up to date. A look
// opens the file for reading only, sharing it with every other use, and
// only when nobody in this program has it open; what it opened it closes
// again. A file that is missing, of another structure or held by another
// station's exclusive open is simply not readable: the caller treats it
// as holding nothing it can check yet, and checks again once it has the
// file counted for its work.
//
// A look must not live across a wait for the user (ACCEPT): a window on
// another logical thread counting the file meanwhile would find it open
// for reading only and keep it so.
#pragma once

namespace platform {
class KeyedFile;
}

namespace data {

class FileLook {
public:
    explicit FileLook(platform::KeyedFile& file);
    ~FileLook();
    FileLook(const FileLook&) = delete;
    FileLook& operator=(const FileLook&) = delete;

    // The file is open now (by this look or by another use) and can be read.
    bool readable() const { return readable_; }

private:
    platform::KeyedFile& file_;
    bool opened_ = false;
    bool readable_ = false;
};

}  // namespace data

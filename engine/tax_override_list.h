// The tax-override list held in memory for a run over many assets.
//
// A batch recalculation asks for every asset whether it is listed. Instead
// of a keyed look-up per asset, the run reads the whole list once and asks
// the copy; before each step it calls refresh(), which reads the list again
// when the file has changed since (another station or another window edited
// it).
//
// Guarantees:
//  1. contains() answers as a look-up by the list's key would: by number,
//     sub-code and indicator, trailing blanks and letter case ignored; a
//     record whose key is all blank is not on the list.
//  2. A change to the file is seen at the next refresh(). The file's stamp
//     (modification time, size, inode) tells a change; a stamp too recent to
//     tell two changes apart (within a second of the read), or a file whose
//     stamp cannot be taken, is read again at every refresh().
#pragma once

#include <ctime>
#include <string>
#include <unordered_set>

namespace engine {

class TaxOverrideList {
public:
    // Reads the list when it is new or the file changed (TaxOverides must be open).
    void refresh();
    // Whether the asset in the AssetMaster buffer is listed.
    bool listed() const;

private:
    struct Stamp {
        bool valid = false;
        std::timespec modified{};
        long long size = 0;
        unsigned long long inode = 0;
        bool operator==(const Stamp& o) const;
    };
    static Stamp stampOfFile();
    bool readList();   // false when a read failed before the end

    std::unordered_set<std::string> keys_;
    Stamp stamp_;
    bool trusted_ = false;   // the copy stands until the stamp changes
};

}  // namespace engine

// Postings whose wholeness can be checked: each file of a transaction holds
// a counter record (code "CNT", its value in the description) that every
// posting raises by one, adding one record beside it. After any crash or
// copy, files written together hold the same counter, and each holds its
// counter plus one records.
#pragma once

#include "tests/platform/files/keyed_test_support.h"
#include "platform/files/transaction.h"

#include <string>
#include <vector>

namespace keyedtest {

// The file's counter; -1 when it cannot be read.
inline long counter(KeyedFile& f)
{
    fill(f, "CNT", "", "", 0);
    f.GET(f.KEY("TST:BY_CODE"));
    if (ERRORCODE()) return -1;
    return std::stol(getText(f.record(), 13, 20));
}

// One transaction over `files`: each counter up by one, and a record added.
inline bool countUp(int timeoutSeconds, const std::vector<KeyedFile*>& files)
{
    LOGOUT(timeoutSeconds, files);
    if (ERRORCODE()) return false;
    for (KeyedFile* f : files) {
        const long n = counter(*f);
        putText(f->record(), 13, 20, std::to_string(n + 1));
        f->PUT();
        if (ERRORCODE()) return ROLLBACK(), false;
        fill(*f, "R" + std::to_string(n + 1), "", "row", int(n + 1));
        f->ADD();
        if (ERRORCODE()) return ROLLBACK(), false;
    }
    COMMIT();
    return ERRORCODE() == 0;
}

}  // namespace keyedtest

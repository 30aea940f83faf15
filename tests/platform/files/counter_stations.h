// Stations that add to shared counters in transactions: the contention run
// of the fairness test and of its benchmark. The counters are records of
// the keyed tests' declaration ("C0", "C1", ...), each value in the
// description.
#pragma once

#include "keyed_test_support.h"

#include "platform/files/transaction.h"

#include <string>

namespace keyedtest {

inline std::string counterCode(int c) { return "C" + std::to_string(c); }

// A file of `counters` counters, all 0.
inline void createCounters(const std::string& name, int counters)
{
    KeyedFile f(testDeclaration(), name);
    f.CREATE();
    f.OPEN(AccessMode::Shared);
    for (int c = 0; c < counters; ++c) {
        fill(f, counterCode(c), "", "0", c);
        f.ADD();
    }
}

// The sum of the counters (-1 when one cannot be read).
inline long counterTotal(const std::string& name, int counters)
{
    KeyedFile f(testDeclaration(), name);
    f.OPEN(AccessMode::Shared);
    long total = 0;
    for (int c = 0; c < counters; ++c) {
        fill(f, counterCode(c), "", "", 0);
        f.GET(f.KEY("TST:BY_CODE"));
        if (ERRORCODE()) return -1;
        total += std::stol(getText(f.record(), 13, 20));
    }
    return total;
}

struct StationRun {
    int done = 0;    // increments committed
    int gaveUp = 0;  // transactions that gave up with 32 after their full wait
    int failed = 0;  // any other failure
};

// One station's run: `steps` increments, station s starting at counter
// s mod counters, each read and written in one transaction with the
// program's wait (2 s). A transaction that gives up is counted and tried
// again.
inline StationRun incrementCounters(const std::string& name, int station, int steps, int counters)
{
    StationRun run;
    KeyedFile f(testDeclaration(), name);
    f.OPEN(AccessMode::Shared);
    if (ERRORCODE()) return ++run.failed, run;
    for (int& done = run.done; done < steps && run.failed < 10;) {
        LOGOUT(2, {&f});
        if (ERRORCODE() == err::FileLocked) {
            ++run.gaveUp;
            continue;
        }
        if (ERRORCODE()) {
            ++run.failed;
            continue;
        }
        fill(f, counterCode((station + done) % counters), "", "", 0);
        f.GET(f.KEY("TST:BY_CODE"));
        if (ERRORCODE() == 0) {
            putText(f.record(), 13, 20, std::to_string(std::stol(getText(f.record(), 13, 20)) + 1));
            f.PUT();
        }
        if (ERRORCODE()) {
            ++run.failed;
            ROLLBACK();
            continue;
        }
        COMMIT();
        if (ERRORCODE()) ++run.failed;
        else ++done;
    }
    return run;
}

}  // namespace keyedtest

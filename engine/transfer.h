// Transfers: moving assets to another department and cost centre from the
// start of a period of the current year.
//
// A transfer never rewrites an asset in place: the record as it stood
// becomes a history copy (indicator 'T') on its old department and cost
// centre, a new active record with the same code is added on the new ones,
// and one Transfer record is written per record moved. Both records carry
// the transfer period in TRANSFER; nothing is recalculated.
//
// Three shapes: one asset whole; part of one asset, first split off under a
// new code with the disposal split (sale.h, splitValue), the new record then
// moved; a range, every record of the from department carrying the
// transfer selection mark (TAX_TYPE 128 or more) moved whole.
//
// The posting is one transaction over AssetMaster, Transfer and Sales: mark
// removals, the split, every history copy, active record and Transfer
// record, or none of them. It shows nothing: the caller tells the user the
// split's engine notices (a part under a new code has no write-off schedule
// of its own), the disposal conflicts and the count once it has returned.
#pragma once

#include "engine/sale.h"

#include <string>
#include <vector>

namespace engine {

inline constexpr long long TransferMarkValue = 128;
// A record carries the transfer selection mark.
inline bool isTransferMarked(long long taxType) { return taxType >= TransferMarkValue; }

struct TransferOrder {
    int period = 0;                  // 1..12: in effect from the start of it
    int fromDepartment = 0, fromCostCentre = 0;
    int toDepartment = 0, toCostCentre = 0;
    std::string newLocation;         // blank: every asset keeps its own
    std::string fromCode;            // 13 characters: the one asset (blank in range mode)
    std::string newCode;             // 13 characters for the part split off; blank: no split
    Decimal quantity;                // the part split off (with a new code)
    bool range = false;              // every marked record of the from department
    DayNumber today = 0;             // the working date
    long long clock = 0;             // hundredths of a second since midnight, plus one
};

struct TransferResult {
    MovementResult::Outcome outcome = MovementResult::Outcome::Done;
    int error = 0;
    std::string errorText;
    std::string file;
    std::string asset;               // the asset being worked on when it failed
    int moved = 0;                   // records moved (after the commit)
    bool splitUndone = false;        // a split was asked for but nothing moved: not kept
    std::vector<std::string> conflicts;  // disposal messages, in the order met
    Notices notices;                 // what the split's calculations have to tell (after the commit)
};

// Posts a transfer. Changed: the asset to split is gone, holds fewer items
// than asked for, or the new code was taken meanwhile; nothing is written.
// A split whose new record is not moved is rolled back (moved 0, splitUndone).
TransferResult postTransfer(const TransferOrder& order);

// TRN:TIME of a transfer made now: the working date plus the whole part of
// clock / 1000.
long long transferStamp(DayNumber today, long long clock);

// The two disposal conflicts, as shown to the user ("|" breaks the lines);
// `code` is the asset code as stored (13 characters, blanks kept).
std::string disposalInPeriodMessage(const std::string& code, int period);
std::string disposalAfterPeriodMessage(const std::string& code, int period);

}  // namespace engine

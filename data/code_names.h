// The descriptions of the codes an asset refers to: its group, cost centre
// and department (GRP:GRP_DESC, COS:CC_DESC, DEP:DP_DESC by their codes).
//
// Browse pages, reports and exports show a description for every asset they
// list, yet a register has only a few of each. One cache serves them all: a
// description is read from its table once and kept, and the table's kept
// descriptions are dropped as soon as its change stamp moves (a write by
// this program or another station), so a name changed anywhere shows from
// the next look-up on.
//
// A NamesPass (a page being filled, a slice of a report or export) reads
// each table's change stamp once, at the first look-up into it inside the
// pass, and keeps its descriptions for the rest of the pass; outside a pass
// every look-up reads the stamp. A pass belongs to its logical thread: a
// look-up of another thread (while this one waits for a message, say)
// reads the stamp as its own pass or no pass says.
//
// Guarantees:
//  1. codeName answers exactly what reading the table by its code key would
//     answer at the last stamp check: the stored description, or blank when
//     no record has the code (or the table is not open).
//  2. A look-up leaves the table's record buffer and the thread's error
//     state as they were.
//  3. Kept descriptions are tied to the table's file name as well as its
//     stamp, so another register's table of the same label is never
//     answered from them.
#pragma once

#include <string>

namespace data {

enum class CodeTable { Group, CostCentre, Department };

// The description of `code` as stored (trailing blanks kept); blank when no
// record has the code.
std::string codeName(CodeTable table, long long code);

// One page, pass or export's slice: each table's stamp is read once inside it.
class NamesPass {
public:
    NamesPass();
    ~NamesPass();
    NamesPass(const NamesPass&) = delete;
    NamesPass& operator=(const NamesPass&) = delete;
};

// Reads of the tables made by codeName since the program started (misses),
// for tests and benchmarks.
long codeNameReads();

}  // namespace data

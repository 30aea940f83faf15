// The cache of code descriptions (see code_names.h).
#include "data/code_names.h"

#include "model/code_tables.h"
#include "model/record_buffer.h"
#include "platform/files/keyed_file.h"
#include "platform/values/errors.h"
#include "platform/values/logical_thread.h"

#include <array>
#include <cstdint>
#include <unordered_map>

namespace data {

using namespace platform;

namespace {

// Where each table keeps its code and description.
struct TableInfo {
    KeyedFile& (*file)();
    const char* codeKey;
    void (*setCode)(long long code);
    std::string (*description)();
};

const std::array<TableInfo, 3> Tables{{
    {&model::Group, "GRP:GRP_NO", [](long long c) { model::GRP().GRP_CODE() = c; },
     [] { return model::GRP().GRP_DESC().str(); }},
    {&model::CostCentre, "COS:CC_NO", [](long long c) { model::COS().CC_CODE() = c; },
     [] { return model::COS().CC_DESC().str(); }},
    {&model::Department, "DEP:DEP_NO", [](long long c) { model::DEP().DP_CODE() = c; },
     [] { return model::DEP().DP_DESC().str(); }},
}};

struct Kept {
    std::string fileName;
    std::uint64_t stamp = 0;
    long checkedInPass = 0;   // the pass that last read the stamp (0: none)
    std::unordered_map<long long, std::string> names;
};

std::array<Kept, 3> kept;
long reads = 0;

// The passes open on each logical thread: how deep, and the number of the
// outermost (numbers are never reused, so a stamp read in one thread's
// pass never stands for another's).
struct ThreadPass {
    int depth = 0;
    long number = 0;
};
std::array<ThreadPass, MaxLogicalThreads + 1> passes;
long lastPassNumber = 0;

ThreadPass& threadPass()
{
    const int t = THREAD();
    return passes[std::size_t(t >= 0 && t <= MaxLogicalThreads ? t : 0)];
}

// Drops the table's descriptions when it changed since they were read.
void check(Kept& k, KeyedFile& file)
{
    const ThreadPass& pass = threadPass();
    if (pass.depth > 0 && k.checkedInPass == pass.number) return;
    const std::uint64_t stamp = file.isOpen() ? file.changeStamp() : 0;
    if (stamp != k.stamp || k.fileName != file.NAME()) {
        k.names.clear();
        k.stamp = stamp;
        k.fileName = file.NAME();
    }
    k.checkedInPass = pass.depth > 0 ? pass.number : 0;
}

}  // namespace

std::string codeName(CodeTable table, long long code)
{
    const TableInfo& info = Tables[std::size_t(table)];
    Kept& k = kept[std::size_t(table)];
    KeyedFile& file = info.file();
    check(k, file);
    if (const auto it = k.names.find(code); it != k.names.end()) return it->second;

    // The read leaves the thread's error state as it was.
    const ErrorState before = currentErrorState();
    const FileBuffer buffer = file.buffer();
    ++reads;
    file.CLEAR();
    info.setCode(code);
    file.GET(file.KEY(info.codeKey));
    const bool found = ERRORCODE() == 0;
    std::string name = found ? info.description() : std::string();
    // Only what the table answered is kept: a failed read is tried again.
    if (found || ERRORCODE() == err::RecordNotFound) k.names.emplace(code, name);
    file.buffer() = buffer;
    currentErrorState() = before;
    return name;
}

NamesPass::NamesPass()
{
    ThreadPass& pass = threadPass();
    if (pass.depth++ == 0) pass.number = ++lastPassNumber;
}

NamesPass::~NamesPass() { --threadPass().depth; }

long codeNameReads() { return reads; }

}  // namespace data

// Re-numbering a classification table's codes (see code_renumbering.h).
#include "register/code_renumbering.h"

#include "data/file_use.h"
#include "model/asset_master.h"
#include "model/code_tables.h"
#include "model/globals.h"
#include "model/movements.h"
#include "model/register_settings.h"
#include "platform/files/keyed_file.h"
#include "platform/files/transaction.h"
#include "platform/system/ini.h"
#include "platform/values/errors.h"
#include "platform/values/picture.h"
#include "platform/values/record_codec.h"
#include "platform/values/text.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"
#include "ui/frame_events.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <set>

namespace reg {

using namespace platform;

namespace {

// A run starts numbering 5 above the highest code held, or at 1 when that would pass RestartAbove.
// No code is given above LargestCode, the largest signed 16-bit value.
constexpr int RestartAbove = 30000, LargestCode = 32767;

// One table's run: its file and field names, the fields of other files holding its codes, and the
// re-sort flag and ini key cleared after success.
struct TableRun {
    const char* name;                   // in messages
    KeyedFile& (*file)();
    const char *codeField, *descField, *codeKey, *nameKey;
    const char* assetField;             // in AssetMaster
    const char *transferFrom, *transferTo;   // null: groups have none
    const char *defaultsFrom, *defaultsTo;
    std::uint8_t* flag;
    const char* iniKey;
    const char* waitText;               // the wait window's
};

const TableRun& runOf(CodeTable table)
{
    static const TableRun runs[] = {
        {"CostCentre", model::CostCentre, "COS:CC_CODE", "COS:CC_DESC", "COS:CC_NO", "COS:CC_NAME", "ASS:COSTCNTRNO",
         "TRN:FROM_CC", "TRN:TO_CC", "DEF:FROM_CC", "DEF:TO_CC", &model::GLO_SortCc, "SortCc", "Re - ordering Costcentre file ..."},
        {"Department", model::Department, "DEP:DP_CODE", "DEP:DP_DESC", "DEP:DEP_NO", "DEP:DEP_NAME", "ASS:DEPTNO",
         "TRN:FROM_DEP", "TRN:TO_DEP", "DEF:FROM_DEP", "DEF:TO_DEP", &model::GLO_SortDep, "SortDep", "Re - ordering Department file ..."},
        {"Group", model::Group, "GRP:GRP_CODE", "GRP:GRP_DESC", "GRP:GRP_NO", "GRP:GRP_NAME", "ASS:GROUP", nullptr,
         nullptr, "DEF:FROM_GRP", "DEF:TO_GRP", &model::GLO_SortGrp, "SortGrp", "Re - ordering Group file ..."},
    };
    // Indexes by the enum's value less 1, so the array's order must follow CodeTable's values
    // counted from 1: cost centres, departments, then groups.
    return runs[static_cast<int>(table) - 1];
}

const std::uint8_t* bytes(KeyedFile& f, const FieldInfo& i)
{
    return reinterpret_cast<const std::uint8_t*>(f.record().data()) + i.offset;
}
int numberIn(KeyedFile& f, const char* field)
{
    const FieldInfo& i = ui::fieldOf(f, field);
    // Reads a numeric field of the record now in the buffer as an integer.
    return static_cast<int>(readNumber(i, bytes(f, i)).toInteger());
}
void setNumber(KeyedFile& f, const char* field, int value)
{
    const FieldInfo& i = ui::fieldOf(f, field);
    // Changes only the buffer; a later PUT stores the record.
    writeNumber(i, reinterpret_cast<std::uint8_t*>(f.record().data()) + i.offset, Decimal(value));
}

// A step that failed: what to show once the transaction is rolled back.
struct Failure {
    std::string text;
};

// Applies the code changes to the named fields of every record of a file,
// in file order; the positions are collected before anything is written.
void carry(KeyedFile& f, const std::map<int, int>& codes, std::initializer_list<const char*> fields)
{
    std::vector<std::string> positions;
    f.SET();
    for (f.NEXT(); ERRORCODE() == 0; f.NEXT()) {
        for (const char* field : fields)
            if (codes.count(numberIn(f, field))) {
                positions.push_back(f.POSITION());
                // One matching field is enough to collect the record, so a transfer whose from and
                // to codes both move is listed once.
                break;
            }
    }
    // The scan must stop at the end of the file; any other read error aborts the whole run.
    if (ERRORCODE() != err::RecordNotAvailable)
        throw Failure{"Error reading " + f.declaration().label() + " (" + std::to_string(ERRORCODE()) + ") " + ERROR()};
    for (const std::string& p : positions) {
        f.GET(p);
        for (const char* field : fields) {
            // Each listed field is mapped on its own. With codes 4→1 and 7→2, a transfer from 4 to
            // 7 becomes from 1 to 2, and a code not in the map stays as it is.
            auto it = codes.find(numberIn(f, field));
            if (it != codes.end()) setNumber(f, field, it->second);
        }
        // PUT runs only after a good GET, and an error from either aborts.
        if (ERRORCODE() == 0) f.PUT();
        if (ERRORCODE())
            throw Failure{"Error updating " + f.declaration().label() + " (" + std::to_string(ERRORCODE()) + ") " + ERROR()};
    }
}

// The wait window of a run: the table's text, the entry in hand, a bar and
// the percentage done, redrawn only when the whole percentage changes. It
// takes no input, so nothing waits for the user while the run's
// transaction is open.
class WaitWindow {
public:
    explicit WaitWindow(const TableRun& run)
        : w_(WINDOW("").at(0, 0, 220, 96).center().controls({
              IMAGE("SandPapr.bmp").at(6, 6, 36, 36),
              STRING(run.waitText).at(50, 8, 164, 10).name("?WaitText"),
              STRING("This may take a while, please be patient.").at(50, 22, 164, 10),
              STRING("").at(50, 40, 164, 10).name("?Processing"),
              PROGRESS().range(0, 100).at(50, 54, 164, 10).name("?Bar"),
              STRING("").at(50, 70, 164, 10).name("?Percentage"),
          }))
    {
        w_.OPEN();
        w_.DISPLAY();
    }
    ~WaitWindow() { w_.CLOSE(); }
    void done(int entry, int entries, const std::string& description)
    {
        // The whole percentage done, 100 for an empty table: entry 3 of 8 gives 37.
        const int percent = entries ? std::min(100, entry * 100 / entries) : 100;
        // Redraws only when the whole percentage changes; shown_ starts at 0, so 0% is never
        // drawn.
        if (percent == shown_) return;
        shown_ = percent;
        w_.setProp(w_.FEQ("?Bar"), Prop::Progress, percent);
        w_.setProp(w_.FEQ("?Percentage"), Prop::Text, FORMAT(percent, "@N3") + "% Completed");
        w_.setProp(w_.FEQ("?Processing"), Prop::Text, "Processing : " + CLIP(description));
        w_.DISPLAY();
    }

private:
    Window w_;
    int shown_ = 0;
};

void renumber(const TableRun& run, WaitWindow& wait)
{
    KeyedFile& table = run.file();
    // The entries in description order; blank descriptions are not in the key.
    std::vector<std::pair<int, std::string>> entries;
    // Only entries with a description get new codes, taken in description order.
    table.SET(table.KEY(run.nameKey));
    for (table.NEXT(); ERRORCODE() == 0; table.NEXT()) {
        const FieldInfo& d = ui::fieldOf(table, run.descField);
        entries.emplace_back(numberIn(table, run.codeField), CLIP(readText(d, bytes(table, d))));
    }
    if (ERRORCODE() != err::RecordNotAvailable)
        throw Failure{"Error reading " + std::string(run.name) + " (" + std::to_string(ERRORCODE()) + ") " + ERROR()};
    std::vector<int> all;
    // Every code, blank descriptions included, so no new code is given that an entry left out of
    // the re-numbering still holds.
    table.SET(table.KEY(run.codeKey));
    for (table.NEXT(); ERRORCODE() == 0; table.NEXT()) all.push_back(numberIn(table, run.codeField));

    std::vector<int> order;
    for (auto& e : entries) order.push_back(e.first);
    const std::map<int, int> codes = newCodes(order, all);

    int done = 0;
    for (auto& [old, description] : entries) {
        wait.done(++done, int(entries.size()), description);
        table.CLEAR();
        setNumber(table, run.codeField, old);
        // Looked up by its old code. newCodes never hands out a code still held by an entry not
        // yet re-numbered, so this finds the right record and the PUT clashes with no code in the
        // code key.
        table.GET(table.KEY(run.codeKey));
        if (ERRORCODE() == 0) {
            setNumber(table, run.codeField, codes.at(old));
            table.PUT();
        }
        if (ERRORCODE())
            throw Failure{"Error re-numbering " + std::string(run.name) + " " + description + " (" +
                          std::to_string(ERRORCODE()) + ") " + ERROR()};
    }
    // Every record that refers to a moved code follows: assets, transfers (none for groups) and
    // defaults.
    carry(model::AssetMaster(), codes, {run.assetField});
    if (run.transferFrom) carry(model::Transfer(), codes, {run.transferFrom, run.transferTo});
    carry(model::Defaults(), codes, {run.defaultsFrom, run.defaultsTo});
}

std::mutex oneRunAtATime;

}  // namespace

// Codes 1, 2 and 9, with descriptions in the order 9, 1, 2: numbering starts at 9+5=14, giving
// 9→14, 1→15 and 2→16. held mirrors the codes in the table once the entries so far have moved.
std::map<int, int> newCodes(const std::vector<int>& inDescriptionOrder, const std::vector<int>& allCodes)
{
    std::set<int> held(allCodes.begin(), allCodes.end());
    int next = held.empty() ? 1 : *held.rbegin() + 5;
    if (next > RestartAbove) next = 1;
    std::map<int, int> out;
    for (int old : inDescriptionOrder) {
        held.erase(old);   // an entry may keep its own code
        while (held.count(next) || next > LargestCode) next = next > LargestCode ? 1 : next + 1;
        out[old] = next;
        held.insert(next);
        ++next;
    }
    return out;
}

bool ResortCodes(CodeTable which)
{
    const TableRun& run = runOf(which);
    // Only one run at a time in this process. The files are used and the transaction held inside
    // the block below, so all are released before any message is shown.
    std::lock_guard<std::mutex> one(oneRunAtATime);
    std::string failure;
    {
        data::FileUse tableUse(run.file()), assets(model::AssetMaster()), transfers(model::Transfer()),
            defaults(model::Defaults());
        TransactionGuard tx(5, {&run.file(), &model::AssetMaster(), &model::Transfer(), &model::Defaults()});
        if (!tx.ok()) {
            failure = std::string(run.name) + " Transaction Error - " + ERROR();
        } else {
            SETCURSOR(Cursor::Wait);
            try {
                WaitWindow wait(run);
                renumber(run, wait);
                tx.commit();
                // An error from the commit counts as a failure too.
                if (ERRORCODE()) failure = std::string(run.name) + " Transaction Error - " + ERROR();
            } catch (const Failure& f) {
                failure = f.text;
            }
            SETCURSOR();
        }
    }   // rolled back here unless committed
    if (!failure.empty()) {
        MESSAGE(failure + "\nNothing was re-numbered.", "Stop", Icon::Hand, Button::OK);
        return false;
    }
    *run.flag = 0;
    PUTINI("tarvel", run.iniKey, "0", "Tarvel.ini");
    return true;
}

namespace {

// The menu's sort: the run, then a word that it is done (a failure has
// said so already).
void sortFromMenu(CodeTable table, const char* done, const char* title)
{
    // Success is announced here; on failure ResortCodes has already shown its message.
    if (ResortCodes(table)) MESSAGE(done, title, Icon::Asterisk, Button::OK);
}

}  // namespace

void ResortCostCentres() { sortFromMenu(CodeTable::CostCentres, "The cost centres are sorted.", "Sort Cost Centres"); }
void ResortDepartments() { sortFromMenu(CodeTable::Departments, "The departments are sorted.", "Sort Departments"); }
void ResortGroups() { sortFromMenu(CodeTable::Groups, "The groups are sorted.", "Sort Groups"); }

}  // namespace reg

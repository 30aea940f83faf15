// tarvel-demo-register: makes a large demonstration register for trying the
// program by hand and for the benchmarks.
//
//   tarvel-demo-register [--count N] [--code CODE] [--data-dir DIR] [--seed S]
//
// The register goes into the data directory the program uses (Tarvel.ini's
// datadir, else $XDG_DATA_HOME/tarvel) unless --data-dir names another, is
// added to the register list there (so File > Open lists it) and holds:
// company settings with a year end of 30 June 2027; 50 groups, 20 cost
// centres and 20 departments; N assets (100,000 by default) spread over
// them and over every book and tax method (the variable write-offs with
// their schedules), one in ten with notes; the whole register recalculated;
// then one asset in fifty disposed of (part or all, sold or scrapped) and
// another one in fifty transferred, each posted as the sale and transfer
// windows post them. The same count and seed always give the same records.
// An existing register of the same code is never touched: the run stops.
#include "register_passes.h"

#include "data/file_use.h"
#include "data/register_names.h"
#include "engine/calc_dep.h"
#include "engine/sale.h"
#include "engine/transfer.h"
#include "model/asset_master.h"
#include "model/code_tables.h"
#include "model/company.h"
#include "model/control.h"
#include "model/file_table.h"
#include "model/globals.h"
#include "model/movements.h"
#include "model/record_buffer.h"
#include "model/register_settings.h"
#include "model/write_offs.h"
#include "platform/files/transaction.h"
#include "platform/system/file_modes.h"
#include "platform/system/paths.h"
#include "platform/values/dates.h"
#include "platform/values/errors.h"
#include "shell/program_start.h"
#include "shell/seed_lookup_files.h"
#include "upgrade/upgrade.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace platform;

namespace {

struct Options {
    long count = 100000;
    std::string code = "BIGDEMO";
    std::string dataDir;   // empty: the program's own
    unsigned seed = 1;
};

const char* const Usage =
    "usage: tarvel-demo-register [--count N] [--code CODE] [--data-dir DIR] [--seed S]\n"
    "  --count N       assets to make (default 100000)\n"
    "  --code CODE     the register's code, 1 to 8 letters or digits (default BIGDEMO)\n"
    "  --data-dir DIR  the data directory (default: the one the program uses)\n"
    "  --seed S        the seed of the generated values (default 1)\n";

std::optional<Options> parse(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return std::nullopt;
        const std::string value = argv[++i];
        try {
            if (arg == "--count") o.count = std::stol(value);
            else if (arg == "--code") o.code = value;
            else if (arg == "--data-dir") o.dataDir = value;
            else if (arg == "--seed") o.seed = static_cast<unsigned>(std::stoul(value));
            else return std::nullopt;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    if (o.count < 1 || o.count > 9999999 || !data::isRegisterCode(o.code)) return std::nullopt;
    return o;
}

// Ends the run with a message when the last file verb failed.
void check(const char* what)
{
    if (ERRORCODE() == 0) return;
    std::fprintf(stderr, "tarvel-demo-register: %s: %s\n", what, ERROR().c_str());
    std::exit(1);
}

const DayNumber YearEnd = DATE(6, 30, 2027);
const DayNumber WorkingDate = DATE(12, 15, 2026);

std::string assetNumber(long i)
{
    const std::string digits = std::to_string(i + 1);
    return "D" + std::string(digits.size() < 7 ? 7 - digits.size() : 0, '0') + digits;
}

const char* const Things[] = {"Forklift",   "Delivery van", "Lathe",      "Laser printer", "Office desk",
                              "Compressor", "Gantry crane", "File server", "Boardroom table", "Generator",
                              "Welding set", "Photocopier", "Cold room",   "Pallet racking", "Laptop"};
const char* const Places[] = {"Head office", "Warehouse", "Workshop", "Yard", "Branch office", "Store room"};

// Codes in their descriptions with two digits, so that the descriptions,
// which the report and export ranges compare, sort as the codes do.
std::string twoDigits(int code) { return (code < 10 ? "0" : "") + std::to_string(code); }

void addCodes()
{
    LOGOUT(30, {&model::Group(), &model::CostCentre(), &model::Department()});
    for (int code = 1; code <= 50; ++code) {
        model::Group().CLEAR();
        model::GRP().GRP_CODE() = code;
        model::GRP().GRP_DESC() = "Group " + twoDigits(code) + " " + Things[(code - 1) % 15] + "s";
        // The defaults a new asset of the group takes: straight line or
        // reducing balance, book and tax.
        model::GRP().D_TYPE() = 1 + code % 2;
        model::GRP().D_RATE() = Decimal(10 + code % 4 * 5);
        model::GRP().T_TYPE() = 1 + code % 2;
        model::GRP().T_RATE() = Decimal(20);
        model::GRP().INS_INDEX() = Decimal(100);
        model::GRP().REP_INDEX() = Decimal(100);
        model::Group().ADD();
        check("adding a group");
    }
    for (int code = 1; code <= 20; ++code) {
        model::CostCentre().CLEAR();
        model::COS().CC_CODE() = code;
        model::COS().CC_DESC() = "Cost centre " + twoDigits(code);
        model::CostCentre().ADD();
        check("adding a cost centre");
        model::Department().CLEAR();
        model::DEP().DP_CODE() = code;
        model::DEP().DP_DESC() = "Department " + twoDigits(code);
        model::Department().ADD();
        check("adding a department");
    }
    COMMIT();
}

void addSettings()
{
    model::Control().CLEAR();
    auto cnt = model::CNT();
    cnt.COY_NAME() = "Demonstration Company";
    cnt.YEAR_END() = YearEnd;
    cnt.DEPR_IND() = "N";
    cnt.TAX_IND() = "N";
    cnt.VERS_NO() = Decimal(3);
    cnt.SAL_IND() = "B";
    cnt.REF_NAME() = "REFERENCE";
    cnt.PRINTER() = "EPSON FX";
    cnt.TAX_RATE() = Decimal(28);
    model::Control().ADD();
    check("adding the company settings");
    engine::LoadFinancialYear();
}

// A variable write-off schedule of `years` years, its rates adding up to 100.
template <class Record>
void addSchedule(Record rec, const std::string& number, int years)
{
    rec.ASSETNO() = number;
    rec.YEARS() = years;
    int left = 100;
    for (int y = 1; y <= years; ++y) {
        const int rate = y == years ? left : 100 / years;
        rec.RATE(y) = Decimal(rate);
        left -= rate;
    }
}

void addAssets(long count, std::mt19937& random)
{
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const int bookMethods[] = {1, 2, 3, 4, 6, 7};
    const int taxMethods[] = {1, 2, 3, 4, 5};
    for (long start = 0; start < count; start += 5000) {
        LOGOUT(60, {&model::AssetMaster(), &model::Variation(), &model::TaxVariation()});
        check("starting a transaction");
        for (long i = start; i < std::min(count, start + 5000); ++i) {
            const std::string number = assetNumber(i);
            model::AssetMaster().CLEAR();
            auto ass = model::ASS();
            ass.ASSETNO() = number;
            ass.INDICATOR() = " ";
            ass.DESC() = std::string(Things[pick(15)]) + " " + std::to_string(1000 + pick(9000));
            ass.GROUP() = 1 + pick(50);
            ass.COSTCNTRNO() = 1 + pick(20);
            ass.DEPTNO() = 1 + pick(20);
            ass.LOCATION() = Places[pick(6)];
            ass.SERNO() = "SN" + std::to_string(100000 + pick(900000));
            ass.SUPPLIER() = "Supplier " + std::to_string(1 + pick(40));
            const DayNumber bought = DATE(1 + pick(12), 1 + pick(28), 2017 + pick(9));
            ass.BUYDATE() = bought;
            ass.DEPBEGDT() = bought;
            ass.TAXBEGDT() = bought;
            ass.QTY() = 1 + (i % 3 == 0 ? pick(5) : 0);
            const Decimal cost = Decimal(500 + pick(49500)) + Decimal(pick(100)) / 100;
            ass.COST_PRICE() = cost;
            ass.TAX_COST() = cost;
            ass.REP_VAL() = cost;
            ass.REPINDEX() = Decimal(100 + pick(20));
            ass.INS_VAL() = cost;
            ass.INSINDEX() = Decimal(100 + pick(20));
            const int book = bookMethods[i % 6];
            const int tax = taxMethods[i % 5];
            ass.DEP_TYPE() = book;
            ass.DEP_RATE() = Decimal(5 + pick(6) * 5);
            ass.NO_YEARS() = 3 + pick(8);
            ass.TAX_TYPE() = tax;
            ass.TAX_RATE() = Decimal(10 + pick(4) * 5);
            if (i % 10 == 0) model::AssetMaster().memo("ASS:NOTES") = "Serviced every year by the supplier.";
            model::AssetMaster().ADD();
            check("adding an asset");
            if (book == 6) {
                model::Variation().CLEAR();
                addSchedule(model::VAR(), number, 3 + pick(5));
                model::Variation().ADD();
                check("adding a write-off schedule");
            }
            if (tax == 3) {
                model::TaxVariation().CLEAR();
                addSchedule(model::TXV(), number, 3 + pick(5));
                model::TaxVariation().ADD();
                check("adding a tax write-off schedule");
            }
        }
        COMMIT();
    }
}

void recalculate()
{
    if (benchsupport::recalculate(500)) return;
    std::fprintf(stderr, "tarvel-demo-register: the recalculation failed\n");
    std::exit(1);
}

void readAsset(const std::string& number)
{
    model::AssetMaster().CLEAR();
    model::ASS().ASSETNO() = number;
    model::ASS().INDICATOR() = " ";
    model::AssetMaster().GET(model::AssetMaster().KEY("ASS:ASS_NO"));
    check("reading an asset");
}

// One asset in fifty disposed of in periods 1 to 5: one item of several
// sold, or the asset sold or scrapped whole.
long postSales(long count, std::mt19937& random)
{
    long posted = 0;
    for (long i = 10; i < count; i += 50) {
        readAsset(assetNumber(i));
        const std::string asRead = model::AssetMaster().record();
        const Decimal quantity = model::ASS().QTY();
        const Decimal sold = quantity > Decimal(1) ? Decimal(1) : quantity;
        const Decimal remaining = quantity - sold;
        const engine::SaleSplit split = engine::splitAssetForSale(remaining);
        const int period = 1 + static_cast<int>(random() % 5);
        const bool scrapped = i % 150 == 110;
        model::Sales().CLEAR();
        auto sal = model::SAL();
        sal.ASSET_NUM() = model::ASS().ASSET_NUM().str();
        sal.INDICATOR() = scrapped ? "X" : "S";
        sal.PERIOD() = period;
        sal.DATE() = DATE(6 + period, 10, 2026);
        sal.QTY() = sold;
        sal.PROCEEDS() = scrapped ? Decimal() : Decimal(100 + static_cast<int>(random() % 5000));
        engine::fillSoldPart(split, engine::disposalPeriods(period, 'B'));
        const engine::MovementResult r = engine::postSale(asRead, remaining);
        if (r.outcome != engine::MovementResult::Outcome::Done) {
            std::fprintf(stderr, "tarvel-demo-register: a disposal failed (%s)\n", r.file.c_str());
            std::exit(1);
        }
        ++posted;
    }
    return posted;
}

// Another asset in fifty moved whole to another department and cost centre.
long postTransfers(long count, std::mt19937& random)
{
    long posted = 0;
    for (long i = 35; i < count; i += 50) {
        readAsset(assetNumber(i));
        engine::TransferOrder order;
        order.period = 1 + static_cast<int>(random() % 5);
        order.fromDepartment = model::ASS().DEPTNO();
        order.fromCostCentre = model::ASS().COSTCNTRNO();
        order.toDepartment = order.fromDepartment % 20 + 1;
        order.toCostCentre = (order.fromCostCentre + 6) % 20 + 1;
        order.newLocation = "Moved to " + std::string(Places[random() % 6]);
        order.fromCode = model::ASS().ASSET_NUM().str();
        order.today = WorkingDate;
        order.clock = 3600001 + posted;
        const engine::TransferResult r = engine::postTransfer(order);
        if (r.outcome != engine::MovementResult::Outcome::Done || r.moved != 1) {
            std::fprintf(stderr, "tarvel-demo-register: a transfer failed (%s)\n", r.errorText.c_str());
            std::exit(1);
        }
        ++posted;
    }
    return posted;
}

}  // namespace

int main(int argc, char** argv)
{
    // As the program: nothing made in the data directory is open to others.
    platform::keepNewFilesFromOthers();
    const std::optional<Options> options = parse(argc, argv);
    if (!options) {
        std::fputs(Usage, stderr);
        return 2;
    }
    const auto t0 = std::chrono::steady_clock::now();

    // The data directory, as the program finds it, with its lookup files.
    if (options->dataDir.empty()) {
        shell::ReadIniSettings();
    } else {
        std::error_code ec;
        std::filesystem::create_directories(options->dataDir, ec);
        model::GLO_DataDir = std::filesystem::absolute(options->dataDir).string();
        SETPATH(model::GLO_DataDir);
        check("the data directory");
        upgrade::ds_SetUPGPath("", true);
    }
    const std::string dataDir = SHORTPATH(PATH());
    shell::SeedLookupFiles();

    // The register's directory and its row in the register list.
    const std::optional<std::string> directory = data::RegisterDirectory(dataDir, options->code);
    if (EXISTS(*directory)) {
        std::fprintf(stderr, "tarvel-demo-register: %s already exists; nothing was changed\n",
                     resolvePath(*directory).c_str());
        return 1;
    }
    {
        data::FileUse company(model::Company());
        model::Company().CLEAR();
        model::COM().COMPANY() = options->code;
        model::Company().GET(model::Company().KEY("COM:COY_DESC"));
        if (ERRORCODE() == 0) {
            std::fprintf(stderr, "tarvel-demo-register: the register list already names %s; nothing was changed\n",
                         options->code.c_str());
            return 1;
        }
        MKDIR(*directory);
        check("making the register directory");
        model::Company().CLEAR();
        model::COM().COMPANY() = options->code;
        model::Company().ADD();
        check("adding the register to the register list");
    }

    // The register's files, made as a new register's are.
    model::GLO_ProgramDir = dataDir;
    model::GLO_RegisterPath = *directory;
    upgrade::ds_SetUPGPath(*directory, false);
    model::Password().setName(*directory + "\\@VTR686P.VTO");
    model::Password().CREATE();
    check("making the password file");
    data::SetRegisterFileNames();
    model::Cur_Date = WorkingDate;
    std::vector<data::FileUse> uses;
    for (const model::FileEntry& e : model::fileTable())
        if (e.home == model::FileHome::RegisterDirectory && !e.diskName.empty() && &e.file() != &model::Password())
            uses.emplace_back(e.file());

    std::mt19937 random(options->seed);
    addSettings();
    addCodes();
    addAssets(options->count, random);
    recalculate();
    const long sales = postSales(options->count, random);
    const long transfers = postTransfers(options->count, random);
    uses.clear();

    std::printf("Register %s in %s\n", options->code.c_str(), resolvePath(*directory).c_str());
    std::printf("  %ld assets over 50 groups, 20 cost centres and 20 departments\n", options->count);
    std::printf("  %ld disposals and %ld transfers posted; year end 30/06/2027\n", sales, transfers);
    std::printf("  made in %.1f s; open it with File > Open in the program\n", benchsupport::seconds(t0));
    return 0;
}

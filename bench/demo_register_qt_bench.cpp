// The demonstration register (tarvel-demo-register, made once per run in a
// scratch data directory: 100,000 assets, 2,000 with TARVEL_BENCH_QUICK)
// worked through as a user works it, step by step in this order: open it
// (the program's open routine, its picker answered headless, then every
// register file counted open as the windows open them), page through the
// asset browse, recalculate, print the book value report to PDF (offscreen
// Qt), export the asset file, run the year end. Each step prints its
// seconds and its ratio to the same reads (and writes, where the step
// writes) done directly on the files, and the process's peak memory so far.
#include "asset_browse_page.h"
#include "bench_register.h"
#include "raw_assets.h"
#include "register_passes.h"

#include "data/file_use.h"
#include "engine/calc_dep.h"
#include "engine/depreciation.h"
#include "engine/tax_override_list.h"
#include "engine/write_off_schedules.h"
#include "model/file_table.h"
#include "model/globals.h"
#include "platform/files/keyed_file.h"
#include "platform/qt/page_export.h"
#include "platform/reports/page_queue.h"
#include "platform/system/paths.h"
#include "platform/values/errors.h"
#include "platform/windows/headless_driver.h"
#include "reports/book_value.h"
#include "reports/report_request.h"
#include "reports/report_run.h"
#include "shell/register_operations.h"
#include "ui/recalculation_progress.h"
#include "ui/year_end_wizard.h"
#include "model/asset_master.h"
#include "model/record_buffer.h"
#include "platform/files/transaction.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/qt_gui_application.h"


#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace platform;
using benchsupport::seconds;
using Clock = std::chrono::steady_clock;

namespace {

const char* const Code = "BIGDEMO";

// The register, made by the generator beside this program, and the files
// the windows of the open register hold.
struct Session {
    testsupport::ScratchDir home{"tarvel-demo-bench"};
    testsupport::WindowsDirectory windir{home.file("win")};
    std::string dataDir = home.file("data");
    std::vector<data::FileUse> uses;
    bool made = false;

    Session()
    {
        std::filesystem::create_directories(home.file("win"));
        const std::filesystem::path maker =
            std::filesystem::read_symlink("/proc/self/exe").parent_path() / "tarvel-demo-register";
        const std::string command = "'" + maker.string() + "' --count " + std::to_string(benchsupport::assetCount()) +
                                    " --code " + Code + " --data-dir '" + dataDir + "' >&2";
        made = std::system(command.c_str()) == 0;
        model::GLO_DataDir = dataDir;
        SETPATH(dataDir);
    }
    ~Session() { uses.clear(); }

    static Session& get()
    {
        static Session s;
        return s;
    }
};

// The process's user and system CPU seconds so far: a pass's share of each
// tells the calculation's work from the store's and the kernel's.
struct CpuSeconds {
    double user = 0, system = 0;
    static CpuSeconds now()
    {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const auto s = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
        return {s(usage.ru_utime), s(usage.ru_stime)};
    }
    CpuSeconds since() const
    {
        const CpuSeconds n = now();
        return {n.user - user, n.system - system};
    }
};

void peakMemory(benchmark::State& state)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_memory_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The key number of a key of the asset file.
int assetKey(const char* label) { return model::AssetMaster().KEY(label).index; }

// Where a field lies in an asset's image.
const FieldInfo& assetField(const char* label)
{
    static const FileDeclaration d = model::assetMasterDeclaration();
    return d.fieldRows()[std::size_t(d.fieldIndex(label))];
}

// Whether an asset's image is of an active asset (blank indicator): the
// records the recalculation writes.
bool activeImage(const std::string& image)
{
    const FieldInfo& f = assetField("ASS:INDICATOR");
    return image.size() > f.offset && image[f.offset] == ' ';
}

// The register's data files closed while `work` runs (a copy made or put
// back), then counted open again as the windows hold them.
void withFilesClosed(Session& s, const std::function<void()>& work, const std::vector<const KeyedFile*>& except = {})
{
    s.uses.clear();
    work();
    benchsupport::countRegisterFilesOpen(s.uses, except);
}

// Copies the register directory's data files from `from` to `to`.
void copyDataFiles(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::filesystem::create_directories(to);
    for (const auto& e : std::filesystem::directory_iterator(from)) {
        if (!e.is_regular_file()) continue;
        std::string ext = e.path().extension().string();
        for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
        if (ext == ".DAT") std::filesystem::copy_file(e.path(), to / e.path().filename(),
                                                        std::filesystem::copy_options::overwrite_existing);
    }
}

// The record ids of the queue's entries, in its order (each entry's record
// found by asset number, sub-code and indicator; two history copies equal
// in all three take their records in id order).
std::vector<std::int64_t> idsOf(const std::vector<reports::AssetQueueEntry>& queue)
{
    const FieldInfo& no = assetField("ASS:ASSETNO");
    const FieldInfo& sub = assetField("ASS:SUBCODE");
    const FieldInfo& ind = assetField("ASS:INDICATOR");
    const auto clip = [](std::string t) {
        while (!t.empty() && t.back() == ' ') t.pop_back();
        return t;
    };
    std::map<std::string, std::vector<std::int64_t>> byCode;
    for (const auto& [id, image] : benchsupport::RawAssets().images())
        byCode[clip(image.substr(no.offset, no.size)) + "|" + clip(image.substr(sub.offset, sub.size)) + "|" +
               clip(image.substr(ind.offset, ind.size))]
            .push_back(id);
    for (auto& [code, ids] : byCode) std::sort(ids.rbegin(), ids.rend());
    std::vector<std::int64_t> out;
    for (const auto& e : queue) {
        std::string code(e.NO.view());
        code.append("|").append(e.SCODE.view()).append("|").append(e.IND.view());
        auto& ids = byCode[code];
        if (ids.empty()) continue;
        out.push_back(ids.back());
        ids.pop_back();
    }
    return out;
}

// The register files the file table names, each opened on a handle of its
// own, its first record read (an encrypted file derives its key then) and
// closed: the open's file work done directly.
double openFilesDirectly()
{
    const auto t0 = Clock::now();
    for (const model::FileEntry& e : model::fileTable()) {
        if (e.home != model::FileHome::RegisterDirectory || e.diskName.empty()) continue;
        KeyedFile file(e.declaration());
        file.setName(e.file().NAME());
        file.OPEN(AccessMode::Shared);
        file.SET();
        file.NEXT();
        file.CLOSE();
    }
    clearError();
    return seconds(t0);
}

// Reads each record of the queue by position and writes `bytes` bytes to a
// file at `path`: a report's or an export's reads and writes done directly.
double readQueueAndWrite(const std::vector<reports::AssetQueueEntry>& queue, std::size_t bytes,
                         const std::string& path)
{
    const auto t0 = Clock::now();
    for (const auto& e : queue) model::AssetMaster().GET(e.POSITION);
    {
        std::ofstream out(path, std::ios::binary);
        const std::string block(65536, 'x');
        for (std::size_t left = bytes; left > 0; left -= std::min(left, block.size()))
            out.write(block.data(), static_cast<std::streamsize>(std::min(left, block.size())));
    }
    const double s = seconds(t0);
    std::filesystem::remove(path);
    return s;
}

// The program's open: Main's File > Open with the register picked from the
// list (its Security window answered: no password, today's date), then
// every register file counted open. Seconds; the
// register's files stay counted in the session.
double openAsTheProgramDoes(Session& s)
{
    const auto t0 = Clock::now();
    if (!benchsupport::openRegisterAsTheProgramDoes(Code)) return -1;
    benchsupport::countRegisterFilesOpen(s.uses);
    return seconds(t0);
}

// The first open in the process derives the keys of the encrypted files
// (kept for the process afterwards); the second, after closing the
// register, is compared with the direct opens, which find them derived too.
void BM_OpenRegister(benchmark::State& state)
{
    Session& s = Session::get();
    if (!s.made) {
        state.SkipWithError("the demonstration register could not be made");
        return;
    }
    for (auto _ : state) {
        const double first = openAsTheProgramDoes(s);
        s.uses.clear();
        shell::CloseAssetRegister();
        const double direct = openFilesDirectly();
        const double again = openAsTheProgramDoes(s);
        if (first < 0 || again < 0) {
            state.SkipWithError("the register did not open");
            return;
        }
        state.counters["assets"] = static_cast<double>(benchsupport::assetCount());
        state.counters["first_open_s"] = first;
        state.counters["open_s"] = again;
        state.counters["ratio_to_direct"] = again / direct;
    }
    peakMemory(state);
}
BENCHMARK(BM_OpenRegister)->Iterations(1)->Unit(benchmark::kMillisecond);

// From the top, a page down at a time, by asset number.
void BM_PageThroughAssetBrowse(benchmark::State& state)
{
    if (Session::get().uses.empty()) {
        state.SkipWithError("the register is not open");
        return;
    }
    const int pages = std::getenv("TARVEL_BENCH_QUICK") ? 50 : 500;
    for (auto _ : state) {
        benchsupport::Page page;
        page.order(1);
        const int rows = reg::assetBrowse().rows;
        auto t0 = Clock::now();
        page.loader.refresh(ui::PageLoader::OnTop);
        for (int p = 1; p < pages; ++p) page.loader.scroll(Event::PageDown);
        const double paged = seconds(t0);
        if (page.loader.count() != rows) state.SkipWithError("the page is not full");

        KeyedFile& file = model::AssetMaster();
        const KeyId key = file.KEY(reg::assetBrowse().orders[0].key);
        t0 = Clock::now();
        file.CLEAR();
        file.SET(key, key);
        for (long i = 0; i < long(pages) * rows; ++i) file.NEXT();
        const double direct = seconds(t0);
        clearError();

        benchsupport::RawAssets raw;
        t0 = Clock::now();
        const long rawRows = raw.readByKey(key.index, long(pages) * rows);
        const double rawRead = seconds(t0);
        if (rawRows != long(pages) * rows) state.SkipWithError("the raw reads came short");

        state.counters["pages"] = pages;
        state.counters["ms_per_page"] = paged * 1000 / pages;
        state.counters["ratio_to_direct"] = paged / direct;
        state.counters["ratio_to_raw_keyed_reads"] = paged / rawRead;
    }
    peakMemory(state);
}
BENCHMARK(BM_PageThroughAssetBrowse)->Iterations(1)->Unit(benchmark::kMillisecond);

// What the passes do beyond reading and writing, timed apart over the same
// active assets: the two calculations on each record's image in the file's
// buffer (the engine's own code with its field access, no file layer), and
// the figures alone over inputs read from the records beforehand; and the
// reading of what the calculations look up, which the run holds in memory.
struct CalculationShare {
    double onBuffer = 0;
    double figuresOnly = 0;
    double schedulesRead = 0;   // the write-off schedules and the tax-override list read into memory
};

CalculationShare calculationShare()
{
    const engine::CalcSettings settings = engine::readCalcSettings();
    engine::WriteOffSchedules bookSchedules{engine::Side::Book}, taxSchedules{engine::Side::Tax};
    engine::TaxOverrideList overrides;
    CalculationShare share;
    const auto read0 = Clock::now();
    bookSchedules.refresh();
    taxSchedules.refresh();
    overrides.refresh();
    share.schedulesRead = seconds(read0);
    KeyedFile& file = model::AssetMaster();
    const std::string kept = file.record();
    long missing = 0, charged = 0;

    // The images a chunk at a time, so that the process never holds the
    // whole file; only the calculations are timed.
    std::vector<std::string> chunk;
    const auto calculateChunk = [&] {
        auto t0 = Clock::now();
        for (const std::string& image : chunk) {
            file.record() = image;
            missing += engine::calcBookDep(settings, &bookSchedules) == engine::CalcResult::ScheduleMissing;
            missing += engine::calcTaxDep(settings, overrides.listed(), &taxSchedules) == engine::CalcResult::ScheduleMissing;
        }
        share.onBuffer += seconds(t0);

        std::vector<engine::DepreciationInput> inputs;
        std::deque<engine::WriteOffSchedule> schedules;
        const auto withSchedule = [&](engine::DepreciationInput in, const engine::WriteOffSchedules& held) {
            engine::findWriteOffSchedule(in, settings, &held, schedules.emplace_back());
            inputs.push_back(in);
        };
        for (const std::string& image : chunk) {
            file.record() = image;
            withSchedule(engine::bookInput(settings.bookIndicator), bookSchedules);
            withSchedule(engine::taxInput(settings.taxIndicator, overrides.listed()), taxSchedules);
        }
        t0 = Clock::now();
        for (const engine::DepreciationInput& in : inputs)
            charged += engine::calculateDepreciation(in, settings.year).amounts[11] != Decimal() ? 1 : 0;
        share.figuresOnly += seconds(t0);
        chunk.clear();
    };
    benchsupport::RawAssets().rewrite(assetKey("ASS:ASS_NO"), 0, [&](std::int64_t, const std::string& image) {
        if (activeImage(image)) chunk.push_back(image);
        if (chunk.size() == 1024) calculateChunk();
        return benchsupport::RawAssets::Change{};
    });
    calculateChunk();
    file.record() = kept;
    benchmark::DoNotOptimize(missing);
    benchmark::DoNotOptimize(charged);
    return share;
}

// The recalculation three ways over the same register: through its
// progress window (RecalcAllDep, timer events driven headless), the same
// passes a slice at a time without the window, and raw SQLite reading every
// asset in asset-number order and writing each active one back, with as
// many records a transaction as the passes had a slice.
void BM_Recalculate(benchmark::State& state)
{
    if (Session::get().uses.empty()) {
        state.SkipWithError("the register is not open");
        return;
    }
    // Each way is timed warm: the raw connection reads the file once and the
    // program makes its passes once before either is timed, so that neither
    // pays for a cold cache or the first growth of its memory.
    benchsupport::RawAssets raw;
    if (!raw.ok()) state.SkipWithError("the raw connection did not open");
    raw.readByKey(assetKey("ASS:ASS_NO"), std::numeric_limits<long>::max());
    if (!benchsupport::recalculateInSlices()) state.SkipWithError("the recalculation failed");
    for (auto _ : state) {
        long slices = 0, records = 0;
        auto t0 = Clock::now();
        const CpuSeconds cpu0 = CpuSeconds::now();
        if (!benchsupport::recalculateInSlices(&slices, &records)) state.SkipWithError("the recalculation failed");
        const double passes = seconds(t0);
        const CpuSeconds passesCpu = cpu0.since();

        t0 = Clock::now();
        benchsupport::runWithItsWindows(ui::RecalcAllDep);
        const double window = seconds(t0);
        if (model::GLO_Response != 1) state.SkipWithError("the recalculation through its window did not complete");

        const long perTransaction = std::max(1L, records / std::max(1L, slices));
        t0 = Clock::now();
        const CpuSeconds rawCpu0 = CpuSeconds::now();
        raw.rewrite(assetKey("ASS:ASS_NO"), perTransaction, [](std::int64_t, const std::string& image) {
            using C = benchsupport::RawAssets::Change;
            return activeImage(image) ? C{C::Write, image} : C{};
        });
        const double direct = seconds(t0);
        const CpuSeconds rawCpu = rawCpu0.since();
        const CalculationShare calc = calculationShare();
        state.counters["calculations_on_buffer_s"] = calc.onBuffer;
        state.counters["figures_only_s"] = calc.figuresOnly;
        state.counters["schedules_read_s"] = calc.schedulesRead;
        const double rawAndCalculations = direct + calc.onBuffer + calc.schedulesRead;
        state.counters["raw_and_calculations_to_raw"] = rawAndCalculations / direct;
        state.counters["passes_to_raw_and_calculations"] = passes / rawAndCalculations;
        state.counters["passes_user_s"] = passesCpu.user;
        state.counters["passes_system_s"] = passesCpu.system;
        state.counters["raw_user_s"] = rawCpu.user;
        state.counters["raw_system_s"] = rawCpu.system;

        state.counters["window_s"] = window;
        state.counters["passes_s"] = passes;
        state.counters["raw_s"] = direct;
        state.counters["records_per_transaction"] = double(perTransaction);
        state.counters["window_to_passes"] = window / passes;
        state.counters["passes_to_raw"] = passes / direct;
    }
    peakMemory(state);
}
BENCHMARK(BM_Recalculate)->Iterations(1)->Unit(benchmark::kMillisecond);

// Every asset by group and cost centre, in detail, as at period 6.
void BM_BookValueReportToPdf(benchmark::State& state)
{
    Session& s = Session::get();
    if (s.uses.empty()) {
        state.SkipWithError("the register is not open");
        return;
    }
    testsupport::guiApplication();

    const std::string pdf = s.home.file("book-value.pdf");
    for (auto _ : state) {
        auto t0 = Clock::now();
        reports::BuildAssetQueue("2", "2", "0", "", "", "", "ZZ", "ZZ", "ZZ");
        reports::ReportRequest request = reports::currentReportRequest();
        request.period = 6;
        request.detSum = "d";
        request.subTot = "N";
        const reports::ReportSetting setting{"Demonstration Company", benchsupport::storedYearEnd(), TODAY(), 0};
        PageQueue pages;
        const auto passStart = Clock::now();
        {
            reports::ReportRun run(reports::bookValueDefinition(), request, setting);
            run.open(pages);
            while (run.step()) {
            }
            run.finish();
        }
        const double pass = seconds(passStart);
        const auto pdfStart = Clock::now();
        std::string error;
        if (!writePagesPdf(pages, pdf, "Book Value Report", error)) {
            state.SkipWithError(error.c_str());
            freePageQueue(pages);
            return;
        }
        const double printed = seconds(t0);
        const double drawn = seconds(pdfStart);
        const std::size_t bytes = std::filesystem::file_size(pdf);
        std::filesystem::remove(pdf);

        const double direct = readQueueAndWrite(request.queue, bytes, pdf);
        // The same records by their keys, in the report's order.
        const std::vector<std::int64_t> ids = idsOf(request.queue);
        benchsupport::RawAssets raw;
        auto r0 = Clock::now();
        const long rawRows = raw.readByIds(ids);
        const double rawRead = seconds(r0);
        if (rawRows != long(request.queue.size())) state.SkipWithError("the raw reads came short");

        state.counters["pages"] = static_cast<double>(pages.size());
        state.counters["report_s"] = printed;
        state.counters["ratio_to_direct"] = printed / direct;
        state.counters["pass_s"] = pass;
        state.counters["pass_to_raw_keyed_reads"] = pass / rawRead;
        state.counters["pdf_pages_per_s"] = static_cast<double>(pages.size()) / drawn;
        freePageQueue(pages);
    }
    peakMemory(state);
}
BENCHMARK(BM_BookValueReportToPdf)->Iterations(1)->Unit(benchmark::kMillisecond);

// EXPORT.TXT of every asset as at period 6.
void BM_Export(benchmark::State& state)
{
    Session& s = Session::get();
    if (s.uses.empty()) {
        state.SkipWithError("the register is not open");
        return;
    }
    reports::ExportChoice choice;
    choice.kind = reports::ExportKind::AssetFile;
    choice.period = 6;
    choice.fromGroup = 1, choice.toGroup = 50;
    choice.fromCostCentre = 1, choice.toCostCentre = 20;
    choice.fromDepartment = 1, choice.toDepartment = 20;
    choice.directory = resolvePath(model::GLO_RegisterPath).string();
    for (auto _ : state) {
        auto t0 = Clock::now();
        const reports::ExportOutcome out = reports::runExport(choice);
        const double exported = seconds(t0);
        if (out.status != reports::ExportStatus::Completed) {
            state.SkipWithError(out.message.c_str());
            return;
        }
        const std::size_t bytes = std::filesystem::file_size(out.path);

        reports::BuildAssetQueue("2", "2", "0", "", "", "", "ZZ", "ZZ", "ZZ");
        const double direct =
            readQueueAndWrite(reports::currentReportRequest().queue, bytes, s.home.file("export.txt"));
        t0 = Clock::now();
        benchmark::DoNotOptimize(benchsupport::exportLinesWithoutWriting(choice, benchsupport::storedYearEnd()));
        const double linesOnly = seconds(t0);
        t0 = Clock::now();
        {
            const std::string path = s.home.file("bytes.txt");
            std::ofstream file(path, std::ios::binary);
            const std::string block(65536, 'x');
            for (std::size_t left = bytes; left > 0; left -= std::min(left, block.size()))
                file.write(block.data(), static_cast<std::streamsize>(std::min(left, block.size())));
            file.close();
            std::filesystem::remove(path);
        }
        const double writing = seconds(t0);
        benchsupport::RawAssets raw;
        const std::vector<std::int64_t> ids = idsOf(reports::currentReportRequest().queue);
        t0 = Clock::now();
        raw.readByIds(ids);
        const double rawRead = seconds(t0);
        // The same reads as the export makes them: 64 records a statement.
        t0 = Clock::now();
        raw.readByIdsTogether(ids, 64);
        const double rawTogether = seconds(t0);
        state.counters["ratio_to_writing_the_bytes"] = exported / writing;
        state.counters["ratio_to_raw_reads_and_writing"] = exported / (rawRead + writing);
        state.counters["ratio_to_raw_reads_64_a_statement_and_writing"] = exported / (rawTogether + writing);
        state.counters["writing_s"] = writing;
        state.counters["raw_reads_s"] = rawRead;
        state.counters["raw_reads_64_a_statement_s"] = rawTogether;
        state.counters["lines"] = static_cast<double>(out.lines);
        state.counters["export_s"] = exported;
        state.counters["ratio_to_direct"] = exported / direct;
        state.counters["ratio_to_lines_without_writing"] = exported / linesOnly;
    }
    peakMemory(state);
}
BENCHMARK(BM_Export)->Iterations(1)->Unit(benchmark::kMillisecond);

// The whole year end three ways from the same register (its data files
// put back from a copy between them): through the windows (YearEndProcess
// with its progress windows: the recalculation and the roll-over in one
// transaction, then the pack, the new year's recalculation and the
// messages), the same passes without windows, and raw SQLite doing the
// same passes: every active asset read and written back, then in one
// transaction every asset read in file order and each written with the
// image the roll-over gave it or deleted as the roll-over deleted it, the
// pack (VACUUM), and every active asset written with the image the final
// recalculation gave it. The run takes the movement files for itself: the
// windows that held them close.
void BM_YearEnd(benchmark::State& state)
{
    Session& s = Session::get();
    if (s.uses.empty()) {
        state.SkipWithError("the register is not open");
        return;
    }
    const std::vector<const KeyedFile*> movements{&model::Sales(), &model::Transfer()};
    const std::filesystem::path dir = resolvePath(model::GLO_RegisterPath);
    const std::filesystem::path before = s.home.file("year-end-before");
    const std::string assetPath = model::AssetMaster().databasePath();
    withFilesClosed(s, [&] { copyDataFiles(dir, before); }, movements);
    const DayNumber yearEnd = benchsupport::storedYearEnd();
    benchsupport::RawAssets().readByKey(assetKey("ASS:ASS_NO"), std::numeric_limits<long>::max());
    for (auto _ : state) {
        // Without windows, keeping the images each pass left.
        long slices = 0, records = 0;
        auto t0 = Clock::now();
        bool ok = benchsupport::recalculateInSlices(&slices, &records);
        const double firstRecalc = seconds(t0);
        const auto rollStart = Clock::now();
        ok = ok && benchsupport::rollOver();
        const double rolled = seconds(rollStart);
        const auto paused = Clock::now();
        const auto afterRoll = benchsupport::RawAssets().images();
        const auto pause = Clock::now() - paused;
        const auto packStart = Clock::now();
        model::AssetMaster().PACK();
        const double packed = seconds(packStart);
        long finalSlices = 0, finalRecords = 0;
        const auto finalStart = Clock::now();
        ok = ok && benchsupport::recalculateInSlices(&finalSlices, &finalRecords);
        const double finalRecalc = seconds(finalStart);
        const double passes = seconds(t0) - std::chrono::duration<double>(pause).count();
        const auto afterAll = benchsupport::RawAssets().images();
        if (!ok) state.SkipWithError("the year end did not complete");

        // Through the windows, from the same register.
        withFilesClosed(s, [&] { copyDataFiles(before, dir); }, movements);
        t0 = Clock::now();
        benchsupport::runWithItsWindows([yearEnd] { ui::YearEndProcess(yearEnd); });
        const double window = seconds(t0);
        if (model::GLO_Response != 1) state.SkipWithError("the year end through its windows did not complete");

        // Raw SQLite, from the same register again.
        double raw = 0, rawRoll = 0, rawFirst = 0, rawPack = 0;
        withFilesClosed(s, [&] {
            copyDataFiles(before, dir);
            benchsupport::RawAssets file(assetPath);
            if (!file.ok()) return;
            using C = benchsupport::RawAssets::Change;
            const auto sameImage = [](std::int64_t, const std::string& image) {
                return activeImage(image) ? C{C::Write, image} : C{};
            };
            const auto t = Clock::now();
            file.rewrite(assetKey("ASS:ASS_NO"), std::max(1L, records / std::max(1L, slices)), sameImage);
            rawFirst = seconds(t);
            const auto r = Clock::now();
            file.rewrite(-1, 0, [&](std::int64_t id, const std::string&) {
                const auto it = afterRoll.find(id);
                return it == afterRoll.end() ? C{C::Delete, {}} : C{C::Write, it->second};
            });
            rawRoll = seconds(r);
            const auto p = Clock::now();
            file.pack();
            rawPack = seconds(p);
            file.rewrite(assetKey("ASS:ASS_NO"), std::max(1L, finalRecords / std::max(1L, finalSlices)),
                         [&](std::int64_t id, const std::string& image) {
                             const auto it = afterAll.find(id);
                             return activeImage(image) && it != afterAll.end() ? C{C::Write, it->second} : C{};
                         });
            raw = seconds(t);
        }, movements);
        if (raw <= 0) state.SkipWithError("the raw connection did not open");

        state.counters["window_s"] = window;
        state.counters["passes_s"] = passes;
        state.counters["raw_s"] = raw;
        state.counters["window_to_passes"] = window / passes;
        state.counters["passes_to_raw"] = passes / raw;
        state.counters["rollover_s"] = rolled;
        state.counters["first_recalc_s"] = firstRecalc;
        state.counters["pack_s"] = packed;
        state.counters["final_recalc_s"] = finalRecalc;
        state.counters["raw_first_s"] = rawFirst;
        state.counters["raw_pack_s"] = rawPack;
        state.counters["raw_final_s"] = raw - rawFirst - rawRoll - rawPack;
        state.counters["rollover_to_raw"] = rolled / rawRoll;
    }
    peakMemory(state);
}
BENCHMARK(BM_YearEnd)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

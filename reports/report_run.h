// The report run: one pass over a report's copy of the asset queue that
// rebuilds each entry's asset as at the period's end (report_asset.h) and
// prints headings, detail lines, sub-asset totals and totals at up to three
// break levels and for the company into page files for the preview.
//
// The run is written once; a report is data (ReportDefinition): its title,
// its columns, its selection rules and its computation of one asset's
// quantity and amounts. Every line it prints (detail, sub-asset total, level
// and company totals) is the one line band filled with different values.
//
// Bands: -1 the line, -2 a level heading (43 characters at x 7), -3 a
// full-width rule, -4 a short rule over the numeric columns, -5 a double
// rule.
//
// Totals are exact Decimals, each the sum of the lines below it, never cut
// to a declared width; a value too wide for its column's picture prints as
// "#" characters.
//
// The pass advances in steps (one accepted asset each), so that a window can
// run it in timer slices, showing progress and serving Cancel between them.
#pragma once

#include "model/asset_master.h"
#include "platform/reports/page_queue.h"
#include "platform/reports/report.h"
#include "platform/values/dates.h"
#include "platform/values/decimal.h"
#include "reports/report_asset.h"
#include "reports/report_request.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class KeyedFile;
}

namespace reports {

// Text: the line's texts[amount] (a report's own text of the asset:
// ReportDefinition::lineText gives texts[0]); Date2: its second date.
enum class ColumnValue { AssetNo, Description, Date, Method, Quantity, Amount, Text, Date2 };

struct ReportColumn {
    std::string heading;
    double headingX = 0;
    double x = 0;
    double width = 0;          // 0: as wide as the picture
    std::string picture;
    ColumnValue value = ColumnValue::Amount;
    int amount = 0;            // which amount, for ColumnValue::Amount
    int row = 0;               // the row of a line two rows high (0 or 1)
    double headingY = 0;       // 0: the header's heading row
};

// A fixed text at a place of a band.
struct PlacedText {
    double x = 0, y = 0;
    std::string text;
};

// Where the page header puts its parts (mm).
struct HeaderPlaces {
    double dateX = 7, dateValueX = 16, timeX = 32, timeValueX = 41, pageX = 263, pageValueX = 272;
    double headingY = 27, ruleY = 33, height = 35;
    double headingRowStep = 4.5;   // from one heading row to the next
};

// A quantity and the report's amounts: one asset's values or a set of totals.
struct ReportValues {
    platform::Decimal quantity;
    std::vector<platform::Decimal> amounts;

    void clear(std::size_t count);
    ReportValues& operator+=(const ReportValues& other);
};

// The values of the line band as it prints next.
struct ReportLineFields {
    std::string assetNo;
    std::string description;
    platform::DayNumber date = 0;
    platform::DayNumber date2 = 0;
    std::string method;
    std::vector<std::string> texts;
    ReportValues values;
    // A note printed above the line (band -6) when noteA or noteB is set.
    std::string noteA, noteB;
};

// What the run takes from the register and the clock at its start.
struct ReportSetting {
    std::string company;            // CNT:COY_NAME
    platform::DayNumber yearEnd = 0;
    platform::DayNumber runDate = 0;
    platform::TimeValue runTime = 0;
    platform::Decimal taxRate;      // CNT:TAX_RATE, percent
    std::string referenceName;      // CNT:REF_NAME, 9 characters
    std::string salesIndicator;     // CNT:SAL_IND
};

// A movement report's own reading of a queue entry: it takes the entry or
// passes it over, or finds the files inconsistent and stops the run.
enum class EntryVerdict { Skip, Accept, Abort };
struct EntryResult {
    model::AssetMasterRecord asset;          // the record the entry stands for
    std::vector<ReportLineFields> lines;     // its lines, in order (maybe none)
    std::function<void()> failure;           // Abort: shows what went wrong
};
using EntryReader = std::function<EntryVerdict(const AssetQueueEntry& entry, const ReportRequest& request,
                                               const ReportSetting& setting, EntryResult& result)>;

// One asset's quantity and amounts, from the asset as at the period.
using ReportComputation =
    std::function<void(const AssetAsAt& asset, const ReportPeriod& period, ReportValues& values)>;

struct ReportDefinition {
    std::string name;               // the procedure's name; the document's
    std::string title;              // followed by the period text
    int titleWidth = 50;            // characters the title field holds
    platform::Orientation orientation = platform::Orientation::Landscape;
    double pageWidth = 292;         // mm, for centring
    double ruleX = 2, ruleLength = 276;
    double shortRuleX = 118, shortRuleLength = 161;
    std::vector<ReportColumn> columns;
    std::size_t amountCount = 0;
    HeaderPlaces header;
    std::string subtitle;           // centred under the title when set
    int points = 8;                 // the lines' font size
    int headingPoints = 8;          // the column heads' font size
    double lineHeight = 4.2;        // of one row of the line band
    int lineRows = 1;               // rows of the line band
    std::vector<PlacedText> lineTexts;   // fixed texts of the line band
    // The whole title when it is not title followed by the period text.
    using TitleText = std::function<std::string(const ReportPeriod&, const ReportRequest&, const ReportSetting&)>;
    TitleText titleFor;
    // Heads that depend on the period (month names).
    std::function<std::vector<PlacedText>(const ReportPeriod&)> headingTexts;
    // The files the run reads, each opened through its use counter.
    std::vector<platform::KeyedFile& (*)()> files;
    AssetSelection selection;       // excludeFullyDepreciated comes from the request
    ReportComputation compute;
    std::function<std::string(const model::AssetMasterRecord&)> methodText;
    std::function<std::string(const model::AssetMasterRecord&)> lineText;   // ColumnValue::Text
    // The report's own next-asset rule in place of assetAsAt.
    std::function<std::optional<AssetAsAt>(const AssetQueueEntry&, const ReportPeriod&, const AssetSelection&)>
        select;
    // An asset's values as its detail line prints them, which the detail
    // mode sums (the summary mode sums them as computed).
    std::function<void(ReportValues&)> asPrinted;
    // Works the level-3 sums over before their line prints and they pass up.
    std::function<void(ReportValues&, const ReportPeriod&)> settleLevelThree;

    // Movement reports: their own entry rule and lines in place of the
    // rebuild as at the period and compute.
    EntryReader entryLines;
    // Their own report period.
    std::function<int(const ReportRequest&, const ReportSetting&)> periodOf;
    bool flat = false;              // no break levels, no sub-asset totals, every line
    // Band -6: its caption at noteX and the two note fields.
    std::string noteCaption;
    double noteX = 112, noteAX = 155, noteBX = 176;
};

// The page header every report of the frame prints: the company name
// centred over companyWidth (underlined when asked), "Date :", "Time :" and
// "Page :" with their values at the places given, and the title centred over
// titleWidth, bold. setting and title must outlive the report.
void addPageHeader(platform::Report& report, const HeaderPlaces& places, double companyWidth, double titleWidth,
                   bool companyUnderlined, const ReportSetting& setting, const std::string& title);

// The files of the valuation reports: AssetMaster, Control, the three
// classifications, Sales, TaxVariation, Transfer and Variation.
std::vector<platform::KeyedFile& (*)()> valuationFiles();


// One pass of a report over its queue, as the progress window drives it.
class ReportPass {
public:
    virtual ~ReportPass() = default;
    // Opens the report in preview mode, its pages going to `pages`.
    virtual bool open(platform::PageQueue& pages) = 0;
    // One step of the pass. False once the pass has ended.
    virtual bool step() = 0;
    virtual bool ended() const = 0;
    // Whole percent of the queue examined, skipped entries included.
    virtual int percent() const = 0;
    // Whether an entry stopped the pass, and showing why.
    virtual bool failed() const { return false; }
    virtual void showFailure() const {}
    // Ends the last page and closes the report. False when a page could not
    // be written: the pages do not hold the whole report.
    virtual bool finish() = 0;
    // Closes the report; the pages printed so far stay in the queue.
    virtual void close() = 0;
    virtual const std::string& title() const = 0;
    virtual const platform::Report& report() const = 0;
};

// What the reports' own passes share: the report they print into, their
// title, whether they have ended and how far they have come.
class PrintingPass : public ReportPass {
public:
    explicit PrintingPass(platform::Orientation orientation) : report_(orientation) {}
    ~PrintingPass() override { PrintingPass::close(); }
    bool open(platform::PageQueue& pages) override { return report_.OPEN(pages); }
    bool ended() const override { return ended_; }
    int percent() const override { return percent_; }
    const std::string& title() const override { return title_; }
    const platform::Report& report() const override { return report_; }
    void close() override
    {
        if (report_.isOpen()) report_.CLOSE();
    }
    bool finish() override
    {
        report_.ENDPAGE();
        const bool whole = report_.complete();
        close();
        return whole;
    }

protected:
    platform::Report report_;
    std::string title_;
    bool ended_ = false;
    int percent_ = 0;
};

class ReportRun : public ReportPass {
public:
    ReportRun(const ReportDefinition& definition, ReportRequest request, ReportSetting setting);
    ~ReportRun() override;
    ReportRun(const ReportRun&) = delete;
    ReportRun& operator=(const ReportRun&) = delete;

    bool open(platform::PageQueue& pages) override;
    // One step of the pass: the next accepted asset with the headings and
    // totals around it. False once the pass has ended (company totals printed).
    bool step() override;
    bool ended() const override { return phase_ == Phase::Ended; }
    int percent() const override { return percent_; }
    bool finish() override;
    void close() override;

    const std::string& title() const override { return title_; }
    const ReportPeriod& period() const { return period_; }
    const ReportValues& companyTotals() const { return company_; }
    // Whether an entry stopped the pass (EntryVerdict::Abort), and showing why.
    bool failed() const override { return failed_; }
    void showFailure() const override
    {
        if (failure_) failure_();
    }
    const platform::Report& report() const override { return report_; }

private:
    enum class Phase { Begin, Running, Ended };
    bool next();
    void setBreakValues(const model::AssetMasterRecord& ass);
    void setLevelHeading(const AssetQueueEntry& entry);
    void detailStep();
    void openLevels(int from);
    void closeLevels(int from, bool exhausted);
    void printHeading(int level);
    void printTotals(int level);
    void printSubAssetTotal();
    void printCompanyTotals();
    void printLine(const ReportLineFields& fields, const std::string& subAssetNumber);
    void buildLayout();

    const ReportDefinition& def_;
    ReportRequest request_;
    ReportSetting setting_;
    ReportPeriod period_;
    AssetSelection selection_;
    std::string title_;
    platform::Report report_;

    Phase phase_ = Phase::Begin;
    std::size_t queuePtr_ = 0;
    int percent_ = 0;
    std::optional<AssetAsAt> current_;
    std::vector<ReportLineFields> entryLines_;
    bool failed_ = false;
    std::function<void()> failure_;
    ReportLineFields line_;
    std::string heading_;
    ReportValues levels_[3];
    ReportValues company_;
    std::int16_t groupValue_[3] = {0, 0, 0};
    std::int16_t currentValue_[3] = {0, 0, 0};
    std::string levelDesc_;
    bool newPage_ = false;
    std::string subAssetNo_;
    ReportValues subAsset_;
    bool subAssetPending_ = false;
};

// The break value of an asset code: its 13 characters of asset number and
// sub-code read as a number, kept as a 16-bit signed integer.
std::int16_t assetCodeValue(const std::string& assetNo, const std::string& subCode);

// The book method text: "SL 20%", "RB 12.5%", "SD 5YR", "IMM W/O",
// "VAR 7YR", "W/O YEND", cut to 12. A code carrying the transfer mark (128)
// is read without it; an unknown code, or a variable write-off without its
// Variation record (read from the open Variation file), gives blank.
std::string bookMethodText(const model::AssetMasterRecord& ass);

// Runs a report with its progress window "Generating Report" on the
// caller's thread: the pass in timer slices with progress and Cancel, then
// the preview and, when the preview answers Print, the printer. Returns
// and leaves in GLO_Response 1 when the pass ran to its end, 2 when it was
// cancelled (its pages discarded) or the register has no settings record.
// When a file the run reads changed during a pass (its change stamp moved),
// the queue (when the request can build it again) and the pass run again,
// at most twice; the third pass reads inside one transaction over those
// files, so that every report finishes consistent; only that pass makes
// writers wait.
int RunReport(const ReportDefinition& definition, const ReportRequest& request);

// The same frame over the passes a factory makes (a new one for every
// pass), reading the given files.
using ReportPassFactory =
    std::function<std::unique_ptr<ReportPass>(const ReportRequest& request, const ReportSetting& setting)>;
// beforePass runs before each pass takes the files' change stamps (work
// of the report's own that writes); false ends the run, nothing shown.
int RunReportFrame(const std::vector<platform::KeyedFile& (*)()>& files, const ReportRequest& request,
                   const ReportPassFactory& makePass, const std::function<bool()>& beforePass = {});

}  // namespace reports

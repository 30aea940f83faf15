// The report run and its break template.
#include "reports/report_run.h"

#include "data/code_names.h"
#include "data/file_use.h"
#include "data/warnings.h"
#include "model/code_tables.h"
#include "model/control.h"
#include "model/globals.h"
#include "model/movements.h"
#include "model/record_buffer.h"
#include "model/write_offs.h"
#include "platform/files/transaction.h"
#include "platform/reports/report_font_metrics.h"
#include "platform/reports/report_value.h"
#include "platform/values/errors.h"
#include "platform/values/picture.h"
#include "platform/values/text.h"
#include "platform/values/time_slice.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"
#include "reports/line_room.h"
#include "reports/preview_pages.h"
#include "reports/print_pages.h"

namespace reports {

using namespace platform;

namespace {

// Ids of the detail bands that buildLayout builds and report_.PRINT prints; each id names one
// band, and NoteBand exists only when the definition has a note caption.
constexpr int LineBand = -1, HeadingBand = -2, RuleBand = -3, ShortRuleBand = -4, DoubleRuleBand = -5,
              NoteBand = -6;
// Used only for the level heading band, whose height is LineHeight + 1 = 5.2 mm; the line band
// takes its row height from the definition instead.
constexpr double LineHeight = 4.2;

// Indexed by break level 0 to 2, one asterisk per level; descriptionX measures all three, so the
// widest decides how far the description moves.
const char* const TotalsLabel[3] = {"* TOTALS FOR  ", "** TOTALS FOR ", "*** TOTALS FOR"};

// Any other name gives None, including "Asset" and the empty name. For a None level, printHeading
// and printTotals print nothing, but its sums still pass up.
Dimension dimensionOf(const std::string& level)
{
    if (level == "Grp") return Dimension::Group;
    if (level == "Cc") return Dimension::CostCentre;
    if (level == "Dep") return Dimension::Department;
    return Dimension::None;
}

// level must be 0 to 2. Every dimension other than Group and CostCentre, None included, takes the
// department labels.
std::string headingLabel(Dimension d, int level)
{
    static const char* const group[3] = {"* GROUP         : ", "** GROUP        : ", "*** GROUP       : "};
    static const char* const cc[3] = {"* Cost Centre   : ", "** Cost Centre  : ", "*** Cost Centre : "};
    static const char* const dep[3] = {"* Department    : ", "** Department   : ", "*** Department  : "};
    switch (d) {
    case Dimension::Group: return group[level];
    case Dimension::CostCentre: return cc[level];
    default: return dep[level];
    }
}

// As in headingLabel, every dimension other than Group and CostCentre reads the department number.
long long codeOf(Dimension d, const model::AssetMasterRecord& ass)
{
    switch (d) {
    case Dimension::Group: return ass.GROUP();
    case Dimension::CostCentre: return ass.COSTCNTRNO();
    default: return ass.DEPTNO();
    }
}

// Where the line band's description starts: a level totals line's label
// ("*** TOTALS FOR") in the asset-number column beside it ends at least
// ReadableGap before it, so the description moves right as far as it must
// and keeps its right edge. A report without break levels prints no label.
double descriptionX(const ReportDefinition& def, const ReportColumn& description, const FontStyle& style)
{
    // A flat report has its break levels cleared, so no totals label ever prints and the
    // description keeps its own place.
    if (def.flat) return description.x;
    double x = description.x;
    // Looks at each asset-number column on the description's row to its left. Example: asset
    // column at x 2, widest label 20 mm, description at 18: x becomes 22 + ReadableGap.
    for (const ReportColumn& c : def.columns)
        if (c.value == ColumnValue::AssetNo && c.row == description.row && c.x < description.x)
            for (const char* label : TotalsLabel)
                x = std::max(x, c.x + textWidthMm(label, style) + ReadableGap);
    return x;
}

// The width of a number's box on the line band: as wide as its picture,
// unless that reaches the text of the next column on its row.
double numberWidth(const ReportDefinition& def, const ReportColumn& number, const FontStyle& style)
{
    // A declared width wins. Otherwise the limit is the nearest column to the right on the same
    // row whose picture is not right-aligned; 1e9 stands for no such column.
    if (number.width > 0) return number.width;
    double next = 1e9;
    for (const ReportColumn& c : def.columns)
        if (c.row == number.row && c.x > number.x && !pictureRightAligned(c.picture)) next = std::min(next, c.x);
    return roomyFieldWidth(number.picture, number.x, next, style);
}

// Text cut to width characters, without trailing blanks.
std::string cut(const std::string& text, std::size_t width) { return CLIP(text.substr(0, width)); }

}  // namespace

// Zeroes the quantity and leaves exactly count zero amounts, whatever size the vector had before.
void ReportValues::clear(std::size_t count)
{
    quantity = Decimal{};
    amounts.assign(count, Decimal{});
}

// Adds element by element. A shorter left side grows first, and the new places start as zero
// Decimals. Example: 2 amounts += 3 amounts gives 3, the third equal to other's third.
ReportValues& ReportValues::operator+=(const ReportValues& other)
{
    quantity = quantity + other.quantity;
    if (amounts.size() < other.amounts.size()) amounts.resize(other.amounts.size());
    for (std::size_t i = 0; i < other.amounts.size(); ++i) amounts[i] = amounts[i] + other.amounts[i];
    return *this;
}

// Pads to 8 + 5 = 13 characters, reads them as a number and keeps only its low 16 bits,
// reinterpreted as signed. Example: 40000 becomes -25536, and 70000 becomes 4464.
std::int16_t assetCodeValue(const std::string& assetNo, const std::string& subCode)
{
    const std::string code = padTo(assetNo, 8) + padTo(subCode, 5);
    const long long value = textToNumber(code).toInteger();
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}

std::string bookMethodText(const model::AssetMasterRecord& ass)
{
    // Drops the transfer mark, so 129 reads as 1 and gives the SL text.
    int code = static_cast<int>(ass.DEP_TYPE());
    if (code >= 128) code -= 128;
    std::string text;
    switch (code) {
    case 1: text = "SL " + numberToText(ass.DEP_RATE().value()) + "%"; break;
    case 2: text = "RB " + numberToText(ass.DEP_RATE().value()) + "%"; break;
    case 3: text = "SD " + std::to_string(static_cast<int>(ass.NO_YEARS())) + "YR"; break;
    case 4: text = "IMM W/O"; break;
    // Clears the Variation buffer before keying it by asset and sub-code, so a failed GET leaves
    // text blank rather than showing a previous asset's years.
    case 6: {
        KeyedFile& variation = model::Variation();
        variation.CLEAR();
        model::VAR().ASSETNO() = ass.ASSETNO().str();
        model::VAR().SUBCODE() = ass.SUBCODE().str();
        variation.GET(variation.KEY("VAR:ASSET_KEY"));
        if (ERRORCODE() == 0) text = "VAR " + std::to_string(static_cast<int>(model::VAR().YEARS())) + "YR";
        break;
    }
    case 7: text = "W/O YEND"; break;
    default: break;
    }
    // Every text is cut to 12 characters, so a long rate loses its tail.
    return text.substr(0, 12);
}

// The initialisers run in member declaration order: def_, request_, setting_, period_, and so on.
// period_ is therefore built from the moved-in setting_ and request_, not from the moved-from
// parameters.
ReportRun::ReportRun(const ReportDefinition& definition, ReportRequest request, ReportSetting setting)
    : def_(definition),
      request_(std::move(request)),
      setting_(std::move(setting)),
      period_(reportPeriod(setting_.yearEnd, request_.period, setting_.taxRate)),
      selection_(definition.selection),
      report_(definition.orientation)
{
    // Fully depreciated assets are left out only when the definition allows the option and the
    // request asks for it.
    selection_.excludeFullyDepreciated = def_.selection.excludeOptionApplies && request_.excludeFullyDepreciated;
    selection_.sortedByAsset = request_.breakLevel[0] == "Asset";
    // A report with its own period replaces the request's period and rebuilds period_ with the
    // two-argument reportPeriod, without the tax rate.
    if (def_.periodOf) {
        request_.period = def_.periodOf(request_, setting_);
        period_ = reportPeriod(setting_.yearEnd, request_.period);
    }
    // Clearing the level names makes every level None for headings and totals. detSum and subTot
    // are set to fixed values whatever the request held.
    if (def_.flat) {
        for (std::string& level : request_.breakLevel) level.clear();
        request_.detSum = "d";
        request_.subTot = "N";
    }
    // The title must be set before buildLayout, which names the report after it and binds the
    // header's title field to title_.
    title_ = cut(def_.titleFor ? def_.titleFor(period_, request_, setting_) : def_.title + period_.text,
                 std::size_t(def_.titleWidth));
    // Sizes line_'s amounts to amountCount before any band can read them.
    line_.values.clear(def_.amountCount);
    buildLayout();
}

// close checks isOpen, so destroying a run after finish or close is harmless.
ReportRun::~ReportRun() { close(); }

// The company field's lambda captures setting by reference, and title is bound into the header, so
// both are read when each page prints, not now.
void addPageHeader(Report& report, const HeaderPlaces& places, double companyWidth, double titleWidth,
                   bool companyUnderlined, const ReportSetting& setting, const std::string& title)
{
    ReportFont companyFont = report.font;
    companyFont.points = 10;
    // The company name is either bold or underlined, never both.
    companyFont.bold = !companyUnderlined;
    companyFont.underline = companyUnderlined;
    ReportFont titleFont = report.font;
    titleFont.points = 10;
    titleFont.bold = true;
    ReportFont small = report.font;
    small.points = 8;
    ReportBand& h = report.header;
    h.height = places.height;
    // The company name is cut to 35 characters with trailing blanks removed.
    h.add(ReportField{.x = 0, .y = 10, .width = companyWidth, .value = [&setting] {
                          return ReportValue(cut(setting.company, 35));
                      }, .align = Align::Centre, .font = companyFont});
    // A value never starts inside its caption, and the time's caption never
    // inside the date: each moves right as far as it must.
    const FontStyle smallStyle{small.points, small.bold, small.italic};
    auto after = [&smallStyle](double captionX, const char* caption, double valueX) {
        return std::max(valueX, captionX + textWidthMm(caption, smallStyle) + ReadableGap);
    };
    const double dateValueX = after(places.dateX, "Date :", places.dateValueX);
    // The time caption starts at least a sample date's width plus 1.5 mm past the date value, so a
    // date pushed right also pushes the time.
    const double timeX = std::max(places.timeX, dateValueX + textWidthMm("00/00/0000", smallStyle) + 1.5);
    h.add(ReportText{.x = places.dateX, .y = 16, .text = "Date :", .font = small});
    h.add(ReportField{.x = dateValueX, .y = 16, .picture = "@d6", .value = bindValue(setting.runDate), .font = small});
    h.add(ReportText{.x = timeX, .y = 16, .text = "Time :", .font = small});
    // The time value moves right by as much as its caption moved, then further if it would still
    // start inside the caption.
    h.add(ReportField{.x = after(timeX, "Time :", places.timeValueX + (timeX - places.timeX)), .y = 16,
                      .picture = "@t1", .value = bindValue(setting.runTime), .font = small});
    h.add(ReportText{.x = places.pageX, .y = 16, .text = "Page :", .font = small});
    h.add(ReportPageNumber{.x = after(places.pageX, "Page :", places.pageValueX), .y = 16, .picture = "@n3",
                           .align = Align::Left, .font = small});
    h.add(ReportField{.x = 0, .y = 22, .width = titleWidth, .value = bindValue(title), .align = Align::Centre,
                      .font = titleFont});
}

// Builds the header first (company, date, time, page, title, subtitle, column heads, rule), then
// the detail bands. Fields bind to members of this run, which is why copying is deleted.
void ReportRun::buildLayout()
{
    const HeaderPlaces& places = def_.header;
    report_.name = title_;
    report_.font.points = def_.points;
    ReportFont titleFont = report_.font;
    titleFont.points = 10;
    titleFont.bold = true;
    ReportFont headFont = report_.font;
    headFont.points = def_.headingPoints;

    // Company and title are both centred over the page width, and the company is bold, not
    // underlined.
    addPageHeader(report_, places, def_.pageWidth, def_.pageWidth, false, setting_, title_);
    ReportBand& h = report_.header;
    if (!def_.subtitle.empty())
        h.add(ReportText{.x = 0, .y = 27, .width = def_.pageWidth, .text = def_.subtitle, .align = Align::Centre,
                         .font = titleFont});
    // A heading that would run into the next one on its row ends 1 mm
    // before it instead (a narrow numeric column's head moves left); the
    // description's head moves right with its column.
    const FontStyle headStyle{headFont.points, headFont.bold, headFont.italic};
    ReportFont lineFont = report_.font;
    const FontStyle lineStyle{lineFont.points, lineFont.bold, lineFont.italic};
    for (const ReportColumn& c : def_.columns) {
        if (c.heading.empty()) continue;
        // An explicit headingY wins. Otherwise row 1 sits one step lower: with the defaults, 27 +
        // 4.5 = 31.5 mm.
        const double y = c.headingY != 0 ? c.headingY : places.headingY + c.row * places.headingRowStep;
        double x = c.headingX;
        // The description's head shifts by exactly as far as descriptionX moved its column.
        if (c.value == ColumnValue::Description) x += descriptionX(def_, c, lineStyle) - c.x;
        double next = 1e9;
        // Only heads on the same row, with the same explicit headingY and further right, can limit
        // this one.
        for (const ReportColumn& o : def_.columns)
            if (!o.heading.empty() && o.row == c.row && o.headingY == c.headingY && o.headingX > c.headingX)
                next = std::min(next, o.headingX);
        // This can only move the head left, so that its right edge ends ReadableGap before the
        // next head.
        x = std::min(x, next - ReadableGap - textWidthMm(c.heading, headStyle));
        h.add(ReportText{.x = x, .y = y, .text = c.heading, .font = headFont});
    }
    if (def_.headingTexts)
        for (const PlacedText& t : def_.headingTexts(period_))
            h.add(ReportText{.x = t.x, .y = t.y, .text = t.text, .font = headFont});
    // The rule under the column heads, at the header's ruleY.
    h.add(ReportLine{.x = def_.ruleX, .y = places.ruleY, .width = def_.ruleLength});

    // The line band is lineRows rows high. Example: 4.2 mm and 2 rows give 8.4 mm.
    ReportBand& line = report_.detail(LineBand, def_.lineHeight * def_.lineRows);
    for (const PlacedText& t : def_.lineTexts) line.add(ReportText{.x = t.x, .y = t.y, .text = t.text});
    for (const ReportColumn& c : def_.columns) {
        // Each row sits 0.4 mm below its top; a row-1 field with the default 4.2 mm height is at y
        // 4.6.
        ReportField f{.x = c.x, .y = 0.4 + c.row * def_.lineHeight, .width = c.width, .picture = c.picture, .font = lineFont};
        // The declared width is replaced for every column, text and date columns included.
        f.width = numberWidth(def_, c, lineStyle);
        if (c.value == ColumnValue::Description) {
            f.x = descriptionX(def_, c, lineStyle);
            // A description with a width loses the distance it moved, keeping its right edge, but
            // is never narrower than 1 mm.
            if (f.width > 0) f.width = std::max(1.0, c.width - (f.x - c.x));
        }
        switch (c.value) {
        case ColumnValue::AssetNo: f.value = bindValue(line_.assetNo); break;
        case ColumnValue::Description: f.value = bindValue(line_.description); break;
        case ColumnValue::Date: f.value = bindValue(line_.date); break;
        case ColumnValue::Date2: f.value = bindValue(line_.date2); break;
        case ColumnValue::Text: {
            const std::size_t i = std::size_t(c.amount);
            // A text index past the line's texts prints empty rather than failing, since lines may
            // carry no texts.
            f.value = [this, i] { return ReportValue(i < line_.texts.size() ? line_.texts[i] : std::string()); };
            break;
        }
        case ColumnValue::Method: f.value = bindValue(line_.method); break;
        case ColumnValue::Quantity: f.value = bindValue(line_.values.quantity); break;
        case ColumnValue::Amount: {
            const std::size_t i = std::size_t(c.amount);
            // This uses at(), so every values set printed on this band must hold more amounts than
            // any column's index. Otherwise printing throws std::out_of_range.
            f.value = [this, i] { return ReportValue(line_.values.amounts.at(i)); };
            break;
        }
        }
        line.add(std::move(f));
    }
    // Heading text, 43 characters wide at x 7, filled from heading_ by printHeading.
    report_.detail(HeadingBand, LineHeight + 1)
        .add(ReportField{.x = 7, .y = 1, .picture = "@s43", .value = bindValue(heading_)});
    report_.detail(RuleBand, 1.5).add(ReportLine{.x = def_.ruleX, .y = 0.7, .width = def_.ruleLength});
    report_.detail(ShortRuleBand, 1.5)
        .add(ReportLine{.x = def_.shortRuleX, .y = 0.7, .width = def_.shortRuleLength});
    report_.detail(DoubleRuleBand, 2)
        .add(ReportLine{.x = def_.ruleX, .y = 0.5, .width = def_.ruleLength})
        .add(ReportLine{.x = def_.ruleX, .y = 1.3, .width = def_.ruleLength});
    // printLine prints this band only under the same caption check, so the band id is never
    // printed without the band.
    if (!def_.noteCaption.empty())
        report_.detail(NoteBand, 6)
            .add(ReportText{.x = def_.noteX, .y = 1, .text = def_.noteCaption, .font = lineFont})
            .add(ReportField{.x = def_.noteAX, .y = 1, .picture = "@s8", .value = bindValue(line_.noteA),
                             .font = lineFont})
            .add(ReportField{.x = def_.noteBX, .y = 1, .picture = "@s5", .value = bindValue(line_.noteB),
                             .font = lineFont});
}

bool ReportRun::open(PageQueue& pages) { return report_.OPEN(pages); }

// Closing is guarded by isOpen, so close can run any number of times.
void ReportRun::close()
{
    if (report_.isOpen()) report_.CLOSE();
}

// The last page is ended before asking whether every page was written; the report is closed either
// way.
bool ReportRun::finish()
{
    report_.ENDPAGE();
    const bool whole = report_.complete();
    close();
    return whole;
}

// Returns the next accepted entry in current_, or false at the queue's end or on an abort. Skipped
// entries still advance queuePtr_ and the percentage.
bool ReportRun::next()
{
    current_.reset();
    const std::size_t count = request_.queue.size();
    while (queuePtr_ < count) {
        const AssetQueueEntry& entry = request_.queue[queuePtr_++];
        // Counts entries examined, not accepted. Example: 8 entries, the 3rd just read: 300 / 8 =
        // 37 %.
        const int pct = int(std::min<std::size_t>(100, queuePtr_ * 100 / count));
        if (pct != percent_) percent_ = pct;
        if (def_.entryLines) {
            EntryResult result;
            const EntryVerdict verdict = def_.entryLines(entry, request_, setting_, result);
            if (verdict == EntryVerdict::Skip) continue;
            if (verdict == EntryVerdict::Abort) {
                failed_ = true;
                failure_ = std::move(result.failure);
                return false;
            }
            // A movement report's asset carries zero for the two Decimals of AssetAsAt; its
            // figures come from its own lines.
            current_ = AssetAsAt{std::move(result.asset), Decimal{}, Decimal{}};
            entryLines_ = std::move(result.lines);
        } else {
            // An empty optional from either rule means the entry is passed over and the loop goes
            // on.
            current_ = def_.select ? def_.select(entry, period_, selection_) : assetAsAt(entry, period_, selection_);
        }
        if (current_) {
            // Break values are set before the heading, and both come from the new entry while the
            // previous one's totals are still unprinted.
            setBreakValues(current_->asset);
            setLevelHeading(entry);
            return true;
        }
    }
    return false;
}

// A dimension level breaks on its code. Level 0 "Asset", or an empty deeper level, breaks on each
// new asset code. Any other level keeps its last value, which starts at 0, so it never breaks.
void ReportRun::setBreakValues(const model::AssetMasterRecord& ass)
{
    for (int level = 0; level < 3; ++level) {
        const std::string& name = request_.breakLevel[level];
        const Dimension d = dimensionOf(name);
        if (d != Dimension::None)
            currentValue_[level] = static_cast<std::int16_t>(codeOf(d, ass));
        else if ((level == 0 && name == "Asset") || (level > 0 && name.empty()))
            currentValue_[level] = assetCodeValue(ass.ASSETNO().str(), ass.SUBCODE().str());
    }
}

// Only level 0 is looked at. A change of its description, after a first non-empty one and in
// detail mode, asks printTotals(0) to end the page after that level's totals.
void ReportRun::setLevelHeading(const AssetQueueEntry& entry)
{
    const std::string& name = request_.breakLevel[0];
    if (name == "Asset") {
        levelDesc_.clear();
        return;
    }
    const Dimension d = dimensionOf(name);
    if (d == Dimension::None) return;
    const std::string& desc = d == Dimension::Group ? entry.GRP : d == Dimension::CostCentre ? entry.CC : entry.DEP;
    if (compareText(desc, levelDesc_) != 0 && !levelDesc_.empty() && request_.detail()) newPage_ = true;
    levelDesc_ = desc;
}

// The pass runs as Begin, then Running, then Ended. The first step prints the opening headings.
// Each later step prints the current asset before next() replaces it, then closes and reopens the
// levels that changed.
bool ReportRun::step()
{
    if (phase_ == Phase::Ended) return false;
    if (phase_ == Phase::Begin) {
        company_.clear(def_.amountCount);
        subAsset_.clear(def_.amountCount);
        phase_ = Phase::Running;
        if (!next()) {
            // An empty queue still prints zero company totals; an aborted pass prints none.
            if (!failed_) printCompanyTotals();
            phase_ = Phase::Ended;
            return false;
        }
        openLevels(0);
        return true;
    }
    detailStep();
    if (!next()) {
        if (failed_) {
            phase_ = Phase::Ended;
            return false;
        }
        // exhausted must be true here: current_ is empty, and closeLevels reads it only when
        // exhausted is false.
        closeLevels(0, true);
        printCompanyTotals();
        phase_ = Phase::Ended;
        return false;
    }
    int changed = 0;
    while (changed < 3 && currentValue_[changed] == groupValue_[changed]) ++changed;
    if (changed < 3) {
        closeLevels(changed, false);
        openLevels(changed);
    }
    return true;
}

void ReportRun::openLevels(int from)
{
    // Outer levels come first, so headings print from level 0 inward.
    for (int level = from; level < 3; ++level) printHeading(level);
}

// Closes innermost first, so each level's sums are added to the level above before that level
// prints.
void ReportRun::closeLevels(int from, bool exhausted)
{
    for (int level = 2; level >= from; --level) {
        // A pending sub-asset total prints before the level-3 totals when the queue has ended or
        // the next asset has another number.
        if (level == 2 && subAssetPending_ &&
            (exhausted || !sameText(current_->asset.ASSETNO().str(), subAssetNo_)))
            printSubAssetTotal();
        printTotals(level);
    }
}

// groupValue_ and the level's sums reset even for a None level that prints no heading, so break
// detection and the passing up of totals still work.
void ReportRun::printHeading(int level)
{
    const Dimension d = dimensionOf(request_.breakLevel[level]);
    if (d != Dimension::None) {
        heading_ = headingLabel(d, level) + describeCode(d, codeOf(d, current_->asset));
        report_.PRINT(HeadingBand);
    }
    groupValue_[level] = currentValue_[level];
    levels_[level].clear(def_.amountCount);
}

void ReportRun::printTotals(int level)
{
    // The level-3 sums are settled before they print and before they pass up, so the outer totals
    // include the settled figures.
    if (level == 2 && def_.settleLevelThree) def_.settleLevelThree(levels_[2], period_);
    const Dimension d = dimensionOf(request_.breakLevel[level]);
    if (d != Dimension::None) {
        line_ = ReportLineFields{};
        line_.assetNo = TotalsLabel[level];
        line_.description = describeCode(d, groupValue_[level]);
        line_.values = levels_[level];
        report_.PRINT(RuleBand);
        report_.PRINT(LineBand);
        // The closing rule is single for level 3 and double for the outer two.
        report_.PRINT(level == 2 ? RuleBand : DoubleRuleBand);
    }
    (level == 0 ? company_ : levels_[level - 1]) += levels_[level];
    if (level == 0 && newPage_) {
        report_.ENDPAGE();
        newPage_ = false;
    }
}

// Uses the number saved by printLine and clears pending, so each run of lines sharing a number
// prints its total once.
void ReportRun::printSubAssetTotal()
{
    line_ = ReportLineFields{};
    line_.assetNo = subAssetNo_;
    line_.description = "* SUB-ASSETS TOTAL *";
    line_.values = subAsset_;
    report_.PRINT(ShortRuleBand);
    report_.PRINT(LineBand);
    subAssetPending_ = false;
}

// The company line has no description, and double rules above and below.
void ReportRun::printCompanyTotals()
{
    line_ = ReportLineFields{};
    line_.assetNo = "COMPANY TOTALS";
    line_.values = company_;
    report_.PRINT(DoubleRuleBand);
    report_.PRINT(LineBand);
    report_.PRINT(DoubleRuleBand);
}

// In summary mode nothing prints and no sub-asset sums are kept; detailStep still adds the values
// to level 3.
void ReportRun::printLine(const ReportLineFields& fields, const std::string& subAssetNumber)
{
    if (!request_.detail()) return;
    line_ = fields;
    if (!def_.noteCaption.empty() && (!fields.noteA.empty() || !fields.noteB.empty())) report_.PRINT(NoteBand);
    if (request_.subAssetTotals()) {
        // A total becomes pending only on a second line with the same number. Example: lines A, A,
        // B print A's total (both lines summed) before B. A single A prints no total.
        if (sameText(subAssetNumber, subAssetNo_)) {
            subAsset_ += fields.values;
            subAssetPending_ = true;
        } else {
            if (subAssetPending_) printSubAssetTotal();
            subAssetNo_ = subAssetNumber;
            subAsset_ = fields.values;
        }
    }
    // Set again because printSubAssetTotal overwrites line_ with the total's fields.
    line_ = fields;
    report_.PRINT(LineBand);
}

// Prints the current asset's lines and adds their values to the level-3 sums, one line per asset,
// or each of a movement report's own lines.
void ReportRun::detailStep()
{
    const model::AssetMasterRecord& ass = current_->asset;
    const std::string number = CLIP(ass.ASSETNO().str());
    if (def_.entryLines) {
        for (const ReportLineFields& fields : entryLines_) {
            printLine(fields, number);
            levels_[2] += fields.values;
        }
        return;
    }
    ReportLineFields fields;
    fields.values.clear(def_.amountCount);
    fields.method = def_.methodText ? def_.methodText(ass) : std::string();
    def_.compute(*current_, period_, fields.values);
    // The number is padded to 8 characters, then the sub-code follows with its trailing blanks
    // removed.
    fields.assetNo = padTo(ass.ASSETNO().str(), 8) + CLIP(ass.SUBCODE().str());
    fields.description = CLIP(ass.DESC().str());
    fields.date = static_cast<DayNumber>(ass.BUYDATE());
    if (def_.lineText) fields.texts = {def_.lineText(ass)};
    // The detail mode sums the values as their lines print them.
    if (request_.detail() && def_.asPrinted) def_.asPrinted(fields.values);
    printLine(fields, number);
    levels_[2] += fields.values;
}

// Accessor functions, not files: RunReportFrame calls each to reach its file.
std::vector<KeyedFile& (*)()> valuationFiles()
{
    return {&model::AssetMaster, &model::Control, &model::CostCentre, &model::Department, &model::Group,
            &model::Sales, &model::TaxVariation, &model::Transfer, &model::Variation};
}

int RunReport(const ReportDefinition& definition, const ReportRequest& request)
{
    // The definition is captured by reference and each pass keeps a reference to it, so it must
    // outlive the frame.
    return RunReportFrame(definition.files, request, [&definition](const ReportRequest& r, const ReportSetting& s) {
        return std::make_unique<ReportRun>(definition, r, s);
    });
}

int RunReportFrame(const std::vector<KeyedFile& (*)()>& files, const ReportRequest& request,
                   const ReportPassFactory& makePass, const std::function<bool()>& beforePass)
{
    model::GLO_Request = 0;
    model::GLO_Response = 0;
    // Stays 2 unless a pass ends without failure; closing the window or cancelling keeps it.
    int response = 2;

    std::vector<data::FileUse> uses;
    // Each file's use is held in this vector until the frame returns.
    for (auto file : files) uses.emplace_back(file());
    KeyedFile& control = model::Control();

    ReportSetting setting;
    // Date and time are taken once, so a rerun pass prints the same run time.
    setting.runDate = model::Cur_Date;
    setting.runTime = CLOCK();

    std::unique_ptr<ReportPass> run;
    PageQueue pages;
    ReportRequest current = request;
    std::vector<KeyedFile*> read;
    for (auto file : files) read.push_back(&file());
    // Compared as whole vectors in file order, so a change to any one file counts.
    auto stamps = [&read] {
        std::vector<std::uint64_t> v;
        for (KeyedFile* f : read) v.push_back(f->changeStamp());
        return v;
    };
    std::vector<std::uint64_t> passStamps;
    int pass = 1;
    // A new pass over the queue (built again first, when it can be).
    auto startPass = [&](bool rebuild) {
        if (run) run->close();
        run.reset();
        freePageQueue(pages);
        if (beforePass && !beforePass()) return false;
        passStamps = stamps();
        if (rebuild && current.rebuildQueue) current.queue = current.rebuildQueue();
        run = makePass(current, setting);
        if (run->open(pages)) return true;
        run.reset();
        return false;
    };

    Window w(WINDOW("Progress...").at(0, 0, 160, 64).center().timer(1).controls({
        PROGRESS().at(8, 8, 144, 10).name("?ProgressThermometer"),
        STRING("").at(8, 22, 144, 10).name("?ProgressUserString"),
        STRING("").at(8, 34, 144, 10).name("?ProgressPctText"),
        BUTTON("Cancel").at(58, 46, 44, 14).name("?ProgressCancel"),
    }));
    const int bar = w.FEQ("?ProgressThermometer");
    const int pctText = w.FEQ("?ProgressPctText");
    const int cancel = w.FEQ("?ProgressCancel");
    w.OPEN();
    w.setProp(0, Prop::Text, "Generating Report");
    w.setProp(bar, Prop::RangeLow, 0);
    w.setProp(bar, Prop::RangeHigh, 100);
    w.setProp(pctText, Prop::Text, "0% Completed");
    // Set for the whole window loop and switched off after it.
    control.SEND("QUICKSCAN=on");

    int shown = 0;
    // Updates the bar and text only when the whole percent changed.
    auto showProgress = [&] {
        const int pct = run ? run->percent() : 0;
        if (pct == shown) return;
        shown = pct;
        w.setProp(bar, Prop::Progress, shown);
        w.setProp(pctText, Prop::Text, FORMAT(Decimal(shown), "N3") + "% Completed");
    };

    while (w.ACCEPT()) {
        const int event = EVENT();
        // Reads the first Control record for the settings. An empty file closes the window without
        // a warning, and response stays 2.
        if (event == Event::OpenWindow) {
            control.SET();
            control.NEXT();
            if (ERRORCODE() != 0) {
                // An empty file is no error to show; a failed read is.
                if (ERRORCODE() != err::RecordNotAvailable) data::ShowWarning(35, "Control", "");
                w.POST(Event::CloseWindow);
                continue;
            }
            setting.company = model::CNT().COY_NAME().str();
            setting.yearEnd = static_cast<DayNumber>(model::CNT().YEAR_END());
            setting.taxRate = model::CNT().TAX_RATE().value();
            setting.referenceName = padTo(model::CNT().REF_NAME().str(), 9);
            setting.salesIndicator = model::CNT().SAL_IND().str();
            w.setProp(0, Prop::Text, "Generating Report");
            if (!startPass(false)) w.POST(Event::CloseWindow);
        } else if (event == Event::Timer && run && !run->ended()) {
            const data::NamesPass names;
            TimeSlice slice;
            // Steps until the time slice is used up or the pass ends; the window then serves
            // events again.
            while (slice.more() && run->step()) {
            }
            showProgress();
            if (!run->ended()) continue;
            // A pass stopped by an entry that does not agree with the files
            // runs again when they changed under it; else it says why.
            if (stamps() != passStamps && pass < 3) {
                // Changed under the pass: again, the third time inside one
                // transaction over the files, in one go.
                ++pass;
                if (pass < 3) {
                    if (!startPass(true)) w.POST(Event::CloseWindow);
                    showProgress();
                    continue;
                }
                LOGOUT(2, read);
                // COMMIT runs only when LOGOUT succeeded; otherwise the third pass still runs,
                // outside a transaction.
                const bool framed = ERRORCODE() == 0;
                const bool opened = startPass(true);
                while (opened && run->step()) {
                }
                if (framed) COMMIT();
                showProgress();
                if (!opened) {
                    run.reset();
                    w.POST(Event::CloseWindow);
                    continue;
                }
            }
            // After a third pass the stamps are not checked again, and its result stands.
            if (run->failed()) {
                run->showFailure();
                response = 2;
            } else {
                response = 1;
            }
            w.POST(Event::CloseWindow);
        } else if (event == Event::Accepted && FIELD() == cancel) {
            response = 2;
            w.POST(Event::CloseWindow);
        }
    }
    control.SEND("QUICKSCAN=off");
    w.CLOSE();

    if (run) {
        // A pass that ended but could not write a page is shown as an error with the report's last
        // error, and nothing is previewed.
        if (response == 1 && !run->finish()) {
            MESSAGE("A page of the report could not be written, so it is not shown.|" +
                        (run->report().errors().empty() ? std::string() : run->report().errors().back()),
                    "Report Writer", Icon::Exclamation);
            response = 2;
        }
        run->close();
        if (response == 1) {
            PreviewPages(pages);
            // Prints only when GLO_Response, read after the preview returns, equals PreviewPrint.
            if (model::GLO_Response == PreviewPrint) PrintPages(pages, run->title());
        }
    }
    freePageQueue(pages);
    // Set last, over whatever the preview left in it.
    model::GLO_Response = response;
    return response;
}

}  // namespace reports

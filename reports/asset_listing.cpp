// The asset listing and deleted assets reports.
#include "reports/asset_listing.h"

#include "platform/reports/report_font_metrics.h"

#include "model/asset_master.h"
#include "model/code_tables.h"
#include "model/control.h"
#include "model/movements.h"
#include "model/record_buffer.h"
#include "model/write_offs.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"
#include "platform/windows/message_box.h"
#include "reports/line_room.h"

#include <map>

namespace reports {

using namespace platform;

namespace {

// DeletedBand shares the value -1 with NotesBand, but ListingRun only builds and prints NotesBand,
// DisposalBand and AssetBand, and DeletedRun only DeletedBand, so the two never meet in one
// report.
constexpr int NotesBand = -1, DisposalBand = -2, AssetBand = -3, DeletedBand = -1;

// Keeps the first 12 characters and pads them on the left to exactly 12, so "IMM W/O" (7
// characters) gets five leading spaces and a longer text loses its tail.
std::string rightIn12(const std::string& text)
{
    const std::string t = text.substr(0, 12);
    return std::string(12 - t.size(), ' ') + t;
}

// The years of the asset's variable write-off record (Variation or
// TaxVariation); none when it cannot be read.
std::optional<int> variationYears(const model::AssetMasterRecord& ass, bool tax)
{
    // The file is cleared and the key fields are set in its record buffer before GET, and
    // ERRORCODE() of 0 is taken as the record being found. On failure the error is left set so the
    // caller can read and report it.
    KeyedFile& file = tax ? model::TaxVariation() : model::Variation();
    file.CLEAR();
    std::optional<int> years;
    if (tax) {
        model::TXV().ASSETNO() = ass.ASSETNO().str();
        model::TXV().SUBCODE() = ass.SUBCODE().str();
        file.GET(file.KEY("TXV:ASSET_KEY"));
        if (ERRORCODE() == 0) years = static_cast<int>(model::TXV().YEARS());
    } else {
        model::VAR().ASSETNO() = ass.ASSETNO().str();
        model::VAR().SUBCODE() = ass.SUBCODE().str();
        file.GET(file.KEY("VAR:ASSET_KEY"));
        if (ERRORCODE() == 0) years = static_cast<int>(model::VAR().YEARS());
    }
    return years;
}

// A stored value of 128 or more has 128 taken off before it is used as a method code, so 130 and 2
// both give code 2.
int methodCode(long long stored) { return static_cast<int>(stored >= 128 ? stored - 128 : stored); }

// An asset's method text in the listing's column: a variable write-off
// takes its years from its own record (blank, and told, when that is
// missing); every other method from the asset.
std::string listingMethod(const model::AssetMasterRecord& ass, bool tax, bool& variationMissing)
{
    // Code 3 is the variable write-off for tax and code 6 for the book method, matching the "VAR
    // W/O" cases of methodText. Only then are the years read from the variation record instead of
    // NO_YEARS.
    const int code = methodCode(tax ? ass.TAX_TYPE() : ass.DEP_TYPE());
    int years = static_cast<int>(ass.NO_YEARS());
    if (code == (tax ? 3 : 6)) {
        const auto variation = variationYears(ass, tax);
        if (!variation) {
            variationMissing = true;
            return {};
        }
        // The GET succeeded here, so any leftover error state is cleared and cannot show up in a
        // later error message.
        clearError();
        years = *variation;
    }
    const std::string text =
        methodText(code, tax, numberToText(tax ? ass.TAX_RATE().value() : ass.DEP_RATE().value()), years);
    // An empty method text stays empty, so a code that has no text for this side prints as a blank
    // column, not as 12 spaces.
    return text.empty() ? text : rightIn12(text);
}

// The rate is a percentage of the cost, rounded to two places: a rate of 10 on 1234.56 gives
// 123.456, shown as 123.46.
Decimal allowanceOf(const Decimal& rate, const Decimal& cost) { return (rate / Decimal(100) * cost).roundTo(2); }

// Accumulated tax and tax value from the prior years' tax, the year's tax
// and the initial allowance, by when the tax depreciation starts.
void taxValues(const model::AssetMasterRecord& ass, const ReportPeriod& period, const Decimal& taxCost,
               const Decimal& priorTax, Decimal ytdTax, const Decimal& allowance, Decimal& ytdShown, Decimal& accTax,
               Decimal& taxValue)
{
    // The allowance is placed by the tax start date. Before the year start it counts only in the
    // accumulated tax. Within the year it is added to the year's tax. After the year end it is not
    // counted. Example: prior 100, year 50, allowance 20, tax cost 1000: before gives acc 170, YTD
    // 50, value 830; within gives YTD 70, acc 170; after gives acc 150, value 850.
    const DayNumber start = static_cast<DayNumber>(ass.TAXBEGDT());
    Decimal earlier;
    if (start < period.yearStart) earlier = allowance;
    else if (start <= period.yearEnd) ytdTax = ytdTax + allowance;
    ytdShown = ytdTax;
    accTax = priorTax + ytdTax + earlier;
    taxValue = taxCost - accTax;
}

// One labelled value of a block.
struct Item {
    // Row position of both the label and the value.
    double y;
    const char* label;
    double labelX;
    const char* key;   // null: a label only
    // Left edge of the value; for a text or date value it may be pushed further right by addItems.
    double valueX;
    // A field picture whose second character picks text ('s'), date ('d') or number handling in
    // addItems.
    const char* picture;
    // Zero lets addItems size a number field from the room to its right; text fields keep whatever
    // width is given here.
    double width = 0;
};

// The part both block reports share: the page header, the pass over the
// queue with its progress, the values a block prints by name and the new
// page when the first level's description changes.
class BlockRun : public PrintingPass {
public:
    // period_ is built from setting_ and request_, and this works only because those members are
    // declared, and so initialised, before period_.
    BlockRun(ReportRequest request, ReportSetting setting, std::string title, double timeX)
        : PrintingPass(Orientation::Portrait),
          request_(std::move(request)),
          setting_(std::move(setting)),
          period_(reportPeriod(setting_.yearEnd, request_.period, setting_.taxRate))
    {
        // The title is clipped to 50 characters, and the same text names the report and heads each
        // page.
        title_ = cut(title, 50);
        report_.name = title_;
        report_.font.points = 8;
        HeaderPlaces places;
        places.dateValueX = 15;
        places.timeX = timeX;
        places.timeValueX = timeX + 8;
        places.pageX = 181;
        places.pageValueX = 189;
        places.height = 30;
        addPageHeader(report_, places, 190, 212, true, setting_, title_);
    }
    bool step() override
    {
        // ended_ latches once the queue is used up, so later calls stop at once instead of
        // rescanning.
        if (ended_) return false;
        const std::size_t count = request_.queue.size();
        while (queuePtr_ < count) {
            const AssetQueueEntry& entry = request_.queue[queuePtr_++];
            // Progress counts consumed entries, not printed ones: after 3 of 7 entries it is 300 /
            // 7 = 42. An empty queue never enters the loop, so the division by count never meets
            // zero.
            percent_ = int(std::min<std::size_t>(100, queuePtr_ * 100 / count));
            // A rejected entry moves straight on to the next, so one call prints at most one asset
            // and returns true only when it did.
            if (!accept(entry)) continue;
            newPageRule(entry);
            print();
            return true;
        }
        ended_ = true;
        return false;
    }

protected:
    static std::string cut(const std::string& text, std::size_t width) { return CLIP(text.substr(0, width)); }
    // Reads the entry's asset and decides whether it is listed.
    virtual bool accept(const AssetQueueEntry& entry) = 0;
    // Prints the accepted asset's blocks.
    virtual void print() = 0;

    // The identity lines and the block's own items, one band's texts.
    void addItems(ReportBand& band, const std::vector<Item>& identity, const std::vector<Item>& own)
    {
        // Identity items come first, and the next-text search below looks over both lists, so an
        // own item can limit an identity number's width and the other way round.
        std::vector<Item> items = identity;
        items.insert(items.end(), own.begin(), own.end());
        const FontStyle style{report_.font.points, report_.font.bold, report_.font.italic};
        for (const Item& i : items) {
            const bool labelled = i.label && *i.label;
            if (labelled) band.add(ReportText{.x = i.labelX, .y = i.y, .text = i.label});
            if (!i.key) continue;
            const std::string key = i.key;
            // A text starting right of its label never starts inside it (a
            // number is right-aligned in its box and keeps its place, its box
            // ending short of the next text of its line).
            double x = i.valueX;
            double width = i.width;
            // Only the picture's second character is checked, so "@s25" and "@d6b" are treated as
            // text that may shift, and "@n_12.2" as a right-aligned number.
            const bool text = i.picture[1] == 's' || i.picture[1] == 'S' || i.picture[1] == 'd' || i.picture[1] == 'D';
            if (labelled && text && i.valueX > i.labelX)
                x = std::max(x, i.labelX + textWidthMm(i.label, style) + ReadableGap);
            if (!text && width <= 0) {
                // With nothing to the right on the same row, 1e9 leaves roomyFieldWidth an open
                // bound.
                double next = 1e9;
                for (const Item& o : items) {
                    if (o.y != i.y) continue;
                    if (o.label && *o.label && o.labelX > i.valueX) next = std::min(next, o.labelX);
                    if (o.key && o.valueX > i.valueX) next = std::min(next, o.valueX);
                }
                width = roomyFieldWidth(i.picture, x, next, style);
            }
            band.add(ReportField{.x = x, .y = i.y, .width = width, .picture = i.picture,
                                 .value = [this, key] { return values_[key]; }});
        }
    }
    void rule(ReportBand& band) { band.add(ReportLine{.x = 2, .y = 1, .width = 196}); }

    // The classification descriptions and identity of the asset.
    void setIdentity(const model::AssetMasterRecord& ass)
    {
        values_["group"] = describeCode(Dimension::Group, ass.GROUP());
        values_["costCentre"] = describeCode(Dimension::CostCentre, ass.COSTCNTRNO());
        values_["department"] = describeCode(Dimension::Department, ass.DEPTNO());
        // The number is padded to 8 and the subcode to 5, giving the 13 characters of the "@s13"
        // asset field.
        values_["asset"] = padTo(ass.ASSETNO().str(), 8) + padTo(ass.SUBCODE().str(), 5);
        values_["desc"] = CLIP(ass.DESC().str());
        values_["location"] = CLIP(ass.LOCATION().str());
    }

    // A block, on a new page when the first level's description changed.
    void printBlock(int band)
    {
        // A pending page break is taken just before the next block, so the block that changed the
        // level starts the new page.
        if (newPage_) {
            report_.ENDPAGE();
            newPage_ = false;
        }
        report_.PRINT(band);
    }

    ReportRequest request_;
    ReportSetting setting_;
    ReportPeriod period_;
    std::map<std::string, ReportValue> values_;

private:
    void newPageRule(const AssetQueueEntry& entry)
    {
        // Only the first break level decides pages. "Asset" never breaks, and a level other than
        // "Grp", "Cc" or "Dep" leaves the state as it is.
        const std::string& level = request_.breakLevel[0];
        if (level == "Asset") {
            levelDesc_.clear();
            return;
        }
        const SharedText* desc = level == "Grp" ? &entry.GRP : level == "Cc" ? &entry.CC
                                                 : level == "Dep" ? &entry.DEP : nullptr;
        if (!desc) return;
        // The first entry only records its description, because levelDesc_ is still empty. Each
        // later differing description sets the flag that printBlock consumes.
        if (!levelDesc_.empty() && compareText(*desc, levelDesc_) != 0) newPage_ = true;
        levelDesc_ = *desc;
    }

    std::size_t queuePtr_ = 0;
    bool newPage_ = false;
    std::string levelDesc_;
};

const std::vector<Item>& identityItems(double y)
{
    // The first three items are the classification row at y 2, and the last three the asset row.
    static const std::vector<Item> at6 = {
        {2, "Group :", 7, "group", 16, "@s25"},
        {2, "Cost Centre :", 66, "costCentre", 82, "@s25"},
        {2, "Department :", 129, "department", 145, "@s25"},
        {6, "Asset :", 7, "asset", 16, "@s13"},
        {6, "", 0, "desc", 39, "@s35", 55},
        {6, "Location :", 153, "location", 166, "@s20"},
    };
    // at8 is built once from at6 with only the asset row moved from y 6 to y 8; the classification
    // row stays at y 2.
    static const std::vector<Item> at8 = [] {
        std::vector<Item> v = at6;
        for (std::size_t i = 3; i < v.size(); ++i) v[i].y = 8;
        return v;
    }();
    // Any y other than 6 gets the y 8 layout.
    return y == 6 ? at6 : at8;
}

class ListingRun : public BlockRun {
public:
    ListingRun(const ReportRequest& request, const ReportSetting& setting)
        : BlockRun(request, setting, "Asset Listing as at End of " + reportPeriod(setting.yearEnd, request.period).text,
                   33)
    {
        // The grey marker stands between the identity rows and the values,
        // where it is read beside them and printed over none of them: the
        // gap from y 9 to y 15 takes 16 point letters.
        ReportFont marker{.family = "Arial", .points = 16, .bold = true, .colour = Rgb{128, 128, 128}};
        // The disposal band is 34 high. Its marker field spans the full 210 width, centred, and
        // reads "marker", which print sets per sale.
        ReportBand& disposal = report_.detail(DisposalBand, 34);
        disposal.add(ReportField{.x = 0, .y = 8.6, .width = 210, .height = 6.5, .value = [this] {
                                     return values_["marker"];
                                 }, .align = Align::Centre, .font = marker});
        rule(disposal);
        addItems(disposal, identityItems(6), {
            {6, "Quantity :", 129, "saleQty", 141, "@n_5"},
            {15, "Purchased :", 7, "bought", 30, "@d6"},
            {15, "Period Sold :", 53, "salePeriod", 82, "@n3"},
            {15, "Acc Depr :", 93, "accDepr", 114, "@n_12.2"},
            {15, "Acc Tax :", 148, "accTax", 170, "@n_12.2"},
            {20, "Cost :", 7, "saleCost", 26, "@n_12.2"},
            {20, "Date Sold :", 53, "saleDate", 72, "@d6b"},
            {20, "Net Bk Val :", 93, "nbv", 114, "@n_12.2"},
            {20, "Tax Value :", 148, "taxValue", 170, "@n_12.2"},
            {24, "Tax Cost :", 7, "saleTaxCost", 26, "@n_12.2"},
            {24, "Proceeds :", 53, "proceeds", 68, "@n_12.2"},
            {24, "Pro/Loss :", 93, "profitLoss", 115, "@n-13.2"},
            {24, "Recoup/Scrap Allow :", 148, "recoupment", 171, "@n-13.2"},
            {28, "Init All :", 7, "initAllow", 26, "@n_12.2"},
            {28, "Capital Gain :", 148, "capitalGain", 171, "@n-13.2"},
        });
        ReportBand& block = report_.detail(AssetBand, 36);
        rule(block);
        addItems(block, identityItems(8), {
            {8, "Quantity :", 129, "qty", 142, "@n_5"},
            {13, "Supplier :", 7, "supplier", 17, "@s20"},
            {13, "Cost :", 52, "cost", 64, "@n_12.2"},
            {13, "Resid. Val :", 86, "residual", 101, "@n_12.2"},
            {13, "Depr Start :", 123, "depStart", 142, "@d6b"},
            {13, "Tax Start :", 162, "taxStart", 181, "@d6b"},
            {17, "Capex No :", 7, "capex", 17, "@s20"},
            {17, "Repl. Ind :", 52, "repIndex", 74, "@n6.2"},
            {17, "Tax Cost :", 86, "taxCost", 101, "@n_12.2"},
            {17, "Depr Type :", 123, "bookMethod", 138, "@s12"},
            {17, "Tax Type :", 162, "taxMethod", 177, "@s12"},
            {21, "Serial No :", 7, "serial", 17, "@s20"},
            {21, "Repl. Val :", 52, "repValue", 64, "@n_12.2"},
            {21, "Tx Res-Val :", 86, "taxResidual", 101, "@n_12.2"},
            {21, "YTD Depr :", 123, "ytdDepr", 138, "@n_12.2"},
            {21, "YTD Tax :", 162, "ytdTax", 177, "@n_12.2"},
            {25, "", 0, "reference", 33, "@s10"},
            {25, "Ins. Ind :", 52, "insIndex", 74, "@n6.2"},
            {25, "Init Allow :", 86, "initAllow", 101, "@n_12.2"},
            {25, "Acc Depr :", 123, "accDepr", 138, "@n_12.2"},
            {25, "Acc Tax :", 162, "accTax", 177, "@n_12.2"},
            {28, "Purchased :", 7, "bought", 34, "@d6b"},
            {28, "Ins. Val :", 52, "insValue", 64, "@n_12.2"},
            {28, "Invst All :", 86, "investAllow", 101, "@n_12.2"},
            {28, "Net Bk Val :", 123, "nbv", 138, "@n_12.2"},
            {28, "Tax Val :", 162, "taxValue", 177, "@n_12.2"},
        });
        // The reference item at y 25 has an empty label, so its label is this text built from the
        // setting's reference name, placed from x 7 with width 19.
        block.add(ReportText{.x = 7, .y = 25, .width = 19, .text = setting_.referenceName + " :"});
        ReportBand& notes = report_.detail(NotesBand, 18);
        notes.add(ReportText{.x = 7, .y = 2, .text = "Notes :"});
        // The memo reads notes_ when printed, so print must set notes_ before it prints NotesBand.
        notes.add(ReportMemo{.x = 17, .y = 2, .width = 188, .height = 15, .value = [this] {
                                 return ReportValue(notes_);
                             }});
    }

private:
    bool accept(const AssetQueueEntry& entry) override
    {
        // When the queue entry's asset cannot be read, the message shows the error and both the
        // record buffer's key fields and every field of the entry, and the asset is skipped.
        if (!readQueueEntry(entry)) {
            const int code = ERRORCODE();
            const std::string text = ERROR();
            auto ass = model::ASS();
            MESSAGE("Assetlisting Report - Get(AssetMaster,ASS:ASS_NO) (" + std::to_string(code) + ") " + text +
                        "|Asset: " + padTo(ass.ASSETNO().str(), 8) + ":" + padTo(ass.SUBCODE().str(), 5) + ":" +
                        padTo(ass.INDICATOR().str(), 1) + "|Record: " + padTo(entry.NO, 8) + ":" +
                        padTo(entry.SCODE, 5) + ":" + padTo(entry.IND, 1) + ":" + padTo(entry.GRP, 25) + ":" +
                        padTo(entry.CC, 25) + ":" + padTo(entry.DEP, 25) + ":" + std::to_string(entry.DISPDATE),
                    "", Icon::None, Button::OK);
            return false;
        }
        ass_ = model::ASS().snapshot();
        const int p = period_.period;
        const int transferPeriod = static_cast<int>(ass_.TRANSFER());
        // An asset with indicator "T" is handled as a copy. Any other asset is listed once the
        // reporting period has reached its TRANSFER period.
        const bool copy = ass_.INDICATOR() == "T";
        firstPeriod_ = 0;
        if (!copy) return transferPeriod <= p;
        const auto moves = transfersOf(ass_);
        std::size_t made = 0;
        while (made < moves.size() && moves[made].period < transferPeriod) ++made;
        if (made == moves.size() || moves[made].fromCc != ass_.COSTCNTRNO() || moves[made].fromDep != ass_.DEPTNO())
            return false;
        // The copy is listed from the period of the move just before that one, or from period 0
        // when there is none. Example: moves at periods 3 and 7 with transfer period 7 give made 1
        // and firstPeriod_ 3.
        if (made > 0) firstPeriod_ = moves[made - 1].period;
        return p >= firstPeriod_;
    }

    void print() override
    {
        const int p = period_.period;
        const bool copy = ass_.INDICATOR() == "T";
        const int transferPeriod = static_cast<int>(ass_.TRANSFER());
        // Sales are copied out of the shared SAL buffer with snapshot, because forEachSale reuses
        // that buffer for each sale.
        std::vector<model::SalesRecord> shown;
        if (ass_.SAL_IND() == "S")
            forEachSale(ass_, [&] {
                auto sal = model::SAL();
                const int salePeriod = static_cast<int>(sal.PERIOD());
                if (salePeriod > p) {
                    // A sale after the reporting period is not shown; it is passed with ass_ to
                    // addBackDisposal instead.
                    addBackDisposal(ass_, sal);
                } else if (copy ? salePeriod >= firstPeriod_ : salePeriod >= transferPeriod) {
                    shown.push_back(sal.snapshot());
                }
            });
        setIdentity(ass_);
        values_["bought"] = static_cast<long long>(ass_.BUYDATE());
        // Every disposal block is printed only after the whole sales pass, so all addBackDisposal
        // calls have already been made with ass_.
        for (const model::SalesRecord& sale : shown) {
            const ListingDisposal d = listingDisposal(ass_, sale, period_);
            // Indicator "X" marks a scrapped disposal; any other indicator prints as sold.
            values_["marker"] = std::string(sale.INDICATOR() == "X" ? "** SCRAPPED **" : "** SOLD **");
            values_["saleQty"] = sale.QTY().value();
            values_["salePeriod"] = static_cast<long long>(sale.PERIOD());
            values_["saleDate"] = static_cast<long long>(sale.DATE());
            values_["saleCost"] = sale.COST_PRICE().value();
            values_["saleTaxCost"] = sale.TAX_COST().value();
            values_["proceeds"] = sale.PROCEEDS().value();
            values_["accDepr"] = d.accDepr;
            values_["nbv"] = d.netBookValue;
            values_["initAllow"] = d.initAllow;
            values_["accTax"] = d.accTax;
            values_["taxValue"] = d.taxValue;
            values_["profitLoss"] = d.profitLoss;
            values_["recoupment"] = d.recoupment;
            values_["capitalGain"] = d.capitalGain;
            printBlock(DisposalBand);
        }
        // A sold asset with no quantity left gets only its disposal blocks, and a copy whose
        // transfer period has been reached gets no asset block.
        if (ass_.SAL_IND() == "S" && ass_.QTY().value().isZero()) return;
        if (copy && transferPeriod <= p) return;
        setAssetValues();
        printBlock(AssetBand);
        notes_ = ass_.NOTES().str();
        // Notes print only for a detailed request and only when they are not blank after CLIP.
        // NotesBand goes straight to PRINT, right after the asset block has taken any pending page
        // break.
        if (request_.detail() && !CLIP(notes_).empty()) report_.PRINT(NotesBand);
    }

    void setAssetValues()
    {
        const model::AssetMasterRecord& a = ass_;
        Decimal ytdDepr, ytdTax;
        // Periods above 12 are capped: period 14 sums periods 1 to 12, and period 0 sums none.
        for (int i = 1; i <= std::min(period_.period, 12); ++i) {
            ytdDepr = ytdDepr + a.DEPREC(i).value();
            ytdTax = ytdTax + a.TAX(i).value();
        }
        const Decimal accDepr = a.PR_YR_DEPR().value() + ytdDepr;
        const Decimal initAllow = allowanceOf(a.INITRATE().value(), a.TAX_COST().value());
        Decimal ytdShown, accTax, taxValue;
        taxValues(a, period_, a.TAX_COST().value(), a.PR_YR_TAX().value(), ytdTax, initAllow, ytdShown, accTax,
                  taxValue);
        bool missing = false;
        values_["bookMethod"] = listingBookMethod(a, missing);
        if (missing) variationMessage("Variation,VAR:ASSET_KEY");
        // The flag is reset between the two calls so each message names only the file whose read
        // failed.
        missing = false;
        values_["taxMethod"] = listingTaxMethod(a, missing);
        if (missing) variationMessage("TaxVariation,TXV:ASSET_KEY");
        values_["qty"] = a.QTY().value();
        values_["supplier"] = CLIP(a.SUPPLIER().str());
        values_["cost"] = a.COST_PRICE().value();
        values_["residual"] = a.RES_VALUE().value();
        values_["depStart"] = static_cast<long long>(a.DEPBEGDT());
        values_["taxStart"] = static_cast<long long>(a.TAXBEGDT());
        values_["capex"] = CLIP(a.CAPAUTHNO().str());
        values_["repIndex"] = a.REPINDEX().value();
        values_["taxCost"] = a.TAX_COST().value();
        values_["serial"] = CLIP(a.SERNO().str());
        values_["repValue"] = a.REP_VAL().value();
        values_["taxResidual"] = a.TAX_RVAL().value();
        values_["ytdDepr"] = ytdDepr;
        values_["ytdTax"] = ytdShown;
        values_["reference"] = CLIP(a.REFERENCE().str());
        values_["insIndex"] = a.INSINDEX().value();
        values_["initAllow"] = initAllow;
        values_["accDepr"] = accDepr;
        values_["accTax"] = accTax;
        values_["insValue"] = a.INS_VAL().value();
        values_["investAllow"] = allowanceOf(a.INVSTRATE().value(), a.TAX_COST().value());
        values_["nbv"] = a.COST_PRICE().value() - accDepr;
        values_["taxValue"] = taxValue;
    }

    void variationMessage(const char* file)
    {
        // This reads the code and text left by the failed variation GET, then clears them so the
        // next asset starts without that error.
        const int code = ERRORCODE();
        const std::string text = ERROR();
        clearError();
        MESSAGE(std::string("Asset Listing Report - Error Getting(") + file + ") Asset:" +
                    padTo(ass_.ASSETNO().str(), 8) + padTo(ass_.SUBCODE().str(), 5) + " (" + std::to_string(code) +
                    ") " + text,
                "", Icon::None, Button::OK);
    }

    model::AssetMasterRecord ass_;
    int firstPeriod_ = 0;
    std::string notes_;
};

class DeletedRun : public BlockRun {
public:
    DeletedRun(const ReportRequest& request, const ReportSetting& setting)
        : BlockRun(request, setting, "Deleted Assets Report", 32)
    {
        ReportBand& block = report_.detail(DeletedBand, 31);
        rule(block);
        addItems(block, identityItems(8), {
            {8, "Quantity :", 129, "qty", 142, "@n-7.0"},
            {13, "Supplier :", 7, "supplier", 19, "@s20"},
            {13, "Purchased :", 53, "bought", 67, "@d6b"},
            {13, "Cost :", 87, "cost", 96, "@n-15.2"},
            {13, "Depr Start :", 120, "depStart", 141, "@d6b"},
            {13, "Tax Start :", 161, "taxStart", 179, "@d6b"},
            {17, "Capex No :", 7, "capex", 19, "@s20"},
            {17, "Repl Ind :", 56, "repIndex", 71, "@n-7.2"},
            {17, "Tax Cost :", 82, "taxCost", 96, "@n-15.2"},
            {17, "Depr Type :", 120, "bookMethod", 137, "@s12"},
            {17, "Tax Type :", 160, "taxMethod", 175, "@s12"},
            {21, "Serial No :", 7, "serial", 19, "@s20"},
            {21, "Ins Ind :", 58, "insIndex", 71, "@n-7.2"},
            {21, "Init Allow :", 82, "initRate", 107, "@n-7.2"},
            {21, "Pr Yr Depr :", 120, "priorYear", 135, "@n-15.2"},
            {21, "Pr Yr Tax :", 160, "priorTax", 173, "@n-15.2"},
            {25, "", 0, "reference", 35, "@s10"},
            {25, "Invst All :", 83, "investRate", 107, "@n-7.2"},
            {25, "Resid. Val :", 120, "residual", 135, "@n-15.2"},
            {25, "Tx Res-Val :", 158, "taxResidual", 173, "@n-15.2"},
        });
        // The reference label is the setting's name alone, with no " :" and no width given, unlike
        // the listing.
        block.add(ReportText{.x = 7, .y = 25, .text = setting_.referenceName});
    }

private:
    // DeletedRun lists only assets whose indicator is "D" and, unlike ListingRun, reports no read
    // failure.
    bool accept(const AssetQueueEntry& entry) override
    {
        // An entry whose asset can no longer be read is passed over.
        return readQueueEntry(entry) && model::ASS().INDICATOR() == "D";
    }

    void print() override
    {
        const model::AssetMasterRecord a = model::ASS().snapshot();
        bool missing = false;
        values_["bookMethod"] = listingBookMethod(a, missing);
        // A missing variation record only blanks that method column here. The shared flag is
        // ignored and the error is cleared, so nothing is reported.
        values_["taxMethod"] = listingTaxMethod(a, missing);
        clearError();
        setIdentity(a);
        values_["qty"] = a.QTY().value();
        values_["supplier"] = CLIP(a.SUPPLIER().str());
        values_["bought"] = static_cast<long long>(a.BUYDATE());
        values_["cost"] = a.COST_PRICE().value();
        values_["depStart"] = static_cast<long long>(a.DEPBEGDT());
        values_["taxStart"] = static_cast<long long>(a.TAXBEGDT());
        values_["capex"] = CLIP(a.CAPAUTHNO().str());
        values_["repIndex"] = a.REPINDEX().value();
        values_["taxCost"] = a.TAX_COST().value();
        values_["serial"] = CLIP(a.SERNO().str());
        values_["insIndex"] = a.INSINDEX().value();
        values_["initRate"] = a.INITRATE().value();
        values_["priorYear"] = a.PR_YR_DEPR().value();
        values_["priorTax"] = a.PR_YR_TAX().value();
        values_["reference"] = CLIP(a.REFERENCE().str());
        values_["investRate"] = a.INVSTRATE().value();
        values_["residual"] = a.RES_VALUE().value();
        values_["taxResidual"] = a.TAX_RVAL().value();
        printBlock(DeletedBand);
    }
};

}  // namespace

std::string methodText(int code, bool tax, const std::string& rate, int years)
{
    // Codes 1 and 2 show the rate, so code 1 with rate "10" gives "STR.L 10%". Codes 3 and 6 show
    // years, and an unknown code gives an empty text.
    switch (code) {
    case 1: return "STR.L " + rate + "%";
    case 2: return "RED.B " + rate + "%";
    // For the book side, code 3 uses the asset's NO_YEARS, since listingMethod reads a variation
    // record only for book code 6: 5 years gives "SUM DIG 5YR".
    case 3: return (tax ? "VAR W/O " : "SUM DIG ") + std::to_string(years) + "YR";
    case 4: return "IMM W/O";
    case 5: return tax ? "W/O BY Y.END" : "";
    case 6: return tax ? "" : "VAR W/O " + std::to_string(years) + "YR";
    case 7: return tax ? "" : "W/O BY Y.END";
    default: return {};
    }
}

std::string listingBookMethod(const model::AssetMasterRecord& ass, bool& variationMissing)
{
    return listingMethod(ass, false, variationMissing);
}

std::string listingTaxMethod(const model::AssetMasterRecord& ass, bool& variationMissing)
{
    return listingMethod(ass, true, variationMissing);
}

ListingDisposal listingDisposal(const model::AssetMasterRecord& ass, const model::SalesRecord& sale,
                                const ReportPeriod& period)
{
    Decimal ytdDepr, ytdTax;
    // The year's figures come from the sale record's own periods, capped at 12 like the asset's.
    for (int i = 1; i <= std::min(period.period, 12); ++i) {
        ytdDepr = ytdDepr + sale.DEPREC(i).value();
        ytdTax = ytdTax + sale.TAX(i).value();
    }
    ListingDisposal d;
    d.accDepr = sale.PR_YR_DEPR().value() + ytdDepr;
    d.netBookValue = sale.COST_PRICE().value() - d.accDepr;
    // The initial allowance uses the asset's rate on the sale's tax cost, and the tax start date
    // also comes from the asset.
    d.initAllow = allowanceOf(ass.INITRATE().value(), sale.TAX_COST().value());
    Decimal shown;
    taxValues(ass, period, sale.TAX_COST().value(), sale.PR_YR_TAX().value(), ytdTax, d.initAllow, shown, d.accTax,
              d.taxValue);
    const Decimal proceeds = sale.PROCEEDS().value(), taxCost = sale.TAX_COST().value();
    d.profitLoss = proceeds - d.netBookValue;
    // With tax value 400 and tax cost 1000: proceeds 300 give recoupment 100; proceeds 1200 give
    // recoupment 600 and capital gain 200; proceeds 700 give recoupment 300.
    if (proceeds < d.taxValue) {
        d.recoupment = d.taxValue - proceeds;
    } else if (proceeds > taxCost) {
        d.recoupment = taxCost - d.taxValue;
        d.capitalGain = proceeds - taxCost;
    } else {
        d.recoupment = proceeds - d.taxValue;
    }
    return d;
}

std::unique_ptr<ReportPass> makeListingPass(const ReportRequest& request, const ReportSetting& setting)
{
    // Each call makes a new pass with its own copies of the request and setting.
    return std::make_unique<ListingRun>(request, setting);
}
std::unique_ptr<ReportPass> makeDeletedPass(const ReportRequest& request, const ReportSetting& setting)
{
    return std::make_unique<DeletedRun>(request, setting);
}

// Both entry points run the same frame over the valuation files and the thread's request; only the
// pass factory differs.
void AssetListingRep() { RunReportFrame(valuationFiles(), threadReportRequest(), makeListingPass); }
void DeletedAssetsMove() { RunReportFrame(valuationFiles(), threadReportRequest(), makeDeletedPass); }

}  // namespace reports

// The movement reports (see movement_reports.h).
#include "reports/movement_reports.h"

#include "data/warnings.h"
#include "model/asset_master.h"
#include "model/code_tables.h"
#include "model/control.h"
#include "model/movements.h"
#include "model/record_buffer.h"
#include "model/write_offs.h"
#include "platform/files/keyed_file.h"
#include "platform/values/errors.h"
#include "platform/values/picture.h"
#include "platform/values/text.h"
#include "platform/windows/message_box.h"
#include "reports/disposal_values.h"
#include "reports/report_asset.h"
#include "reports/report_request.h"
#include "reports/tax_value.h"
#include "reports/title_date.h"

#include <algorithm>
#include <climits>

namespace reports {

using namespace platform;

namespace {

bool sameCode(std::string_view number, std::string_view subCode, std::string_view otherNumber,
              std::string_view otherSubCode)
{
    // Both parts compare without regard to case; the walks over Sales and Transfer use this to
    // stop at the first record of another asset.
    return compareTextNoCase(number, otherNumber) == 0 && compareTextNoCase(subCode, otherSubCode) == 0;
}

std::string assetText(const model::AssetMasterRecord& a)
{
    // The number is padded to 8 characters before the clipped subcode, so asset 123 with subcode A
    // reads as 123, five spaces, then A.
    return padTo(a.ASSETNO().str(), 8) + CLIP(a.SUBCODE().str());
}

// Positions Sales at the asset's disposals from the date on (key order).
void positionSales(const model::AssetMasterRecord& a, DayNumber from)
{
    KeyedFile& sales = model::Sales();
    const KeyId key = sales.KEY("SAL:ASSET_KEY");
    // CLEAR empties the Sales buffer so only the asset number, subcode and date feed the key;
    // SET(key, key) then places the file so the next NEXT reads the first disposal at or after
    // those values.
    sales.CLEAR();
    auto sal = model::SAL();
    sal.ASSETNO() = a.ASSETNO().str();
    sal.SUBCODE() = a.SUBCODE().str();
    sal.DATE() = from;
    sales.SET(key, key);
}

// Calls f with the Sales buffer for each disposal of the asset, in date order.
template <class F>
void forEachSale(const model::AssetMasterRecord& a, F f)
{
    KeyedFile& sales = model::Sales();
    // sal reads the Sales buffer, which each NEXT refills, so f sees the record just read; f
    // cannot move the Sales file without the walk losing its place.
    auto sal = model::SAL();
    // Date 0 starts at the asset's first disposal, so every disposal is visited whatever its date.
    positionSales(a, 0);
    // The walk ends at end of file or at the first record of another asset.
    for (sales.NEXT(); ERRORCODE() == 0; sales.NEXT()) {
        if (!sameCode(sal.ASSETNO().str(), sal.SUBCODE().str(), a.ASSETNO().str(), a.SUBCODE().str())) break;
        f(sal);
    }
    // clearError drops the error that ended the walk, so the callers' own ERRORCODE tests start
    // clean.
    clearError();
}

std::vector<KeyedFile& (*)()> movementFiles()
{
    // The nine file accessors that every movement report lists in its definition.
    return {&model::AssetMaster, &model::Control, &model::CostCentre, &model::Department, &model::Group,
            &model::Sales,       &model::Transfer, &model::Variation, &model::TaxVariation};
}

// A portrait report of 210 mm.
void portrait(ReportDefinition& d)
{
    // Worked positions: the rule runs from 2 to 198 on the 210 mm page, the short rule from 129 to
    // 197, and the page value 9 mm after its label, at 190.
    d.orientation = Orientation::Portrait;
    d.pageWidth = 210;
    d.ruleX = 2;
    d.ruleLength = 196;
    d.shortRuleX = 129;
    d.shortRuleLength = 68;
    d.header.pageX = 181;
    d.header.pageValueX = d.header.pageX + 9;
    d.titleWidth = 80;
    d.points = 7;
    d.headingPoints = 9;
}

// ---- Purchases --------------------------------------------------------------------

EntryVerdict purchaseEntry(bool tax, const AssetQueueEntry& entry, const ReportRequest& request,
                           EntryResult& out)
{
    // Skipped: an entry whose record can no longer be read, any record with an INDICATOR set, and
    // a purchase date outside the request's range, both ends included.
    if (!readQueueEntry(entry)) return EntryVerdict::Skip;
    auto ass = model::ASS();
    if (!CLIP(ass.INDICATOR().str()).empty()) return EntryVerdict::Skip;
    const auto bought = static_cast<DayNumber>(ass.BUYDATE());
    if (bought < request.dateBeg || bought > request.dateEnd) return EntryVerdict::Skip;
    out.asset = ass.snapshot();
    model::AssetMasterRecord& a = out.asset;
    // For a record with disposals, each sale's cost, quantity and depreciation are added into
    // out.asset; a sale in period 4 adds its periods 1 to 4, and a period above 12 stops at 12.
    if (a.SAL_IND() == "S") {
        // Every part sold or scrapped, whatever its date, is back.
        forEachSale(a, [&](auto& sal) {
            if (tax) a.TAX_COST() += sal.TAX_COST().value();
            else a.COST_PRICE() += sal.COST_PRICE().value();
            a.QTY() += sal.QTY().value();
            const int last = std::min(static_cast<int>(sal.PERIOD()), 12);
            for (int i = 1; i <= last; ++i) {
                if (tax) a.TAX(i) += sal.TAX(i).value();
                else a.DEPREC(i) += sal.DEPREC(i).value();
            }
        });
    }
    ReportLineFields f;
    f.assetNo = assetText(a);
    f.description = CLIP(a.DESC().str());
    f.texts = {CLIP(a.LOCATION().str())};
    f.date = static_cast<DayNumber>(a.BUYDATE());
    f.date2 = static_cast<DayNumber>(a.DEPBEGDT());
    // The method text is cut to the column's 8 characters.
    f.method = (tax ? taxMethodText(a) : bookMethodText(a)).substr(0, 8);
    f.values.clear(PuAmountCount);
    f.values.quantity = a.QTY().value();
    Decimal ytd;
    // Year to date sums periods 1 up to the request's period held within 0 to 12: period 5 adds
    // periods 1 to 5, period 0 adds none; net is cost less that sum, so a cost of 1200 with 500 to
    // date gives 700.
    for (int i = 1; i <= std::clamp(request.period, 0, 12); ++i) ytd = ytd + (tax ? a.TAX(i) : a.DEPREC(i)).value();
    const Decimal cost = (tax ? a.TAX_COST() : a.COST_PRICE()).value();
    f.values.amounts[PuCost] = cost;
    f.values.amounts[PuYtd] = ytd;
    f.values.amounts[PuNet] = cost - ytd;
    out.lines.push_back(std::move(f));
    return EntryVerdict::Accept;
}

ReportDefinition purchases(PurchaseLayout layout)
{
    const bool tax = layout == PurchaseLayout::PortraitTax || layout == PurchaseLayout::LandscapeTax;
    const bool landscape = layout == PurchaseLayout::LandscapeBook || layout == PurchaseLayout::LandscapeTax;
    ReportDefinition d;
    static const char* const names[] = {"PurchaseBVMove", "PurchaseTVMove", "PurchaseBook", "PurchaseTax"};
    d.name = names[int(layout)];
    const std::string title = tax ? "Purchases Report (Tax Values) For " : "Purchases Report (Book Values) For ";
    // Portrait values come first; landscape then overrides the page width, rules, page label and
    // point size.
    portrait(d);
    d.header.timeX = tax ? 32 : 31;
    d.header.timeValueX = d.header.timeX + 9;
    d.headingPoints = 10;
    if (landscape) {
        d.orientation = Orientation::Landscape;
        d.pageWidth = 292;
        d.header.pageX = tax ? 260 : 261;
        d.header.pageValueX = d.header.pageX + 9;
        d.points = 8;
        d.ruleLength = tax ? 285 : 287;
        d.shortRuleX = tax ? 182 : 194;
        d.shortRuleLength = tax ? 107 : 95;
    }
    const char* cost = tax ? "Tax Cost" : "Cost";
    const char* ytd = tax ? "YTD Tax" : "YTD Depr";
    const char* net = tax ? "Tax Val" : "Net Bk Val";
    // Heads and values by layout: portrait book, portrait tax, landscape book, landscape tax.
    struct At {
        double head, value, width;
    };
    const int i = int(layout);
    const At desc[] = {{26, 26, 39}, {26, 26, 38}, {32, 32, 60}, {30, 30, 60}};
    const At loc[] = {{65, 65, 0}, {64, 65, 0}, {101, 101, 39}, {92, 92, 34}};
    const At purch[] = {{94, 93, 0}, {94, 93, 0}, {138, 138, 0}, {124, 124, 0}};
    const At start[] = {{109, 108, 0}, {108, 108, 0}, {158, 158, 0}, {145, 145, 0}};
    const At type[] = {{121, 121, 0}, {120, 121, 0}, {178, 178, 0}, {165, 165, 0}};
    const At qty[] = {{135, 132, 0}, {135, 132, 0}, {198, 193, 0}, {189, 184, 0}};
    const At costAt[] = {{151, 139, 0}, {144, 139, 0}, {221, 206, 0}, {208, 200, 0}};
    const At ytdAt[] = {{162, 158, 0}, {164, 158, 0}, {236, 229, 0}, {236, 227, 0}};
    const At netAt[] = {{180, 178, 0}, {185, 178, 0}, {258, 253, 0}, {264, 254, 0}};
    // The Location column prints texts[0]; each amount column names its slot, PuCost, PuYtd or
    // PuNet, in the line's amounts.
    d.columns = {
        {"Asset No.", 7, 7, 0, "@s14", ColumnValue::AssetNo},
        {"Description", desc[i].head, desc[i].value, desc[i].width, "@s35", ColumnValue::Description},
        {"Location", loc[i].head, loc[i].value, loc[i].width, "@s20", ColumnValue::Text, 0},
        {"Purch.", purch[i].head, purch[i].value, 0, "@d6B", ColumnValue::Date},
        {"Start", start[i].head, start[i].value, 0, "@d6B", ColumnValue::Date2},
        {"Type", type[i].head, type[i].value, 0, "@s8", ColumnValue::Method},
        {"Qty", qty[i].head, qty[i].value, 0, "@n-7", ColumnValue::Quantity},
        {cost, costAt[i].head, costAt[i].value, 0, "@n-15.2", ColumnValue::Amount, PuCost},
        {ytd, ytdAt[i].head, ytdAt[i].value, 0, "@n-15.2", ColumnValue::Amount, PuYtd},
        {net, netAt[i].head, netAt[i].value, 0, "@n-15.2", ColumnValue::Amount, PuNet},
    };
    d.amountCount = PuAmountCount;
    d.files = movementFiles();
    d.entryLines = [tax](const AssetQueueEntry& e, const ReportRequest& r, const ReportSetting&, EntryResult& out) {
        return purchaseEntry(tax, e, r, out);
    };
    // Besides returning the period of the end date, this sets GLO_RepPeriod to it.
    d.periodOf = [](const ReportRequest& r, const ReportSetting& s) {
        const int period = purchasesPeriod(r.dateEnd, s.yearEnd);
        GLO_RepPeriod = static_cast<std::uint8_t>(period);
        return period;
    };
    // The title shows the request's date range; the period argument is not used.
    d.titleFor = [title](const ReportPeriod&, const ReportRequest& r, const ReportSetting&) {
        return title + titleDate(r.dateBeg) + " To " + titleDate(r.dateEnd);
    };
    return d;
}

// ---- Disposals ----------------------------------------------------------------------

ReportLineFields disposalLine(bool tax, const model::SalesRecord& sale, const model::AssetMasterRecord& a,
                              const ReportSetting& setting)
{
    // disposalValues works out the derived amounts from the sale, the asset, and the setting's
    // sales indicator and year end.
    const DisposalValues v = disposalValues(sale, a, setting.salesIndicator, setting.yearEnd);
    ReportLineFields f;
    f.assetNo = assetText(a);
    f.description = CLIP(a.DESC().str());
    // INDICATOR X marks a scrapped part; any other value prints as SOLD.
    f.method = sale.INDICATOR() == "X" ? "SCRAPPED" : "SOLD";
    // texts[0] is the sale's period, printed in the Prd column.
    f.texts = {std::to_string(static_cast<int>(sale.PERIOD()))};
    f.date = static_cast<DayNumber>(sale.DATE());
    f.values.clear(DisposalAmountCount);
    f.values.quantity = sale.QTY().value();
    const Decimal proceeds = sale.PROCEEDS().value();
    // The five amounts follow the amount columns' order in disposals(): cost, accumulated
    // depreciation, net book value, proceeds and profit for book; tax cost, tax value, proceeds,
    // recoup and capital gain for tax.
    if (tax)
        f.values.amounts = {sale.TAX_COST().value(), v.taxVal, proceeds, v.recoup, v.capGain};
    else
        f.values.amounts = {sale.COST_PRICE().value(), v.accDepr, v.nbv, proceeds, v.profit};
    return f;
}

bool takesDisposals(bool tax, const model::AssetMasterRecord& a)
{
    const std::string indicator = a.SAL_IND().str();
    // The tax report takes any record with a sales indicator, the book report only S.
    return tax ? !CLIP(indicator).empty() : indicator == "S";
}

// The periods a record stood for the asset within the request's range; none
// when it stood for it in none of them.
bool periodWindow(const model::AssetMasterRecord& a, const ReportRequest& request, int& first, int& last)
{
    // Worked case: an active record (blank INDICATOR) transferred in during period 5, with a
    // request of 1 to 12, gives 5 to 12; with period 0 it keeps 1 to 12; transferred after the
    // last requested period, it gives none.
    first = request.perBeg;
    last = request.perEnd;
    const int transfer = static_cast<int>(a.TRANSFER());
    const std::string indicator = CLIP(a.INDICATOR().str());
    if (indicator.empty()) {
        if (transfer > last) return false;
        if (transfer > first) first = transfer;
        return true;
    }
    // Only a transfer copy whose transfer period lies after the first requested period goes on;
    // any other indicator gives none.
    if (indicator != "T" || first >= transfer) return false;
    // The transfer that left this copy behind, then the one that brought
    // the asset to it.
    KeyedFile& transfers = model::Transfer();
    const KeyId key = transfers.KEY("TRN:ASSET_KEY");
    transfers.CLEAR();
    auto trn = model::TRN();
    trn.ASSETNO() = a.ASSETNO().str();
    trn.SUBCODE() = a.SUBCODE().str();
    // TIME 0 places the file before the transfers of that period, so NEXT reads the first of them,
    // which has to have left from this copy's cost centre and department.
    trn.PERIOD() = transfer;
    trn.TIME() = 0;
    transfers.SET(key, key);
    transfers.NEXT();
    if (ERRORCODE() != 0 ||
        !sameCode(trn.ASSETNO().str(), trn.SUBCODE().str(), a.ASSETNO().str(), a.SUBCODE().str()) ||
        trn.FROM_CC() != a.COSTCNTRNO() || trn.FROM_DEP() != a.DEPTNO()) {
        clearError();
        return false;
    }
    // PREVIOUS steps to the asset's transfer before that one, and its period, if later than first,
    // starts the window. Example: brought in period 3 and left in period 8, with a request of 1 to
    // 12, gives 3 to 7.
    transfers.PREVIOUS();
    if (ERRORCODE() == 0 && sameCode(trn.ASSETNO().str(), trn.SUBCODE().str(), a.ASSETNO().str(), a.SUBCODE().str()) &&
        static_cast<int>(trn.PERIOD()) > first)
        first = static_cast<int>(trn.PERIOD());
    clearError();
    last = std::min(last, transfer - 1);
    return true;
}

EntryVerdict disposalsByPeriodEntry(bool tax, const AssetQueueEntry& entry, const ReportRequest& request,
                                    const ReportSetting& setting, EntryResult& out)
{
    // An entry whose record has gone since the queue was built is passed over.
    if (!readQueueEntry(entry)) return EntryVerdict::Skip;
    out.asset = model::ASS().snapshot();
    const model::AssetMasterRecord& a = out.asset;
    // The record has to pass the book or tax rule before the period window is worked out.
    if (!takesDisposals(tax, a)) return EntryVerdict::Skip;
    int first = 0, last = 0;
    if (!periodWindow(a, request, first, last)) return EntryVerdict::Skip;
    // Each disposal in periods first to last becomes a line; the entry is accepted even when none
    // falls there.
    forEachSale(a, [&](auto& sal) {
        const int period = static_cast<int>(sal.PERIOD());
        if (period < first || period > last) return;
        out.lines.push_back(disposalLine(tax, sal.snapshot(), a, setting));
    });
    return EntryVerdict::Accept;
}

EntryVerdict disposalsBetweenDatesEntry(bool tax, const AssetQueueEntry& entry, const ReportRequest& request,
                                        const ReportSetting& setting, EntryResult& out)
{
    if (!readQueueEntry(entry)) return EntryVerdict::Skip;
    out.asset = model::ASS().snapshot();
    const model::AssetMasterRecord& a = out.asset;
    // Only the book report requires SAL_IND S; the tax report reads the disposal for any record.
    if (!tax && a.SAL_IND() != "S") return EntryVerdict::Skip;
    // The entry's own disposal: by its position, else by asset and date.
    KeyedFile& sales = model::Sales();
    auto sal = model::SAL();
    // A stored position reads the disposal directly; otherwise the file is placed at the asset and
    // DISPDATE, and the next record is read.
    if (!entry.SALEPOSITION.empty()) {
        sales.GET(entry.SALEPOSITION);
    } else {
        positionSales(a, entry.DISPDATE);
        sales.NEXT();
    }
    // The record read has to belong to the asset and carry exactly DISPDATE; any read error also
    // counts as not found.
    const bool found = ERRORCODE() == 0 &&
                       sameCode(sal.ASSETNO().str(), sal.SUBCODE().str(), a.ASSETNO().str(), a.SUBCODE().str()) &&
                       sal.DATE() == entry.DISPDATE;
    if (!found) {
        // The failure is kept in out.failure, to set RecordNotFound and show warning 35 for Sales
        // when it is run, and the entry aborts.
        out.failure = [] {
            setError(err::RecordNotFound);
            data::ShowWarning(35, "Sales", "");
        };
        return EntryVerdict::Abort;
    }
    const auto date = static_cast<DayNumber>(sal.DATE());
    // Both ends of the from-to range are included.
    if (date < request.dateFrom || date > request.dateTo) return EntryVerdict::Skip;
    out.lines.push_back(disposalLine(tax, sal.snapshot(), a, setting));
    return EntryVerdict::Accept;
}

ReportDefinition disposals(bool tax, bool byDates)
{
    ReportDefinition d;
    d.name = byDates ? (tax ? "SalesTVMove2" : "SalesBVMove2") : (tax ? "SalesTVMove" : "SalesBVMove");
    portrait(d);
    d.header.timeX = 31;
    d.header.timeValueX = d.header.timeX + 9;
    d.columns = {
        {"Asset No.", 7, 7, 0, "@s14", ColumnValue::AssetNo},
        // "SCRAPPED" is 13.6 mm wide in the line's 7 points: the type starts
        // 4 mm earlier and the period 2 mm later than 68 and 77, so neither
        // runs into the other; "*** TOTALS FOR" is 19.1 mm: the description
        // starts 1 mm later than 26 (and keeps 37 mm).
        {"Description", 27, 27, 37, "@s35", ColumnValue::Description},
        {"Type", 64, 64, 0, "@s8", ColumnValue::Method},
        {"Prd", 78, 79, 0, "@s3", ColumnValue::Text, 0},
        {"Date", 88, 83, 0, "@d6B", ColumnValue::Date},
        {"Qty", 100, 96, 0, "@n-7", ColumnValue::Quantity},
    };
    struct Amount {
        const char* head;
        double headX, x;
        const char* picture;
    };
    const Amount book[] = {{"Cost", 116, 104, "@n-15.2"},
                           {"Acc. Depr", 128, 124, "@n-14.2"},
                           {"Net Bk Val", 144, 140, "@n-15.2"},
                           {"Proceeds", 165, 161, "@n-14.2"},
                           {"Profit", 187, 177, "@n-14.2"}};
    const Amount taxes[] = {{"Tax Cost", 110, 104, "@n-15.2"},
                            {"Tax Val", 128, 124, "@n-15.2"},
                            {"Proceeds", 147, 144, "@n-14.2"},
                            {"Recoup", 168, 162, "@n-14.2"},
                            {"Cap. Gain", 180, 177, "@n-14.2"}};
    // Amount column i prints amounts[i], in the order disposalLine fills for the same tax flag.
    for (int i = 0; i < int(DisposalAmountCount); ++i) {
        const Amount& a = tax ? taxes[i] : book[i];
        d.columns.push_back({a.head, a.headX, a.x, 0, a.picture, ColumnValue::Amount, i});
    }
    d.amountCount = DisposalAmountCount;
    d.files = movementFiles();
    const std::string title = tax ? "Disposals Report (Tax Values) " : "Disposals Report (Book Values) ";
    if (byDates) {
        // By dates, the definition sets flat and uses its own entry rule and a title of the from
        // and to dates.
        d.flat = true;
        d.entryLines = [tax](const AssetQueueEntry& e, const ReportRequest& r, const ReportSetting& s,
                             EntryResult& out) { return disposalsBetweenDatesEntry(tax, e, r, s, out); };
        d.titleFor = [title](const ReportPeriod&, const ReportRequest& r, const ReportSetting&) {
            return title + "between " + titleDate(r.dateFrom) + " and " + titleDate(r.dateTo);
        };
    } else {
        d.entryLines = [tax](const AssetQueueEntry& e, const ReportRequest& r, const ReportSetting& s,
                             EntryResult& out) { return disposalsByPeriodEntry(tax, e, r, s, out); };
        d.titleFor = [title](const ReportPeriod&, const ReportRequest& r, const ReportSetting& s) {
            return title + "For " + periodRangeText(r.perBeg, r.perEnd, s.yearEnd);
        };
    }
    return d;
}

// ---- Transfers ------------------------------------------------------------------------

bool within(const std::string& desc, const std::string& from, const std::string& to)
{
    // Both ends are included, by compareText on the descriptions.
    return compareText(desc, from) >= 0 && compareText(desc, to) <= 0;
}

enum class Found { Yes, NotInRange, Missing };

// The latest transfer of the record's own transfer period whose cost
// centre or department (destination or origin side) lies within the
// request's ranges; the Transfer buffer holds it and the file stands on it.
// Missing: the period holds no transfer of the asset at all.
Found findTransfer(const model::AssetMasterRecord& a, bool destination, const ReportRequest& request)
{
    // The range bounds are the descriptions of the request's codes, so a transfer is matched by
    // where its own descriptions fall between them, not by code number.
    const std::string fromCc = describeCode(Dimension::CostCentre, request.fromCc);
    const std::string toCc = describeCode(Dimension::CostCentre, request.toCc);
    const std::string fromDep = describeCode(Dimension::Department, request.fromDep);
    const std::string toDep = describeCode(Dimension::Department, request.toDep);
    KeyedFile& transfers = model::Transfer();
    const KeyId key = transfers.KEY("TRN:ASSET_KEY");
    transfers.CLEAR();
    auto trn = model::TRN();
    trn.ASSETNO() = a.ASSETNO().str();
    trn.SUBCODE() = a.SUBCODE().str();
    trn.PERIOD() = a.TRANSFER();
    // TIME INT32_MAX places the file after every transfer of the record's transfer period, so the
    // first PREVIOUS reads the latest one and the walk runs backwards in time.
    trn.TIME() = INT32_MAX;
    transfers.SET(key, key);
    bool any = false;
    for (transfers.PREVIOUS(); ERRORCODE() == 0; transfers.PREVIOUS()) {
        // The walk stops at another asset or another period.
        if (!sameCode(trn.ASSETNO().str(), trn.SUBCODE().str(), a.ASSETNO().str(), a.SUBCODE().str()) ||
            trn.PERIOD() != a.TRANSFER())
            break;
        any = true;
        const long long cc = destination ? trn.TO_CC() : trn.FROM_CC();
        const long long dep = destination ? trn.TO_DEP() : trn.FROM_DEP();
        // The description reads leave the Transfer buffer and position alone.
        if (within(describeCode(Dimension::CostCentre, cc), fromCc, toCc) ||
            within(describeCode(Dimension::Department, dep), fromDep, toDep))
            return Found::Yes;
    }
    clearError();
    // any tells a period with transfers, none of them in range, from a period with no transfers at
    // all.
    return any ? Found::NotInRange : Found::Missing;
}

EntryVerdict corrupted(EntryResult& out, const char* text)
{
    // The message waits in out.failure until the failure is run; the entry aborts.
    out.failure = [text] { MESSAGE(text, "", Icon::None, Button::OK); };
    return EntryVerdict::Abort;
}

EntryVerdict transferEntry(bool out_, const AssetQueueEntry& entry, const ReportRequest& request,
                           const ReportSetting& setting, EntryResult& out)
{
    if (!readQueueEntry(entry)) return EntryVerdict::Skip;
    out.asset = model::ASS().snapshot();
    model::AssetMasterRecord& a = out.asset;
    const std::string indicator = CLIP(a.INDICATOR().str());
    const int transfer = static_cast<int>(a.TRANSFER());
    // Records marked D and records never transferred (period 0) are skipped.
    if (indicator == "D" || transfer == 0) return EntryVerdict::Skip;
    auto trn = model::TRN();
    model::TransferRecord shown;
    if (out_) {
        // Transfers out: a transfer copy whose transfer period is in range, matched on the origin
        // side; the line shows that transfer.
        if (indicator != "T" || transfer < request.perBeg || transfer > request.perEnd) return EntryVerdict::Skip;
        const Found found = findTransfer(a, false, request);
        if (found == Found::Missing) return corrupted(out, TransferFileCorrupted);
        if (found == Found::NotInRange) return EntryVerdict::Skip;
        shown = trn.snapshot();
    } else if (indicator.empty()) {
        // Transfers in to an active record: its transfer period is in range, matched on the
        // destination side.
        if (transfer < request.perBeg || transfer > request.perEnd) return EntryVerdict::Skip;
        const Found found = findTransfer(a, true, request);
        if (found == Found::Missing) return corrupted(out, TransferFileCorrupted);
        if (found == Found::NotInRange) return EntryVerdict::Skip;
        shown = trn.snapshot();
    } else {
        // Any other indicator, in the in report: the transfer period from the first requested on,
        // matched on the origin side of the transfer that left the record behind.
        if (transfer < request.perBeg) return EntryVerdict::Skip;
        const Found found = findTransfer(a, false, request);
        if (found == Found::Missing) return corrupted(out, TransferFileCorruptedCopy);
        if (found == Found::NotInRange) return EntryVerdict::Skip;
        // The transfer before it brought the asset to this copy.
        model::Transfer().PREVIOUS();
        // The earlier transfer has to be the same asset's and fall within the requested periods;
        // shown then holds it, not the one that left.
        const bool brought = ERRORCODE() == 0 &&
                             sameCode(trn.ASSETNO().str(), trn.SUBCODE().str(), a.ASSETNO().str(), a.SUBCODE().str()) &&
                             trn.PERIOD() >= request.perBeg && trn.PERIOD() <= request.perEnd;
        clearError();
        if (!brought) return EntryVerdict::Skip;
        shown = trn.snapshot();
    }
    const int p = static_cast<int>(shown.PERIOD());
    if (!out_ && a.SAL_IND() == "S") {
        // What came to the record, parts disposed of there later included.
        const bool copy = indicator == "T";
        forEachSale(a, [&](auto& sal) {
            const int period = static_cast<int>(sal.PERIOD());
            // A copy takes back disposals from p up to but not including its own transfer period,
            // an active record those from its transfer period on. Example: brought in period 3 and
            // left in period 8, sales in periods 3 to 7 are added.
            if (copy ? (period < p || period >= transfer) : period < transfer) return;
            a.COST_PRICE() += sal.COST_PRICE().value();
            a.PR_YR_DEPR() += sal.PR_YR_DEPR().value();
            a.TAX_COST() += sal.TAX_COST().value();
            a.PR_YR_TAX() += sal.PR_YR_TAX().value();
            a.QTY() += sal.QTY().value();
            for (int i = 1; i <= std::min(period, 12); ++i) {
                a.DEPREC(i) += sal.DEPREC(i).value();
                a.TAX(i) += sal.TAX(i).value();
            }
        });
    }
    Decimal dep, taxDep;
    // Depreciation before the shown transfer's period: a p of 5 sums periods 1 to 4, a p of 1 sums
    // none.
    for (int i = 1; i <= std::min(p - 1, 12); ++i) {
        dep = dep + a.DEPREC(i).value();
        taxDep = taxDep + a.TAX(i).value();
    }
    Decimal allowance;
    // The initial allowance counts only when the tax begin date is on or before the year end: a
    // rate of 20 on a tax cost of 1000 gives 200.00.
    if (static_cast<DayNumber>(a.TAXBEGDT()) <= setting.yearEnd)
        allowance = (a.INITRATE().value() / Decimal(100) * a.TAX_COST().value()).roundTo(2);
    ReportLineFields f;
    f.assetNo = assetText(a);
    f.description = CLIP(a.DESC().str());
    // Out lines show the TO side, where the asset went; in lines show the FROM side, where it came
    // from.
    const long long cc = out_ ? shown.TO_CC() : shown.FROM_CC();
    const long long department = out_ ? shown.TO_DEP() : shown.FROM_DEP();
    f.texts = {std::to_string(p), describeCode(Dimension::CostCentre, cc),
               describeCode(Dimension::Department, department)};
    f.values.clear(TrAmountCount);
    f.values.quantity = a.QTY().value();
    f.values.amounts[TrCost] = a.COST_PRICE().value();
    // Net book value is cost less the prior years' and this year's earlier depreciation; tax value
    // also takes off the allowance. Example: a tax cost of 1000, with 100 prior, 50 earlier and a
    // 200 allowance, gives 650.
    f.values.amounts[TrNetBookValue] = a.COST_PRICE().value() - (a.PR_YR_DEPR().value() + dep);
    f.values.amounts[TrTaxValue] = a.TAX_COST().value() - (a.PR_YR_TAX().value() + taxDep + allowance);
    // noteA and noteB carry the transfer's original asset number and subcode, printed after the
    // definition's noteCaption.
    f.noteA = CLIP(shown.FRM_ASSETNO().str());
    f.noteB = CLIP(shown.FRM_SUBCODE().str());
    out.lines.push_back(std::move(f));
    return EntryVerdict::Accept;
}

ReportDefinition transfers(bool out)
{
    ReportDefinition d;
    d.name = out ? "TransferOutMove" : "TransferInMove";
    portrait(d);
    // Prd prints texts[0], the cost centre column texts[1] and the department column texts[2], as
    // transferEntry fills them.
    d.columns = {
        {"Asset No.", 7, 7, 0, "@s14", ColumnValue::AssetNo},
        {"Description", 26, 26, 40, "@s35", ColumnValue::Description},
        {"Prd", 67, 66, 0, "@s3", ColumnValue::Text, 0},
        {"Qty", 77, 73, 0, "@n-7", ColumnValue::Quantity},
        {"Cost", 92, 80, 0, "@n-15.2", ColumnValue::Amount, TrCost},
        {"Net Bk Val", 103, 99, 0, "@n-15.2", ColumnValue::Amount, TrNetBookValue},
        {"Tax Val", 121, 117, 0, "@n-14.2", ColumnValue::Amount, TrTaxValue},
        {out ? "To C Centre" : "From C Centre", 136, 136, 33, "@s25", ColumnValue::Text, 1},
        {out ? "To Dept" : "From Dept", 170, 170, 33, "@s25", ColumnValue::Text, 2},
    };
    d.amountCount = TrAmountCount;
    d.files = movementFiles();
    d.noteCaption = "Original Asset Code :";
    d.entryLines = [out](const AssetQueueEntry& e, const ReportRequest& r, const ReportSetting& s, EntryResult& res) {
        return transferEntry(out, e, r, s, res);
    };
    const std::string title = out ? "Transfers Out Report For " : "Transfers In Report For ";
    d.titleFor = [title](const ReportPeriod&, const ReportRequest& r, const ReportSetting& s) {
        return title + periodRangeText(r.perBeg, r.perEnd, s.yearEnd);
    };
    return d;
}

}  // namespace

int purchasesPeriod(DayNumber dateEnd, DayNumber yearEnd)
{
    const int m = MONTH(dateEnd), y = MONTH(yearEnd);
    // Months after the year end's month count on from it; the rest wrap round. With a June year
    // end, July is 1, March is 12 - 3 = 9 and June itself is 12.
    return m > y ? m - y : 12 - (y - m);
}

const ReportDefinition& purchasesDefinition(PurchaseLayout layout)
{
    // A function-local static: all four definitions are built on the first call, shared by later
    // ones, and read by int(layout).
    static const ReportDefinition d[] = {purchases(PurchaseLayout::PortraitBook), purchases(PurchaseLayout::PortraitTax),
                                         purchases(PurchaseLayout::LandscapeBook),
                                         purchases(PurchaseLayout::LandscapeTax)};
    return d[int(layout)];
}

std::string periodRangeText(int first, int last, DayNumber yearEnd)
{
    // Each period's text is clipped, the two are joined with " to ", and the result is cut to 32
    // characters and clipped again.
    const std::string text =
        CLIP(reportPeriod(yearEnd, first).text) + " to " + CLIP(reportPeriod(yearEnd, last).text);
    return CLIP(text.substr(0, 32));
}

const ReportDefinition& disposalsByPeriodDefinition(bool tax)
{
    // Index 0 holds the book report, index 1 the tax report.
    static const ReportDefinition d[] = {disposals(false, false), disposals(true, false)};
    return d[tax ? 1 : 0];
}

const ReportDefinition& disposalsBetweenDatesDefinition(bool tax)
{
    static const ReportDefinition d[] = {disposals(false, true), disposals(true, true)};
    return d[tax ? 1 : 0];
}

const ReportDefinition& transfersDefinition(bool out)
{
    // Index 0 holds transfers in, index 1 transfers out.
    static const ReportDefinition d[] = {transfers(false), transfers(true)};
    return d[out ? 1 : 0];
}

// Each entry point runs one shared definition against the request kept for this thread.
void PurchaseBVMove() { RunReport(purchasesDefinition(PurchaseLayout::PortraitBook), threadReportRequest()); }
void PurchaseTVMove() { RunReport(purchasesDefinition(PurchaseLayout::PortraitTax), threadReportRequest()); }
void PurchaseBook() { RunReport(purchasesDefinition(PurchaseLayout::LandscapeBook), threadReportRequest()); }
void PurchaseTax() { RunReport(purchasesDefinition(PurchaseLayout::LandscapeTax), threadReportRequest()); }

void SalesBVMove() { RunReport(disposalsByPeriodDefinition(false), threadReportRequest()); }
void SalesTVMove() { RunReport(disposalsByPeriodDefinition(true), threadReportRequest()); }
void SalesBVMove2() { RunReport(disposalsBetweenDatesDefinition(false), threadReportRequest()); }
void SalesTVMove2() { RunReport(disposalsBetweenDatesDefinition(true), threadReportRequest()); }

void TransferInMove() { RunReport(transfersDefinition(false), threadReportRequest()); }
void TransferOutMove() { RunReport(transfersDefinition(true), threadReportRequest()); }

}  // namespace reports

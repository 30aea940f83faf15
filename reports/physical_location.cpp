// The physical location report.
#include "reports/physical_location.h"

#include "data/file_use.h"
#include "data/warnings.h"
#include "model/asset_master.h"
#include "model/code_tables.h"
#include "model/control.h"
#include "model/record_buffer.h"
#include "model/register_settings.h"
#include "platform/files/view.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"
#include "platform/windows/message_box.h"
#include "reports/report_request.h"

#include <map>

namespace reports {

using namespace platform;

namespace {

// Identifies the one detail band, both when the constructor builds it and when print() prints it
// with report_.PRINT.
constexpr int LineBand = -1;

// Locations are compared without regard to case: the bounds in open() and each stored location in
// the filter both pass through this clip and upper-case.
std::string upper(const std::string& s) { return UPPER(CLIP(s)); }

// Inclusive at both ends, so a value equal to from or to qualifies; when from sorts after to, no
// value qualifies.
bool within(const std::string& value, const std::string& from, const std::string& to)
{
    return compareText(value, from) >= 0 && compareText(value, to) <= 0;
}

class LocationRun : public PrintingPass {
public:
    // The whole layout is built once per pass: the page header, eight column heads at y 29 in 9
    // points over a rule at y 34, and one 5-unit detail band. Each field in the band is bound to a
    // member that print() fills just before PRINT.
    LocationRun(LocationRanges ranges, ReportSetting setting)
        : PrintingPass(Orientation::Portrait), ranges_(std::move(ranges)), setting_(std::move(setting)),
          view_(model::AssetMaster())
    {
        title_ = "Physical Location Report";
        report_.name = title_;
        report_.font.points = 7;
        HeaderPlaces places;
        places.dateValueX = 15;
        places.timeValueX = 40;
        places.pageX = 181;
        places.pageValueX = 189;
        places.height = 35;
        addPageHeader(report_, places, 215, 210, true, setting_, title_);
        ReportFont heads = report_.font;
        heads.points = 9;
        const std::pair<double, const char*> columns[] = {{4, "Asset No."},    {22, "Description"}, {64, "Qty"},
                                                          {72, "Location"},    {98, "Cost Centre"}, {131, "Department"},
                                                          {159, "Pur Date"},   {173, "Serial No"}};
        for (const auto& [x, text] : columns) report_.header.add(ReportText{.x = x, .y = 29, .text = text, .font = heads});
        report_.header.add(ReportLine{.x = 3, .y = 34, .width = 196});
        ReportBand& line = report_.detail(LineBand, 5);
        // Only the department field has a fixed width (34); the others take width 0 as given.
        const std::tuple<double, double, const char*, std::string*> fields[] = {
            {4, 0, "@s13", &asset_},      {22, 0, "@s35", &desc_},         {73, 0, "@s20", &location_},
            {98, 0, "@s25", &costCentre_}, {131, 34, "@s25", &department_}, {173, 0, "@s20", &serial_}};
        for (const auto& [x, width, picture, value] : fields)
            line.add(ReportField{.x = x, .y = 1, .width = width, .picture = picture, .value = bindValue(*value)});
        // Quantity and purchase date are bound apart from the text fields because they bind a
        // Decimal and a DayNumber, not strings.
        line.add(ReportField{.x = 64, .y = 1, .picture = "@n-7.0", .value = bindValue(quantity_)});
        line.add(ReportField{.x = 163, .y = 1, .picture = "@d6b", .value = bindValue(bought_)});
    }
    // Runs close() even when the pass ends early or open() fails, so the view is never left open.
    ~LocationRun() override { close(); }

    // Finds the first asset that qualifies; none: nothing opens and nothing
    // is shown (a read error shows its warning first).
    bool open(PageQueue& pages) override
    {
        KeyedFile& assets = model::AssetMaster();
        // Kept at 1 or more, so percent() never divides by zero on an empty asset file.
        total_ = std::max<long>(assets.RECORDS(), 1);
        clearError();
        const std::string from = upper(ranges_.fromLocation), to = upper(ranges_.toLocation);
        // Assets come in ASS:LOC_SEQ order, the index buildLocationIndex builds for the pass.
        view_.setOrder(assets.KEY("ASS:LOC_SEQ"));
        // The bounds are values the predicate compares, never text of it.
        view_.setFilter([from, to] {
            // The view itself drops assets outside the location range or with a non-blank
            // INDICATOR; readOn() applies the quantity and classification tests.
            const std::string location = upper(model::ASS().LOCATION().str());
            return compareText(location, from) >= 0 && compareText(location, to) <= 0 &&
                   CLIP(model::ASS().INDICATOR().str()).empty();
        });
        view_.OPEN();
        // A failed open shows warning 36 and ends the pass before any page is opened.
        if (ERRORCODE() != 0) {
            data::ShowWarning(36, "AssetMaster", "");
            return false;
        }
        view_.SET();
        // readOn() leaves the first qualifying asset in the record buffer for step()'s first
        // print; if none qualifies or a read fails, the report is never opened.
        if (!readOn() || failed_) return false;
        return report_.OPEN(pages);
    }

    // Prints the asset already read, then reads ahead. It returns false once that read finds
    // nothing more, so each qualifying asset prints once and the last step ends the pass.
    bool step() override
    {
        if (ended_) return false;
        print();
        if (!readOn()) ended_ = true;
        return !ended_;
    }
    bool failed() const override { return failed_; }
    // read_ counts the records the view returns after its filter, against the file's whole record
    // count, capped at 100: 30 of 120 gives 25. It can finish below 100 when the filter drops
    // records.
    int percent() const override { return int(std::min<long>(100, read_ * 100 / total_)); }
    void close() override
    {
        // The printing pass closes first, then the view, and only if the view is open.
        PrintingPass::close();
        if (view_.isOpen()) view_.CLOSE();
    }

private:
    // Reads on to the next asset that qualifies; false at the end or on a
    // read error (shown, and the run fails).
    bool readOn()
    {
        for (;;) {
            view_.NEXT();
            // RecordNotAvailable is the normal end of the view: the error is cleared and the run
            // does not fail.
            if (ERRORCODE() == err::RecordNotAvailable) {
                clearError();
                return false;
            }
            if (ERRORCODE() != 0) {
                data::ShowWarning(35, "AssetMaster", "");
                failed_ = true;
                ended_ = true;
                return false;
            }
            ++read_;
            auto ass = model::ASS();
            // An asset with SAL_IND set is skipped only when its quantity is zero; one with
            // quantity left still prints.
            if (!CLIP(ass.SAL_IND().str()).empty() && ass.QTY().value().isZero()) continue;
            // Group, cost centre and department are compared by description, because
            // locationRanges gives the bounds as descriptions too. Unlike the location, they are
            // compared as stored, without case folding.
            if (!within(describe(Dimension::Group, ass.GROUP()), ranges_.fromGroup, ranges_.toGroup)) continue;
            if (!within(describe(Dimension::CostCentre, ass.COSTCNTRNO()), ranges_.fromCostCentre,
                        ranges_.toCostCentre))
                continue;
            if (!within(describe(Dimension::Department, ass.DEPTNO()), ranges_.fromDepartment,
                        ranges_.toDepartment))
                continue;
            return true;
        }
    }

    // A classification's description, read once a pass (a change to the
    // classification files makes the frame run the pass again).
    const std::string& describe(Dimension dimension, long long code)
    {
        // One cache per dimension, indexed by int(dimension), which must stay below 4.
        // describeCode runs on a code's first use only, and the returned reference stays valid
        // because std::map never moves its nodes.
        auto& known = descriptions_[int(dimension)];
        auto it = known.find(code);
        if (it == known.end()) it = known.emplace(code, describeCode(dimension, code)).first;
        return it->second;
    }

    void print()
    {
        auto ass = model::ASS();
        // The asset number padded to 8 and the subcode padded to 5 make the 13 characters the @s13
        // picture shows.
        asset_ = padTo(ass.ASSETNO().str(), 8) + padTo(ass.SUBCODE().str(), 5);
        desc_ = CLIP(ass.DESC().str());
        quantity_ = ass.QTY().value();
        location_ = CLIP(ass.LOCATION().str());
        costCentre_ = describe(Dimension::CostCentre, ass.COSTCNTRNO());
        department_ = describe(Dimension::Department, ass.DEPTNO());
        bought_ = static_cast<DayNumber>(ass.BUYDATE());
        serial_ = CLIP(ass.SERNO().str());
        report_.PRINT(LineBand);
    }

    LocationRanges ranges_;
    ReportSetting setting_;
    View view_;
    long total_ = 1, read_ = 0;
    bool failed_ = false;
    std::map<long long, std::string> descriptions_[4];
    std::string asset_, desc_, location_, costCentre_, department_, serial_;
    Decimal quantity_;
    DayNumber bought_ = 0;
};

}  // namespace

LocationRanges locationRanges()
{
    KeyedFile& defaults = model::Defaults();
    // With GLO_DefaultsSaved set, record 7 is fetched again by key. An error from that GET is
    // cleared and not reported, and the fields are then read from the buffer as it stands.
    if (GLO_DefaultsSaved) {
        defaults.CLEAR();
        model::DEF().REP_NO() = 7;
        defaults.GET(defaults.KEY("DEF:REP_KEY"));
        clearError();
    }
    auto def = model::DEF();
    LocationRanges r;
    // Location bounds are kept as stored, since open() folds their case. Each classification bound
    // becomes its code's description.
    r.fromLocation = def.FROM_LOC().str();
    r.toLocation = def.TO_LOC().str();
    r.fromGroup = describeCode(Dimension::Group, def.FROM_GRP());
    r.toGroup = describeCode(Dimension::Group, def.TO_GRP());
    r.fromCostCentre = describeCode(Dimension::CostCentre, def.FROM_CC());
    r.toCostCentre = describeCode(Dimension::CostCentre, def.TO_CC());
    r.fromDepartment = describeCode(Dimension::Department, def.FROM_DEP());
    r.toDepartment = describeCode(Dimension::Department, def.TO_DEP());
    return r;
}

bool buildLocationIndex()
{
    KeyedFile& assets = model::AssetMaster();
    assets.BUILD(assets.KEY("ASS:LOC_SEQ"));
    if (ERRORCODE() == 0) return true;
    // Code and text are taken before clearError, so the message shows the build's own error.
    const int code = ERRORCODE();
    const std::string text = ERROR();
    clearError();
    MESSAGE("The assets could not be sorted by location, so the report is not produced.|Build(ASS:Loc_Seq) (" +
                std::to_string(code) + ") " + text,
            "", Icon::Exclamation, Button::OK);
    return false;
}

std::unique_ptr<ReportPass> makeLocationPass(const LocationRanges& ranges, const ReportSetting& setting)
{
    return std::make_unique<LocationRun>(ranges, setting);
}

void PhysicalLocationRep()
{
    // Each of the six files gets a FileUse in uses, held until this function returns, across the
    // whole frame run.
    const std::vector<KeyedFile& (*)()> files = {&model::AssetMaster, &model::Control, &model::CostCentre,
                                                 &model::Defaults, &model::Department, &model::Group};
    std::vector<data::FileUse> uses;
    for (auto file : files) uses.emplace_back(file());
    // Ranges are read once before the frame, so every pass uses the same bounds; the lambda holds
    // them by reference, and the frame runs inside this scope.
    const LocationRanges ranges = locationRanges();
    RunReportFrame(
        files, ReportRequest{},
        [&ranges](const ReportRequest&, const ReportSetting& setting) { return makeLocationPass(ranges, setting); },
        buildLocationIndex);
}

}  // namespace reports

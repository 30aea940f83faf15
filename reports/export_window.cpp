// The export window (see export_window.h).
#include "reports/export_window.h"

#include "data/file_use.h"
#include "model/code_tables.h"
#include "model/control.h"
#include "model/globals.h"
#include "model/record_buffer.h"
#include "model/register_settings.h"
#include "platform/system/paths.h"
#include "platform/values/errors.h"
#include "platform/values/picture.h"
#include "platform/values/text.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"
#include "reports/asset_queue.h"
#include "reports/export.h"
#include "reports/report_options.h"
#include "reports/report_request.h"
#include "ui/frame_events.h"
#include "ui/unsaved_changes.h"
#include "ui/window_dressing.h"

#include <filesystem>
#include <vector>

namespace reports {

using namespace platform;

namespace {

constexpr int ExportDefaults = 99;

struct Shown {
    ExportChoice choice;
    std::string fromGroup, toGroup, fromDepartment, toDepartment, fromCostCentre, toCostCentre;
    std::int32_t fileOption = 2;   // 1 the journal, 2 the asset file
    std::int32_t sort1 = 1, sort2 = 0, sort3 = 0;
};

// Record 99 into the Defaults buffer; true when it is stored. A missing
// record is not added: the buffer is primed with the first-to-last ranges
// for the defaults form to insert, or for the window to show.
bool getExportDefaults()
{
    KeyedFile& defaults = model::Defaults();
    defaults.CLEAR();
    model::DEF().REP_NO() = ExportDefaults;
    // Read under watch: the defaults form's save then never overwrites what
    // another station saved meanwhile.
    defaults.WATCH();
    defaults.GET(defaults.KEY("DEF:REP_KEY"));
    const bool stored = ERRORCODE() == 0;
    if (!stored) {
        GLO_RepNo = ExportDefaults;
        PrimeReportDefaults();
    }
    clearError();
    return stored;
}

// The options as the Defaults buffer holds them, as the window shows them.
void showDefaults(Shown& s)
{
    auto def = model::DEF();
    s.sort1 = static_cast<int>(def.SORT1());
    s.sort2 = static_cast<int>(def.SORT2());
    s.sort3 = static_cast<int>(def.SORT3());
    s.fileOption = def.DET_SUM() == "T" ? 1 : 2;
    s.choice.sort1 = s.sort1, s.choice.sort2 = s.sort2, s.choice.sort3 = s.sort3;
    s.choice.kind = s.fileOption == 1 ? ExportKind::Journal : ExportKind::AssetFile;
    s.choice.fromGroup = static_cast<std::int16_t>(def.FROM_GRP());
    s.choice.toGroup = static_cast<std::int16_t>(def.TO_GRP());
    s.choice.fromDepartment = static_cast<std::int16_t>(def.FROM_DEP());
    s.choice.toDepartment = static_cast<std::int16_t>(def.TO_DEP());
    s.choice.fromCostCentre = static_cast<std::int16_t>(def.FROM_CC());
    s.choice.toCostCentre = static_cast<std::int16_t>(def.TO_CC());
    GLO_RepFromGrp = s.choice.fromGroup, GLO_RepToGrp = s.choice.toGroup;
    GLO_RepFromDep = s.choice.fromDepartment, GLO_RepToDep = s.choice.toDepartment;
    GLO_RepFromCc = s.choice.fromCostCentre, GLO_RepToCc = s.choice.toCostCentre;
    s.fromGroup = describeCode(Dimension::Group, s.choice.fromGroup);
    s.toGroup = describeCode(Dimension::Group, s.choice.toGroup);
    s.fromDepartment = describeCode(Dimension::Department, s.choice.fromDepartment);
    s.toDepartment = describeCode(Dimension::Department, s.choice.toDepartment);
    s.fromCostCentre = describeCode(Dimension::CostCentre, s.choice.fromCostCentre);
    s.toCostCentre = describeCode(Dimension::CostCentre, s.choice.toCostCentre);
    clearError();
}

std::string monthOf(DayNumber yearEnd, int period)
{
    int month = MONTH(yearEnd) + period;
    if (month > 12) month -= 12;
    return CLIP(model::MonthNames[std::size_t(month)]);
}

ControlSpec range(const char* label, int y, std::string& from, std::string& to)
{
    return GROUP("", {PROMPT(label).at(14, y, 50, 10), PROMPT("From :").at(66, y, 24, 10),
                      STRING("@s25").at(92, y, 100, 10).use(USE(from)), PROMPT("To :").at(196, y, 16, 10),
                      STRING("@s25").at(214, y, 100, 10).use(USE(to))})
        .at(10, y - 2, 310, 13);
}

void showMessage(const ExportOutcome& out)
{
    switch (out.status) {
    case ExportStatus::NoAssets: MESSAGE(out.message, "WARNING", Icon::Exclamation, Button::OK); break;
    case ExportStatus::NoRecords: MESSAGE(out.message, "Report Writer", Icon::Exclamation, Button::OK); break;
    case ExportStatus::CreateFailed: MESSAGE(out.message, "Export Procedure", Icon::Hand, Button::OK); break;
    case ExportStatus::WriteFailed:
    case ExportStatus::ValueTooWide: MESSAGE(out.message, "Export Procedure", Icon::Exclamation, Button::OK); break;
    case ExportStatus::Completed:
    case ExportStatus::Cancelled: break;
    }
}

// Runs the export under the "Creating File ...." window in timer slices,
// with its progress and Cancel (which leaves the old file), then shows the
// completion window until the user presses OK.
ExportOutcome create(const ExportChoice& choice)
{
    ExportOutcome out;
    out.status = ExportStatus::Cancelled;
    {
        ExportPasses passes(choice);
        Window progress(WINDOW("Export").at(0, 0, 160, 64).center().timer(1).controls({
            STRING("Creating File ....").at(8, 6, 144, 10).name("?Creating"),
            PROGRESS().at(8, 18, 144, 10).name("?ProgressThermometer"),
            STRING("0% Completed").at(8, 32, 144, 10).name("?ProgressPctText"),
            BUTTON("Cancel").at(58, 46, 44, 14).name("?ProgressCancel"),
        }));
        progress.OPEN();
        const int bar = progress.FEQ("?ProgressThermometer"), pct = progress.FEQ("?ProgressPctText");
        progress.setProp(bar, Prop::RangeLow, 0);
        progress.setProp(bar, Prop::RangeHigh, 100);
        int shown = 0;
        while (progress.ACCEPT()) {
            const int event = progress.EVENT();
            if (event == Event::Timer) {
                TimeSlice slice;
                const bool more = passes.slice(slice);
                if (passes.percent() != shown) {
                    shown = passes.percent();
                    progress.setProp(bar, Prop::Progress, shown);
                    progress.setProp(pct, Prop::Text, FORMAT(Decimal(shown), "N3") + "% Completed");
                }
                if (!more) {
                    out = passes.outcome();
                    progress.POST(Event::CloseWindow);
                }
            } else if (event == Event::Accepted && progress.FIELD() == progress.FEQ("?ProgressCancel")) {
                progress.POST(Event::CloseWindow);
            }
        }
        progress.CLOSE();
    }
    if (out.status != ExportStatus::Completed) return out;
    // The completion names the file written, in full, so the user knows
    // where to find it, and stays until the user has read it and pressed OK.
    const std::string written = programText(std::filesystem::absolute(resolvePath(out.path)).lexically_normal());
    Window done(WINDOW("Export").at(0, 0, 300, 64).center().controls(
        {STRING("Export Completed Successfully").at(90, 8, 120, 10).name("?Completed"),
         STRING("Written to " + written).at(8, 22, 284, 10).name("?Written"),
         BUTTON("OK").at(125, 42, 50, 14).name("?Ok").isDefault()}));
    done.OPEN();
    done.SELECT(done.FEQ("?Ok"));
    while (done.ACCEPT())
        if (done.EVENT() == Event::Accepted && done.FIELD() == done.FEQ("?Ok")) done.POST(Event::CloseWindow);
    done.CLOSE();
    return out;
}

}  // namespace

void Export()
{
    model::GLO_Request = 0;
    model::GLO_Response = 0;
    std::int32_t response = 2;
    std::vector<data::FileUse> uses;
    for (KeyedFile* f : {&model::AssetMaster(), &model::Control(), &model::CostCentre(), &model::Defaults(),
                         &model::Department(), &model::Group()})
        uses.emplace_back(*f);
    if (model::AssetMaster().RECORDS() == 0) {
        MESSAGE("There are no Assets to export !", "WARNING", Icon::Exclamation, Button::OK);
        model::GLO_Response = 2;
        return;
    }
    model::Control().SET();
    model::Control().NEXT();
    const DayNumber yearEnd = ERRORCODE() == 0 ? static_cast<DayNumber>(model::CNT().YEAR_END()) : 0;
    clearError();

    Shown s;
    std::int32_t period = exportDefaultPeriod(model::Cur_Date, yearEnd);
    std::string month = monthOf(yearEnd, period);
    GLO_RepPeriod = static_cast<std::uint8_t>(period);
    const bool stored = getExportDefaults();
    showDefaults(s);

    Window w(WINDOW("Export Options").at(0, 0, 330, 200).center().mdi().controls({
        PROMPT("Produce data as at end of Period").at(10, 8, 110, 10),
        ENTRY("@n3").at(122, 8, 20, 10).name("?Loc:Period").use(USE(period)),
        STRING(" - ").at(144, 8, 10, 10),
        STRING("@s9").at(156, 8, 50, 10).name("?Month").use(USE(month)),
        SHEET({TAB("Tab 1",
                   {GROUP("Filters", {range("Group", 40, s.fromGroup, s.toGroup),
                                      range("Department", 54, s.fromDepartment, s.toDepartment),
                                      range("Cost Centre", 68, s.fromCostCentre, s.toCostCentre)})
                        .at(8, 28, 314, 56),
                    // The options stand a line below the group's title.
                    GROUP("Sort Sequence",
                          {OPTION("First ", {RADIO("Asset Number").at(14, 104, 60, 10).value("1"),
                                             RADIO("Group").at(14, 114, 60, 10).value("2"),
                                             RADIO("Cost Centre").at(14, 124, 60, 10).value("3"),
                                             RADIO("Department").at(14, 134, 60, 10).value("4")})
                               .at(10, 94, 70, 52).name("?Loc:Sort1").use(USE(s.sort1)).disable(),
                           OPTION("Second ", {RADIO("Group").at(90, 104, 60, 10).value("1"),
                                              RADIO("Cost Centre").at(90, 114, 60, 10).value("2"),
                                              RADIO("Department").at(90, 124, 60, 10).value("3")})
                               .at(86, 94, 70, 52).name("?Loc:Sort2").use(USE(s.sort2)).disable(),
                           OPTION("Third ", {RADIO("Group").at(166, 104, 60, 10).value("1"),
                                             RADIO("Cost Centre").at(166, 114, 60, 10).value("2"),
                                             RADIO("Department").at(166, 124, 60, 10).value("3")})
                               .at(162, 94, 70, 52).name("?Loc:Sort3").use(USE(s.sort3)).disable()})
                        .at(8, 86, 230, 62),
                    OPTION("File", {RADIO("TurboCash").at(250, 100, 60, 10).value("1").name("?TurboCash"),
                                    RADIO("ASCII").at(250, 112, 60, 10).value("2").name("?ASCII")})
                        .at(244, 86, 78, 60).name("?File").use(USE(s.fileOption)).disable()})})
            .at(4, 22, 322, 150).name("?Sheet1").wizard(),   // a frame: its tab would cover "Filters"
        BUTTON("&Ok").at(120, 178, 50, 14).name("?OkButton").isDefault(),
        BUTTON("&Cancel").at(176, 178, 50, 14).name("?CancelButton").isCancel(),
        BUTTON("Change &Defaults").at(232, 178, 70, 14).name("?Button3").icon("CHANGE.ICO"),
    }));
    w.OPEN();
    // Dressed as every option window: its fields answer F1 by their names,
    // its background with the window's own tip.
    const ui::Dressing dressing{"Export", ui::WindowType::Other, {}};
    ui::dressWindow(w, dressing);
    w.SELECT(w.FEQ("?Loc:Period"));
    if (!stored) {
        // A first export: the user sets its defaults; after Cancel or No the
        // window shows what the form left in the buffer, nothing is stored.
        model::GLO_Request = 1;
        UpdateDefaults5();
        showDefaults(s);
        w.DISPLAY();
    }
    // The period typed here is held until OK exports: Main's actions that
    // close the other windows name this one instead. The sort and the kind
    // of file show the stored defaults only.
    ui::TypedValues typed(w);
    const std::vector<int> storedFields = {w.FEQ("?Loc:Sort1"), w.FEQ("?Loc:Sort2"), w.FEQ("?Loc:Sort3"),
                                           w.FEQ("?File")};
    while (w.ACCEPT()) {
        if (ui::frameEvent(w, dressing) || ui::redisplayRejected(w)) continue;
        if (w.EVENT() != Event::Accepted) continue;
        const int field = w.FIELD();
        if (field == w.FEQ("?Loc:Period")) {
            if (period < 1 || period > 12) {
                BEEP();
                w.SELECT(field);
                continue;
            }
            month = monthOf(yearEnd, period);
            GLO_RepPeriod = static_cast<std::uint8_t>(period);
            w.DISPLAY();
        } else if (field == w.FEQ("?Button3")) {
            // The export's defaults form on its record; whatever it answers,
            // the stored record is what the window shows and uses.
            model::GLO_Request = getExportDefaults() ? 2 : 1;
            UpdateDefaults5();
            getExportDefaults();
            showDefaults(s);
            w.DISPLAY();
            typed.settle(storedFields);
        } else if (field == w.FEQ("?CancelButton")) {
            w.POST(Event::CloseWindow);
        } else if (field == w.FEQ("?OkButton")) {
            if (period < 1 || period > 12) {
                BEEP();
                w.SELECT(w.FEQ("?Loc:Period"));
                continue;
            }
            std::vector<data::FileUse> more;
            for (KeyedFile* f :
                 {&model::Sales(), &model::Transfer(), &model::Variation(), &model::TaxVariation()})
                more.emplace_back(*f);
            typed.taken();
            s.choice.period = period;
            s.choice.directory = resolvePath(CLIP(model::GLO_RegisterPath)).string();
            const ExportOutcome out = create(s.choice);
            showMessage(out);
            if (out.status == ExportStatus::Completed) response = 1;
            w.POST(Event::CloseWindow);
        }
    }
    ui::undressWindow(w, dressing);
    w.CLOSE();
    model::GLO_Response = response;
}

}  // namespace reports

// Asset labels (see labels.h).
#include "reports/labels.h"

#include "model/asset_master.h"
#include "model/code_tables.h"
#include "model/control.h"
#include "model/record_buffer.h"
#include "platform/system/ini.h"
#include "platform/values/text.h"
#include "platform/windows/window.h"
#include "reports/report_asset.h"
#include "reports/report_request.h"
#include "ui/frame_events.h"
#include "ui/window_dressing.h"

namespace reports {

using namespace platform;

namespace {

// The id of the one detail band; the constructor creates the band under it and step prints it
// under the same id, one row of two labels per print.
constexpr int LabelBand = -1;

// Reads the [labels] key from Tarvel.ini, with "0" when it is absent. The text goes through
// Decimal and back to text before std::stod, so the double is parsed from numberToText's form and
// not from the raw setting.
double offsetSetting(const char* key)
{
    const Decimal value = textToNumber(GETINI("labels", key, "0", TarvelIni));
    return std::stod(numberToText(value));
}

class LabelsPass : public PrintingPass {
public:
    // Each detail row is 34 mm high and takes the left and top sheet offsets from the ini file as
    // margins. The right and bottom margins are zero.
    LabelsPass(ReportRequest request) : PrintingPass(Orientation::Portrait), request_(std::move(request))
    {
        title_ = "Asset Labels";
        report_.name = title_;
        report_.font.points = 10;
        report_.margins = Margins{offsetSetting("LeftOffset"), offsetSetting("TopOffset"), 0, 0};
        report_.header.height = 13;
        ReportBand& band = report_.detail(LabelBand, 34);
        // The left label's description holds 30 characters and the right label's holds 35. These
        // match the widths fill cuts to in step.
        place(band, left_, 11, 26, 49, 30, 47, 33, 5);
        place(band, right_, 108, 122, 145, 35, 41, 131, 6);
    }
    // Places at most one label per call and returns true, so the progress window can redraw
    // between labels. Entries that fail the checks are skipped inside the loop. Progress counts
    // entries read, not labels printed: the 3rd of 12 entries gives 25.
    bool step() override
    {
        if (ended_) return false;
        const std::size_t count = request_.queue.size();
        while (ptr_ < count) {
            const AssetQueueEntry& entry = request_.queue[ptr_++];
            percent_ = int(ptr_ * 100 / count);
            if (!readQueueEntry(entry)) continue;
            auto ass = model::ASS();
            const auto bought = static_cast<DayNumber>(ass.BUYDATE());
            // Only active assets are labelled, meaning those with an empty indicator and a
            // non-zero quantity. They must also be bought within dateBeg to dateEnd, both ends
            // included.
            if (!CLIP(ass.INDICATOR().str()).empty() || ass.QTY().value().isZero() || bought < request_.dateBeg ||
                bought > request_.dateEnd)
                continue;
            // Left, then right and the row printed.
            if (!leftPending_) {
                // Clearing the right fields makes a row that holds only a left label print a blank
                // right half, instead of the previous row's right label.
                fill(left_, 30);
                right_ = LabelFields{};
                leftPending_ = true;
            } else {
                // The second label of a pair completes the row, so the band is printed once with
                // both labels bound.
                fill(right_, 35);
                leftPending_ = false;
                report_.PRINT(LabelBand);
            }
            return true;
        }
        // An odd label left over is printed alone once the queue runs out. With five labels, rows
        // print after the 2nd, the 4th and then the 5th. ended_ makes every later call return
        // false without printing again.
        if (leftPending_) report_.PRINT(LabelBand);
        leftPending_ = false;
        ended_ = true;
        return false;
    }

private:
    // Reads the current asset buffer, so readQueueEntry must already have loaded it. The code is
    // the asset number padded to 8 with the subcode appended. The description is cut to the width
    // before trailing spaces are clipped.
    static void fill(LabelFields& f, std::size_t descriptionWidth)
    {
        auto ass = model::ASS();
        f.code = padTo(ass.ASSETNO().str(), 8) + CLIP(ass.SUBCODE().str());
        f.description = CLIP(ass.DESC().str().substr(0, descriptionWidth));
        f.costCentre = describeCode(Dimension::CostCentre, ass.COSTCNTRNO());
        f.department = describeCode(Dimension::Department, ass.DEPTNO());
        f.location = CLIP(ass.LOCATION().str());
        f.serial = CLIP(ass.SERNO().str());
    }

    // One label's captions and fields: captions at captionX, the code at
    // codeX and its description at descX, the other fields at dataX.
    static void place(ReportBand& band, LabelFields& f, double captionX, double codeX, double descX,
                      int descChars, double wideWidth, double dataX, double codeHeight)
    {
        // Builds the description picture from its character count, for example "@s30" for the left
        // label.
        const std::string descPicture = "@s" + std::to_string(descChars);
        band.add(ReportText{.x = captionX, .y = 5, .height = 6, .text = "Asset :"});
        band.add(ReportField{.x = codeX, .y = 5, .width = 20, .height = codeHeight, .picture = "@s13",
                             .value = bindValue(f.code)});
        band.add(ReportField{.x = descX, .y = 5, .width = 49, .height = codeHeight, .picture = descPicture,
                             .value = bindValue(f.description)});
        // Four caption and field rows, 4 mm apart below the code line. Only cost centre and
        // department use the caller's width.
        const struct {
            double y;
            const char* caption;
            std::string* value;
            const char* picture;
            double width;
        } rows[] = {{9, "Cost Centre :", &f.costCentre, "@s25", wideWidth},
                    {13, "Department :", &f.department, "@s25", wideWidth},
                    {17, "Location      :", &f.location, "@s20", 33},
                    {21, "Serial No     :", &f.serial, "@s20", 33}};
        for (const auto& r : rows) {
            band.add(ReportText{.x = captionX, .y = r.y, .height = 5, .text = r.caption});
            band.add(ReportField{.x = dataX, .y = r.y, .width = r.width, .height = 5, .picture = r.picture,
                                 .value = bindValue(*r.value)});
        }
    }

    // Held by value, so the queue and the date range stay valid for the whole pass.
    ReportRequest request_;
    LabelFields left_, right_;
    // True while a left label is filled but its row is not yet printed.
    bool leftPending_ = false;
    // Index of the next queue entry to read.
    std::size_t ptr_ = 0;
};

}  // namespace

// The setting is not used; only the request decides which labels print.
std::unique_ptr<ReportPass> makeLabelsPass(const ReportRequest& request, const ReportSetting&)
{
    return std::make_unique<LabelsPass>(request);
}

void Labels3()
{
    // Opens the asset, control and code files for the run, then drives the labels pass on this
    // thread's kept request.
    RunReportFrame({&model::AssetMaster, &model::Control, &model::CostCentre, &model::Department, &model::Group},
                   threadReportRequest(), makeLabelsPass);
}

void LabelInfo()
{
    // An empty Telephone setting leaves the telephone line blank instead of showing a bare
    // "Telephone: ".
    const std::string telephone = GETINI("labels", "Telephone", "", TarvelIni);
    Window w(WINDOW("Recommended Label Information").mdi().at(0, 0, 220, 130).center().font("MS Sans Serif", 8)
                 .controls({
                     SHEET({TAB("Tab 1", {
                                STRING("Recommended Labels").at(16, 20, 180, 12),
                                STRING("Printer Type").at(16, 38, 80, 10),
                                STRING("Order Ref number").at(110, 38, 80, 10),
                                STRING("Dot Matrix").at(16, 50, 80, 10),
                                STRING("N / A").at(110, 50, 80, 10),
                                STRING("Inkjet").at(16, 62, 80, 10),
                                STRING("J 8162").at(110, 62, 80, 10),
                                STRING("Laser").at(16, 74, 80, 10),
                                STRING("L 7162").at(110, 74, 80, 10),
                                STRING(telephone.empty() ? std::string() : "Telephone: " + telephone)
                                    .at(16, 88, 180, 10).name("?Telephone"),
                            }).name("?Tab1")})
                         .at(4, 4, 212, 100).name("?Sheet1"),
                     BUTTON("Cl&ose").at(166, 108, 50, 16).name("?CloseButton").isDefault(),
                 }));
    w.OPEN();
    ui::Dressing dressing{"LabelInfo", 4, {}};
    ui::dressWindow(w, dressing);
    // Control number of the close button, looked up once so accepted events can be matched against
    // it.
    const int close = w.FEQ("?CloseButton");
    while (w.ACCEPT()) {
        // Frame events handled by the dressing take priority and are not looked at again.
        if (ui::frameEvent(w, dressing)) continue;
        // Posting CloseWindow ends the ACCEPT loop. The window is then undressed before it closes.
        if (w.EVENT() == Event::Accepted && w.FIELD() == close) w.POST(Event::CloseWindow);
    }
    ui::undressWindow(w, dressing);
    w.CLOSE();
}

}  // namespace reports

// The printed suggestion form (see suggestion_report.h).
#include "reports/suggestion_report.h"

#include "model/control.h"
#include "model/globals.h"
#include "model/record_buffer.h"
#include "model/suggestions.h"
#include "platform/system/ini.h"
#include "platform/values/text.h"
#include "ui/suggestion_windows.h"

namespace reports {

using namespace platform;

namespace {

// Negative numbers name the three detail bands of the form; step prints them in this order, so the
// posting block is always above the suggestion and the sender.
constexpr int PostingBand = -1, SuggestionBand = -2, SenderBand = -3;

class SuggestionPass : public PrintingPass {
public:
    // Every value is copied into a member here, and the fields bind to those members, not to the
    // Suggest buffer; the page therefore shows the buffer as it stood when the pass was made.
    explicit SuggestionPass(DayNumber printDate) : PrintingPass(Orientation::Portrait), printDate_(printDate)
    {
        auto sug = model::SUG();
        title_ = "Suggestions";
        report_.name = title_;
        report_.font.points = 10;
        comments_ = sug.COMMENTS().str();
        company_ = CLIP(sug.COM_NAME().str());
        address1_ = CLIP(sug.ADDRESS1().str());
        address23_ = (CLIP(sug.ADDRESS2().str()) + ", " + CLIP(sug.ADDRESS3().str())).substr(0, 52);
        code_ = CLIP(sug.CODE().str());
        contact_ = CLIP(sug.CONTACT().str());
        telephone_ = ui::suggestionTelephone(sug.TEL_CODE().str(), sug.TEL_NUM().str());
        email_ = CLIP(sug.EMAIL().str());
        // Keys Address1 to Address3 of section maker; a missing key gives an empty line.
        for (int i = 0; i < 3; ++i)
            makerAddress_[i] = GETINI("maker", ("Address" + std::to_string(i + 1)).c_str(), "", TarvelIni);
        fax_ = GETINI("maker", "Fax", "", TarvelIni);

        // The header is 42 high, enough for the taller picture, which starts at 2 and is 37 high,
        // so it ends at 39.
        report_.header.height = 42;
        report_.header.add(ReportImage{.x = 157, .y = 2, .width = 42, .height = 37, .file = "TARVEL~2.BMP"});
        report_.header.add(ReportImage{.x = 50, .y = 10, .width = 60, .height = 17, .file = "TRV.BMP"});

        ReportFont bold = report_.font;
        bold.bold = true;
        ReportBand& posting = report_.detail(PostingBand, 44);
        posting.add(ReportText{.x = 29, .y = 2, .text = "Please post to :", .font = bold});
        posting.add(ReportText{.x = 38, .y = 8, .text = "TARVEL Suggestions"});
        // The three address lines sit 5 apart, at y 13, 18 and 23.
        for (int i = 0; i < 3; ++i)
            posting.add(ReportField{.x = 38, .y = 13.0 + 5 * i, .picture = "@s40", .value = bindValue(makerAddress_[i])});
        posting.add(ReportText{.x = 27, .y = 32, .text = "Or fax it to:", .font = bold});
        posting.add(ReportField{.x = 49, .y = 32, .picture = "@s30", .value = bindValue(fax_)});
        // The date is right-aligned in a 50-wide field, so it ends at x 196.
        posting.add(ReportField{.x = 146, .y = 2, .width = 50, .picture = "@D4B", .value = bindValue(printDate_),
                                .align = Align::Right});

        ReportBand& suggestion = report_.detail(SuggestionBand, 78);
        suggestion.add(ReportText{.x = 29, .y = 2, .text = "Suggestions :", .font = bold});
        suggestion.add(ReportBox{.x = 52, .y = 2, .width = 106, .height = 71});
        // The memo sits one unit inside the box on every side (53 to 157 against 52 to 158), and
        // it does not grow the 78-high band.
        suggestion.add(ReportMemo{.x = 53, .y = 3, .width = 104, .height = 69, .value = bindValue(comments_),
                                  .grows = false});

        ReportBand& sender = report_.detail(SenderBand, 52);
        sender.add(ReportText{.x = 29, .y = 2, .text = "From :", .font = bold});
        // Pointers let one loop bind each member itself; the lines go at y 2, 7, 12 and 17.
        std::string* lines[] = {&company_, &address1_, &address23_, &code_};
        for (int i = 0; i < 4; ++i)
            sender.add(ReportField{.x = 38, .y = 2.0 + 5 * i, .picture = "@s52", .value = bindValue(*lines[i])});
        const struct {
            const char* label;
            std::string* value;
        } rows[] = {{"Contact :", &contact_}, {"Telephone :", &telephone_}, {"email :", &email_}};
        // Labels and values are 6 apart, at y 26, 32 and 38, below the four sender lines.
        for (int i = 0; i < 3; ++i) {
            sender.add(ReportText{.x = 38, .y = 26.0 + 6 * i, .text = rows[i].label});
            sender.add(ReportField{.x = 61, .y = 26.0 + 6 * i, .picture = "@s35", .value = bindValue(*rows[i].value)});
        }
    }
    // The whole form is printed on the first call, which sets percent_ to 100. Each call returns
    // false, and a later call prints nothing because ended_ is set.
    bool step() override
    {
        if (ended_) return false;
        report_.PRINT(PostingBand);
        report_.PRINT(SuggestionBand);
        report_.PRINT(SenderBand);
        ended_ = true;
        percent_ = 100;
        return false;
    }

private:
    DayNumber printDate_;
    std::string comments_, company_, address1_, address23_, code_, contact_, telephone_, email_;
    std::string makerAddress_[3], fax_;
};

}  // namespace

// The Suggest buffer is read in the constructor, so the pass holds its values as of this call.
std::unique_ptr<ReportPass> makeSuggestionPass(DayNumber printDate)
{
    return std::make_unique<SuggestionPass>(printDate);
}

void RepSuggest()
{
    // GLO_Request is saved before the frame runs and put back after it, so the caller sees it
    // unchanged.
    const std::int32_t request = model::GLO_Request;
    const DayNumber printDate = model::Cur_Date;
    // The factory ignores the request and the setting; every pass it makes prints with the date
    // captured above.
    RunReportFrame({&model::Control, &model::Suggest}, ReportRequest{},
                   [printDate](const ReportRequest&, const ReportSetting&) { return makeSuggestionPass(printDate); });
    model::GLO_Request = request;
}

}  // namespace reports

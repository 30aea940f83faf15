/*
 * Turns what the engine reports into messages for the user. A warning notice goes to the numbered
 * warning display with its two texts. A missing schedule goes to an exclamation box that names the
 * file and the asset code. The two depreciation wrappers report only a ScheduleMissing result.
 */
#include "ui/engine_notices.h"

#include "data/warnings.h"
#include "model/asset_master.h"
#include "model/record_buffer.h"
#include "platform/windows/message_box.h"

namespace ui {

using namespace platform;

void showNotice(const engine::Notice& notice)
{
    switch (notice.kind) {
    case engine::Notice::Kind::Warning:
        data::ShowWarning(notice.warning, notice.text1, notice.text2);
        break;
    case engine::Notice::Kind::ScheduleMissing:
        // The code as stored, 13 characters with its blanks.
        MESSAGE("No matching " + notice.file + " Record for Asset (" + notice.assetCode + ")", "Warning",
                Icon::Exclamation, Button::OK);
        break;
    }
}

void showNotices(const engine::Notices& notices)
{
    for (const auto& notice : notices) showNotice(notice);
}

namespace {

void showResult(engine::CalcResult result, const char* scheduleFile)
{
    // Any other result shows nothing. The asset code is taken from model::ASS() as it stands once
    // the engine call has returned.
    if (result == engine::CalcResult::ScheduleMissing)
        showNotice(engine::Notice::ScheduleMissing(scheduleFile, model::ASS().ASSET_NUM()));
}

}  // namespace

void CalcBookDep() { showResult(engine::CalcBookDep(), "Variation"); }
void CalcTaxDep() { showResult(engine::CalcTaxDep(), "TaxVariation"); }

}  // namespace ui

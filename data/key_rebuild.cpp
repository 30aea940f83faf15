// The key rebuild pass: the three global files, then every register listed
// in Company, 25 registers per timer tick under a progress window.
#include "data/key_rebuild.h"

#include "data/failing_file_place.h"

#include "data/file_use.h"
#include "data/program_halt.h"
#include "data/register_directory.h"
#include "data/register_names.h"
#include "data/warnings.h"

#include "model/company.h"
#include "model/file_table.h"
#include "model/methods.h"
#include "model/record_buffer.h"

#include "platform/values/errors.h"
#include "platform/system/ini.h"
#include "platform/windows/message_box.h"
#include "platform/system/paths.h"
#include "platform/values/text.h"
#include "platform/values/time_slice.h"
#include "platform/files/view.h"
#include "platform/windows/window.h"

#include <algorithm>
#include <array>
#include <string>

namespace data {

const char* const KeyRebuildFailedText =
    "Rebuild of Key Files was not completed: some files could not be rebuilt.|Please Restart Tarvel";

namespace {

using namespace platform;

// The register files, in the order they are rebuilt.
constexpr std::array<const char*, 11> RegisterFiles{
    "AssetMaster", "CostCentre", "Department", "Defaults", "Errors", "Group",
    "Sales",       "Transfer",   "TaxVariation", "TaxOverides", "Variation",
};

// The name a file goes by in the messages.
std::string messageLabel(std::string_view label)
{
    // Only TaxOverides is renamed, to TaxOverwrite, in messages; every other label is shown as it
    // stands.
    return label == "TaxOverides" ? "TaxOverwrite" : std::string(label);
}

// Closes the parenthesis that a Cannot Build message opens: error code 5 gives "5) " followed by
// ERROR().
std::string errorPart() { return std::to_string(ERRORCODE()) + ") " + ERROR(); }

// One Pass lasts the whole run: home is the data directory, code names the register for
// failingFilePlace, and failures decides the closing message and exit status.
struct Pass {
    std::string home;
    std::string code;   // the register being rebuilt; blank for the global files
    int failures = 0;

    void report(const std::string& text)
    {
        ++failures;
        MESSAGE(text);
    }

    // Global files are built directly, without an exclusive open first, and their place line names
    // no register.
    void buildGlobal(KeyedFile& file, const char* label)
    {
        file.BUILD();
        if (ERRORCODE() == err::NoError) return;
        const std::string failure = std::string("Cannot Build(") + label + ") (" + errorPart();
        report(failure + failingFilePlace(file, {}));
    }

    void buildRegisterFile(const model::FileEntry& entry, const std::string& directory)
    {
        KeyedFile file(entry.declaration(), directory + "\\" + std::string(entry.diskName));
        // Exclusive, so a file open at another station fails here and is reported under default
        // instead of being rebuilt.
        file.OPEN(AccessMode::Exclusive);
        // NoError means the keys open fine and FileNotFound means there is no file, so neither
        // needs a build; only KeyFileRebuild asks for one.
        switch (ERRORCODE()) {
        case err::NoError:
        case err::FileNotFound:
            file.CLOSE();
            return;
        case err::KeyFileRebuild:
            file.BUILD();
            // A file that vanished before BUILD is not counted as a failure.
            if (ERRORCODE() != err::NoError && ERRORCODE() != err::FileNotFound) {
                const std::string failure = "Cannot Build(" + messageLabel(entry.label) + ") (" + errorPart();
                report(failure + failingFilePlace(file, code));
            }
            file.CLOSE();
            return;
        // Any other open error, such as a file in use or refused by owner passwords, is reported,
        // and the function returns without CLOSE.
        default: {
            const std::string failure =
                "Could not Open " + messageLabel(entry.label) + " :" + std::to_string(ERRORCODE()) + " " + ERROR();
            report(failure + failingFilePlace(file, code));
            return;
        }
        }
    }

    void buildRegister(const std::string& registerCode)
    {
        code = registerCode;
        // Each register starts from the data directory, so an early return below leaves the path
        // there, not in the previous register's directory.
        SETPATH(home);
        const auto directory = RegisterDirectory(home, code);
        if (!directory) {
            // A code that is not a register code names no directory of ours.
            report("Cannot set path to " + CLIP(home) + "/" + CLIP(code));
            return;
        }
        // The directory as it lies on disk, not as the program names it.
        const std::string onDisk = pathOnDisk(*directory);
        // A non-empty problem means the directory cannot be used; it is reported with the path as
        // it lies on disk.
        if (const std::string problem = registerDirectoryProblem(home, *directory); !problem.empty()) {
            report("Cannot set path to " + onDisk + ": " + problem);
            return;
        }
        SETPATH(*directory);
        if (ERRORCODE() != err::NoError) {
            report("Cannot set path to " + onDisk);
            return;
        }
        // Files are built in RegisterFiles order; a label that findFile does not know is skipped
        // without a report.
        for (const char* label : RegisterFiles)
            if (const model::FileEntry* entry = model::findFile(label)) buildRegisterFile(*entry, *directory);
    }
};

// Clamped to 100 because total is read once at the start. For example, done 3 and total 8 gives
// 37%, and a total of 0 gives 100%.
std::string percentText(long done, long total)
{
    const long percent = total > 0 ? std::min(100L, done * 100 / total) : 100;
    return std::to_string(percent) + "% Completed";
}

// Runs the progress window over the registers; false when cancelled.
bool buildRegisters(Pass& pass)
{
    KeyedFile& company = model::Company();
    const long total = company.RECORDS();
    Window w(WINDOW("Processing Records")
                 .at(0, 0, 160, 60)
                 .center()
                 .timer(1)
                 .controls({STRING("Building Keys").name("?Text").at(10, 8, 140, 10),
                            STRING("0% Completed").name("?Percent").at(10, 22, 140, 10),
                            BUTTON("Cancel").name("?Cancel").at(55, 40, 50, 14)}));
    w.OPEN();
    // QUICKSCAN stays on only while the view runs; it is switched off after the view closes.
    company.SEND("QUICKSCAN=on");
    View registers(company);
    registers.setOrder(company.KEY("COM:COY_DESC"));
    registers.OPEN();
    // A failed open is only warned about. The first NEXT then ends the loop.
    if (ERRORCODE() != err::NoError) ShowWarningNoText(36);
    registers.SET();

    const int percent = w.FEQ("?Percent");
    long done = 0;
    bool finished = false, cancelled = false;
    std::string shown = percentText(0, total);
    while (w.ACCEPT()) {
        // Cancel counts as cancelled only before the pass finishes; pressing it after "Process
        // Completed" still ends with success.
        if (w.EVENT() == Event::Accepted && w.FIELD() == w.FEQ("?Cancel")) {
            cancelled = !finished;
            w.POST(Event::CloseWindow);
            continue;
        }
        // Work is done only on timer ticks, and only until finished, so other events keep the
        // window responsive.
        if (w.EVENT() != Event::Timer || finished) continue;
        // Each tick handles registers until its time slice runs out, then returns to ACCEPT.
        for (TimeSlice slice; slice.more();) {
            registers.NEXT();
            if (ERRORCODE() != err::NoError) {
                // RecordNotAvailable is the normal end of the view. Any other error counts as one
                // failure, shows one warning and ends the pass.
                if (ERRORCODE() != err::RecordNotAvailable) {
                    ++pass.failures;
                    ShowWarningWithText(35, "Company");
                }
                finished = true;
                break;
            }
            model::CompanyRecord rec;
            model::loadRecord(company, rec);
            pass.buildRegister(rec.COMPANY().str());
            ++done;
        }
        const std::string text = finished ? "Process Completed" : percentText(done, total);
        // The text is set only when it changes, which avoids a redraw on every tick.
        if (text != shown) {
            w.setProp(percent, Prop::Text, text);
            shown = text;
        }
        // The window closes on the tick after the pass finishes, once the final text is shown.
        if (finished) w.POST(Event::CloseWindow);
    }
    registers.CLOSE();
    company.SEND("QUICKSCAN=off");
    return !cancelled;
}

}  // namespace

void RebuildKeys()
{
    Pass pass;
    pass.home = SHORTPATH(PATH());
    const auto clearRequest = [home = pass.home] { PUTINI("setup", "BuildRequired", "0", home + "\\GarDix.ini"); };
    // However the program ends from here on, the next start does not ask
    // for the pass again.
    const AtProgramEnd requestCleared(clearRequest);
    // A file of other owner passwords is one more file that does not open.
    const OwnerRefusalsReported reported;
    // The global files are built before the loop and without a counted use of Company.
    pass.buildGlobal(model::Company(), "Company");
    pass.buildGlobal(model::Depreciation(), "Depreciation");
    pass.buildGlobal(model::Tax(), "Tax");

    bool completed;
    {
        // The counted use keeps Company open through the whole loop and releases it at the closing
        // brace, before the path is reset.
        FileUse company(model::Company());
        completed = buildRegisters(pass);
    }
    // If the path cannot be restored, the program halts instead of showing the closing box.
    SETPATH(pass.home);
    if (ERRORCODE() != err::NoError) HaltProgram(std::to_string(ERRORCODE()) + " " + ERROR());

    // The ini is also written now, before the closing box waits for the user.
    clearRequest();
    // A cancel alone is enough to report failure, even when no file failed.
    const bool failed = !completed || pass.failures > 0;
    MESSAGE(failed ? KeyRebuildFailedText : "Rebuild of Key Files was succesful !|Please Restart Tarvel",
            "File Manager", Icon::None, Button::OK);
    EndProgram(failed ? FatalExitStatus : 0);
}

}  // namespace data

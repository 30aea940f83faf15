// The warning catalogue as one table. In a text, {T1} and {T2} stand for the
// caller's texts, {t1} for the first text in lower case, {E} for the error
// part and {END} for the sentence of a warning that ends the program; pieces
// are joined without anything in between.
#include "data/warning_catalogue.h"

#include "platform/values/text.h"

#include <array>

namespace data {

namespace {

using platform::CLIP;
using platform::LOWER;

// Short names keep each catalogue row compact. A button set is the bitwise OR of the message box's
// button values, so a row's buttons field is one int that holds every button the box shows.
constexpr auto Q = WarningIcon::Question;
constexpr auto X = WarningIcon::Exclamation;
constexpr int OkOnly = Button::OK;
constexpr int YesNo = Button::Yes | Button::No;
constexpr int YesNoCancel = Button::Yes | Button::No | Button::Cancel;
constexpr int OkCancel = Button::OK | Button::Cancel;
constexpr int RetryCancel = Button::Retry | Button::Cancel;

// One catalogue row. Rows sit in order, so warning n is at index n-1; buildWarning indexes by
// position and never reads number. haltText is used only where ends is not Never, and every Never
// row leaves it empty.
struct Entry {
    int number;
    const char* title;
    const char* text;
    WarningIcon icon;
    int buttons;
    int defaultButton;
    WarningEnds ends;
    const char* haltText;
};

// N is declared after Entry and used only in non-fatal rows, which keeps those rows short.
constexpr auto N = WarningEnds::Never;

// Warnings 15, 29 and 31 choose their title or text at run time (see
// buildWarning); their rows hold the first variant.
constexpr std::array<Entry, 38> catalogue{{
    {1, "Invalid File", "Error: ({E}) accessing {T1}.  {END}", X, OkOnly, Button::OK,
     WarningEnds::Always, "Invalid File!"},
    {2, "Invalid Key", "{T1} key file is invalid.  Do you want to rebuild the key?", Q, YesNo, Button::Yes,
     WarningEnds::OnNo, "Invalid Key!"},
    {3, "Key Rebuild Error", "Error: ({E}) repairing key for {T1}.  {END}", X, OkOnly,
     Button::OK, WarningEnds::Always, "Error Rebuilding Key!"},
    {4, "File Creation Error", "Error: ({E}) creating {T1}.  {END}", X, OkOnly,
     Button::OK, WarningEnds::Always, "File Creation Error!"},
    {5, "File Creation Error", "Error: ({E}) opening created file:{T1}.  {END}", X, OkOnly,
     Button::OK, WarningEnds::Always, "File Creation Error!"},
    {6, "Procedure not defined", "The Procedure {T1} has not been defined.", X, OkOnly, Button::OK, N, ""},
    {7, "", "Unable to read keyed record.  Error: {E}.  Insert Aborted", X, OkOnly, Button::OK, N, ""},
    {8, "Range Error", "The value of {T1} must be lower than {T2}.", X, OkOnly, Button::OK, N, ""},
    {9, "Range Error", "The value of {T1} must be higher than {T2}.", X, OkOnly, Button::OK, N, ""},
    {10, "Range Error", "The value of {T1} must be between {T2}.", X, OkOnly, Button::OK, N, ""},
    {11, "Field Contents Error", "The value for {T1} must be found in the {T2} file.", X, OkOnly, Button::OK, N, ""},
    {12, "Referential Integrity Update Error",
     "This record is referenced from the file {T1}.  Linking field(s) have been restricted from change and have been "
     "reset to original values.",
     X, OkOnly, Button::OK, N, ""},
    {13, "Referential Integrity Delete Error",
     "This record is referenced from the file {T1}.  This record cannot be deleted while these references exist.", X,
     OkOnly, Button::OK, N, ""},
    {14, "Record Insert Error", "An error was experienced during the update of record.  Error: {E}.", X, OkOnly,
     Button::OK, N, ""},
    {15, "Update Operation Error",
     "An error ({E}) was experienced when attempting to update a record from the file.  Probable Cause: {T1}.", X,
     OkOnly, Button::OK, N, ""},
    {16, "Record Update Error", "An error was experienced changing this record.  Do you want to try to save again?", X,
     YesNoCancel, Button::Cancel, N, ""},
    {17, "Delete Operation Error",
     "An error ({E}) was experienced when attempting to delete a record from the file {T1}.", X, OkOnly, Button::OK, N,
     ""},
    {18, "Record Update Error", "An error was experienced deleting this record.  Do you want to try to save again?", X,
     YesNoCancel, Button::Cancel, N, ""},
    {19, "Invalid Request",
     "This procedure was called to insert a record, however inserts are not allowed for this procedure.  Press OK to "
     "return to the calling procedure",
     X, OkOnly, Button::OK, N, ""},
    {20, "Invalid Request",
     "This procedure was called to change a record, however changes are not allowed for this procedure.  Press OK to "
     "return to the calling procedure",
     X, OkOnly, Button::OK, N, ""},
    {21, "Invalid Request",
     "This procedure was called to delete a record, however deletions are not allowed for this procedure.  Press OK "
     "to return to the calling procedure",
     X, OkOnly, Button::OK, N, ""},
    {22, "File Creation Not Allowed",
     "The File {T1}was not found, and creation of the file is not allowed.  {END}", X,
     OkOnly, Button::OK, WarningEnds::Always, "File Creation Error!"},
    {23, "Update Cancelled", "Are you sure you want to cancel?", Q, YesNo, Button::No, N, ""},
    {24, "Duplicate Key Error", "Adding this record creates a duplicate entry for the key:{T1}", X, OkOnly, Button::OK,
     N, ""},
    {25, "Auto Increment Error", "Attempts to automatically number this record have failed.  Error: {E}.", X,
     RetryCancel, Button::Cancel, N, ""},
    {26, "File Load Error", "{T1} File Load Error.  Error: {E}.", X, OkOnly, Button::OK, N, ""},
    {27, "Cancel Request", "Are you certain you want to stop loading {T1}?", Q, OkCancel, Button::Cancel, N, ""},
    {28, "File Load Error", "{T1} File Load Error.  The file you've requested contains no text.", X, OkOnly,
     Button::OK, N, ""},
    {29, "End of File Error",
     "The end of the viewed file was encountered.  Do you want to start again from the beginning?", Q, YesNo,
     Button::Yes, N, ""},
    {30, "File Access Error", "File ({T1}) could not be opened.  Error: {E}.", X, OkOnly, Button::OK, N, ""},
    {31, "Process PUT Error", "An error was experienced when making changes to the {T2} file.  Error: {E}", X, OkOnly,
     Button::OK, N, ""},
    {32, "Confirm Delete",
     "You've selected to delete the highlighted record.  Press OK to confirm deletion of this record.", Q, OkCancel,
     Button::Cancel, N, ""},
    {33, "Update Cancelled", "Do you want to save the changes to this record?", Q, YesNoCancel, Button::No, N, ""},
    {34, "Transaction Framing Error",
     "Error: ({E}) attempting to frame the {t1} transaction on {T2}.  {T1} transaction cancelled.", X, OkOnly,
     Button::OK, N, ""},
    {35, "Record Retrieval Error",
     "Error: ({E}) attempting to access a record from the {T1} file.  Returning to previous window.", X, OkOnly,
     Button::OK, N, ""},
    {36, "View Open Error", "Error: ({E}) attempting to open the current VIEW. Filter and Range Limits ignored.", X,
     OkOnly, Button::OK, N, ""},
    {37, "Record Added", "This record has been added to the file. Do you want to add another record?", Q, YesNo,
     Button::Yes, N, ""},
    {38, "Record Was Not Updated",
     "This record was changed by another station. Those changes will now be displayed. Use the Ditto Button or "
     "Ctrl+' to recall your changes.",
     X, OkOnly, Button::OK, N, ""},
}};

// Copies the pattern one character at a time. At each '{' it finds the next '}' and appends what
// the name between them stands for. For example, "Error: ({E}) accessing {T1}." with E "Bad (2)"
// and T1 "CUST" gives "Error: (Bad (2)) accessing CUST.".
std::string fill(std::string_view pattern, const std::string& t1, const std::string& t2, const std::string& e,
                 WarningEnding ending)
{
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{') {
            // Every pattern in the table closes each brace it opens, and the substring below
            // relies on that.
            const auto close = pattern.find('}', i);
            const auto name = pattern.substr(i + 1, close - i - 1);
            // A name that matches none of these branches adds nothing, so the whole placeholder
            // disappears from the text.
            if (name == "T1") out += t1;
            else if (name == "T2") out += t2;
            else if (name == "t1") out += LOWER(t1);
            else if (name == "E") out += e;
            else if (name == "END")
                out += ending == WarningEnding::Application ? "Press OK to end this application."
                                                            : "Press OK to give up this request.";
            // Setting i to the closing brace lets the loop's ++i resume just after it.
            i = close;
        } else {
            // There is no escape for a literal brace: any '{' always starts a placeholder.
            out += pattern[i];
        }
    }
    return out;
}

// What a record operation that failed because its user gave up the wait
// for a backup's hold says in place of the warning's text: the save (or the
// removal) was not made and may be made again. Empty for a warning that
// reports no such operation.
std::string givenUpSave(int number, const std::string& t1)
{
    // The operation is chosen from the warning number and, for 31 and 34, from the clipped first
    // text.
    enum class Operation { None, Save, Removal } op = Operation::None;
    switch (number) {
    // Warnings 14 and 15 report a save of a record, and 17 reports a removal.
    case 14: case 15: op = Operation::Save; break;
    case 17: op = Operation::Removal; break;
    // For 31, only "Put" and "Delete" are recognised. Any other text, including one that
    // buildWarning treats as a delete, gives None, so the warning keeps its own text.
    case 31: op = t1 == "Put" ? Operation::Save : t1 == "Delete" ? Operation::Removal : Operation::None; break;
    // For 34, the first text names the transaction; "Update" counts as a save and "Delete" as a
    // removal.
    case 34: op = t1 == "Update" ? Operation::Save : t1 == "Delete" ? Operation::Removal : Operation::None; break;
    default: break;
    }
    // Both sentences share this prefix, so a given-up save and a given-up removal read alike up to
    // the colon.
    const std::string held = "A backup held the files, and the wait for it was cancelled: ";
    switch (op) {
    case Operation::Save: return held + "this record was not saved.  You may save it again.";
    case Operation::Removal: return held + "this record was not deleted.  You may delete it again.";
    case Operation::None: break;
    }
    // An empty result tells buildWarning to fill the pattern as usual, with GivenUpPart as the
    // error part.
    return {};
}

// The error part of a wait for a backup that its user gave up.
constexpr const char* GivenUpPart = "the wait for a backup was cancelled";

}  // namespace

std::optional<WarningMessage> buildWarning(int number, const std::string& t1Raw, const std::string& t2Raw,
                                           const ReportedError& error, WarningEnding ending)
{
    // Both bounds come from the table's size of 38 rows. For example, 0 or 39 gives nullopt, not a
    // message.
    if (number < 1 || number > static_cast<int>(catalogue.size())) return std::nullopt;
    // This assumes row n sits at index n-1, which the table's order keeps.
    const Entry& entry = catalogue[static_cast<std::size_t>(number - 1)];
    // Clipping happens before the variant tests, so a padded "Down   " still compares equal to
    // "Down".
    const std::string t1 = CLIP(t1Raw);
    const std::string t2 = CLIP(t2Raw);

    std::string title = entry.title;
    std::string pattern = entry.text;
    switch (number) {
    case 15:
        // The RemovedByAnotherStation cause wins over any error code. Otherwise, a code of 0 or 89
        // gives the changed-by-another-station text. Any other code keeps the row's text, with {E}
        // and {T1} filled in.
        if (t1 == RemovedByAnotherStation) pattern = "This record was removed by another station.";
        else if (error.code == 0 || error.code == 89) pattern = "This record was changed by another station.";
        break;
    case 29:
        // Only exactly "Down" keeps the end-of-file text. Any other text, an empty one included,
        // gives the beginning-of-file title and text.
        if (t1 != "Down") {
            title = "Beginning of File Error";
            pattern = "The beginning of the viewed file was encountered.  Do you want to start again from the end "
                      "of the file?";
        }
        break;
    case 31:
        // Anything but exactly "Put", an empty text included, gives the DELETE title and text.
        if (t1 != "Put") {
            title = "Process DELETE Error";
            pattern = "An error was experienced when deleting a record from the {T2} file.  Error: {E}";
        }
        break;
    default: break;
    }

    WarningMessage m;
    m.number = number;
    m.title = std::move(title);
    // A given-up wait replaces the whole text when givenUpSave has a sentence for this warning, so
    // no placeholder or {END} is filled. Otherwise the pattern is filled with GivenUpPart as the
    // error part. For example, warning 26 then reads "{T1} File Load Error.  Error: the wait for a
    // backup was cancelled.".
    if (const std::string given = error.givenUp ? givenUpSave(number, t1) : std::string(); !given.empty())
        m.text = given;
    else
        m.text = fill(pattern, t1, t2, error.givenUp ? std::string(GivenUpPart) : error.part, ending);
    // Icon, buttons, default button and ending always come from the row, even for a run-time
    // variant. For example, warning 29's beginning-of-file text keeps Question, Yes/No and default
    // Yes.
    m.icon = entry.icon;
    m.buttons = entry.buttons;
    m.defaultButton = entry.defaultButton;
    m.ends = entry.ends;
    m.haltText = entry.haltText;
    return m;
}

}  // namespace data

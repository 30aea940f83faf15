// The security tables' open routine and the operator save/remove routines.
//
// ds_OpenSecurityFile:
//
//   OPEN shared --32--> "Recover=10", OPEN again
//        |--0 / 52--> done
//        |--2-------> NoFile message, end (200)
//        |--3-------> the store's directory is missing: its path and what
//        |            to do, end
//        |--47------> warning 1 (ends)
//        |--46------> warning 2 (No ends) -> BUILD --fails--> warning 3 (ends)
//        |                                      '-> OPEN again
//        '--other---> warning 30, "Disk Error" (ends)
//
// A table that the owner passwords open no page of never gets here: its
// OPEN tells it and ends (data/owner_passwords_refused.h).
#include "security/security_open.h"

#include "security/security_files.h"
#include "security/sessions.h"
#include "security/state.h"
#include "security/supervisor_change.h"
#include "security/texts.h"
#include "security/users.h"

#include "data/program_halt.h"
#include "data/saved_file_error.h"
#include "data/warnings.h"

#include "platform/files/keyed_file.h"
#include "platform/files/transaction.h"
#include "platform/system/command.h"
#include "platform/values/errors.h"
#include "platform/windows/message_box.h"

#include <unordered_map>

namespace security {

namespace {

using platform::ERRORCODE;
namespace err = platform::err;

std::unordered_map<const platform::KeyedFile*, long>& counters()
{
    static std::unordered_map<const platform::KeyedFile*, long> map;
    return map;
}

std::unordered_map<const platform::KeyedFile*, bool>& kept()
{
    static std::unordered_map<const platform::KeyedFile*, bool> map;
    return map;
}

[[noreturn]] void noFile(platform::KeyedFile& table, int exitStatus)
{
    std::string text = ds_TranslateText("Messages",
                                        "Unable to open Security Access file. | Consult your application supplier. ",
                                        "NoFile");
    std::string title = "Security";
    if (platform::COMMAND("/gardbg")) {
        text += platform::ERROR() + " " + table.NAME();
        title += " ";
    }
    platform::MESSAGE(text, title, platform::Icon::Exclamation);
    data::EndProgram(exitStatus);
}

// The store's directory does not exist (or its share is not there): a
// fault of the set-up, told with the directory and what to do, never as a
// disk error. In a host the directory is the one it passed to ds_SetPath.
[[noreturn]] void noDirectory()
{
    const std::string where = securityDirectory();
    std::string text = "The directory of the security files, " + where + ", does not exist or cannot be reached. |";
    if (data::programEnd() == data::ProgramEnd::EndsTheCall)
        text += "Check the directory this program passes to ds_SetPath (or [Gardix] path in " +
                std::string(SettingsIni) + "), create it or connect the share that holds it, then try again.";
    else
        text += "Check [tarvel] securitydir and datadir in this station's Tarvel.ini, or connect the share that "
                "holds the directory, then start the program again.";
    platform::MESSAGE(text, "Security", platform::Icon::Exclamation);
    data::EndProgram(data::FatalExitStatus);
}

}  // namespace

void resetUseCounts()
{
    counters().clear();
    kept().clear();
}

long& securityUseCount(const platform::KeyedFile& table) { return counters()[&table]; }

void ds_OpenSecurityFile(platform::KeyedFile& table)
{
    ds_EnsurePath();
    table.OPEN(platform::AccessMode::Shared);
    if (ERRORCODE() == err::FileLocked) {
        table.SEND("Recover=10");
        table.OPEN(platform::AccessMode::Shared);
    }
    switch (ERRORCODE()) {
    case err::NoError:
    case err::FileAlreadyOpen:
        return;
    case err::FileNotFound:
        noFile(table, NoFileExitStatus);
    case err::PathNotFound:
        noDirectory();
    case err::InvalidRecordDeclaration:
        data::ShowWarningWithText(1, table.pathOnDisk());
        data::EndProgram(data::FatalExitStatus);   // warning 1 ends the program itself
    case err::KeyFileRebuild:
        data::ShowWarningWithText(2, table.pathOnDisk());
        table.BUILD();
        if (ERRORCODE() != 0) {
            data::ShowWarningWithText(3, table.pathOnDisk());
            data::EndProgram(data::FatalExitStatus);
        }
        table.OPEN(platform::AccessMode::Shared);
        if (ERRORCODE() == 0 || ERRORCODE() == err::FileAlreadyOpen) return;
        break;
    default:
        break;
    }
    data::ShowWarningWithText(30, table.pathOnDisk());
    data::HaltProgram("Disk Error");
}

void ds_OpenNamesFile()
{
    ds_EnsurePath();
    platform::KeyedFile& names = ds_Names();
    long& n = securityUseCount(names);
    if (n > 0) {
        ++n;
        return;
    }
    n = 0;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        names.OPEN(platform::AccessMode::Shared);
        debugStop("Just opened ds_names (" + names.NAME() + "). Result was " + std::to_string(ERRORCODE()) + " " +
                  platform::ERROR());
        if (ERRORCODE() == 0 || ERRORCODE() == err::FileAlreadyOpen) {
            ++n;   // counted only once it is open
            return;
        }
        if (ERRORCODE() == err::FileNotFound) noFile(names, NoFileExitStatus);
        if (ERRORCODE() == err::PathNotFound) noDirectory();
        // The user has been told why once; a retry refused again ends the
        // program without telling it a second time.
        if (attempt == 2) break;
        platform::MESSAGE("File Error 2 Names :" + platform::ERROR(), "Security", platform::Icon::Exclamation);
        debugStop("Error " + std::to_string(ERRORCODE()) + " " + platform::ERROR() + " opening " + names.NAME());
    }
    // Twice refused: the access checks cannot run without it.
    data::HaltProgram("Disk Error");
}

void releaseSecurityFile(platform::KeyedFile& table)
{
    auto& map = counters();
    const auto it = map.find(&table);
    if (it == map.end() || it->second <= 0) return;
    if (--it->second == 0) table.CLOSE();
}

void keepOpen(platform::KeyedFile& table)
{
    bool& k = kept()[&table];
    if (k && table.isOpen()) return;
    if (&table == &ds_Names()) ds_OpenNamesFile();
    else {
        if (securityUseCount(table) <= 0) {
            securityUseCount(table) = 0;
            ds_OpenSecurityFile(table);
        }
        ++securityUseCount(table);
    }
    k = true;
}

SecurityUse::SecurityUse(platform::KeyedFile& table) : table_(&table)
{
    if (&table == &ds_Names()) {
        ds_OpenNamesFile();
        return;
    }
    long& n = securityUseCount(table);
    if (n <= 0) {
        n = 0;
        ds_OpenSecurityFile(table);
    }
    ++securityUseCount(table);
}

SecurityUse::~SecurityUse() { releaseSecurityFile(*table_); }

OperatorBuffersKept::OperatorBuffersKept()
    : operators_(std::make_unique<platform::FileBuffer>(ds_Operators().buffer())),
      access_(std::make_unique<platform::FileBuffer>(ds_Access().buffer()))
{
}

OperatorBuffersKept::~OperatorBuffersKept()
{
    ds_Operators().buffer() = std::move(*operators_);
    ds_Access().buffer() = std::move(*access_);
}

namespace {

// Asked inside the change's transaction, before it writes: RIResult::Refused
// when the store no longer holds the session's user as the area's
// Supervisor, RIResult::LastSupervisor when the change would leave an area
// without a user who may log in as its Supervisor (the rule of
// ds_ChangeUser and ds_DeleteUser); each rolled back first, then told. 0:
// the change goes on.
int refusal(SupervisorChange& change, const std::function<bool()>& keepsAWayIn)
{
    const char* message = !change.allowed() ? "AccessRestricted" : !keepsAWayIn() ? "KeepLastSupervisor" : nullptr;
    if (!message) return 0;
    change.rollback();
    ds_GarDixMessage(message);
    return change.allowed() ? RIResult::LastSupervisor : RIResult::Refused;
}

}  // namespace

int RIUpdateOperators(long app, bool showLongConflict, long levelAfter, const std::function<bool()>& alsoWrite)
{
    platform::KeyedFile& ope = ds_Operators();
    SupervisorChange change(app);
    if (!change.started()) {
        data::SaveFileError();
        data::ShowWarning(34, "Update", "ds_operators");
        return RIResult::Failed;
    }
    const long number = OperatorRecord::View(ope.record(), ope.buffer().memos).NUMBER();
    if (const int refused = refusal(change, [&] { return keepsAWayIn(number, app, levelAfter); })) return refused;
    const std::string position = ope.POSITION(ope.KEY("OPE:LOGINKEY"));
    if (ope.record() != ope.buffer().readCopy) ope.PUT();
    else platform::clearError();
    if (ERRORCODE() == 0 && alsoWrite && !alsoWrite()) {
        data::SaveFileError();
        data::ShowWarningWithText(15, "ds_operators");
        return RIResult::Failed;
    }
    if (ERRORCODE() != 0) {
        const bool changed = ERRORCODE() == err::RecordChanged;
        data::SaveFileError();   // rolls the transaction back
        if (!changed) {
            data::ShowWarningWithText(15, "ds_operators");
            return RIResult::Failed;
        }
        if (showLongConflict) data::ShowWarningNoText(38);
        else data::ShowWarningWithText(15, "Record Changed by Another Station");
        ope.WATCH();
        ope.GET(ope.KEY("OPE:LOGINKEY"), position);
        return RIResult::Changed;
    }
    change.commit();
    if (ERRORCODE() != 0) {
        data::SaveFileError();
        data::ShowWarningWithText(15, "ds_operators");
        return RIResult::Failed;
    }
    return RIResult::Saved;
}

bool removeAccessRecords(long number)
{
    platform::KeyedFile& acc = ds_Access();
    AccessRecord::View a(acc.record(), acc.buffer().memos);
    std::vector<std::string> positions;
    acc.SET();
    for (acc.NEXT(); ERRORCODE() == 0; acc.NEXT())
        if (a.OPERATOR() == number) positions.push_back(acc.POSITION());
    if (ERRORCODE() != err::RecordNotAvailable) return false;
    for (const std::string& p : positions) {
        acc.GET(p);
        if (ERRORCODE() != 0) return false;
        acc.DELETE();
        if (ERRORCODE() != 0) return false;
    }
    return true;
}

int RIRemoveOperators(long app)
{
    platform::KeyedFile& ope = ds_Operators();
    const std::string position = ope.POSITION(ope.KEY("OPE:LOGINKEY"));
    SupervisorChange change(app);
    if (!change.started()) {
        data::SaveFileError();
        data::ShowWarning(34, "Delete", "ds_operators");
        return RIResult::Failed;
    }
    if (const int refused = refusal(change, [] { return true; })) return refused;
    ope.GET(ope.KEY("OPE:LOGINKEY"), position);
    const long number = OperatorRecord::View(ope.record(), ope.buffer().memos).NUMBER();
    if (ERRORCODE() == 0) {
        if (const int refused = refusal(change, [&] { return keepsAWayInWithout(number); })) return refused;
        ope.DELETE();
    }
    if (ERRORCODE() != 0 || !removeAccessRecords(number)) {
        data::SaveFileError();
        data::ShowWarningWithText(17, "ds_operators");
        return RIResult::Failed;
    }
    change.commit();
    if (ERRORCODE() != 0) {
        data::SaveFileError();
        data::ShowWarningWithText(17, "ds_operators");
        return RIResult::Failed;
    }
    return RIResult::Saved;
}

int ds_FileWarning(int number, const std::string& text1, const std::string& text2)
{
    return data::ShowWarning(number, text1, text2);
}

int ds_ShowFileWarning(int number, const std::string& fileName) { return data::ShowWarning(number, fileName, ""); }

}  // namespace security

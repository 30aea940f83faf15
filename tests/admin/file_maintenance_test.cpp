// The file managers without their windows: tagging, Info and Create, Build
// with progress and Cancel, a file another process holds, Fix, Freshen's
// question and the crash-marker offer.
#include "tests/upgrade/upgrade_test_support.h"

#include "admin/file_maintenance.h"
#include "upgrade/upgrade.h"
#include "data/crash_marker.h"
#include "data/program_halt.h"
#include "platform/system/ini.h"
#include "platform/values/errors.h"

#include "tests/support/child_process.h"
#include "platform/files/file_users.h"

#include <filesystem>
#include <memory>

#include <map>

using namespace platform;
using namespace admin;
using namespace upgradetest;

namespace {

// A file of three keys, so that a build reports three steps.
FileDeclaration threeKeys(const char* label, const char* prefix)
{
    FileDeclaration d = plainDeclaration(label, prefix);
    const std::string p = prefix;
    d.key(p + ":SECOND", {p + ":NAME"}, KeyFlag::Dup);
    d.key(p + ":THIRD", {"-" + p + ":NAME"}, KeyFlag::Dup);
    return d;
}

struct Files {
    TempDir dir;
    WindowsDirectory windir{dir.path()};
    std::map<std::string, std::unique_ptr<KeyedFile>> byLabel;

    Files()
    {
        for (const char* label : {"Company", "Tax", "Labels", "AssetMaster"}) {
            auto f = std::make_unique<KeyedFile>(threeKeys(label, label), dir.path() + "/" + label + ".dat");
            byLabel[label] = std::move(f);
        }
        KeyedFile& company = *byLabel["Company"];
        company.CREATE();
        company.OPEN(AccessMode::Shared);
        for (const char* n : {"a", "b", "c"}) {
            company.CLEAR();
            company.record().replace(0, 1, n);
            company.ADD();
        }
        company.CLOSE();
        byLabel["Tax"]->CREATE();
    }
    FileMaintenance manager(FileManagerKind kind = FileManagerKind::NoRegister)
    {
        return FileMaintenance(kind, [this](std::string_view label) -> KeyedFile* {
            auto it = byLabel.find(std::string(label));
            return it == byLabel.end() ? nullptr : it->second.get();
        });
    }
    static ListRow& row(FileMaintenance& m, std::string_view label)
    {
        for (ListRow& r : m.ListQueue)
            if (r.FILENAME == label) return r;
        throw std::runtime_error("no row");
    }
};

TEST(FileMaintenance, TheListsAndTheirTags)
{
    Files files;
    FileMaintenance m = files.manager();
    std::vector<std::string> labels;
    for (const ListRow& r : m.ListQueue) labels.push_back(r.FILEDESC);
    EXPECT_EQ(labels, (std::vector<std::string>{"Company", "Depreciation", "Labels", "Suggest", "Tax", "TaxOverides"}));
    FileMaintenance runTime = files.manager(FileManagerKind::RunTime);
    EXPECT_EQ(runTime.ListQueue.size(), 19u);
    EXPECT_EQ(Files::row(runTime, "AssetMaster").OWNER, "1");
    EXPECT_EQ(runTime.fileOf("Metafiles"), nullptr);

    m.ListQueue[0].TAG = "1";   // marked in the list
    m.takeMarks();
    EXPECT_EQ(m.ListQueue[0].TAGICON, 1);
    EXPECT_EQ(m.ListQueue[1].TAGICON, 0);
    m.tagAll();
    EXPECT_TRUE(std::all_of(m.ListQueue.begin(), m.ListQueue.end(), [](const ListRow& r) { return r.TAGICON == 1; }));
    m.untagAll();
    EXPECT_TRUE(std::all_of(m.ListQueue.begin(), m.ListQueue.end(), [](const ListRow& r) { return r.TAG.empty(); }));
}

TEST(FileMaintenance, InfoAndCreateOnTaggedRowsOrTheHighlightedOne)
{
    Files files;
    FileMaintenance m = files.manager(FileManagerKind::NoRegister);
    m.runAction("Info", 0);   // nothing tagged: the highlighted row, Company
    EXPECT_EQ(Files::row(m, "Company").FILERECORDS, "3");
    EXPECT_EQ(Files::row(m, "Tax").FILERECORDS, "?");

    m.tagAll();
    m.runAction("Info", 0);
    EXPECT_EQ(Files::row(m, "Tax").FILERECORDS, "0");
    EXPECT_EQ(Files::row(m, "Labels").FILERECORDS, "?");
    EXPECT_EQ(Files::row(m, "Labels").DISKNAME, "Error 2 : File Not Found");
    EXPECT_EQ(Files::row(m, "Suggest").FILERECORDS, "?");   // no file behind it here
    m.runAction("Create", 0);
    EXPECT_EQ(Files::row(m, "Labels").FILERECORDS, "0");
    EXPECT_EQ(Files::row(m, "Labels").DISKNAME, files.byLabel["Labels"]->pathOnDisk());
}

TEST(FileMaintenance, BuildReportsEachKeyAndCancelAbandonsTheBuildInHand)
{
    Files files;
    FileMaintenance m = files.manager();
    m.tagAll();
    std::vector<long> seen;
    m.runAction("Build", 0, [&](const ProgressReport& r) {
        if (r.currentFile == "Company") seen.push_back(r.progress);
        return false;
    });
    EXPECT_EQ(seen, (std::vector<long>{0, 33, 66, 100}));
    EXPECT_EQ(Files::row(m, "Company").FILERECORDS, "3");
    EXPECT_EQ(Files::row(m, "Labels").FILERECORDS, "?");   // missing: skipped silently

    FileMaintenance cancelled = files.manager();
    cancelled.tagAll();
    std::vector<std::string> worked;
    cancelled.runAction("Build", 0, [&](const ProgressReport& r) {
        worked.push_back(r.currentFile + " " + r.actionText);
        return r.currentFile == "Company" && r.progress > 0;   // Cancel after Company's first key
    });
    EXPECT_EQ(Files::row(cancelled, "Company").DISKNAME, "BUILD Cancelled");
    EXPECT_EQ(Files::row(cancelled, "Tax").DISKNAME, files.byLabel["Tax"]->pathOnDisk());   // the run went on
    EXPECT_EQ(Files::row(cancelled, "Tax").FILERECORDS, "0");
    EXPECT_EQ(std::count(worked.begin(), worked.end(), "Company Key :Company:NAME_KE"), 1) << "one key (cut to 20), then Cancel";
    EXPECT_EQ(std::count(worked.begin(), worked.end(), "Company Key :Company:SECOND"), 0);
    EXPECT_EQ(std::count(worked.begin(), worked.end(), "Tax Key :Tax:THIRD"), 1);
    KeyedFile& company = *files.byLabel["Company"];
    company.OPEN(AccessMode::Shared);
    EXPECT_FALSE(company.isOpen() && ERRORCODE() != 0) << ERROR();
    company.CLOSE();
}

// Another process holding the file `name` of `label` open until it is told
// anything; it says 'o' once it holds it.
std::unique_ptr<testsupport::Child> holding(const char* label, const std::string& name)
{
    return std::make_unique<testsupport::Child>([label, name](testsupport::Child& self) {
        KeyedFile f(threeKeys(label, label), name);
        f.OPEN(AccessMode::Shared);
        self.send(ERRORCODE() == 0 ? 'o' : 'x');
        self.receive();
        return 0;
    });
}

TEST(FileMaintenance, AFileAnotherProcessHoldsIsReportedAndTheRunGoesOn)
{
    Files files;
    const auto holder = holding("Company", files.byLabel["Company"]->NAME());
    ASSERT_EQ(holder->receive(), 'o');
    // Each action that needs the file to itself tells the open's error,
    // Release too (the option it sends after the failed open leaves that
    // error as it was).
    for (const char* action : {"Build", "Pack", "Release"}) {
        SCOPED_TRACE(action);
        FileMaintenance m = files.manager();
        m.tagAll();
        BoxRunner boxes;
        const auto texts = boxes.run([&] { m.runAction(action, 0); });
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_NE(texts[0].find("This option requires exclusive file access."), std::string::npos);
        // The file as it lies on disk (a file of the data directory: no register).
        const std::string ending = "An error occured trying to open the file : Error " + errorText(err::FileLocked) +
                                   "|File: " + files.byLabel["Company"]->pathOnDisk();
        EXPECT_EQ(texts[0].substr(texts[0].size() - std::min(texts[0].size(), ending.size())), ending) << texts[0];
        EXPECT_EQ(Files::row(m, "Tax").FILERECORDS, "0");   // the next file was worked on
    }
    holder->send('q');
    holder->wait();
}

// A register's file another station holds: the refusal also names who has
// that register open, as the running copies' entries tell it (the hook the
// security layer installs; here one that knows a clerk with it open).
std::string heldRegister;

TEST(FileMaintenance, ARegistersFileInUseIsRefusedNamingWhoHasTheRegisterOpen)
{
    Files files;
    KeyedFile& assets = *files.byLabel["AssetMaster"];
    assets.CREATE();
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    heldRegister = std::filesystem::path(files.dir.path()).filename().string();
    platform::setRegisterUsersHook([](const std::string& code) {
        return code == heldRegister ? std::vector<std::string>{"First Clerk at station PC7"} : std::vector<std::string>{};
    });
    const auto holder = holding("AssetMaster", assets.NAME());
    ASSERT_EQ(holder->receive(), 'o');
    FileMaintenance m = files.manager(FileManagerKind::Register);
    m.tagAll();
    BoxRunner boxes;
    const auto texts = boxes.run([&] { m.runAction("Pack", 0); });
    platform::setRegisterUsersHook(nullptr);
    ASSERT_EQ(texts.size(), 1u) << "only the held file is refused";
    EXPECT_NE(texts[0].find("Error " + errorText(err::FileLocked) +
                            "|AssetMaster is in use by First Clerk at station PC7.|File: " + assets.pathOnDisk()),
              std::string::npos)
        << texts[0];
    holder->send('q');
    holder->wait();
}

TEST(FileMaintenance, FixStartsNothingAndFreshenAsksFirst)
{
    Files files;
    FileMaintenance m = files.manager(FileManagerKind::RunTime);
    FileMaintenance plain = files.manager();
    KeyedFile qln(stubDeclaration("Qln")), tps(stubDeclaration("Tps"));
    upgrade::ds_AddDriver(qln, "Qln");
    upgrade::ds_AddDriver(tps, "Tps");
    {
        BoxRunner boxes;
        EXPECT_EQ(boxes.run([&] { m.runAction("Fix", 0); }),
                  std::vector<std::string>{"Can't fix encrypted file : AssetMaster"});
        EXPECT_EQ(boxes.run([&] { plain.runAction("Fix", 0); }), std::vector<std::string>{"Not a TPS file."});
    }

    // Freshen: the question says what can be lost; No changes nothing.
    const auto before = files.dir.snapshot();
    HeadlessDisplay display;
    Runtime runtime(display);
    Driver user(runtime, display);
    runtime.START([&] { plain.runAction("Freshen", 0); });
    user.run();
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_NE(user.message().text.find("unique key"), std::string::npos);
    EXPECT_EQ(user.message().defaultButton, Button::No);
    user.answer(Button::No);
    user.run();
    EXPECT_FALSE(user.messageWaiting());
    EXPECT_EQ(files.dir.snapshot(), before);
    EXPECT_EQ(Files::row(plain, "Company").FILERECORDS, "3");
}

TEST(FileMaintenance, TheCrashMarkerOfferBuildsTheFileItNames)
{
    Files files;
    FileMaintenance m = files.manager(FileManagerKind::RunTime);
    EXPECT_TRUE(m.offerBadFileFix());   // no marker: the window opens

    KeyedFile& company = *files.byLabel["Company"];
    // The program's name for it, with a backslash: the box names it as it
    // lies on disk.
    std::string marker = company.NAME();
    marker[marker.rfind('/')] = '\\';
    PUTINI(data::crashMarkerSection(), "BadFile", marker);
    HeadlessDisplay display;
    Runtime runtime(display);
    Driver user(runtime, display);
    struct Ended {};
    data::setProgramEndHandler([](int) { throw Ended{}; });
    bool ended = false, opens = true;
    runtime.START([&] {
        try {
            opens = m.offerBadFileFix();
        } catch (const Ended&) {
            ended = true;
        }
    });
    user.run();
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_NE(user.message().text.find("open the file " + company.NAME() + ". "), std::string::npos)
        << user.message().text;
    EXPECT_EQ(user.message().text.find('\\'), std::string::npos) << user.message().text;
    user.answer(Button::Yes);
    user.run();
    ASSERT_TRUE(user.messageWaiting());   // the program closes
    user.answer(Button::OK);
    user.run();
    data::setProgramEndHandler(nullptr);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(opens);
    EXPECT_EQ(Files::row(m, "Company").FILERECORDS, "3");   // built
    EXPECT_EQ(GETINI(data::crashMarkerSection(), "BadFile"), "");

    // No leaves the marker and the window does not open.
    PUTINI(data::crashMarkerSection(), "BadFile", company.NAME());
    runtime.START([&] { opens = m.offerBadFileFix(); });
    user.run();
    user.answer(Button::No);
    user.run();
    EXPECT_FALSE(opens);
    EXPECT_EQ(GETINI(data::crashMarkerSection(), "BadFile"), company.NAME());
}

}  // namespace

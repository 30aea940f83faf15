// A tip file of the old format is converted when a tip window first opens
// it: every tip keeps its keys, text and settings; a file that cannot be
// converted is left byte for byte as it was, and the user is told why.
#include "ui/tip_file.h"

#include "platform/values/dates.h"
#include "platform/values/errors.h"
#include "platform/windows/headless_driver.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace platform;

namespace {

// Each test gets its own scratch directory and a headless display. A runtime runs logical threads
// on that display, and a driver plays the user.
struct TipUpgradeTest : ::testing::Test {
    testsupport::ScratchDir dir{"tarvel-tipupgrade"};
    std::string name = dir.file("TARVEL.oxt");
    HeadlessDisplay display;
    Runtime runtime{display};
    Driver user{runtime, display};

    // An old-format tip file holding these tips (keys, text, settings).
    void makeOld(const std::vector<std::pair<ui::TipKeys, std::pair<std::string, std::string>>>& tips)
    {
        // The file is built in the old layout, opened exclusively and filled one record at a time.
        KeyedFile old(ui::oldTipDeclaration(), name);
        old.CREATE();
        old.OPEN(AccessMode::Exclusive);
        ASSERT_EQ(ERRORCODE(), 0);
        // The view's fields refer to the file's record buffer and memos, so the assignments below
        // are what ADD writes.
        auto v = ui::OldTipRecord::View(old.buffer().record, old.buffer().memos);
        for (const auto& [k, body] : tips) {
            // CLEAR before each record stops fields of the previous tip from carrying over.
            old.CLEAR();
            v.PROCEDURENAME() = k.procedure;
            v.CONTROLNAME() = k.control;
            v.CONTROLTYPE() = k.type;
            v.HELPTIP() = body.first;
            v.SETTINGS() = body.second;
            old.ADD();
            ASSERT_EQ(ERRORCODE(), 0);
        }
        // The file is closed so that the conversion can open it.
        old.CLOSE();
    }
    // Opens the tip file as a tip window does, on a logical thread, and
    // runs `check` while it is open; true when it opened.
    bool openAsTipWindow(KeyedFile& file, const std::function<void()>& check = {})
    {
        // START queues the body on a logical thread, and user.run drives it to completion. The
        // check runs while the TipFileUse is in scope.
        bool opened = false;
        runtime.START([&] {
            const ui::TipFileUse use(file);
            opened = use.open();
            if (opened && check) check();
        });
        user.run();
        return opened;
    }
};

TEST_F(TipUpgradeTest, OldTipsComeAcrossWhole)
{
    const std::string settings = "[BOK]CALL;EXEnotes.txt\xAB[S  1]FONT;Arial,10,255,700\xAB";
    makeOld({{{"UpdateAsset", "?ASS:ASSETNO", "ENTRY"}, {"The asset's number.|<BOK> runs it", settings}},
             {{"", "", "BUTTON"}, {"Any button.", ""}}});
    KeyedFile file(ui::tipDeclaration(), name);
    ASSERT_TRUE(openAsTipWindow(file, [&] {
        // Both old records arrive in the new file with keys, text and settings unchanged. The new
        // fields get the default width, today's date and zeros.
        EXPECT_EQ(file.RECORDS(), 2);
        const ui::Tip tip = ui::findTip(file, {"UpdateAsset", "?ASS:ASSETNO", "ENTRY"});
        ASSERT_TRUE(tip.found);
        EXPECT_EQ(tip.text, "The asset's number.|<BOK> runs it");
        EXPECT_EQ(tip.settings, settings) << "settings byte for byte";
        EXPECT_EQ(tip.width, ui::TipDefaultWidth);
        auto v = ui::TipRecord::View(file.buffer().record, file.buffer().memos);
        EXPECT_EQ(v.LASTEDITDATE(), static_cast<long>(TODAY()));
        EXPECT_EQ(v.READONLY() + v.ARCHIVE() + v.TIPSTYLE(), 0);
        // The type-only tip converted with blank procedure and control still serves any BUTTON.
        EXPECT_TRUE(ui::findTip(file, {"Other", "?Go", "BUTTON"}).found) << "the type tip keeps its blank names";
    }));
    EXPECT_FALSE(user.messageWaiting());
    // Once the TipFileUse goes out of scope, the file is no longer open.
    EXPECT_FALSE(file.isOpen()) << "closed by its last user";

    // The old file stays beside it as it was; nothing temporary is left.
    KeyedFile kept(ui::oldTipDeclaration(), dir.file("oxTemp$).)$("));
    kept.OPEN(AccessMode::ReadOnly | AccessMode::DenyNone);
    EXPECT_EQ(ERRORCODE(), 0);
    EXPECT_EQ(kept.RECORDS(), 2);
    kept.CLOSE();
    // No file name containing .upgrading may remain after a successful conversion.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().string().find(".upgrading"), std::string::npos) << entry.path();

    // Opened again, it is simply the new file.
    ASSERT_TRUE(openAsTipWindow(file, [&] { EXPECT_EQ(file.RECORDS(), 2); }));
    EXPECT_FALSE(user.messageWaiting());
}

TEST_F(TipUpgradeTest, TwoTipWindowsAtOnceShareOneConversion)
{
    // Two logical threads open the same file while it is still in the old format.
    makeOld({{{"P", "?A", "ENTRY"}, {"first", ""}}, {{"P", "?B", "ENTRY"}, {"second", ""}}});
    KeyedFile file(ui::tipDeclaration(), name);
    int opened = 0;
    for (int i = 0; i < 2; ++i)
        runtime.START([&] {
            const ui::TipFileUse use(file);
            if (!use.open()) return;
            ++opened;
            // Each thread waits until both have opened, so the two uses overlap while the file is
            // open.
            Runtime::current()->waitUntil([&] { return opened == 2; });
            EXPECT_EQ(file.RECORDS(), 2);
        });
    user.run();
    EXPECT_EQ(opened, 2);
    // Any message the user got is reported with its text before the plain check fails.
    if (user.messageWaiting()) ADD_FAILURE() << user.message().text;
    EXPECT_FALSE(user.messageWaiting());
    EXPECT_FALSE(file.isOpen());
}

TEST_F(TipUpgradeTest, AFileThatCannotBeConvertedIsLeftAsItWas)
{
    // Each case builds a file that cannot be converted and gives part of the message expected for
    // it.
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* says;
    } cases[] = {
        {"in use by another station",
         [&] { makeOld({{{"P", "?C", "ENTRY"}, {"text", ""}}}); },
         "because someone else is using it."},
        {"a file of another kind",
         [&] {
             // The old layout with one extra memo field gives a file of another kind.
             FileDeclaration other = ui::oldTipDeclaration();
             other.memo("OXG:EXTRA", 10);
             KeyedFile f(other, name);
             f.CREATE();
         },
         "Unable to access Tip file : "},
        {"damaged bytes", [&] { testsupport::writeBytes(name, std::string(4096, '\x5A')); }, "Unable to access Tip file : "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no file. std::filesystem::remove returns false without throwing
        // when the file is missing.
        std::filesystem::remove(name);
        c.make();
        KeyedFile holder(ui::oldTipDeclaration(), name);
        // Only the first case holds the old file open, read-only and deny-none, from another
        // handle.
        if (std::string(c.name) == "in use by another station") holder.OPEN(AccessMode::ReadOnly | AccessMode::DenyNone);
        // The bytes are taken before the open attempt so that any change to the file would show.
        const std::string before = testsupport::readBytes(name);
        KeyedFile file(ui::tipDeclaration(), name);
        // The open must fail, leave exactly one message, restore the bytes and leave no .upgrading
        // file.
        runtime.START([&] { EXPECT_FALSE(ui::TipFileUse(file).open()); });
        user.run();
        ASSERT_TRUE(user.messageWaiting());
        EXPECT_NE(user.message().text.find(c.says), std::string::npos) << user.message().text;
        user.answer(Button::OK);
        EXPECT_FALSE(user.messageWaiting()) << "one message";
        holder.CLOSE();
        EXPECT_EQ(testsupport::readBytes(name), before);
        EXPECT_FALSE(std::filesystem::exists(name + ".upgrading"));
    }
}

}  // namespace

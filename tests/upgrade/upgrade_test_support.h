// Helpers shared by the upgrade tests: a scratch directory that is also the
// Windows directory (so WIN.INI messages are the test's own), small data
// file declarations, and a run of library code on the headless runtime that
// answers every stop box with Ignore and collects their texts.
#pragma once

#include "platform/files/file_declaration.h"
#include "platform/windows/headless_driver.h"
#include "platform/files/keyed_file.h"
#include "platform/windows/message_box.h"
#include "upgrade/upgrade_library.h"

#include "tests/support/field_row.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/started_bodies.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <source_location>
#include <string>
#include <vector>

namespace upgradetest {

using namespace platform;

// A scratch directory named for the upgrade tests.
class TempDir : public testsupport::ScratchDir {
public:
    TempDir() : ScratchDir("tarvel-upgrade") {}

    // Every regular file below the directory with its bytes.
    std::map<std::string, std::string> snapshot() const
    {
        std::map<std::string, std::string> out;
        for (const auto& e : std::filesystem::recursive_directory_iterator(path()))
            if (e.is_regular_file()) {
                std::ifstream in(e.path(), std::ios::binary);
                out[e.path().string()] = std::string(std::istreambuf_iterator<char>(in), {});
            }
        return out;
    }
};

using testsupport::row;

// A data file of prefix CC: a group with two codes, a name, a decimal, an
// array, a memo; two keys. `extra` adds one more field (a changed layout).
inline FileDeclaration costCentreDeclaration(bool extra = false)
{
    FileDeclaration d("CostCentre", "COS");
    d.create().reclaim().thread().oem();
    FieldInfo rates = row("COS:RATES", FieldType::Decimal, 4, 44, 2);
    rates.dims[0] = 3;
    std::vector<FieldInfo> rows{row("COS:CODES", FieldType::Group, 8, 0, 0, 2), row("COS:CC_CODE", FieldType::String, 5, 0),
                                row("COS:CC_SUB", FieldType::String, 3, 5), row("COS:CC_NAME", FieldType::String, 30, 8),
                                row("COS:BUDGET", FieldType::Decimal, 6, 38, 2), rates};
    if (extra) rows.push_back(row("COS:ADDED", FieldType::Long, 4, 56));
    rows.push_back(row("COS:NOTES", FieldType::Memo, 500, 0));
    d.fields(rows);
    d.picture("COS:BUDGET", "@n-14.2");
    d.key("COS:CC_KEY", {"COS:CODES"}, KeyFlag::Nocase);
    d.key("COS:CC_NAME_KEY", {"COS:CC_NAME", "-COS:BUDGET"}, KeyFlag::Nocase | KeyFlag::Dup | KeyFlag::Opt);
    return d;
}

// A plain data file: one text field and one key.
inline FileDeclaration plainDeclaration(const char* label, const char* prefix, std::uint32_t size = 20)
{
    FileDeclaration d(label, prefix);
    const std::string p = prefix;
    const std::string field = p + ":NAME";
    FieldInfo f = row("", FieldType::String, size, 0);
    f.name = field;
    d.create().thread();
    d.fields({f});
    d.key(p + ":NAME_KEY", {field}, KeyFlag::Nocase);
    return d;
}

// A stub file of a driver: one one-byte field, never opened.
inline FileDeclaration stubDeclaration(const char* driver)
{
    FileDeclaration d("Stub", "STB");
    d.driver(driver);
    d.fields({row("STB:X", FieldType::Byte, 1, 0)});
    return d;
}

// Runs `work` on a logical thread of a headless runtime; every stop box is
// answered with Ignore (OK where it has no Ignore) and its text kept. Work still waiting afterwards
// (for anything but a box) fails the test: its later code never ran.
class BoxRunner {
public:
    BoxRunner() { setHaltHandler([](int) { throw std::runtime_error("the program was ended"); }); }
    ~BoxRunner() { setHaltHandler([](int) {}); }

    std::vector<std::string> run(const std::function<void()>& work,
                                 std::source_location where = std::source_location::current())
    {
        std::vector<std::string> texts;
        runtime_.START(bodies_.track(work, testsupport::BodyEnd::Finishes, where));
        user_.run();
        while (user_.messageWaiting()) {
            texts.push_back(user_.message().text);
            user_.answer(user_.message().buttons & Button::Ignore ? Button::Ignore : Button::OK);
        }
        bodies_.expectAllFinished();
        return texts;
    }

private:
    HeadlessDisplay display_;
    Runtime runtime_{display_};
    Driver user_{runtime_, display_};
    testsupport::StartedBodies bodies_;
};

// A library with the two drivers registered, as start-up leaves it.
struct LibraryWithDrivers {
    KeyedFile qlnStub{stubDeclaration("Qln")};
    KeyedFile tpsStub{stubDeclaration("Tps")};
    upgrade::UpgradeLibrary library;
    LibraryWithDrivers()
    {
        library.AddDriver(qlnStub, "Qln");
        library.AddDriver(tpsStub, "Tps");
    }
};

// Makes the scratch directory the Windows directory for the test's life.
using testsupport::WindowsDirectory;

}  // namespace upgradetest

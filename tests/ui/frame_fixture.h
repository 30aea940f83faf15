// A register's code tables and assets in a scratch directory, on a headless
// runtime with a driver acting as the user: for the frames' tests.
#pragma once

#include "data/data_file_open.h"
#include "data/file_use.h"
#include "model/asset_master.h"
#include "model/code_tables.h"
#include "model/control.h"
#include "model/globals.h"
#include "model/record_buffer.h"
#include "platform/files/keyed_file.h"
#include "platform/values/errors.h"
#include "platform/windows/headless_driver.h"
#include "platform/windows/message_box.h"
#include "tests/support/scratch_dir.h"
#include "ui/access.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ui_test {

using namespace platform;

// Every test gets its own scratch directory and display. SetUp points the files at the directory
// and TearDown undoes that, along with the access hooks.
struct FrameFixture : ::testing::Test {
    testsupport::ScratchDir dir{"tarvel-ui"};
    HeadlessDisplay display;
    Runtime runtime{display};
    Driver user{runtime, display};

    void SetUp() override
    {
        // A do-nothing upgrade function is set here and cleared in TearDown.
        data::setUpgradeFileFunction([](KeyedFile&) {});
        // Pointing is done first, off the runtime, because a file is renamed only after it has
        // been closed.
        for (KeyedFile* f : files()) point(*f);
        // Each file is taken through FileUse and released once, on a logical thread, before any
        // test body runs.
        onThread([this] {
            for (KeyedFile* f : files()) {
                data::FileUse use(*f);
            }
        });
    }

    void TearDown() override
    {
        // Clears hooks a test may have set, so the next test starts without them.
        ui::setAccessCheck(nullptr);
        ui::setAccessMessage(nullptr);
        onThread([this] {
            for (KeyedFile* f : files())
                if (f->isOpen()) f->CLOSE();
        });
        // The open counts go back to zero after the closes, matching what point sets for the next
        // test.
        for (KeyedFile* f : files()) data::FileOpenCount(*f) = 0;
        data::setUpgradeFileFunction(nullptr);
    }

    static std::vector<KeyedFile*> files()
    {
        return {&model::CostCentre(), &model::AssetMaster(), &model::Sales(), &model::TaxOverides(),
                &model::Transfer(), &model::Password(), &model::Control()};
    }

    void point(KeyedFile& file)
    {
        if (file.isOpen()) file.CLOSE();
        data::FileOpenCount(file) = 0;
        // The file is named <scratch dir>/<label>.DAT.
        file.setName(dir.path() + "/" + file.declaration().label() + ".DAT");
    }

    // Runs code on a logical thread until every thread waits; a message box
    // left waiting fails the test.
    void onThread(std::function<void()> code)
    {
        runtime.START(std::move(code));
        user.run();
        if (user.messageWaiting()) {
            ADD_FAILURE() << "unexpected message: " << user.message().caption << ": " << user.message().text;
            // Answering the first button unblocks the thread, so later steps are not left behind a
            // stray box.
            user.answer(user.message().buttonValues().front());
        }
    }

    void addCostCentres(const std::vector<std::pair<int, std::string>>& rows)
    {
        // The by-reference capture of rows relies on the code finishing within onThread's run,
        // which it does because nothing here waits on the user.
        onThread([&] {
            data::FileUse use(model::CostCentre());
            for (auto& [code, desc] : rows) {
                model::CostCentre().CLEAR();
                model::COS().CC_CODE() = code;
                model::COS().CC_DESC() = desc;
                model::CostCentre().ADD();
                EXPECT_EQ(ERRORCODE(), 0) << desc;
            }
        });
    }

    // The descriptions in key order, as the file holds them.
    std::vector<std::string> storedDescriptions()
    {
        std::vector<std::string> out;
        onThread([&] {
            data::FileUse use(model::CostCentre());
            KeyedFile& f = model::CostCentre();
            // Ordered by COS:CC_NAME, so these come in description order, unlike the code order of
            // the form tests' stored.
            f.SET(f.KEY("COS:CC_NAME"));
            for (f.NEXT(); ERRORCODE() == 0; f.NEXT()) out.push_back(CLIP(std::string(model::COS().CC_DESC())));
        });
        return out;
    }

    // Another station's change or removal, through a file object of its own.
    void otherStation(const std::function<void(KeyedFile&)>& work) { otherStation(model::CostCentre(), work); }
    void otherStation(KeyedFile& file, const std::function<void(KeyedFile&)>& work)
    {
        onThread([&] {
            // A second file object with the same declaration and name stands in for another
            // station. It is opened Shared; if that fails, the ASSERT ends the lambda before work
            // runs.
            KeyedFile other(file.declaration(), file.NAME());
            other.OPEN(AccessMode::Shared);
            ASSERT_EQ(ERRORCODE(), 0) << ERROR();
            work(other);
            // Closed after the work, so the form's own file object meets the change or removal
            // when it next saves.
            other.CLOSE();
        });
    }

    std::vector<std::string> shown(const std::string& title, const char* list = "?Browse:1")
    {
        std::vector<std::string> out;
        // The list's rows as the driver reads them, with trailing padding clipped.
        for (auto& r : user.window(title).rows(list)) out.push_back(CLIP(r));
        return out;
    }
};

}  // namespace ui_test

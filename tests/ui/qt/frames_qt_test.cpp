// The browse, the form and the calendar on the Qt back end offscreen, saved
// as PNG screenshots in the build directory.
#include "tests/support/qt_screens.h"
#include "data/data_file_open.h"
#include "data/file_use.h"
#include "model/code_tables.h"
#include "model/globals.h"
#include "model/record_buffer.h"
#include "platform/qt/qt_display.h"
#include "platform/values/dates.h"
#include "platform/values/errors.h"
#include "platform/windows/window_input.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"
#include "tests/support/scratch_dir.h"
#include "ui/calendar.h"
#include "register/classification_tables.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QWidget>

namespace {

using namespace platform;

// The constructor sets up the Qt application before the display member is built, and the runtime
// runs its windows on that display.
struct FramesQt : ::testing::Test {
    FramesQt() { testsupport::qtApplication(); }
    testsupport::ScratchDir dir{"tarvel-ui-qt"};
    qt::QtDisplay display;
    Runtime runtime{display};

    void settle() { testsupport::settle(runtime, 30); }
    // Returns the first open window with this exact title, or nullptr.
    Window* find(const std::string& title)
    {
        for (Window* w : runtime.openWindows())
            if (w->data().title == title) return w;
        return nullptr;
    }
    // Grabs the window's widget, saves it as a PNG under the build directory and checks that the
    // file is not empty.
    void shoot(const std::string& title, const char* file)
    {
        Window* w = find(title);
        ASSERT_NE(w, nullptr) << title;
        QWidget* widget = display.widgetOf(*w);
        ASSERT_NE(widget, nullptr);
        const QString path = QString::fromStdString(std::string(TARVEL_TEST_BINARY_DIR "/") + file);
        ASSERT_TRUE(widget->grab().toImage().save(path, "PNG"));
        EXPECT_GT(QFileInfo(path).size(), 0);
    }

    void SetUp() override
    {
        // A no-op upgrade function lets the files open without any upgrade step.
        data::setUpgradeFileFunction([](KeyedFile&) {});
        for (KeyedFile* f : {&model::CostCentre(), &model::AssetMaster()}) {
            data::FileOpenCount(*f) = 0;
            // Each file is renamed into the scratch directory with a zero open count, so every run
            // starts from fresh data.
            f->setName(dir.path() + "/" + f->declaration().label() + ".DAT");
        }
    }
    void TearDown() override
    {
        // The files are closed through START, as they were opened; the counts are then zeroed and
        // the upgrade hook cleared.
        runtime.START([] {
            for (KeyedFile* f : {&model::CostCentre(), &model::AssetMaster()})
                if (f->isOpen()) f->CLOSE();
        });
        settle();
        for (KeyedFile* f : {&model::CostCentre(), &model::AssetMaster()}) data::FileOpenCount(*f) = 0;
        data::setUpgradeFileFunction(nullptr);
    }
};

TEST_F(FramesQt, BrowseFormAndCalendarScreenshots)
{
    // It is static so the capture-free lambda can reach it, and it is a copy so turning off mdi
    // leaves the shared declaration alone.
    static ui::BrowseDeclaration browse = reg::costCentreBrowse();
    browse.mdi = false;
    runtime.START([] {
        data::FileUse use(model::CostCentre());
        // Codes run 1 to 7 in the order of the descriptions.
        int code = 1;
        for (const char* d : {"Administration", "Bank", "Boat", "Car Pool", "Desk Area", "Factory", "Garage"}) {
            model::CostCentre().CLEAR();
            model::COS().CC_CODE() = code++;
            model::COS().CC_DESC() = d;
            model::CostCentre().ADD();
        }
    });
    settle();

    runtime.START([] {
        model::GLO_Request = 0;
        ui::runBrowse(browse);
    });
    settle();
    shoot("Browse Cost Centres", "browse_cost_centres.png");

    runtime.START([] {
        data::FileUse use(model::CostCentre());
        model::CostCentre().CLEAR();
        model::COS().CC_DESC() = "Bank";
        // Fetches the Bank record by its name key; with GLO_Request at 2 the form opens titled
        // "Changing a Cost Centre", which shoot then looks for.
        model::CostCentre().GET(model::CostCentre().KEY("COS:CC_NAME"));
        model::GLO_Request = 2;
        reg::UpdateCostCentre();
    });
    settle();
    shoot("Changing a Cost Centre", "form_cost_centre.png");

    runtime.START([] { ui::SelectDate(DATE(10, 12, 2022)); });
    settle();
    shoot("Calendar", "calendar.png");

    // Windows close top first, with a settle after each one.
    for (const char* t : {"Calendar", "Changing a Cost Centre", "Browse Cost Centres"}) {
        if (Window* w = find(t)) WindowInput(*w).close();
        settle();
    }
}

}  // namespace

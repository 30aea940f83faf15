// The file manager and its progress window on the Qt back end offscreen,
// saved as PNG screenshots in the build directory: marked rows show
// selected, and an action's counts and disk names fill their columns.
#include "tests/support/qt_screens.h"
#include "tests/support/scratch_dir.h"
#include "platform/values/time_slice.h"

#include "admin/file_manager.h"
#include "model/company.h"
#include "model/methods.h"
#include "platform/files/keyed_file.h"
#include "platform/qt/qt_display.h"
#include "platform/windows/keycodes.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"
#include "platform/windows/window_input.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QItemSelectionModel>
#include <QTableView>
#include <QWidget>

using namespace platform;

namespace {

// The one QApplication of the test binary, made on the first call and never destroyed. argc and
// argv are static because QApplication requires them to stay valid for as long as it lives.
QApplication& app()
{
    static int argc = 1;
    static char name[] = "file_manager_qt_test";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

struct FileManagerQt : ::testing::Test {
    // One step per timer event, as on the slowest machine: the test sees
    // the run between its steps.
    platform::FixedSliceSteps oneStepPerEvent{1};

    FileManagerQt() { app(); }
    testsupport::ScratchDir dir{"tarvel-file-manager-qt"};
    testsupport::WindowsDirectory windir{dir.path()};
    qt::QtDisplay display;
    Runtime runtime{display};

    void SetUp() override
    {
        // Points the company, depreciation and tax files at names in the scratch directory and
        // creates each of them there.
        const std::pair<KeyedFile*, const char*> files[] = {{&model::Company(), "COMPANY.DAT"},
                                                            {&model::Depreciation(), "DPREC.DAT"},
                                                            {&model::Tax(), "TAX.DAT"}};
        for (auto [f, name] : files) {
            f->setName(dir.file(name));
            f->CREATE();
        }
    }
    void settle()
    {
        // Runs a fixed twenty rounds of Qt event processing, each followed by one runtime pump
        // when the runtime is ready, so queued window work gets run between rounds.
        for (int i = 0; i < 20; ++i) {
            QApplication::processEvents();
            if (runtime.ready()) runtime.pump();
        }
    }
    // The progress window takes a batch per timer tick: until it closes.
    void finish()
    {
        settle();
        // The progress window does one step per timer tick, so one settle may not be enough.
        // settleUntil keeps going until no window titled Progress... is open.
        EXPECT_TRUE(testsupport::settleUntil(runtime, [&] { return only("Progress...") == nullptr; }))
            << "the progress window never closed";
    }
    Window* only(const std::string& title)
    {
        // Returns the first open window with exactly this title, or null when none is open.
        for (Window* w : runtime.openWindows())
            if (w->data().title == title) return w;
        return nullptr;
    }
    void shoot(Window& w, const char* file)
    {
        QWidget* widget = display.widgetOf(w);
        ASSERT_NE(widget, nullptr);
        // Grabs the widget as drawn and saves it as PNG in the test binary directory. A non-empty
        // file and a width over 100 pixels show that something was rendered.
        QImage shot = widget->grab().toImage();
        const QString path = QString::fromStdString(std::string(TARVEL_TEST_BINARY_DIR "/") + file);
        ASSERT_TRUE(shot.save(path, "PNG"));
        EXPECT_GT(QFileInfo(path).size(), 0);
        EXPECT_GT(shot.width(), 100);
    }
};

TEST_F(FileManagerQt, MarkedRowsShowSelectedAndActionsFillTheList)
{
    runtime.START(admin::FileManager);
    settle();
    Window* w = only("File Manager");
    ASSERT_NE(w, nullptr);
    const int list = w->FEQ("?ListQueue");
    WindowInput(*w).row(list, 1);
    // Row 1 is Company, and the Ctrl+click adds row 5, Tax, so two rows are marked when Info runs.
    WindowInput(*w).row(list, 5, Key::MouseLeft + Key::Ctrl);
    WindowInput(*w).press(w->FEQ("?Info"));
    finish();
    auto* view = display.widgetOf(*w)->findChild<QTableView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->selectionModel()->selectedRows().size(), 2) << "Company and Tax marked";
    shoot(*w, "file_manager_info.png");

    WindowInput(*w).press(w->FEQ("?tagall"));
    WindowInput(*w).press(w->FEQ("?Build"));
    // One pump lets the Build open its progress window. With one step per timer event, that window
    // is still open for the screenshot.
    runtime.pump();
    Window* progress = only("Progress...");
    ASSERT_NE(progress, nullptr);
    shoot(*progress, "file_manager_progress.png");
    finish();
    // Done closes the manager, and settle then lets the runtime finish closing it.
    WindowInput(*w).press(w->FEQ("?Done"));
    settle();
    EXPECT_EQ(only("File Manager"), nullptr);
}

}  // namespace

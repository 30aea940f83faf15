// An option window on the Qt back end and a tax value page, drawn offscreen
// and saved as PNGs in the build directory for a look at their layout; and
// the defaults forms used through the real Qt widgets on a later thread, as
// under Main: a sort order picked, saved and used by the run, a location
// typed and kept while the keyboard is away.
// report.h first: its member emit() must be seen before Qt defines emit.
#include "tests/support/qt_screens.h"
#include "platform/reports/report.h"

#include "tests/reports/report_register.h"
#include "tests/reports/report_pages.h"

#include "data/data_file_open.h"
#include "data/file_use.h"
#include "platform/qt/page_render.h"
#include "platform/qt/qt_display.h"
#include "platform/reports/page_queue.h"
#include "platform/reports/page_text.h"
#include "platform/reports/page_view.h"
#include "platform/values/text.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"
#include "platform/windows/window_input.h"
#include "reports/asset_queue.h"
#include "reports/export_window.h"
#include "reports/report_options.h"
#include "reports/tax_value.h"
#include "tests/support/qt_user.h"
#include "tests/support/register_qt.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QWidget>

#include <algorithm>
#include <fstream>
#include <sstream>

using namespace platform;
using namespace reports;
using namespace reports_test;

namespace {

using TaxValuePicture = ReportRegister;

TEST_F(TaxValuePicture, APageIsDrawnAndSaved)
{
    // The Qt application is created before any drawing, because the page's text is rendered
    // through Qt.
    testsupport::qtApplication();
    std::vector<Page> pages;
    // The register is built and the report printed on the runtime's thread. pages is captured by
    // reference and filled there, so it can be read here once onThread returns.
    onThread([&pages] {
        group(1, "Plant and Machinery");
        costCentre(1, "Head Office");
        department(1, "Works");
        // Twelve assets are added, numbered 2000 to 2011, with the same cost and purchase date, so
        // the page carries a run of like lines in the one group, cost centre and department.
        for (int i = 0; i < 12; ++i)
            asset({.number = std::to_string(2000 + i), .cost = "12345.67", .bought = DATE(3, 5, 2024)});
        // The queue is built only after all twelve assets have been added, so that it can take
        // them in.
        BuildAssetQueue("2", "0", "0", "", "", "", "ZZ", "ZZ", "ZZ");
        ReportValues company;
        std::string title;
        // company and title are passed in empty; only pages is checked afterwards.
        printReport(taxValueDefinition(), "d", "N", 5, pages, company, title);
    });
    // The test stops here on an empty result, because pages.front() on an empty vector would be
    // undefined.
    ASSERT_FALSE(pages.empty());
    // At 5 pixels a millimetre, 1460 by 1030 pixels is a landscape page of 292 by 206 mm.
    QImage image(1460, 1030, QImage::Format_RGB32);   // 5 pixels a millimetre
    // A QImage is not initialised by its constructor, so it is filled white before anything is
    // drawn.
    image.fill(Qt::white);
    {
        // The painter lives in its own block so that painting has ended, when the painter is
        // destroyed, before the image is saved.
        QPainter painter(&image);
        // The page is rendered into the whole image rectangle.
        renderPage(painter, pages.front(), QRectF(0, 0, image.width(), image.height()));
    }
    // The file name is the build-directory macro joined to a string literal at compile time.
    // save() returns false if the file cannot be written.
    EXPECT_TRUE(image.save(QStringLiteral(TARVEL_TEST_BINARY_DIR "/tax_value_page.png"), "PNG"));
}

// The fixture gives each test a scratch directory, a Qt display and a runtime driving that
// display.
struct OptionWindowQt : ::testing::Test {
    OptionWindowQt() { testsupport::qtApplication(); }
    testsupport::ScratchDir dir{"tarvel-report-options-qt"};
    qt::QtDisplay display;
    // The runtime is declared after display because members are built in declaration order and the
    // runtime is given the display.
    Runtime runtime{display};

    // These are the six keyed files that SetUp points into the scratch directory and TearDown
    // closes and resets.
    static std::vector<KeyedFile*> files()
    {
        return {&model::AssetMaster(), &model::Control(), &model::CostCentre(), &model::Defaults(),
                &model::Department(), &model::Group()};
    }
    // Any step that starts work on the runtime is followed by this call, so the work has run
    // before the test looks at its result.
    void settle() { testsupport::settle(runtime, 30); }
    void SetUp() override
    {
        // A file upgrade function that does nothing is installed for the test's duration; TearDown
        // clears it again with nullptr.
        data::setUpgradeFileFunction([](KeyedFile&) {});
        for (KeyedFile* f : files()) {
            // Open counts are zeroed so that counts left by an earlier test do not carry over.
            data::FileOpenCount(*f) = 0;
            // Each file is named after its declaration label plus ".DAT", inside the scratch
            // directory, so no test touches files outside it.
            f->setName(dir.path() + "/" + f->declaration().label() + ".DAT");
        }
    }
    void TearDown() override
    {
        // Files are closed from work started on the runtime, as they were opened there; a file
        // that is not open is skipped.
        runtime.START([] {
            for (KeyedFile* f : files())
                if (f->isOpen()) f->CLOSE();
        });
        // The close has to have run before the open counts are zeroed and the upgrade function
        // removed.
        settle();
        for (KeyedFile* f : files()) data::FileOpenCount(*f) = 0;
        data::setUpgradeFileFunction(nullptr);
    }
};

TEST_F(OptionWindowQt, TheReportOptionsWindowIsDrawnAndSaved)
{
    // One group record and a control record with a year end of 28 February 2026 are seeded. The
    // two FileUse objects cover both files for the duration of the block.
    runtime.START([] {
        data::FileUse groups(model::Group()), control(model::Control());
        // The record is cleared before its fields are set, so no field left from an earlier record
        // is added along with them.
        model::Group().CLEAR();
        model::GRP().GRP_CODE() = 1;
        model::GRP().GRP_DESC() = "Plant and Machinery";
        model::Group().ADD();
        model::Control().CLEAR();
        model::CNT().YEAR_END() = DATE(2, 28, 2026);
        model::Control().ADD();
    });
    settle();
    // The current date is set after the seeding has settled and before the option window is
    // started.
    model::Cur_Date = DATE(8, 10, 2025);
    runtime.START([] { ReportOptions2(); });
    settle();
    Window* w = nullptr;
    // The scan runs over every open window; if several share the title, the last one wins.
    for (Window* o : runtime.openWindows())
        if (o->data().title == "Report Options") w = o;
    ASSERT_NE(w, nullptr);
    QWidget* widget = display.widgetOf(*w);
    ASSERT_NE(widget, nullptr);
    const QString path = QStringLiteral(TARVEL_TEST_BINARY_DIR "/report_options.png");
    // grab() renders the widget into a pixmap, which is converted to an image and saved.
    ASSERT_TRUE(widget->grab().toImage().save(path, "PNG"));
    EXPECT_GT(QFileInfo(path).size(), 0);
    // The window is closed and the runtime settled, so it is gone before TearDown closes the
    // files.
    WindowInput(*w).close();
    settle();
}

TEST_F(OptionWindowQt, TheExportDefaultsFormIsDrawnAndSaved)
{
    runtime.START([] {
        data::FileUse groups(model::Group()), defaults(model::Defaults());
        model::Group().CLEAR();
        model::GRP().GRP_CODE() = 1;
        model::GRP().GRP_DESC() = "Plant and Machinery";
        model::Group().ADD();
        // The defaults for 99 are fetched before UpdateDefaults5 opens the form over them.
        GetReportDefaults(99);
        model::GLO_Request = 2;
        UpdateDefaults5();
    });
    settle();
    Window* w = testsupport::windowTitled(runtime, "Changing Defaults");
    ASSERT_NE(w, nullptr);
    // An empty string from saveScreenshot counts as success; any other string is shown as the
    // failure.
    EXPECT_EQ(testsupport::saveScreenshot(display, *w, TARVEL_TEST_BINARY_DIR "/export_defaults.png"), "");
    WindowInput(*w).close();
    settle();
}

// ---- The defaults forms through the real Qt widgets -------------------------

struct DefaultsFormsQt : testsupport::RegisterQt {
    void SetUp() override
    {
        RegisterQt::SetUp();
        // One more group, first by name, whose one asset comes last by number.
        runtime.START([] {
            // The three FileUse objects in the vector keep their files in use until the lambda
            // ends.
            std::vector<data::FileUse> uses;
            for (KeyedFile* f : {&model::AssetMaster(), &model::Group(), &model::Control()}) uses.emplace_back(*f);
            model::Group().CLEAR();
            model::GRP().GRP_CODE() = 7;
            model::GRP().GRP_DESC() = "Airconditioning";
            model::Group().ADD();
            // The asset is placed in group 7, so that it sorts first by group name but last by
            // asset number.
            addAsset("ZZZ1", "Cooling unit", 7, "Roof", 5000);
        });
        settle();
        // The "Elsewhere" window is started here for the location test, which uses it to draw the
        // keyboard away from the form.
        runtime.START(testsupport::Elsewhere);
        settle();
        // The register path points at the scratch directory, where the export test then reads
        // EXPORT.TXT.
        model::GLO_RegisterPath = dir.path();
    }
    void TearDown() override
    {
        // Every window still open is closed before the base TearDown, including "Elsewhere" and
        // any form a failed test left behind.
        for (Window* w : runtime.openWindows()) WindowInput(*w).close();
        settle();
        model::GLO_RegisterPath.clear();
        RegisterQt::TearDown();
    }

    // A control is found by its field name through FEQ, then mapped to its Qt widget; the result
    // is null when there is no widget.
    QWidget* widget(Window& w, const std::string& name) { return display.controlWidget(w, w.FEQ(name)); }
    void clickOn(Window& w, const std::string& name)
    {
        QWidget* target = widget(w, name);
        ASSERT_NE(target, nullptr) << name;
        testsupport::click(target);
        settle();
    }
    // An option window opened and its Change Defaults pressed: the
    // defaults form on the option window's thread.
    Window* defaultsFormOf(void (*optionWindow)(), const std::string& title)
    {
        // If the option window does not open, null is returned, and the caller's ASSERT ends the
        // test.
        runtime.START(optionWindow);
        settle();
        Window* options = only(title);
        if (!options) return nullptr;
        // The form is looked up only after the click has settled, because it opens on the option
        // window's thread.
        clickOn(*options, "?Button3");
        return only("Changing Defaults");
    }
    // "Do you want to save these changes ?" answered Yes.
    void saveChanges()
    {
        QMessageBox* box = testsupport::shownBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text().toStdString(), "Do you want to save these changes ?");
        ASSERT_TRUE(testsupport::answerBox(QStringLiteral("Yes")));
        settle();
    }
    // A stored Defaults record's field, read on a thread of its own.
    std::string stored(int record, std::string (*field)())
    {
        // "missing" is returned when the GET fails, so a record that is not there can be told
        // apart from an empty field.
        std::string value = "missing";
        runtime.START([&] {
            data::FileUse use(model::Defaults());
            model::Defaults().CLEAR();
            model::DEF().REP_NO() = record;
            model::Defaults().GET(model::Defaults().KEY("DEF:REP_KEY"));
            // A non-zero error code after GET leaves value as "missing".
            if (ERRORCODE() == 0) value = field();
        });
        settle();
        return value;
    }
    // Picks "Group" as the first sort level in an open defaults form and
    // saves it; the radio stays picked meanwhile.
    void pickGroupFirstAndSave(Window& form)
    {
        // qobject_cast gives null if the widget is not a radio button, and the ASSERT then stops
        // the test.
        auto* group = qobject_cast<QRadioButton*>(widget(form, "?DEF:SORT1:Radio2"));
        ASSERT_NE(group, nullptr);
        testsupport::click(group);
        settle();
        EXPECT_TRUE(group->isChecked()) << "the pick stays";
        // The pick is read back through the runtime's CHOICE as well as from the widget; Group is
        // the second choice.
        EXPECT_EQ(form.CHOICE(form.FEQ("?DEF:SORT1")), 2);
        clickOn(form, "?OK");
        saveChanges();
    }
};

// The position of the first line of `lines` that holds `text`; npos when none.
std::size_t lineHolding(const std::vector<std::string>& lines, const std::string& text)
{
    // The lines are searched in order, and the first match wins.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(text) != std::string::npos) return i;
    return std::string::npos;
}

TEST_F(DefaultsFormsQt, TheExportsSortOrderIsPickedSavedAndWritesTheFileInThatOrder)
{
    // On its first run the export opens "Setting Defaults" before its option window.
    runtime.START(reports::Export);
    settle();
    // A first export sets its defaults first.
    Window* form = only("Setting Defaults");
    ASSERT_NE(form, nullptr);
    // The form must be running on a thread other than 1.
    ASSERT_NE(form->thread(), 1);
    clickOn(*form, "?Loc:Notes:Radio2");   // the ASCII asset file
    pickGroupFirstAndSave(*form);
    // The captureless lambda converts to the plain function pointer that stored() takes.
    EXPECT_EQ(stored(99, [] { return std::to_string(model::DEF().SORT1()); }), "2");
    Window* options = only("Export Options");
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->CHOICE(options->FEQ("?Loc:Sort1")), 2) << "the window shows the order saved";

    clickOn(*options, "?OkButton");
    // The completion window is told apart from the other "Export" windows by its "?Completed"
    // control.
    const auto completion = [&]() -> Window* {
        for (Window* w : runtime.openWindows())
            if (w->data().title == "Export" && w->FEQ("?Completed")) return w;
        return nullptr;
    };
    // If the completion window never appears, settleUntil returns false and the test stops before
    // it dereferences a null pointer.
    ASSERT_TRUE(settleUntil([&] { return completion() != nullptr; }));
    clickOn(*completion(), "?Ok");
    // The file is read in binary and split with getline, so each line keeps any carriage return it
    // has.
    std::ifstream file(dir.file("EXPORT.TXT"), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    // The asset numbers are searched with their quotes, as they stand in the export text, so that
    // ZZZ1 does not match inside other text.
    const std::size_t aircon = lineHolding(lines, "\"ZZZ1\""), van = lineHolding(lines, "\"VAN01\"");
    ASSERT_NE(aircon, std::string::npos) << text.str();
    ASSERT_NE(van, std::string::npos) << text.str();
    EXPECT_LT(aircon, van) << "by group: Airconditioning before Vehicles\n" << text.str();
}

TEST_F(DefaultsFormsQt, AReportsSortOrderIsPickedSavedAndPrintedInThatOrder)
{
    Window* form = defaultsFormOf(reports::ReportOptions1, "Asset Listing Report Options");
    ASSERT_NE(form, nullptr);
    // The option window is taken before the save so that it can be checked afterwards.
    Window* options = only("Asset Listing Report Options");
    pickGroupFirstAndSave(*form);
    // After the save is answered Yes, no "Changing Defaults" form is left open.
    EXPECT_EQ(only("Changing Defaults"), nullptr);
    EXPECT_EQ(options->CHOICE(options->FEQ("?Loc:Sort1")), 2) << "the window shows the order saved";
    EXPECT_EQ(stored(3, [] { return std::to_string(model::DEF().SORT1()); }), "2");

    clickOn(*options, "?OkButton");
    ASSERT_TRUE(settleUntil([&] { return only("Report Preview") != nullptr; }));
    Window& preview = *only("Report Preview");
    // The "?Pages" control's custom data is treated as a PageView, which holds the queued pages of
    // the preview.
    const auto& view = static_cast<const PageView&>(*preview.control(preview.FEQ("?Pages"))->d.custom);
    std::vector<std::string> lines;   // every page's, in page order
    // Page numbers passed to readQueuedPage start at 1.
    for (std::size_t n = 1; n <= view.pages().size(); ++n) {
        Page page;
        std::string error;
        ASSERT_TRUE(readQueuedPage(view.pages(), n, page, error)) << error;
        for (const std::string& line : pageText(page)) lines.push_back(line);
    }
    const std::size_t aircon = lineHolding(lines, "ZZZ1"), van = lineHolding(lines, "VAN01");
    ASSERT_NE(aircon, std::string::npos);
    std::string shown;
    // All lines are joined only for the failure messages.
    for (const std::string& line : lines) shown += line + "\n";
    ASSERT_NE(van, std::string::npos) << shown;
    EXPECT_LT(aircon, van) << "by group: Airconditioning before Vehicles\n" << shown;
}

TEST_F(DefaultsFormsQt, ALocationTypedIsKeptWhileTheKeyboardIsAwayAndSaved)
{
    // The title carries a trailing space, and it must match exactly.
    Window* form = defaultsFormOf(reports::ReportOptions7, "Physical Location Report Options ");
    ASSERT_NE(form, nullptr);
    auto* from = qobject_cast<QLineEdit*>(widget(*form, "?FrmLoc"));
    ASSERT_NE(from, nullptr);
    testsupport::click(from);
    settle();
    // Typing goes to the focused widget, so focus is checked first.
    ASSERT_EQ(QApplication::focusWidget(), from);
    testsupport::type(QStringLiteral("Depot"));
    settle();
    // The keyboard to another window and back: the form redisplays.
    display.widgetOf(*only("Elsewhere"))->activateWindow();
    // The form has to redisplay after losing the keyboard; the typed text must survive that.
    settle();
    display.widgetOf(*form)->activateWindow();
    settle();
    ASSERT_TRUE(display.widgetOf(*form)->isActiveWindow());
    EXPECT_EQ(from->text().toStdString(), "Depot") << "the typed location stays";
    clickOn(*form, "?OK");
    saveChanges();
    EXPECT_EQ(only("Changing Defaults"), nullptr);
    // Record 7 is read back on a separate thread after the form has closed.
    EXPECT_EQ(stored(7, [] { return CLIP(model::DEF().FROM_LOC().str()); }), "Depot");
}

}  // namespace

// A report's option window and the export window in the Qt program,
// offscreen, reached from Main's menu and typed into with real keys: a
// period typed and not yet taken outlives File > Open, whose box names the
// window while nothing closes; with nothing typed the window closes as
// before.
#include "tests/support/main_qt.h"
#include "tests/support/qt_user.h"

#include "data/file_use.h"
#include "model/asset_master.h"
#include "model/control.h"
#include "model/record_buffer.h"
#include "platform/qt/qt_display.h"
#include "platform/values/dates.h"
#include "platform/windows/window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

using namespace platform;

namespace {

struct OptionWindowsFromMainQt : testsupport::MainOnQt {
    OptionWindowsFromMainQt() : MainOnQt("tarvel-option-windows-qt") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(start([] {
            data::FileUse control(model::Control()), assets(model::AssetMaster());
            model::Control().CLEAR();
            model::CNT().YEAR_END() = DATE(2, 28, 2026);
            model::Control().ADD();
            model::AssetMaster().CLEAR();
            model::ASS().ASSETNO() = "VAN01";
            model::ASS().QTY() = 1;
            model::AssetMaster().ADD();
        }));
        registerShown();
    }

    // Main's menu item with this text ('&' left out) chosen.
    void choose(const char* text)
    {
        auto* main = qobject_cast<QMainWindow*>(display.widgetOf(*frame));
        for (QAction* menu : main->menuBar()->actions())
            if (menu->menu())
                for (QAction* a : menu->menu()->actions())
                    if (a->text().remove(QLatin1Char('&')) == QLatin1String(text)) {
                        ASSERT_TRUE(a->isEnabled()) << text;
                        a->trigger();
                        settle();
                        return;
                    }
        FAIL() << "no menu item " << text;
    }
    // The window a menu item opens, past the export's defaults form that
    // asks first while none are stored.
    Window* open(const char* item, const char* title)
    {
        choose(item);
        if (Window* defaults = only("Setting Defaults")) {
            testsupport::click(display.controlWidget(*defaults, defaults->FEQ("?Cancel")));
            settle();
        }
        return only(title);
    }
    // File > Open with nothing held: the register list opens; closed again.
    bool fileOpenRan()
    {
        choose("Open Asset Register");
        Window* registers = only("Open an Asset Register");
        if (!registers) return false;
        testsupport::click(display.controlWidget(*registers, registers->FEQ("?Close")));
        settle();
        return only("Open an Asset Register") == nullptr;
    }
};

TEST_F(OptionWindowsFromMainQt, APeriodTypedOutlivesFileOpen)
{
    const struct {
        const char* item;
        const char* title;
    } windows[] = {{"Summary", "Summary Report Options"}, {"Export", "Export Options"}};
    for (const auto& c : windows) {
        SCOPED_TRACE(c.title);
        ASSERT_NE(open(c.item, c.title), nullptr);
        EXPECT_TRUE(fileOpenRan());
        EXPECT_EQ(only(c.title), nullptr) << "nothing typed: closed";

        Window* w = open(c.item, c.title);
        ASSERT_NE(w, nullptr);
        auto* period = qobject_cast<QLineEdit*>(display.controlWidget(*w, w->FEQ("?Loc:Period")));
        ASSERT_NE(period, nullptr);
        testsupport::click(period);
        period->selectAll();
        testsupport::type(QStringLiteral("7"));
        settle();
        const std::size_t windows = runtime.openWindows().size();
        choose("Open Asset Register");
        ASSERT_TRUE(settleUntil([] { return testsupport::shownBox() != nullptr; }));
        EXPECT_TRUE(testsupport::shownBox()->text().contains(QString::fromLatin1(c.title)))
            << testsupport::shownBox()->text().toStdString();
        ASSERT_TRUE(testsupport::answerBox(QStringLiteral("OK")));
        settle();
        EXPECT_EQ(runtime.openWindows().size(), windows) << "nothing closed, nothing opened";
        ASSERT_EQ(only(c.title), w);
        EXPECT_EQ(period->text(), QStringLiteral("7"));
        testsupport::click(display.controlWidget(*w, w->FEQ("?CancelButton")));
        settle();
        EXPECT_EQ(only(c.title), nullptr);
    }
}

}  // namespace

// Two group forms open at once on two threads, through the real Qt drop
// lists: each keeps its own method lists, shows the method picked in it and
// saves it with its own group, whichever closes first. Tab out of a page's
// last field turns the page; from Ok the page keys turn them too.
#include "tests/support/register_qt.h"
#include "tests/support/qt_screens.h"
#include "tests/support/qt_user.h"

#include "data/file_use.h"
#include "model/record_buffer.h"
#include "platform/qt/qt_display.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"
#include "platform/windows/window_input.h"
#include "register/classification_tables.h"
#include "ui/unsaved_changes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QTableView>

#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace platform;

namespace {

using GroupsQt = testsupport::RegisterQt;

// The stored book method of each group, by description.
std::map<std::string, int> storedMethods(Runtime& runtime)
{
    std::map<std::string, int> methods;
    runtime.START([&methods] {
        data::FileUse use(model::Group());
        model::Group().SET();
        for (model::Group().NEXT(); ERRORCODE() == 0; model::Group().NEXT())
            methods[CLIP(model::GRP().GRP_DESC().str())] = static_cast<int>(model::GRP().D_TYPE());
    });
    testsupport::settle(runtime);
    return methods;
}

TEST_F(GroupsQt, TwoGroupFormsAtOnceEachSaveTheirOwnMethod)
{
    runtime.START([] {
        data::FileUse use(model::Group());
        for (auto [code, name, method] : {std::tuple{4, "Vehicles", 1}, {5, "Computers", 2}}) {
            model::Group().CLEAR();
            model::GRP().GRP_CODE() = code;
            model::Group().GET(model::Group().KEY("GRP:GRP_NO"));
            const bool stored = ERRORCODE() == 0;
            auto g = model::GRP();
            g.GRP_CODE() = code;
            g.GRP_DESC() = name;
            g.D_TYPE() = method;
            g.D_RATE() = 20;
            g.T_TYPE() = 1;
            g.T_RATE() = 20;
            stored ? model::Group().PUT() : model::Group().ADD();
        }
    });
    settle();
    ASSERT_EQ(storedMethods(runtime), (std::map<std::string, int>{{"Computers", 2}, {"Vehicles", 1}}));

    runtime.START(testsupport::Elsewhere);
    // A form on each of two threads, each opened from its own browse.
    std::map<std::string, Window*> forms;
    for (const char* group : {"Vehicles", "Computers"}) {
        runtime.START(reg::BrowseGroups);
        settle();
        Window* browse = runtime.openWindows().back();
        ASSERT_EQ(browse->data().title, "Browse Groups");
        auto* table = display.widgetOf(*browse)->findChild<QTableView*>();
        ASSERT_NE(table, nullptr);
        const int row = testsupport::rowShowing(table, QString::fromLatin1(group));
        ASSERT_GE(row, 0) << group;
        testsupport::clickRow(table, row);
        settle();
        testsupport::click(display.controlWidget(*browse, browse->FEQ("?Change")));
        settle();
        Window* form = runtime.openWindows().back();
        ASSERT_EQ(form->data().title, "Changing a Group");
        ASSERT_EQ(form->thread(), browse->thread());
        forms[group] = form;
    }
    ASSERT_NE(forms["Vehicles"]->thread(), forms["Computers"]->thread());
    const auto methodList = [&](const char* group) {
        Window& form = *forms[group];
        return qobject_cast<QComboBox*>(display.controlWidget(form, form.FEQ("?Loc:Depr")));
    };
    ASSERT_NE(methodList("Vehicles"), nullptr);
    EXPECT_EQ(methodList("Vehicles")->currentText().toStdString(), "Straight line");
    EXPECT_EQ(methodList("Computers")->currentText().toStdString(), "Reducing balance");

    // Each picks the other method (the rows are in name order).
    const auto pick = [&](const char* group, const QString& method) {
        QComboBox* list = methodList(group);
        display.widgetOf(*forms[group])->activateWindow();
        settle();
        testsupport::pickFromDropList(list, list->findText(method));
        settle();
    };
    pick("Vehicles", QStringLiteral("Reducing balance"));
    pick("Computers", QStringLiteral("Straight line"));
    EXPECT_EQ(methodList("Vehicles")->currentText().toStdString(), "Reducing balance");
    EXPECT_EQ(methodList("Computers")->currentText().toStdString(), "Straight line");
    // The keyboard back to the first form: it redisplays its own pick.
    display.widgetOf(*forms["Vehicles"])->activateWindow();
    settle();
    EXPECT_EQ(methodList("Vehicles")->currentText().toStdString(), "Reducing balance");
    EXPECT_EQ(methodList("Computers")->currentText().toStdString(), "Straight line");

    // The first opened saves first; the other then still has its own lists.
    for (const char* group : {"Vehicles", "Computers"}) {
        Window& form = *forms[group];
        testsupport::click(display.controlWidget(form, form.FEQ("?OK")));
        settle();
        ASSERT_EQ(testsupport::shownBox(), nullptr) << testsupport::shownBox()->text().toStdString();
    }
    EXPECT_EQ(testsupport::windowTitled(runtime, "Changing a Group"), nullptr);
    EXPECT_EQ(storedMethods(runtime), (std::map<std::string, int>{{"Computers", 1}, {"Vehicles", 2}}));

    for (Window* w : runtime.openWindows()) WindowInput(*w).close();
    settle();
    EXPECT_EQ(runtime.threadCount(), 0);
}

// A new group: Tab out of the last field of a page, left as it was, shows
// the next page with the keyboard on its first field; which field closes
// the first page follows the book method. Tab out of the last
// page's last field reaches Ok, which has the keyboard and draws it so;
// Ctrl+Tab and Ctrl+PgDn from there go round to the first page with the
// keyboard on its first field.
TEST_F(GroupsQt, TabFromAPagesLastFieldTurnsThePageAndThePageKeysWorkFromOk)
{
    // Two more book methods: one shows the years in the rate's place, the
    // other disables the rate.
    runtime.START([] {
        data::FileUse use(model::Depreciation());
        for (auto [code, name] : {std::pair{3, "Sum of digits"}, {4, "Immediate write-off"}}) {
            model::Depreciation().CLEAR();
            model::DPR().DEPR_TYPE() = code;
            model::DPR().DEPR_DESC() = name;
            model::Depreciation().ADD();
        }
    });
    settle();
    runtime.START(reg::BrowseGroups);
    settle();
    Window* browse = only("Browse Groups");
    ASSERT_NE(browse, nullptr);
    WindowInput(*browse).press(browse->FEQ("?Insert"));
    settle();
    Window* form = only("Adding a Group");
    ASSERT_NE(form, nullptr);
    display.widgetOf(*form)->activateWindow();
    settle();
    const auto widget = [&](const char* name) { return display.controlWidget(*form, form->FEQ(name)); };
    const int sheet = form->FEQ("?CurrentTab");
    const auto tabOutOf = [&](const char* field) {
        display.widgetOf(*form)->activateWindow();   // back from a drop list's popup
        settle();
        widget(field)->setFocus(Qt::TabFocusReason);
        settle();
        ASSERT_EQ(form->FOCUS(), form->FEQ(field));
        testsupport::shortcutKey(Qt::Key_Tab);
        settle();
    };
    const struct {
        const char* last;
        int page;
        const char* first;
    } pages[] = {{"?GRP:D_RATE", 2, "?Loc:Tax"}, {"?GRP:INVST_RATE", 3, "?GRP:INS_INDEX"},
                 {"?GRP:REP_INDEX", 4, "?GRP:DEPR_AC"}};
    for (const auto& p : pages) {
        SCOPED_TRACE(p.last);
        // Marked to be accepted as it is left, a field left as it was holds
        // no change that Main's actions would stop at.
        widget(p.last)->setFocus(Qt::TabFocusReason);
        settle();
        EXPECT_EQ(ui::windowsHoldingChanges(), std::vector<std::string>{});
        tabOutOf(p.last);
        EXPECT_EQ(form->CHOICE(sheet), p.page);
        EXPECT_EQ(QApplication::focusWidget(), widget(p.first));
        EXPECT_EQ(form->FOCUS(), form->FEQ(p.first));
    }
    // The first page's last field follows the book method: the years shown
    // in the rate's place (no life is refused and keeps the page), or the
    // method itself when its rate is disabled.
    auto* methods = qobject_cast<QComboBox*>(widget("?Loc:Depr"));
    ASSERT_NE(methods, nullptr);
    WindowInput(*form).tab(sheet, 1);
    settle();
    testsupport::pickFromDropList(methods, methods->findText("Sum of digits"));
    settle();
    tabOutOf("?GRP:NO_YEARS");
    ASSERT_NE(testsupport::shownBox(), nullptr);
    EXPECT_TRUE(testsupport::shownBox()->text().contains("between 1 and 99 years"));
    ASSERT_TRUE(testsupport::answerBox("OK"));
    settle();
    EXPECT_EQ(form->CHOICE(sheet), 1);
    EXPECT_EQ(form->FOCUS(), form->FEQ("?GRP:NO_YEARS"));
    testsupport::type("5");
    testsupport::shortcutKey(Qt::Key_Tab);
    settle();
    EXPECT_EQ(form->CHOICE(sheet), 2);
    EXPECT_EQ(QApplication::focusWidget(), widget("?Loc:Tax"));
    WindowInput(*form).tab(sheet, 1);
    settle();
    testsupport::pickFromDropList(methods, methods->findText("Immediate write-off"));
    settle();
    tabOutOf("?Loc:Depr");
    EXPECT_EQ(form->CHOICE(sheet), 2);
    EXPECT_EQ(QApplication::focusWidget(), widget("?Loc:Tax"));

    for (const int key : {Qt::Key_Tab, Qt::Key_PageDown}) {
        SCOPED_TRACE(key == Qt::Key_Tab ? "Ctrl+Tab" : "Ctrl+PgDn");
        WindowInput(*form).tab(sheet, 4);
        settle();
        tabOutOf("?GRP:ACC_DEP_AC");
        QWidget* ok = widget("?OK");
        ASSERT_EQ(QApplication::focusWidget(), ok);
        EXPECT_EQ(form->FOCUS(), form->FEQ("?OK"));
        EXPECT_EQ(form->CHOICE(sheet), 4);
        const QImage withKeyboard = ok->grab().toImage();
        testsupport::shortcutKey(Qt::Key(key), Qt::ControlModifier);
        settle();
        EXPECT_EQ(form->CHOICE(sheet), 1);
        EXPECT_EQ(QApplication::focusWidget(), widget("?GRP:GRP_DESC"));
        EXPECT_NE(ok->grab().toImage(), withKeyboard) << "Ok looked the same with the keyboard as without";
    }
    WindowInput(*form).press(form->FEQ("?Cancel"));
    settle();
    WindowInput(*browse).press(browse->FEQ("?Close"));
    settle();
    EXPECT_EQ(runtime.threadCount(), 0);
}

}  // namespace

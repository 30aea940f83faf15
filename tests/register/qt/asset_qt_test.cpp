// The asset browse and the asset form on the Qt back end offscreen, saved
// as PNG screenshots in the build directory: the browse's grouped heading
// and note icons, and each tab of the form; and notes typed through the
// form's own text box on a later thread, as under Main, reach the asset.
#include "tests/support/register_qt.h"
#include "tests/support/qt_screens.h"
#include "tests/support/qt_user.h"

#include "data/file_use.h"
#include "model/globals.h"
#include "model/record_buffer.h"
#include "platform/qt/qt_display.h"
#include "platform/qt/qt_text.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"
#include "platform/windows/window_input.h"
#include "register/asset_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QWidget>

using namespace platform;

namespace {

using AssetsQt = testsupport::RegisterQt;
using testsupport::Elsewhere;
using testsupport::rowShowing;

TEST_F(AssetsQt, TheProgramsOwnPicturesAreBuiltIn)
{
    EXPECT_EQ(qt::pictureFile("~note.ico"), QStringLiteral(":/tarvel/note.png"));
    EXPECT_EQ(qt::pictureFile("~BLANK.ICO"), QStringLiteral(":/tarvel/blank.png"));
    EXPECT_TRUE(qt::pictureFile("~missing.ico").isEmpty());
}

TEST_F(AssetsQt, BrowseAndFormAreShownAndSaved)
{
    runtime.START(reg::BrowseAssets);
    settle();
    Window* browse = only("Browse Assets");
    ASSERT_NE(browse, nullptr);
    // The grouped "Asset Code" heading sits above the column headings: two rows.
    auto* table = display.widgetOf(*browse)->findChild<QTableView*>();
    ASSERT_NE(table, nullptr);
    EXPECT_GT(table->horizontalHeader()->height(), table->verticalHeader()->defaultSectionSize() * 3 / 2);
    EXPECT_FALSE(table->model()->data(table->model()->index(0, 0), Qt::DecorationRole).isNull());
    EXPECT_EQ(shoot(*browse, "asset_browse.png"), "");

    WindowInput(*browse).press(browse->FEQ("?Change"));
    settle();
    Window* form = only("Changing an Asset");
    ASSERT_NE(form, nullptr);
    const int sheet = form->FEQ("?CurrentTab");
    for (int tab = 1; tab <= 6; ++tab) {
        form->SELECT(sheet, tab);
        settle();
        EXPECT_EQ(shoot(*form, "asset_form_" + std::to_string(tab) + ".png"), "");
    }
    WindowInput(*form).press(form->FEQ("?Cancel"));
    settle();
    EXPECT_EQ(only("Changing an Asset"), nullptr);
    WindowInput(*browse).press(browse->FEQ("?Close"));
    settle();
    EXPECT_EQ(runtime.threadCount(), 0);
}

// Whether a row of the browse shows the note icon in its first column.
bool showsNoteIcon(QTableView* table, int row)
{
    const QVariant shown = table->model()->data(table->model()->index(row, 0), Qt::DecorationRole);
    if (shown.isNull()) return false;
    const QSize size(16, 16);
    return shown.value<QIcon>().pixmap(size).toImage() == QIcon(qt::pictureFile("~note.ico")).pixmap(size).toImage();
}

// Notes typed into the asset form through its text box, with the keyboard
// taken to another window and back before OK, are the asset's: saved,
// shown by the browse's note icon and in the form opened again.
TEST_F(AssetsQt, NotesTypedOnALaterThreadAreSavedWithTheAsset)
{
    runtime.START(Elsewhere);
    runtime.START(reg::BrowseAssets);
    settle();
    Window* elsewhere = only("Elsewhere");
    Window* browse = only("Browse Assets");
    ASSERT_NE(elsewhere, nullptr);
    ASSERT_NE(browse, nullptr);
    ASSERT_EQ(browse->thread(), 2);
    auto* table = display.widgetOf(*browse)->findChild<QTableView*>();
    ASSERT_NE(table, nullptr);
    const int van02 = rowShowing(table, QStringLiteral("VAN02"));
    ASSERT_GE(van02, 0);
    ASSERT_TRUE(showsNoteIcon(table, rowShowing(table, QStringLiteral("VAN01")))) << "an asset with notes";
    EXPECT_FALSE(showsNoteIcon(table, van02)) << "no notes yet";
    const auto openForm = [&]() -> Window* {
        testsupport::clickRow(table, rowShowing(table, QStringLiteral("VAN02")));
        settle();
        testsupport::click(display.controlWidget(*browse, browse->FEQ("?Change")));
        settle();
        Window* form = only("Changing an Asset");
        if (!form) return nullptr;
        auto* tabs = display.widgetOf(*form)->findChild<QTabBar*>();
        for (int i = 0; tabs && i < tabs->count(); ++i)
            if (tabs->tabText(i).contains(QStringLiteral("Notes"))) testsupport::clickTab(tabs, i);
        settle();
        return form;
    };
    const auto notesOf = [&](Window& form) {
        return qobject_cast<QPlainTextEdit*>(display.controlWidget(form, form.FEQ("?ASS:NOTES")));
    };

    Window* form = openForm();
    ASSERT_NE(form, nullptr);
    QPlainTextEdit* notes = notesOf(*form);
    ASSERT_NE(notes, nullptr);
    ASSERT_TRUE(notes->isVisible());
    testsupport::click(notes->viewport());
    settle();
    ASSERT_EQ(QApplication::focusWidget(), notes);
    testsupport::type(QStringLiteral("Serviced in June"));
    settle();
    // The keyboard to another window and back: the form redisplays.
    display.widgetOf(*elsewhere)->activateWindow();
    settle();
    ASSERT_FALSE(display.widgetOf(*form)->isActiveWindow());
    display.widgetOf(*form)->activateWindow();
    settle();
    ASSERT_TRUE(display.widgetOf(*form)->isActiveWindow());
    EXPECT_EQ(notes->toPlainText().toStdString(), "Serviced in June") << "the notes stay shown";
    testsupport::click(display.controlWidget(*form, form->FEQ("?OK")));
    settle();
    ASSERT_EQ(testsupport::shownBox(), nullptr) << testsupport::shownBox()->text().toStdString();
    ASSERT_EQ(only("Changing an Asset"), nullptr);

    std::string stored;
    runtime.START([&stored] {
        data::FileUse use(model::AssetMaster());
        model::AssetMaster().CLEAR();
        model::ASS().ASSETNO() = "VAN02";
        model::AssetMaster().GET(model::AssetMaster().KEY("ASS:ASS_NO"));
        stored = ERRORCODE() == 0 ? CLIP(model::AssetMaster().memo("ASS:NOTES")) : "not read: " + ERROR();
    });
    settle();
    EXPECT_EQ(stored, "Serviced in June");
    const int row = rowShowing(table, QStringLiteral("VAN02"));
    EXPECT_TRUE(showsNoteIcon(table, row)) << "the browse shows the note icon";

    form = openForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(notesOf(*form)->toPlainText().toStdString(), "Serviced in June");
    testsupport::click(display.controlWidget(*form, form->FEQ("?Cancel")));
    settle();
    WindowInput(*browse).press(browse->FEQ("?Close"));
    WindowInput(*elsewhere).close();
    settle();
    EXPECT_EQ(runtime.threadCount(), 0);
}

}  // namespace

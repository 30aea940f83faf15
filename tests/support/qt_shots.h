// What the offscreen Qt window tests share: the application, running the
// runtime until the windows settle, finding a window by its title and
// saving a window as a PNG screenshot in the test build directory.
#pragma once

#include "platform/qt/qt_display.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QWidget>

#include <string>

namespace testsupport {

inline QApplication& qtApplication()
{
    static int argc = 1;
    static char name[] = "tarvel_qt_test";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

struct QtShots {
    QtShots() { qtApplication(); }
    platform::qt::QtDisplay display;
    platform::Runtime runtime{display};

    void settle()
    {
        for (int i = 0; i < 20; ++i) {
            QApplication::processEvents();
            if (runtime.ready()) runtime.pump();
        }
    }
    // The open window with this title; null when none.
    platform::Window* only(const std::string& title)
    {
        for (platform::Window* w : runtime.openWindows())
            if (w->data().title == title) return w;
        return nullptr;
    }
    void shoot(platform::Window& w, const char* file)
    {
        QWidget* widget = display.widgetOf(w);
        ASSERT_NE(widget, nullptr);
        QImage shot = widget->grab().toImage();
        const QString path = QString::fromStdString(std::string(TARVEL_TEST_BINARY_DIR "/") + file);
        ASSERT_TRUE(shot.save(path, "PNG"));
        EXPECT_GT(QFileInfo(path).size(), 0);
        EXPECT_GT(shot.width(), 100);
    }
};

}  // namespace testsupport

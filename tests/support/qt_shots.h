// Offscreen Qt window tests: running the program's threads between Qt's
// events, finding an open window by title, and saving a window as a PNG
// screenshot in the build directory.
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

inline void settle(platform::Runtime& runtime)
{
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        if (runtime.ready()) runtime.pump();
    }
}

inline platform::Window* openWindow(platform::Runtime& runtime, const std::string& title)
{
    for (platform::Window* w : runtime.openWindows())
        if (w->data().title == title) return w;
    return nullptr;
}

inline void saveShot(platform::qt::QtDisplay& display, platform::Window& w, const char* file)
{
    QWidget* widget = display.widgetOf(w);
    ASSERT_NE(widget, nullptr);
    QImage shot = widget->grab().toImage();
    const QString path = QString::fromStdString(std::string(TARVEL_TEST_BINARY_DIR "/") + file);
    ASSERT_TRUE(shot.save(path, "PNG"));
    EXPECT_GT(QFileInfo(path).size(), 0);
    EXPECT_GT(shot.width(), 100);
}

}  // namespace testsupport

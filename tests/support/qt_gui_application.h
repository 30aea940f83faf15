// The one Qt GUI application of a test program that draws pages without
// windows (the offscreen platform comes from the test environment).
#pragma once

#include <QGuiApplication>

namespace testsupport {

inline QGuiApplication& guiApplication()
{
    static int argc = 1;
    static char name[] = "tarvel-pages";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* application = new QGuiApplication(argc, argv);
    return *application;
}

}  // namespace testsupport

// The one Qt GUI application of a test or benchmark program that draws
// pages without windows: on the offscreen platform unless the environment
// names another.
#pragma once

#include <QGuiApplication>

#include <cstdlib>

namespace testsupport {

inline QGuiApplication& guiApplication()
{
    static int argc = 1;
    static char name[] = "tarvel-pages";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication* application = new QGuiApplication(argc, argv);
    return *application;
}

}  // namespace testsupport

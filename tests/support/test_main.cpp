// gtest main for every test program: a private HOME/XDG set before Qt starts,
// then a Qt application (offscreen for GUI tests) and all tests.
#include "temp_home.h"

#include <gtest/gtest.h>
#include <QtGlobal>
#ifdef PELK_TEST_GUI
#include <QGuiApplication>
#else
#include <QCoreApplication>
#endif

int main(int argc, char** argv) {
    testsupport::TempHome home;
#ifdef PELK_TEST_GUI
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

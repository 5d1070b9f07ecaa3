#pragma once

// Font metrics and PDF output need a QGuiApplication. Tests that measure or
// paint call garanteAplicacaoGrafica() first; the application is created once
// (offscreen unless a platform was chosen) and lives until the program ends.

#include <QCoreApplication>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace quorvel::teste {

inline ::testing::AssertionResult garanteAplicacaoGrafica()
{
    if (QCoreApplication *existente = QCoreApplication::instance()) {
        if (qobject_cast<QGuiApplication *>(existente))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "a QCoreApplication without GUI already exists";
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char nome[] = "test_core_view";
    static char *argv[] = {nome, nullptr};
    new QGuiApplication(argc, argv);
    return ::testing::AssertionSuccess();
}

} // namespace quorvel::teste

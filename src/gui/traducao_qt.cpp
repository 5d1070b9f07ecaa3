#include "traducao_qt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace quorvel {

bool CarregaTraducoesQt(QObject *dono)
{
    const QString pasta = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const QLocale portugues(QLocale::Portuguese, QLocale::Brazil);
    bool base = false;
    // qtbase holds the widgets' texts; "qt" is the catalogue of every module
    // installed, loaded too where it exists.
    for (const char *nome : {"qtbase", "qt"}) {
        auto *tradutor = new QTranslator(dono);
        if (tradutor->load(portugues, QLatin1String(nome), QStringLiteral("_"), pasta)) {
            QCoreApplication::installTranslator(tradutor);
            base = base || QLatin1String(nome) == QLatin1String("qtbase");
        } else {
            delete tradutor;
        }
    }
    return base;
}

} // namespace quorvel

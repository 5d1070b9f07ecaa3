#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace quorvel::teste {

// Runs a Python 3 script with openpyxl at hand (the system interpreter first,
// since another one on the PATH may lack the module).
struct ResultadoPython
{
    bool iniciou = false;
    int codigo = -1;
    QByteArray saida;
    QByteArray erros;
};

// The interpreter, or empty when none has openpyxl.
QString InterpretePython();

ResultadoPython ExecutaPython(const QString &script, const QStringList &argumentos = {});

} // namespace quorvel::teste

// System and parser failures in Portuguese, the original text after it.
#include "util/mensagens_sistema.h"

#include "gtest_qt.h"
#include "pasta_temporaria.h"

#include <QFile>
#include <QProcess>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace quorvel;
using quorvel::teste::PastaTemporaria;

// A known system text gets a Portuguese phrase with the original text in parentheses. Unknown text
// gets the fallback word followed by the original. Empty text gets the fallback alone.
TEST(MensagensSistema, TextosDoSistemaGanhamFrasePortuguesa)
{
    struct Caso
    {
        const char *detalhe;
        const char *esperado;
    };
    const Caso casos[] = {
        {"No such file or directory", "arquivo ou pasta inexistente (No such file or directory)"},
        {"execvp: Permission denied", "permissão negada (execvp: Permission denied)"},
        {"No space left on device", "sem espaço livre no disco (No space left on device)"},
        {"Something new", "falhou (Something new)"},
        {"", "falhou"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(TraduzErroSistema(QString::fromUtf8(c.detalhe), QStringLiteral("falhou")), QString::fromUtf8(c.esperado))
            << c.detalhe;
}

// Real failures: a missing file, a truncated document, a program that cannot
// run.
TEST(MensagensSistema, FalhasReaisDeArquivoDocumentoEPrograma)
{
    PastaTemporaria pasta;
    QFile ausente(pasta.arquivo(QStringLiteral("nao_existe.txt")));
    // The failed open leaves an error on the QFile for DescricaoErroArquivo to describe.
    ASSERT_FALSE(ausente.open(QIODevice::ReadOnly));
    EXPECT_TRUE(DescricaoErroArquivo(ausente).startsWith(QStringLiteral("arquivo ou pasta inexistente (")))
        << qPrintable(DescricaoErroArquivo(ausente));

    QXmlStreamReader truncado(QByteArray("<?xml version=\"1.0\"?><arquivo><dados>"));
    // Reading to the end makes the reader record the premature-end error for the unclosed
    // elements.
    while (!truncado.atEnd())
        truncado.readNext();
    ASSERT_TRUE(truncado.hasError());
    EXPECT_EQ(DescricaoErroXml(truncado),
              QStringLiteral("O documento XML termina antes do fim esperado (arquivo incompleto ou vazio) (")
                  + truncado.errorString() + QLatin1Char(')'));
    // An error set through raiseError comes back unchanged, with no Portuguese phrase or
    // parentheses added.
    QXmlStreamReader proprio(QByteArray("<a/>"));
    proprio.raiseError(QStringLiteral("Documento recusado"));
    EXPECT_EQ(DescricaoErroXml(proprio), QStringLiteral("Documento recusado"));

    const QString programa = pasta.escreve(QStringLiteral("programa"), "#!/bin/sh\nexit 0\n");
    // Owner read and write only, with no execute bit, so the start must fail and the description
    // must report permission denied.
    QFile::setPermissions(programa, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QProcess p;
    p.start(programa, {});
    ASSERT_FALSE(p.waitForStarted());
    EXPECT_TRUE(DescricaoErroProcesso(p).startsWith(QStringLiteral("o programa não pôde ser iniciado: permissão negada (")))
        << qPrintable(DescricaoErroProcesso(p));
}

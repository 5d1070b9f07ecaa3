#include "base/instancia.h"
#include "gtest_qt.h"
#include "pasta_temporaria.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>

using namespace quorvel;
using quorvel::teste::PastaTemporaria;

// This test program doubles as "the other process": started with
// QUORVEL_AJUDANTE_ARQUIVO (and QUORVEL_AJUDANTE_TRAVAS, the lock folder) it
// asks IsFileInUse once, prints "ocupado" or "livre", and keeps whatever lock
// it took until its standard input is closed.
namespace {

int rodaAjudante()
{
    const QString arquivo = qEnvironmentVariable("QUORVEL_AJUDANTE_ARQUIVO");
    const QString travas = qEnvironmentVariable("QUORVEL_AJUDANTE_TRAVAS");
    std::cout << (IsFileInUse(arquivo, travas) ? "ocupado" : "livre") << std::endl;
    std::string linha;
    while (std::getline(std::cin, linha)) {
    }
    return 0;
}

const bool g_ajudante = [] {
    if (qEnvironmentVariableIsSet("QUORVEL_AJUDANTE_ARQUIVO"))
        std::exit(rodaAjudante());
    return false;
}();

// Lock folders outlive every test: this process keeps the locks it takes
// until it ends, so the folder must still exist then.
QString pastaDeTravas(const char *nome)
{
    static QTemporaryDir raiz;
    return raiz.filePath(QString::fromLatin1(nome));
}

QString esteExecutavel()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

// Another process asking about `arquivo`; started and answered.
class OutroProcesso
{
public:
    OutroProcesso(const QString &arquivo, const QString &travas)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUORVEL_AJUDANTE_ARQUIVO"), arquivo);
        env.insert(QStringLiteral("QUORVEL_AJUDANTE_TRAVAS"), travas);
        m_processo.setProcessEnvironment(env);
        m_processo.start(esteExecutavel(), {});
        m_iniciado = m_processo.waitForStarted(30000);
        if (m_iniciado) {
            while (!m_processo.canReadLine() && m_processo.waitForReadyRead(30000)) {
            }
            m_resposta = QString::fromLatin1(m_processo.readLine()).trimmed();
        }
    }
    ~OutroProcesso() { encerra(); }

    QString resposta() const { return m_resposta; }
    void encerra()
    {
        if (m_processo.state() == QProcess::NotRunning)
            return;
        m_processo.closeWriteChannel();
        m_processo.waitForFinished(30000);
    }
    void mata()
    {
        m_processo.kill();
        m_processo.waitForFinished(30000);
    }

private:
    QProcess m_processo;
    bool m_iniciado = false;
    QString m_resposta;
};

} // namespace

#ifdef Q_OS_LINUX

TEST(IsFileInUse, ArquivoInexistenteNaoTravaNada)
{
    PastaTemporaria pasta;
    const QString travas = pastaDeTravas("inexistente");
    EXPECT_FALSE(IsFileInUse(pasta.arquivo("nao_existe.exe"), travas));
    EXPECT_FALSE(IsFileInUse(QString(), travas));
    EXPECT_TRUE(QDir(travas).entryList(QDir::Files).isEmpty());
}

TEST(IsFileInUse, OutroProcessoVivoComOMesmoNomeDeArquivo)
{
    PastaTemporaria pasta;
    const QString travas = pastaDeTravas("vivo");
    const QString programa = pasta.escreve("a/quorvel.exe", "x");
    const QString mesmoNomeOutraPasta = pasta.escreve("b/quorvel.exe", "x");
    const QString outroNome = pasta.escreve("a/quorvel2.exe", "x");

    OutroProcesso primeiro(programa, travas);
    ASSERT_EQ(primeiro.resposta(), QStringLiteral("livre"));

    struct Caso { QString arquivo; bool esperado; };
    const Caso casos[] = {
        {programa, true},
        {mesmoNomeOutraPasta, true}, // named after the file name only
        {outroNome, false},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(IsFileInUse(c.arquivo, travas), c.esperado) << c.arquivo.toStdString();

    // Once the holder ends, the name is free again; this process takes it,
    // keeps it (asking again is no conflict) and a third process is refused.
    primeiro.encerra();
    EXPECT_FALSE(IsFileInUse(programa, travas));
    EXPECT_FALSE(IsFileInUse(programa, travas));
    OutroProcesso terceiro(programa, travas);
    EXPECT_EQ(terceiro.resposta(), QStringLiteral("ocupado"));
}

TEST(IsFileInUse, TravaDeProcessoMortoNaoConta)
{
    PastaTemporaria pasta;
    const QString travas = pastaDeTravas("morto");
    const QString programa = pasta.escreve("Quorvel Programa.exe", "x");

    OutroProcesso morto(programa, travas);
    ASSERT_EQ(morto.resposta(), QStringLiteral("livre"));
    morto.mata();
    const QString trava = QDir(travas).filePath(nomeDaTravaDeInstancia("Quorvel Programa.exe"));
    ASSERT_TRUE(QFile::exists(trava)); // left behind by the killed process

    EXPECT_FALSE(IsFileInUse(programa, travas));
}

#endif

TEST(IsFileInUse, FalhaAoCriarATravaDevolveFalso)
{
    PastaTemporaria pasta;
    const QString programa = pasta.escreve("quorvel.exe", "x");
    const QString naoEPasta = pasta.escreve("arquivo_comum", "x");
    EXPECT_FALSE(IsFileInUse(programa, naoEPasta + "/travas"));
    EXPECT_FALSE(IsFileInUse(programa, QString()));
}

TEST(IsFileInUse, NomeDaTravaSeguroParaQualquerNome)
{
    struct Caso { QString nome; QString trava; };
    const Caso casos[] = {
        {"quorvel.exe", "quorvel-instancia-quorvel.exe.lock"},
        {"Meu Programa.exe", "quorvel-instancia-Meu%20Programa.exe.lock"},
        {"..", "quorvel-instancia-...lock"},
        {"a/b\\c:d", "quorvel-instancia-a%2Fb%5Cc%3Ad.lock"},
        {"ação.exe", "quorvel-instancia-a%C3%A7%C3%A3o.exe.lock"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(nomeDaTravaDeInstancia(c.nome), c.trava);
    // Names that differ only in characters a plain replacement would merge
    // keep distinct locks.
    EXPECT_NE(nomeDaTravaDeInstancia("a b.exe"), nomeDaTravaDeInstancia("a_b.exe"));
    EXPECT_LE(nomeDaTravaDeInstancia(QString(400, QChar(u'é'))).size(), 200);
}

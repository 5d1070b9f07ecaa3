// NCM table updates killed at random moments, with real processes.
//
// The test program starts itself again as a child (a disabled test, chosen
// by filter) that runs one kind of update over and over on a data folder,
// alternating two sources, and says "atualizado" after each. The parent
// kills it with SIGKILL at a random moment of an update and checks that
// Arquivos_BIN/TabNCM.bin is still there, whole and readable, and still
// holds every code the table had before.

#include "gtest_qt.h"
#include "pasta_temporaria.h"

#include "base/interacao.h"
#include "base/modulo_dados.h"
#include "base/pastas.h"
#include "tables/arquivo_tabela_ncm.h"
#include "tables/atualiza_ncm.h"
#include "tables/atualizacoes_tabela_ncm.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

using namespace quorvel;
using namespace quorvel::teste;

namespace {

constexpr int Codigos = 6000;
const char *const VariavelPasta = "QUORVEL_TESTE_PASTA_NCM";
const char *const VariavelModo = "QUORVEL_TESTE_MODO_NCM";

QString codigoPontuado(int i)
{
    const QString c = QStringLiteral("%1").arg(10000000 + i * 1601, 8, 10, QLatin1Char('0'));
    return c.left(4) + QLatin1Char('.') + c.mid(4, 2) + QLatin1Char('.') + c.mid(6, 2);
}

// The federal nomenclature with every code; the descriptions differ by
// variant, so that an update to another variant changes every row.
QByteArray nomenclatura(int variante)
{
    QByteArray j = "{\"Data_Ultima_Atualizacao_NCM\":\"Vigente em 01/01/2025\",\"Ato\":\"Ato\",\"Nomenclaturas\":[";
    for (int i = 0; i < Codigos; ++i) {
        if (i)
            j += ",\n";
        j += "{\"Codigo\":\"" + codigoPontuado(i).toUtf8() + "\",\"Descricao\":\"Mercadoria n\xc2\xba "
            + QByteArray::number(i) + " vers\xc3\xa3o " + QByteArray::number(variante)
            + "\",\"Data_Inicio\":\"01/04/2022\",\"Data_Fim\":\"31/12/9999\"}";
    }
    return j + "]}";
}

LinhasNcm linhasDaVariante(int variante)
{
    LinhasNcm l;
    for (int i = 0; i < Codigos; ++i) {
        LinhaNcm linha;
        linha.codigo = codigoPontuado(i).remove(QLatin1Char('.'));
        linha.descricao = QStringLiteral("Tabela %1, código %2").arg(variante).arg(i);
        l.push_back(linha);
    }
    return l;
}

bool escreve(const QString &caminho, const QByteArray &dados)
{
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(dados) == dados.size();
}

QByteArray le(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString fonteCopia(const QString &pasta, int variante)
{
    return pasta + QStringLiteral("/fonte%1.bin").arg(variante);
}

QSet<QString> codigos(const LinhasNcm &linhas)
{
    QSet<QString> r;
    for (const LinhaNcm &l : linhas)
        r.insert(l.codigo);
    return r;
}

} // namespace

// Run only as the child of the test below: updates forever.
TEST(AtualizacaoNcmFilho, DISABLED_AtualizaSemParar)
{
    const QString pasta = qEnvironmentVariable(VariavelPasta);
    const bool copia = qEnvironmentVariable(VariavelModo) == QLatin1String("copia");
    ASSERT_FALSE(pasta.isEmpty());
    const Pastas pastas(pasta);
    QDateTime momento(QDate(2025, 3, 14), QTime(9, 30));
    for (int i = 0;; ++i) {
        InteracaoRoteirizada ui;
        ui.respondeSim(true);
        momento = momento.addSecs(60);
        if (copia) {
            ModuloDados dm;
            const FuncaoDownload baixa = [&](const QString &, const QString &destino) {
                QFile::remove(destino);
                return QFile::copy(fonteCopia(pasta, i % 2), destino);
            };
            const ResultadoCopiaNcm r = AtualizaTabelaNcmPorCopia(ui, dm.cdsTabelaNCM, pastas, baixa,
                                                                  QStringLiteral("http://127.0.0.1/TabNCM.bin"), momento);
            ASSERT_TRUE(r.concluida) << ui.mensagens().join(" | ").toStdString();
        } else {
            const ArquivosAtualizacaoNcm arquivos = ArquivosAtualizacaoNcm::naPasta(pasta);
            LinhasNcm tabela;
            ASSERT_TRUE(LeArquivoTabelaNcm(arquivos.tabelaInstalada, tabela));
            OperacoesAtualizacaoNcm op;
            // Descriptions no earlier child wrote: every update saves the table.
            const QByteArray fonte = nomenclatura(int(QCoreApplication::applicationPid() % 100000) * 1000 + i);
            op.baixaNomenclatura = [&](const QString &destino) { return escreve(destino, fonte); };
            op.salvaTabela = [](const LinhasNcm &t, const QString &caminho) { return GravaArquivoTabelaNcm(t, caminho).ok; };
            op.carregaTabela = [](const QString &caminho, LinhasNcm &t) { return LeArquivoTabelaNcm(caminho, t).ok; };
            op.agora = [&] { return momento; };
            const ResultadoAtualizacaoNcm r = AtualizaTabelaNcm_SISCOMEX(ui, tabela, arquivos, op, false);
            ASSERT_EQ(r.situacao, SituacaoAtualizacaoNcm::Concluida) << ui.mensagens().join(" | ").toStdString();
        }
        fputs("atualizado\n", stdout);
        fflush(stdout);
    }
}

class AtualizacaoNcmInterrompida : public ::testing::TestWithParam<const char *>
{
};

TEST_P(AtualizacaoNcmInterrompida, TabelaInstaladaSobreviveAoSigkill)
{
    const bool copia = QLatin1String(GetParam()) == QLatin1String("copia");
    PastaTemporaria pasta;
    const Pastas pastas(pasta.caminho());
    ASSERT_TRUE(QDir().mkpath(pastas.DirBIN()));
    const QString instalada = CaminhoTabelaNcmInstalada(pastas);

    // The installed table, with a code that only an earlier update brought
    // (the shipped nomenclature does not have it).
    LinhasNcm inicial = linhasDaVariante(0);
    LinhaNcm anterior;
    anterior.codigo = QStringLiteral("99887766");
    anterior.descricao = QStringLiteral("Código trazido por uma atualização anterior");
    inicial.push_back(anterior);
    ASSERT_TRUE(GravaArquivoTabelaNcm(inicial, instalada));
    const QSet<QString> codigosIniciais = codigos(inicial);
    QSet<QByteArray> conteudosInteiros = {le(instalada)};
    if (copia) {
        for (int v = 0; v < 2; ++v) {
            LinhasNcm fonte = linhasDaVariante(v + 1);
            fonte.push_back(anterior);
            ASSERT_TRUE(GravaArquivoTabelaNcm(fonte, fonteCopia(pasta.caminho(), v)));
            conteudosInteiros.insert(le(fonteCopia(pasta.caminho(), v)));
        }
    }

    const QString programa = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    ASSERT_FALSE(programa.isEmpty());
    std::mt19937 aleatorio(20251213u + (copia ? 1u : 0u));
    double duracao = 0.05;  // seconds of one update, as the child shows them
    int foraDoPadrao = 0;
    for (int rodada = 0; rodada < 10; ++rodada) {
        SCOPED_TRACE(rodada);
        QProcess filho;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(VariavelPasta), pasta.caminho());
        env.insert(QLatin1String(VariavelModo), QLatin1String(GetParam()));
        filho.setProcessEnvironment(env);
        filho.start(programa, {QStringLiteral("--gtest_also_run_disabled_tests"),
                               QStringLiteral("--gtest_filter=AtualizacaoNcmFilho.DISABLED_AtualizaSemParar")});
        ASSERT_TRUE(filho.waitForStarted());
        // One or two whole updates, then a kill somewhere in the next one.
        QElapsedTimer relogio;
        relogio.start();
        int feitas = 0;
        const int esperadas = 1 + int(aleatorio() % 2);
        while (feitas < esperadas) {
            ASSERT_TRUE(filho.waitForReadyRead(120000)) << "o processo filho parou: "
                                                        << filho.readAll().right(3000).toStdString();
            while (filho.canReadLine()) {
                const QByteArray linha = filho.readLine();
                if (linha.startsWith("atualizado")) {
                    ++feitas;
                    if (feitas > 1 || esperadas == 1)
                        duracao = relogio.elapsed() / 1000.0 / feitas;
                }
            }
        }
        QThread::usleep(static_cast<unsigned long>(
            std::uniform_real_distribution<double>(0, duracao * 1.1)(aleatorio) * 1e6));
        filho.kill();
        filho.waitForFinished();

        ASSERT_TRUE(QFileInfo::exists(instalada)) << "TabNCM.bin sumiu";
        LinhasNcm lidas;
        const ResultadoOperacao lida = LeArquivoTabelaNcm(instalada, lidas);
        ASSERT_TRUE(lida) << lida.erro.toStdString();
        const QSet<QString> agora = codigos(lidas);
        EXPECT_TRUE(agora.contains(codigosIniciais)) << lidas.size() << " linhas";
        if (copia && !conteudosInteiros.contains(le(instalada)))
            ++foraDoPadrao;
    }
    EXPECT_EQ(foraDoPadrao, 0) << "a copied table that is none of the whole sources";
}

INSTANTIATE_TEST_SUITE_P(Atualizacoes, AtualizacaoNcmInterrompida, ::testing::Values("federal", "copia"));

// The batch's pieces below the command: the shared files written from
// several threads, the summary's CSV cells and the exit code of a run.

#include "base/config_ini.h"
#include "session/lote.h"
#include "session/resumo_lote.h"
#include "gtest_qt.h"
#include "pasta_temporaria.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTime>

#include <thread>
#include <vector>

using namespace quorvel;

// Company sessions on two threads write the settings file at the same time
// (each selection stores the list position): every key written must be
// there afterwards, and the file must stay one whole settings file.
TEST(EscritaCompartilhada, ConfigIniEscritoPorDuasThreadsNaoPerdeChaves)
{
    teste::PastaTemporaria tmp;
    const Pastas pastas(tmp.caminho());
    constexpr int Chaves = 60;
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&pastas, t] {
            ConfigIni config(pastas); // each session has its own
            for (int i = 0; i < Chaves; ++i)
                config.gravaInteiro(QStringLiteral("LOTE"), QStringLiteral("Chave%1_%2").arg(t).arg(i), i);
        });
    for (std::thread &t : threads)
        t.join();
    const ConfigIni config(pastas);
    int presentes = 0;
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < Chaves; ++i)
            presentes += config.leInteiro(QStringLiteral("LOTE"), QStringLiteral("Chave%1_%2").arg(t).arg(i), -1) == i;
    EXPECT_EQ(presentes, 2 * Chaves);
    EXPECT_EQ(tmp.le(QStringLiteral("CONFIG.ini")).count("[LOTE]"), 1);
}

// A company name (outside input) in the CSV summary: quoted when it holds
// the separator, a quote or edge blanks; never a formula; Windows-1252.
TEST(ResumoLote, CsvCitaProtegeECodificaOsNomes)
{
    const struct
    {
        QString nome;
        QByteArray campo;
    } casos[] = {
        {QStringLiteral("Simples Ltda"), "Simples Ltda"},
        {QStringLiteral("Atacado; Varejo"), "\"Atacado; Varejo\""},
        {QStringLiteral("Casa \"Boa\""), "\"Casa \"\"Boa\"\"\""},
        {QStringLiteral(" Borda "), "\" Borda \""},
        {QStringLiteral("=SOMA(1;2)"), "\"'=SOMA(1;2)\""},
        {QStringLiteral("+5511"), "'+5511"},
        {QStringLiteral("-2"), "'-2"},
        {QStringLiteral("@cmd"), "'@cmd"},
        {QStringLiteral("São João – € Ltda"), "S\xE3o Jo\xE3o \x96 \x80 Ltda"},
        {QStringLiteral("公司"), "??"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome.toStdString());
        EmpresaLote e;
        e.id = 12;
        e.nome = c.nome;
        e.situacao = SituacaoEmpresaLote::Concluida;
        const QList<QByteArray> linhas = ResumoLoteCsv(AcaoLote::Validar, {e}).split('\n');
        ASSERT_EQ(linhas.size(), 4); // header, the company, the totals, and after the last CR LF
        EXPECT_EQ(linhas.at(1), "12;;" + c.campo + ";;0;0;;;;;v\xE1lida\r");
    }
}

// Writing the summary: the form follows the extension (any case); another
// extension or a folder that is not there gives the message and no file.
TEST(ResumoLote, GravacaoDevolveOResultado)
{
    teste::PastaTemporaria tmp;
    EmpresaLote e;
    e.id = 7;
    e.nome = QStringLiteral("Comércio Ação Ltda");
    e.situacao = SituacaoEmpresaLote::Concluida;
    const QList<EmpresaLote> empresas{e};
    const QDateTime momento(QDate(2026, 3, 4), QTime(5, 6, 7));
    const QString semPasta = tmp.arquivo(QStringLiteral("nao/existe/r.csv"));
    const struct
    {
        QString caminho;
        QByteArray conteudo; // empty: nothing written
        QString erro;        // the message's start
    } casos[] = {
        {tmp.arquivo(QStringLiteral("r.csv")), ResumoLoteCsv(AcaoLote::Gerar, empresas), QString()},
        {tmp.arquivo(QStringLiteral("r.HTM")), ResumoLoteHtml(AcaoLote::Gerar, empresas, momento), QString()},
        {tmp.arquivo(QStringLiteral("r.txt")), QByteArray(),
         QStringLiteral("Não foi possível gravar o arquivo ") + tmp.arquivo(QStringLiteral("r.txt"))
             + QStringLiteral(": use a extensão .html ou .csv")},
        {semPasta, QByteArray(), QStringLiteral("Não foi possível gravar o arquivo ") + semPasta + ": "},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caminho.toStdString());
        const ResultadoGravacaoResumo r = GravaResumoLote(c.caminho, AcaoLote::Gerar, empresas, momento);
        EXPECT_EQ(r.ok, c.erro.isEmpty());
        EXPECT_TRUE(r.erro.startsWith(c.erro)) << r.erro.toStdString();
        EXPECT_EQ(r.erro.isEmpty(), c.erro.isEmpty());
        QFile f(c.caminho);
        EXPECT_EQ(f.exists(), !c.conteudo.isEmpty());
        if (!c.conteudo.isEmpty() && f.open(QIODevice::ReadOnly))
            EXPECT_EQ(f.readAll(), c.conteudo);
    }
}

TEST(ResumoLote, CodigoDeSaidaDoLote)
{
    using S = SituacaoEmpresaLote;
    const struct
    {
        QList<S> situacoes;
        int codigo;
    } casos[] = {
        {{}, 0},
        {{S::Concluida, S::Concluida}, 0},
        {{S::Concluida, S::Invalida}, 1},
        {{S::NaoRealizada, S::Concluida}, 3},
        {{S::Invalida, S::NaoRealizada}, 3},
    };
    for (const auto &c : casos) {
        ResultadoLote r;
        r.iniciado = true;
        for (const S s : c.situacoes) {
            EmpresaLote e;
            e.situacao = s;
            r.empresas << e;
        }
        EXPECT_EQ(r.codigoSaida(), c.codigo) << c.situacoes.size();
    }
    EXPECT_EQ(ResultadoLote().codigoSaida(), 3); // the data folder could not be prepared
}

// Grid tools over a table: pipe-separated export, sort toggle, filter, count,
// column sum; the formatted spreadsheet export as data; the text window's
// save name.

#include "view/exportacao_planilha.h"
#include "view/ferramentas_grade.h"
#include "view/visualiza_texto.h"

#include "base/interacao.h"
#include "base/pastas.h"
#include "base/tabela.h"

#include "gtest_qt.h"
#include "pasta_temporaria.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace quorvel;
using quorvel::teste::PastaTemporaria;

namespace {

// A small table: code (text), CNPJ (text), quantity (float "#,##0.0000"),
// hidden note, count (integer), date.
void monta(Tabela &t)
{
    // With the display format "#,##0.0000", the CSV shows 0,1 as 0,1000 and 1234,5 as 1.234,5000.
    Campo qt = Campo::flutuante(QStringLiteral("QT_PRODMERC"), QStringLiteral("Quantidade"));
    qt.formatoExibicao = QStringLiteral("#,##0.0000");
    Campo nota = Campo::texto(QStringLiteral("DS_NOTA"), 20, QStringLiteral("Nota"));
    // The hidden note is filled in every row but must never appear in a header or a cell.
    nota.visivel = false;
    t.defineCampos({Campo::texto(QStringLiteral("CD_SPED"), 20, QStringLiteral("Código")),
                    Campo::texto(QStringLiteral("CD_CNPJ"), 14, QStringLiteral("CNPJ")), qt, nota,
                    Campo::inteiro(QStringLiteral("NR_ITENS"), QStringLiteral("Itens")),
                    Campo::data(QStringLiteral("DT_REF"), QStringLiteral("Data"))});
}

// An ASSERT failure here only leaves this helper. QT_PRODMERC is left unset for an empty text, so
// that cell stays blank.
void linha(Tabela &t, const QString &sped, const QString &cnpj, const QString &qt, qint64 itens)
{
    ASSERT_TRUE(t.acrescenta());
    t.defineTexto(QStringLiteral("CD_SPED"), sped);
    t.defineTexto(QStringLiteral("CD_CNPJ"), cnpj);
    if (!qt.isEmpty())
        t.defineTexto(QStringLiteral("QT_PRODMERC"), qt);
    t.defineTexto(QStringLiteral("DS_NOTA"), QStringLiteral("oculta"));
    t.defineInteiro(QStringLiteral("NR_ITENS"), itens);
    ASSERT_TRUE(t.posta());
}

// Three rows. Row 0 has an accent, a semicolon and a 14-digit CNPJ; row 1 has a 13-digit code and
// a 3-digit CNPJ; row 2 has no CNPJ and the quantity 1234,5. DT_REF is never set.
struct Grade
{
    Tabela t;
    InteracaoRoteirizada io;
    Grade()
    {
        monta(t);
        linha(t, QStringLiteral("Ação; teste"), QStringLiteral("11222333000181"), QStringLiteral("0,1"), 3);
        linha(t, QStringLiteral("1234567890123"), QStringLiteral("123"), QStringLiteral("0,2"), 1);
        linha(t, QStringLiteral("B"), QString(), QStringLiteral("1234,5"), 2);
    }
    int campo(const char *nome) const { return t.indiceCampo(QString::fromLatin1(nome)); }
    // Reads rows in their current order, so the result reflects the active sort or filter.
    QStringList coluna(const char *nome) const
    {
        QStringList r;
        for (int i = 0; i < t.quantidade(); ++i)
            r << t.registro(i).texto(campo(nome));
        return r;
    }
};

} // namespace

// ---------------------------------------------------------------------------
// ExpCSV

TEST(ExpCSV, BytesExatosEMensagem)
{
    Grade g;
    // Row 1 is made current to check that the export puts the cursor back.
    g.t.vaiParaLinha(1);
    PastaTemporaria pasta;
    const QString arquivo = pasta.arquivo(QStringLiteral("dados.csv"));
    ASSERT_TRUE(ExpCSV(g.t, arquivo, g.io).ok);
    // Accented letters are single bytes, fields are separated by pipes with a trailing pipe, and
    // lines end in CRLF. The semicolon becomes '!'. The 14- and 13-digit values get a leading
    // apostrophe but "123" does not. Quantities get four decimals and a thousands dot.
    const QByteArray esperado = "C\xF3" "digo|CNPJ|Quantidade|Itens|Data|\r\n"
                                "A\xE7\xE3o! teste|'11222333000181|0,1000|3||\r\n"
                                "'1234567890123|123|0,2000|1||\r\n"
                                "B||1.234,5000|2||\r\n";
    EXPECT_EQ(pasta.le(QStringLiteral("dados.csv")), esperado);
    // The message names the folder with native separators and a trailing separator, then the file
    // name on its own line.
    EXPECT_EQ(g.io.mensagens(), QStringList{QStringLiteral("Dados exportados com sucesso para: \n\n")
                                            + QDir::toNativeSeparators(pasta.caminho() + QLatin1Char('/'))
                                            + QStringLiteral("\ncomo dados.csv")});
    EXPECT_EQ(g.t.linhaAtual(), 1);
    // Besides the current row, the table's controls must be enabled again after the export.
    EXPECT_FALSE(g.t.controlesDesabilitados());
}

TEST(ExpCSV, CancelamentoConfirmadoSalvaParcialmente)
{
    Grade g;
    // The request is pending before the first row, and the queued answer Sim confirms it.
    g.io.cancela(); // the request stands from the first row on
    g.io.enfileiraResposta(Botao::Sim);
    PastaTemporaria pasta;
    ASSERT_TRUE(ExpCSV(g.t, pasta.arquivo(QStringLiteral("p.csv")), g.io).ok);
    EXPECT_EQ(g.io.perguntas(), QStringList{QStringLiteral("Confirma cancelamento?")});
    EXPECT_EQ(g.io.eventos().at(0).titulo, QStringLiteral("Interrupção de Tarefa"));
    const QByteArray gravado = pasta.le(QStringLiteral("p.csv"));
    // Two CRLFs, the header and row 0, so the cancellation is checked after each row is written
    // and the partial file is kept.
    EXPECT_EQ(gravado.count("\r\n"), 2); // header and the first row
    EXPECT_EQ(g.io.mensagens().last(), QStringLiteral("Tarefa cancelada pelo usuário!\nArquivo salvo parcialmente."));
}

TEST(ExpCSV, CancelamentoRecusadoPerguntaUmaVezEExportaTudo)
{
    Grade g;
    g.io.cancela();
    // Answering Nao resumes the export without asking again. Four CRLFs are the header plus all
    // three rows.
    g.io.enfileiraResposta(Botao::Nao);
    PastaTemporaria pasta;
    ASSERT_TRUE(ExpCSV(g.t, pasta.arquivo(QStringLiteral("p.csv")), g.io).ok);
    EXPECT_EQ(g.io.perguntas().size(), 1);
    EXPECT_EQ(pasta.le(QStringLiteral("p.csv")).count("\r\n"), 4);
}

TEST(ExpCSV, FalhaDeGravacaoNaoDeixaArquivoNemApagaOAnterior)
{
    Grade g;
    PastaTemporaria pasta;
    const ResultadoExportacaoCsv r = ExpCSV(g.t, pasta.arquivo(QStringLiteral("nao/existe/x.csv")), g.io);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.erro.startsWith(QStringLiteral("Não foi possível gravar o arquivo ")
                                  + pasta.arquivo(QStringLiteral("nao/existe/x.csv")) + ": "))
        << r.erro.toStdString();
    // ExpCSV only returns the error; showing a message is left to its caller.
    EXPECT_TRUE(g.io.mensagens().isEmpty());

    // The menu action: the save dialog's name gets ".csv"; a failure shows the message.
    const QString anterior = pasta.escreve(QStringLiteral("dados.csv"), "antigo");
    // The dialog answers "dados" without an extension, so "dados.csv" is written over the old
    // content.
    g.io.enfileiraArquivo(pasta.arquivo(QStringLiteral("dados")));
    EXPECT_TRUE(ExportaGradeParaCSV(g.t, g.io, pasta.caminho()));
    EXPECT_NE(pasta.le(QStringLiteral("dados.csv")), QByteArray("antigo"));
    g.io.enfileiraArquivo(pasta.arquivo(QStringLiteral("nao/existe/y")));
    EXPECT_FALSE(ExportaGradeParaCSV(g.t, g.io, pasta.caminho()));
    EXPECT_EQ(g.io.mensagens().last(), ErroExportacao);
    // The failed save shows ErroExportacao and leaves the earlier file in place.
    EXPECT_TRUE(QFile::exists(anterior));
}

TEST(ExpCSV, NomeComExtensaoCsv)
{
    // ".csv" is appended unless the file name already ends in lowercase ".csv". "dados.CSV" and a
    // folder named "pasta.csv" both still get the extension.
    const QList<QPair<QString, QString>> casos{
        {QStringLiteral("dados"), QStringLiteral("dados.csv")},
        {QStringLiteral("/tmp/dados.csv"), QStringLiteral("/tmp/dados.csv")},
        {QStringLiteral("dados.CSV"), QStringLiteral("dados.CSV.csv")},
        {QStringLiteral("dados.txt"), QStringLiteral("dados.txt.csv")},
        {QStringLiteral("/pasta.csv/dados"), QStringLiteral("/pasta.csv/dados.csv")},
    };
    for (const auto &c : casos)
        EXPECT_EQ(NomeArquivoCSV(c.first), c.second) << c.first.toStdString();
}

// ---------------------------------------------------------------------------
// Sort, filter, count, sum

TEST(Classificar, AlternaAscendenteEDescendente)
{
    Grade g;
    const int sped = g.campo("CD_SPED");
    // In ascending order, the digit-led code comes before "Ação; teste", which comes before "B".
    const QStringList asc{QStringLiteral("1234567890123"), QStringLiteral("Ação; teste"), QStringLiteral("B")};
    const QStringList desc{QStringLiteral("B"), QStringLiteral("Ação; teste"), QStringLiteral("1234567890123")};
    ASSERT_TRUE(Classificar(g.t, sped, g.io));
    EXPECT_EQ(g.t.indiceAtual(), QStringLiteral("CD_SPED_ASC"));
    EXPECT_EQ(g.coluna("CD_SPED"), asc);
    ASSERT_TRUE(Classificar(g.t, sped, g.io));
    EXPECT_EQ(g.t.indiceAtual(), QStringLiteral("CD_SPED_DESC"));
    EXPECT_EQ(g.coluna("CD_SPED"), desc);
    // A third call on the same column returns to ascending, and the descending index is kept for
    // reuse.
    ASSERT_TRUE(Classificar(g.t, sped, g.io));
    EXPECT_EQ(g.coluna("CD_SPED"), asc);
    EXPECT_TRUE(g.t.existeIndice(QStringLiteral("CD_SPED_DESC")));
    // Another column starts ascending.
    ASSERT_TRUE(Classificar(g.t, g.campo("QT_PRODMERC"), g.io));
    // A float column sorts by value; here the text order happens to match.
    EXPECT_EQ(g.coluna("QT_PRODMERC"), (QStringList{"0,1", "0,2", "1234,5"}));

    // An invalid column index is refused, with one message.
    EXPECT_FALSE(Classificar(g.t, -1, g.io));
    EXPECT_EQ(g.io.mensagens(), QStringList{QStringLiteral("Classificação não aplicável a esta coluna!")});

    // ClassificarColunaAtual leaves no named indices, orders by items 1, 2, 3, and moves to row 0.
    ASSERT_TRUE(ClassificarColunaAtual(g.t, g.campo("NR_ITENS"), g.io));
    EXPECT_TRUE(g.t.indices().isEmpty());
    EXPECT_EQ(g.coluna("NR_ITENS"), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(g.t.linhaAtual(), 0);
}

TEST(Filtrar, RecusasEMensagens)
{
    // Builds a prompt callback that accepts every value unchanged; the argument is ignored.
    auto responde = [](const QString &) {
        return [](const QString &, const QString &, QString &) { return true; };
    };
    {
        InteracaoRoteirizada io;
        // A null table and an empty table are each refused with their own message.
        EXPECT_FALSE(Filtrar(nullptr, 0, io, responde(QString())));
        EXPECT_EQ(io.mensagens(), QStringList{QStringLiteral("Nenhum DataSet definido para esta grade!")});
    }
    {
        Tabela vazia;
        monta(vazia);
        InteracaoRoteirizada io;
        EXPECT_FALSE(Filtrar(&vazia, 0, io, responde(QString())));
        EXPECT_EQ(io.mensagens(), QStringList{QStringLiteral("Tabela vazia!")});
    }
    struct Caso
    {
        int linha;
        const char *campo;
        QString mensagem;
    };
    // The value comes from the current row. Row 2 has no CNPJ and row 0 has no date, so both are
    // refused without filtering.
    const QList<Caso> casos{
        {2, "CD_CNPJ", QStringLiteral("Filtro não aplicável! sem valor no campo")},
        {0, "DT_REF", QStringLiteral("Filtro não aplicável! sem valor no campo")},
    };
    for (const Caso &c : casos) {
        Grade g;
        g.t.vaiParaLinha(c.linha);
        EXPECT_FALSE(Filtrar(&g.t, g.campo(c.campo), g.io, responde(QString())));
        EXPECT_EQ(g.io.mensagens(), QStringList{c.mensagem}) << c.campo;
        EXPECT_FALSE(g.t.filtrado());
    }
    {
        // A date field with a value: not a filterable type.
        Grade g;
        g.t.vaiParaLinha(0);
        g.t.edita();
        g.t.defineTexto(QStringLiteral("DT_REF"), QStringLiteral("31/12/2023"));
        ASSERT_TRUE(g.t.posta());
        EXPECT_FALSE(Filtrar(&g.t, g.campo("DT_REF"), g.io, responde(QString())));
        EXPECT_EQ(g.io.mensagens(), QStringList{QStringLiteral("Filtro não aplicável a esta coluna!")});
        EXPECT_EQ(g.t.quantidade(), 3);
    }
}

TEST(Filtrar, PorTextoENumeroEDesfaz)
{
    Grade g;
    QString titulo, rotulo, preset;
    QString resposta;
    // Records the title, label and preset value the filter passes, then replaces the value with
    // resposta.
    auto pede = [&](const QString &t, const QString &r, QString &v) {
        titulo = t;
        rotulo = r;
        preset = v;
        v = resposta;
        return true;
    };
    g.t.vaiParaLinha(2);
    resposta = QStringLiteral("B");
    ASSERT_TRUE(Filtrar(&g.t, g.campo("CD_SPED"), g.io, pede));
    EXPECT_EQ(titulo, QStringLiteral("Pesquisa de Código"));
    EXPECT_EQ(rotulo, QStringLiteral("Informe conteúdo para: Código"));
    // The preset is the field's value in the current row, here row 2's "B".
    EXPECT_EQ(preset, QStringLiteral("B"));
    EXPECT_EQ(g.coluna("CD_SPED"), QStringList{QStringLiteral("B")});
    DesfazerFiltro(g.t);
    EXPECT_EQ(g.t.quantidade(), 3);

    g.t.vaiParaLinha(0);
    resposta = QStringLiteral("0,2");
    // "0,2" is compared as a number against the quantities, keeping only row 1. The preset comes
    // from row 0, made current above.
    ASSERT_TRUE(Filtrar(&g.t, g.campo("QT_PRODMERC"), g.io, pede));
    EXPECT_EQ(preset, QStringLiteral("0,1"));
    EXPECT_EQ(g.coluna("CD_SPED"), QStringList{QStringLiteral("1234567890123")});
    DesfazerFiltro(g.t);

    resposta = QStringLiteral("3");
    ASSERT_TRUE(Filtrar(&g.t, g.campo("NR_ITENS"), g.io, pede));
    EXPECT_EQ(g.t.quantidade(), 1);
    DesfazerFiltro(g.t);

    // Cancelled: nothing changes.
    EXPECT_FALSE(Filtrar(&g.t, g.campo("CD_SPED"), g.io, [](const QString &, const QString &, QString &) {
        return false;
    }));
    EXPECT_FALSE(g.t.filtrado());
    // A value that is no number for a numeric field is refused.
    resposta = QStringLiteral("abc");
    // "abc" cannot be read as a number for the float field, so nothing is filtered.
    EXPECT_FALSE(Filtrar(&g.t, g.campo("QT_PRODMERC"), g.io, pede));
    EXPECT_FALSE(g.t.filtrado());
}

TEST(ContarRegistros, MensagemEMantemLinhaAtual)
{
    Grade g;
    g.t.vaiParaLinha(1);
    // The count is reported and the current row is kept. An empty table reports nothing.
    ContarRegistros(g.t, g.io);
    EXPECT_EQ(g.io.mensagens(), QStringList{QStringLiteral("Quantidade atual de registros: 3")});
    EXPECT_EQ(g.t.linhaAtual(), 1);
    Tabela vazia;
    monta(vazia);
    InteracaoRoteirizada io;
    ContarRegistros(vazia, io);
    EXPECT_TRUE(io.mensagens().isEmpty());
}

TEST(SomarColuna, SomaExataEmDezMilesimos)
{
    struct Caso
    {
        QStringList valores;
        QString esperado;
    };
    // Each value is rounded to 4 places, then summed. For example, 0,00005 rounds to 0,0001, so
    // two give 0,0002. The result drops trailing zeros and uses thousand dots, and a blank cell
    // adds nothing (-1,5 + 0,25 = -1,25).
    const QList<Caso> casos{
        {{"0,1", "0,2"}, QStringLiteral("0,3")},
        {{"10,25", "10,25"}, QStringLiteral("20,5")},
        {{"10,25", "10"}, QStringLiteral("20,25")},
        {{"0,00004", "0,00004"}, QStringLiteral("0")}, // each value rounded to 4 places first
        {{"0,00005", "0,00005"}, QStringLiteral("0,0002")},
        {{"999999,9999", "1"}, QStringLiteral("1.000.000,9999")},
        {{"-1,5", "0,25", ""}, QStringLiteral("-1,25")},
    };
    for (const Caso &c : casos) {
        Tabela t;
        monta(t);
        for (const QString &v : c.valores)
            linha(t, QStringLiteral("x"), QString(), v, 1);
        InteracaoRoteirizada io;
        const std::optional<Decimal> soma = SomarColuna(t, t.indiceCampo(QStringLiteral("QT_PRODMERC")), io);
        ASSERT_TRUE(soma.has_value());
        EXPECT_EQ(io.mensagens(), QStringList{QStringLiteral("Soma do campo Quantidade é :\n") + c.esperado})
            << c.valores.join(QLatin1Char(' ')).toStdString();
        // Summing walks the table and leaves it at the end.
        EXPECT_TRUE(t.fim());
    }
    Grade g;
    // The integer items 3 + 1 + 2 sum to 6.
    EXPECT_EQ(SomarColuna(g.t, g.campo("NR_ITENS"), g.io).value(), Decimal(6));
    // A text field gives no sum and a message.
    EXPECT_FALSE(SomarColuna(g.t, g.campo("CD_SPED"), g.io).has_value());
    EXPECT_EQ(g.io.mensagens().last(), QStringLiteral("Aplicável somente a campos númericos"));
    Tabela vazia;
    monta(vazia);
    InteracaoRoteirizada io;
    // An empty table gives no sum and no message.
    EXPECT_FALSE(SomarColuna(vazia, 2, io).has_value());
    EXPECT_TRUE(io.mensagens().isEmpty());
}

// ---------------------------------------------------------------------------
// Formatted spreadsheet export as data

TEST(PlanilhaFormatada, CelulaPorTipoDeCampo)
{
    struct Caso
    {
        TipoCampo tipo;
        QString texto;
        CelulaPlanilha::Formato acao;
        QString formato;
        QVariant valor;
    };
    using F = CelulaPlanilha::Formato;
    // Text keeps its leading zeros with the "@" format. Integer and float get fixed formats and
    // typed values. Dates keep the current format with date values. A 12-digit value becomes text
    // wrapped in apostrophes, while 11 digits stay as they are. An empty value clears the format
    // and gives a null value.
    const QList<Caso> casos{
        {TipoCampo::Texto, QStringLiteral("0012"), F::Definir, QStringLiteral("@"), QStringLiteral("0012")},
        {TipoCampo::Inteiro, QStringLiteral("42"), F::Definir, FormatoCelulaInteiro, QVariant(qint64(42))},
        {TipoCampo::Flutuante, QStringLiteral("1234,5"), F::Definir, FormatoCelulaDecimal, QVariant(1234.5)},
        {TipoCampo::Data, QStringLiteral("29/02/2024"), F::Manter, QString(), QVariant(QDate(2024, 2, 29))},
        {TipoCampo::DataHora, QStringLiteral("29/02/2024 10:11:12"), F::Manter, QString(),
         QVariant(QDateTime(QDate(2024, 2, 29), QTime(10, 11, 12)))},
        {TipoCampo::Booleano, QStringLiteral("123456789012"), F::Manter, QString(),
         QVariant(QStringLiteral("'123456789012'"))},
        {TipoCampo::Booleano, QStringLiteral("12345678901"), F::Manter, QString(),
         QVariant(QStringLiteral("12345678901"))},
        {TipoCampo::Flutuante, QString(), F::Limpar, QString(), QVariant()},
    };
    for (const Caso &c : casos) {
        const CelulaPlanilha cel = PreencheCelulaExcel(c.tipo, c.texto);
        EXPECT_EQ(int(cel.acaoFormato), int(c.acao)) << c.texto.toStdString();
        EXPECT_EQ(cel.formato, c.formato) << c.texto.toStdString();
        EXPECT_EQ(cel.valor, c.valor) << c.texto.toStdString();
    }
    EXPECT_EQ(FormatoCelulaInteiro, QStringLiteral("[Blue]#,##0;[Red]-#,##0"));
    EXPECT_EQ(FormatoCelulaDecimal, QStringLiteral("[Blue]#,##0.00########;[Red]-#,##0.00########"));
}

TEST(PlanilhaFormatada, ExportacaoEntregaAPlanilhaAoEscritor)
{
    Grade g;
    PlanilhaExportacao recebida;
    // Captures the sheet handed to the writer so its contents can be checked.
    auto escritor = [&](const PlanilhaExportacao &p, QString &) {
        recebida = p;
        return true;
    };
    EXPECT_EQ(ExportaParaExcelFormatado(g.t, g.io, escritor), ResultadoExportacaoPlanilha::Gravada);
    EXPECT_EQ(recebida.nomeAba, QStringLiteral("Consulta_1"));
    // The hidden Nota column is left out of the titles.
    EXPECT_EQ(recebida.titulos, (QStringList{"Código", "CNPJ", "Quantidade", "Itens", "Data"}));
    ASSERT_EQ(recebida.linhas.size(), 3);
    EXPECT_EQ(recebida.linhas.at(2).at(2).valor, QVariant(1234.5));
    // Row 2 has no CNPJ, so that cell clears its format.
    EXPECT_EQ(int(recebida.linhas.at(2).at(1).acaoFormato), int(CelulaPlanilha::Formato::Limpar));
    EXPECT_EQ(g.io.ultimoStatus(), QStringLiteral("Concluído"));

    InteracaoRoteirizada semEscritor;
    // A default-constructed EscritorPlanilha means no writer is available.
    EXPECT_EQ(ExportaParaExcelFormatado(g.t, semEscritor, EscritorPlanilha()),
              ResultadoExportacaoPlanilha::Indisponivel);
    EXPECT_EQ(semEscritor.mensagens(), QStringList{QStringLiteral("Versão do MS-Excel incompatível")});

    InteracaoRoteirizada falha;
    EXPECT_EQ(ExportaParaExcelFormatado(g.t, falha, [](const PlanilhaExportacao &, QString &) { return false; }),
              ResultadoExportacaoPlanilha::Falha);
    EXPECT_EQ(falha.mensagens(),
              QStringList{QStringLiteral("Erro detectado durante a conversão da consulta para o MS-Excel")});

    InteracaoRoteirizada cancela;
    cancela.cancela();
    cancela.enfileiraResposta(Botao::Sim);
    bool escrito = false;
    // Cancelled after the first of three rows, 1/3 shown as 33,33%, and the writer is never
    // called.
    EXPECT_EQ(ExportaParaExcelFormatado(g.t, cancela,
                                        [&](const PlanilhaExportacao &, QString &) { return escrito = true; }),
              ResultadoExportacaoPlanilha::Cancelada);
    EXPECT_FALSE(escrito);
    EXPECT_EQ(cancela.mensagens(),
              QStringList{QStringLiteral("Exportação cancelada pelo usuário com 33,33% do conteúdo total")});
}

TEST(PlanilhaFormatada, AcimaDeMilLinhasPerguntaAntes)
{
    Tabela t;
    monta(t);
    {
        // The load object goes out of scope before the export runs.
        Tabela::Carga carga(t);
        for (int i = 0; i < 1001; ++i) {
            carga.novaLinha();
            carga.defineTexto(0, QString::number(i));
        }
    }
    InteracaoRoteirizada io; // No is the default answer
    bool escrito = false;
    // More than 1000 rows trigger a confirmation. Without a queued answer, the result is
    // NaoConfirmada and nothing is written.
    EXPECT_EQ(ExportaParaExcelFormatado(t, io, [&](const PlanilhaExportacao &, QString &) { return escrito = true; }),
              ResultadoExportacaoPlanilha::NaoConfirmada);
    EXPECT_FALSE(escrito);
    EXPECT_EQ(io.perguntas(),
              QStringList{QStringLiteral("1001 registros retornados\n\nExportar diretamente para um formato Excel é "
                                         "um pouco mais demorado que para formatos simples de texto (.txt/.csv)."
                                         "\n\nProsseguir mesmo assim?")});
}

// ---------------------------------------------------------------------------
// Text window save name

TEST(VisualizaTexto, NomeDeArquivoFicaNaPastaDeTextos)
{
    PastaTemporaria pasta;
    // The base folder is passed with a trailing separator.
    const Pastas pastas(pasta.caminho() + QLatin1Char('/'));
    const QString pastaTextos = QDir::cleanPath(pasta.caminho() + QStringLiteral("/Arquivos_Textos"));
    struct Caso
    {
        QString empresa;
        QString nome;
    };
    // The name joins "Resultado_Validacao", the code, the next four fields ("2", "1", "1", "0"
    // gives 2110) and the company. Path and reserved characters become '_', "../" becomes "._",
    // and trailing dots and spaces are dropped, while accents stay.
    const QList<Caso> casos{
        {QStringLiteral("Comércio Ávila Ltda"),
         QStringLiteral("Resultado_Validacao_0012345678901_2110_Comércio Ávila Ltda.txt")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("Resultado_Validacao_0012345678901_2110_._._etc_passwd.txt")},
        {QStringLiteral("A/B\\C:D*E?F\"G<H>I|J"),
         QStringLiteral("Resultado_Validacao_0012345678901_2110_A_B_C_D_E_F_G_H_I_J.txt")},
        {QStringLiteral("Cia. ..."), QStringLiteral("Resultado_Validacao_0012345678901_2110_Cia.txt")},
    };
    for (const Caso &c : casos) {
        EmpresaArquivoTexto e{QStringLiteral("0012345678901"), QStringLiteral("2"), QStringLiteral("1"),
                              QStringLiteral("1"),             QStringLiteral("0"), c.empresa};
        const QString arquivo = ArquivoResultadoValidacao(pastas, e);
        EXPECT_EQ(QFileInfo(arquivo).fileName(), c.nome) << c.empresa.toStdString();
        // Whatever the company name, the file stays inside Arquivos_Textos.
        EXPECT_EQ(QDir::cleanPath(QFileInfo(arquivo).absolutePath()), pastaTextos) << c.empresa.toStdString();
    }
}

TEST(VisualizaTexto, SalvaConteudoEmWindows1252)
{
    PastaTemporaria pasta;
    const Pastas pastas(pasta.caminho() + QLatin1Char('/'));
    EmpresaArquivoTexto e{QStringLiteral("0012345678901"), QStringLiteral("1"), QStringLiteral("1"),
                          QStringLiteral("1"),             QStringLiteral("0"), QStringLiteral("../fora")};
    InteracaoRoteirizada io;
    const QString proposto = ArquivoResultadoValidacao(pastas, e);
    io.enfileiraArquivo(proposto); // the user confirms the proposed name
    // Returns the saved path. Lines are written as single-byte text with CRLF endings.
    EXPECT_EQ(SalvaConteudoTexto(pastas, e, {QStringLiteral("Linha ção"), QStringLiteral("fim")}, io), proposto);
    QFile f(proposto);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("Linha \xE7\xE3o\r\nfim\r\n"));
    EXPECT_EQ(io.eventos().first().tipo, EventoInteracao::Arquivo);
    // The "../fora" company name must not place a file outside the texts folder.
    EXPECT_FALSE(QFile::exists(pasta.caminho() + QStringLiteral("/fora.txt")));

    InteracaoRoteirizada cancelou;
    // With no file queued, the dialog counts as cancelled and an empty path is returned.
    EXPECT_TRUE(SalvaConteudoTexto(pastas, e, {QStringLiteral("x")}, cancelou).isEmpty());
}

// Stock items as a person handles them: typed with the keyboard on the
// direct-entry form (Enter moves on), refused by an item rule and corrected,
// saved; and a long generation interrupted with Esc.
#include "../cli/execucao_cli.h"
#include "gtest_qt.h"
#include "jornada.h"
#include "pasta_temporaria.h"
#include "tables/arquivo_tabela_ncm.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QMap>

#include <gtest/gtest.h>

using quorvel::teste::Controle;
using quorvel::teste::Jornada;

namespace {

// Company 3 of the fixture register: typed data origin, purpose 4 (items
// with a quantity and three values).
const QString IeEmpresa = QStringLiteral("1234567890179");
const QString Base = QStringLiteral("AE1234567890179_1423_DC048589_2023_MA012024_LD022024");
const QString Cabecalho = QStringLiteral(
    "CD_SPED|CD_NCM|CD_EAN13|DS_PRODMERC|TP_UNIDADE|QT_PROD_FGP|VR_ICMS_FGP_OPC|VR_ICMS_FGP_STR|VR_FEM_FGP_REST|\r\n");

void preparaEmpresa(Jornada &j)
{
    QDir().mkpath(j.arquivo("Arquivos_BIN"));
    ASSERT_TRUE(QFile::copy(quorvel::teste::dadoDeTeste("empresas/Empresas.txt"), j.arquivo("Empresas.txt")));
    QFile::setPermissions(j.arquivo("Empresas.txt"), QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(quorvel::GravaArquivoTabelaNcm({{"22030000", "Cervejas de malte", "", ""}},
                                               j.arquivo("Arquivos_BIN/TabNCM.bin")));
}

QString focado(Jornada &j)
{
    return j.tela().value("foco").toString();
}

// Keyboard only: types each value when its box has the focus, Enter moves
// to the next control. Stops when every value is typed.
void digitaComEnter(Jornada &j, QMap<QString, QString> valores)
{
    for (int passo = 0; passo < 40 && !valores.isEmpty(); ++passo) {
        const QString nome = focado(j);
        if (valores.contains(nome)) {
            j.tecla(QStringLiteral("ctrl+a BackSpace"));
            j.digita(valores.take(nome));
            j.esperaQue([&] { return focado(j) == nome; }, QStringLiteral("o foco ainda em %1").arg(nome));
            if (valores.isEmpty())
                return;
        }
        j.tecla(QStringLiteral("Return"));
        j.esperaQue([&] { return focado(j) != nome; }, QStringLiteral("Enter sair de %1").arg(nome));
    }
    j.confere(valores.isEmpty(), QStringLiteral("Enter não chegou a %1").arg(valores.keys().join(", ")));
}

QString textoDe(Jornada &j, const QString &nome)
{
    auto c = j.acha(nome);
    return c ? c->texto() : QString();
}

QList<QByteArray> linhasDoArquivo(const QString &caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> linhas = f.readAll().split('\n');
    while (!linhas.isEmpty() && linhas.last().trimmed().isEmpty())
        linhas.removeLast();
    return linhas;
}

} // namespace

TEST(JornadaEstoque, DigitacaoPeloTecladoRecusaCorrigeEGrava)
{
    Jornada j;
    preparaEmpresa(j);
    j.inicia();
    j.abreEmpresa(IeEmpresa);
    j.clica(j.esperaAba(QStringLiteral("Modo digitação direta")));
    j.clica(j.esperaAba(QStringLiteral("Ficha de inclusao")));

    // First item: accepted.
    j.clica(j.espera("nbIncluir"));
    j.clica(j.espera("dbeCD_SPED"));
    digitaComEnter(j, {{"dbeCD_SPED", "P1"},
                       {"dbeCD_NCM", "22030000"},
                       {"dbeTP_UNIDADE", "UN"},
                       {"dbeQT_PROD_FGP", "10"},
                       {"dbeVR_ICMS_FGP_STR", "2,25"}});
    j.clica(j.espera("nbGravar"));
    j.esperaQue([&] { return textoDe(j, "edTotalRegistros") == QStringLiteral("1"); },
                QStringLiteral("o primeiro item gravado (total 1)"));
    j.confere(!j.mensagem().has_value(), QStringLiteral("o primeiro item gravado sem mensagem"));

    // Second item: a value without its quantity is refused with the rule's message.
    j.clica(j.espera("nbIncluir"));
    j.clica(j.espera("dbeCD_SPED"));
    digitaComEnter(j, {{"dbeCD_SPED", "P2"},
                       {"dbeCD_NCM", "22030000"},
                       {"dbeTP_UNIDADE", "CX"},
                       {"dbeVR_ICMS_FGP_STR", "0,75"}});
    j.clica(j.espera("nbGravar"));
    const QString recusa = j.esperaMensagem(QStringLiteral("a recusa do segundo item"));
    EXPECT_TRUE(recusa.contains(QStringLiteral("não informada!"))) << recusa.toStdString();
    j.tecla(QStringLiteral("Return"));
    j.esperaMensagemFechar();
    // What was typed is still there.
    EXPECT_EQ(textoDe(j, "dbeCD_SPED"), QStringLiteral("P2"));
    EXPECT_EQ(textoDe(j, "edTotalRegistros"), QStringLiteral("1"));

    // Corrected from the keyboard: Enter from the code to the quantity.
    j.clica(j.espera("dbeCD_SPED"));
    digitaComEnter(j, {{"dbeQT_PROD_FGP", "2"}});
    j.clica(j.espera("nbGravar"));
    j.esperaQue([&] { return textoDe(j, "edTotalRegistros") == QStringLiteral("2"); },
                QStringLiteral("o segundo item gravado (total 2)"));
    j.confere(!j.mensagem().has_value(), QStringLiteral("o segundo item gravado sem mensagem"));

    // Leaving the form for the grid page saves: the button says so, and the
    // stored file holds both items in order.
    j.clica(j.esperaAba(QStringLiteral("Grade/Envio")));
    j.esperaQue([&] { return textoDe(j, "btGravarDadosEstoque") == QStringLiteral("Dados gravados"); },
                QStringLiteral("\"Dados gravados\" no botão de gravação"));
    const QString arquivo = j.arquivo(QStringLiteral("Arquivos_CSV/") + Base + QStringLiteral(".csv"));
    j.esperaQue([&] { return linhasDoArquivo(arquivo).size() == 3; },
                QStringLiteral("o arquivo de estoque com dois itens: ") + arquivo);
    const QList<QByteArray> linhas = linhasDoArquivo(arquivo);
    EXPECT_TRUE(linhas.at(1).startsWith("1|P1|")) << linhas.at(1).constData();
    EXPECT_TRUE(linhas.at(2).startsWith("2|P2|")) << linhas.at(2).constData();
    EXPECT_TRUE(linhas.at(2).contains("|CX|")) << linhas.at(2).constData();
    EXPECT_TRUE(j.rodando());
}

namespace {

// A few thousand valid items, imported with the command-line program.
void importaItens(Jornada &j, int quantidade)
{
    QByteArray texto = Cabecalho.toLatin1();
    for (int i = 1; i <= quantidade; ++i)
        texto += "P" + QByteArray::number(i) + "|22030000||CERVEJA LATA " + QByteArray::number(i)
                 + "|UN|10|1,5|2,25|0|\r\n";
    QFile f(j.pastaTrabalho() + QStringLiteral("/itens.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(texto);
    f.close();
    const quorvel::teste::ExecucaoCli r = quorvel::teste::executaCli(
        {QStringLiteral("--dir"), j.pastaDados(), QStringLiteral("importar"), QStringLiteral("3"), f.fileName()});
    ASSERT_EQ(r.codigo, 0) << r.erros.toStdString();
}

bool existeMidia(Jornada &j)
{
    const QDir zib(j.arquivo(QStringLiteral("Arquivos_ZIB")));
    return !zib.entryList({QStringLiteral("*.zib")}, QDir::Files).isEmpty();
}

const QString PerguntaCancelar = QStringLiteral("Confirma cancelamento?");

// "Gerar envio" and the question the typed origin asks first.
void iniciaGeracao(Jornada &j)
{
    j.clica(j.espera("btGerarXML"));
    const QString aviso = j.esperaMensagem(QStringLiteral("a pergunta antes da geração"));
    j.confere(aviso.startsWith(QStringLiteral("Esta apuração já se encontra como finalizada?")), aviso);
}

// Clicks the button `botao` of the message box on screen and, at once,
// gives the main window the keyboard back and presses Esc: the key is read
// while the generation that goes on after the click runs.
void clicaEPressionaEsc(Jornada &j, const Controle &principal, const QString &botao)
{
    j.clica(j.esperaTexto(botao, QStringLiteral("QPushButton")));
    j.ativa(principal);
    j.tecla(QStringLiteral("Escape"));
}

// The cancellation question as a window: its caption, its picture, and only
// Portuguese on its buttons.
void confereJanelaDaPergunta(Jornada &j)
{
    const Controle janela = j.esperaJanela(QStringLiteral("Interrupção de Tarefa"));
    QStringList botoes;
    for (const QJsonValue &w : janela.dados.value("widgets").toArray())
        if (w.toObject().value("classe").toString() == QStringLiteral("QPushButton"))
            botoes << w.toObject().value("texto").toString().remove(QLatin1Char('&'));
    botoes.sort();
    EXPECT_EQ(botoes, (QStringList{QStringLiteral("Não"), QStringLiteral("Sim")}));
    j.foto(QStringLiteral("Confirma_cancelamento"));
}

} // namespace

TEST(JornadaEstoque, EscDuranteGeracaoPerguntaENaoGravaNada)
{
    Jornada j;
    preparaEmpresa(j);
    // Enough items that the item pass is still running when the Esc
    // arrives, with generation at its current speed on a busy machine (the
    // item elements are now written beside the pass, which made it shorter).
    importaItens(j, 240000);
    j.inicia();
    j.abreEmpresa(IeEmpresa);
    j.clica(j.esperaAba(QStringLiteral("Grade/Envio")));
    j.esperaQue([&] { return textoDe(j, "lbTotalRegistros").contains(QStringLiteral("240000"))
                             || textoDe(j, "lbTotalRegistros").contains(QStringLiteral("240.000")); },
                QStringLiteral("os 240000 itens na grade"));

    // An Esc pressed before any task starts cancels nothing later.
    const Controle principal = j.espera("fPrincipal");
    j.tecla(QStringLiteral("Escape"));

    // Esc during the generation asks first; Sim cancels and nothing is written.
    iniciaGeracao(j);
    clicaEPressionaEsc(j, principal, QStringLiteral("Sim"));
    EXPECT_EQ(j.esperaMensagem(QStringLiteral("a pergunta de cancelamento")), PerguntaCancelar);
    confereJanelaDaPergunta(j);
    j.clica(j.esperaTexto(QStringLiteral("Sim"), QStringLiteral("QPushButton")));
    j.esperaQue([&] { auto m = j.mensagem(); return m && *m != PerguntaCancelar; },
                QStringLiteral("o aviso de geração cancelada"));
    EXPECT_EQ(*j.mensagem(), QStringLiteral("Geração cancelada pelo usuário!\n\nNenhum arquivo foi gravado."));
    j.tecla(QStringLiteral("Return"));
    j.esperaMensagemFechar();
    EXPECT_FALSE(existeMidia(j));

    // Não goes on: the media is written.
    iniciaGeracao(j);
    clicaEPressionaEsc(j, principal, QStringLiteral("Sim"));
    EXPECT_EQ(j.esperaMensagem(QStringLiteral("a pergunta de cancelamento")), PerguntaCancelar);
    j.clica(j.esperaTexto(QStringLiteral("Não"), QStringLiteral("QPushButton")));
    j.esperaQue([&] { auto m = j.mensagem(); return m && m->startsWith(QStringLiteral("Arquivo XML gerado como ")); },
                QStringLiteral("o aviso de mídia gerada"));
    j.tecla(QStringLiteral("Return"));
    j.esperaMensagemFechar();
    EXPECT_TRUE(existeMidia(j));
    EXPECT_TRUE(j.rodando());
}

// A typed item on a company that already has items: through the main window
// (company list, direct-entry page, navigator bar, typed keys), the new item
// comes last, in NR_REGISTRO order, in the table, on screen and in the
// stored file.

#include "aplicacao_qt.h"
#include "base/interacao.h"
#include "session/sessao.h"
#include "caixa_campo.h"
#include "dados_janela.h"
#include "digitacao_direta.h"
#include "gtest_qt.h"
#include "navegador_tabela.h"
#include "pagina_apuracao.h"
#include "pagina_empresas_lista.h"
#include "pagina_grade_envio.h"
#include "pasta_temporaria.h"
#include "principal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::teste;

namespace {

// Company 3 of the fixture register: typed data origin, purpose code "42".
const QString Base = QStringLiteral("AE1234567890179_1423_DC048589_2023_MA012024_LD022024");

// Sends a press and a release for each character, with key code 0 and the character as event text.
// Widgets that read the event text then receive the input as if typed. sendEvent delivers each
// event synchronously.
void digitaTexto(QWidget *alvo, const QString &texto)
{
    for (const QChar c : texto) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(alvo, &press);
        QKeyEvent solta(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(alvo, &solta);
    }
}

} // namespace

TEST(DigitacaoOrdem, ItemDigitadoFicaPorUltimo)
{
    PastaTemporaria pasta;
    const QString dados = pasta.arquivo("dados");
    // Prepares the data folder; the CLI import then gives company 3 two stored items, numbered 1
    // and 2, before the window opens.
    ASSERT_NO_FATAL_FAILURE(preparaDadosComNcm(dados));
    const QString itens = pasta.escreve(
        "itens.txt", "CD_SPED|CD_NCM|CD_EAN13|DS_PRODMERC|TP_UNIDADE|QT_PROD_FGP|VR_ICMS_FGP_OPC|VR_ICMS_FGP_STR|"
                     "VR_FEM_FGP_REST|\r\n"
                     "P1|22030000||CERVEJA LATA|UN|10|1,5|2,25|0|\r\n"
                     "P2|22030000||CERVEJA GARRAFA|CX|2|0|0|0,75|\r\n");
    const ExecucaoCli importacao = cli(dados, {QStringLiteral("importar"), QStringLiteral("3"), itens});
    // On a nonzero exit code, the CLI's error output is printed.
    ASSERT_EQ(importacao.codigo, 0) << importacao.erros.toStdString();

    InteracaoRoteirizada interacao;
    // A scripted interaction with no network services, so every prompt is recorded instead of
    // shown.
    TfPrincipal janela(Pastas(dados + "/"), interacao, nullptr, ServicosPrincipal::semRede());
    janela.ativa();
    ASSERT_NO_FATAL_FAILURE(abreEmpresa(janela, 3));
    // The stock table of the session, checked directly after each step.
    Tabela &t = janela.sessao().dm.cdsDadosEstoque;
    ASSERT_EQ(t.quantidadeTotal(), 2);
    // The direct-entry tab, as the user clicks it.
    QTabWidget *guias = janela.paginaApuracao()->PageControl3();
    ASSERT_TRUE(guias->isTabVisible(PaginaApuracao::DigitacaoDireta));
    guias->setCurrentIndex(PaginaApuracao::DigitacaoDireta);
    ASSERT_EQ(guias->currentIndex(), int(PaginaApuracao::DigitacaoDireta));

    DigitacaoDireta *ficha = janela.paginaApuracao()->fichaInclusao();
    NavegadorTabela *nav = ficha->navegador();
    // Incluir must leave the table in insertion state before any field is typed.
    nav->botao(NavegadorTabela::Incluir)->click();
    ASSERT_EQ(t.estado(), EstadoTabela::Insercao);
    const QList<QPair<QString, QString>> valores{{"CD_SPED", "P9"},     {"CD_NCM", "22030000"},
                                                 {"TP_UNIDADE", "UN"},  {"QT_PROD_FGP", "1"},
                                                 {"VR_ICMS_FGP_STR", "3"}};
    // For each field: focus it, process events so focus handling runs first, then select all so
    // the typed text replaces any content.
    for (const auto &v : valores) {
        CaixaCampo *caixa = ficha->caixa(v.first);
        ASSERT_NE(caixa, nullptr) << v.first.toStdString();
        caixa->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        caixa->selectAll();
        digitaTexto(caixa, v.second);
    }
    nav->botao(NavegadorTabela::Gravar)->click();
    // If posting fails the table stays in insertion, and the recorded messages are printed to
    // explain why.
    ASSERT_EQ(t.estado(), EstadoTabela::Navegacao) << interacao.mensagens().join("|").toStdString();

    // The items in NR_REGISTRO order, the new one last and current.
    ASSERT_EQ(t.quantidade(), 3);
    // Builds "NR:CD_SPED" pairs in table row order to compare the whole order in one check.
    QStringList ordem;
    for (int i = 0; i < t.quantidade(); ++i) {
        const Registro r = t.registro(i);
        ordem << r.texto(t.indiceCampo("NR_REGISTRO")) + ":" + r.texto(t.indiceCampo("CD_SPED"));
    }
    EXPECT_EQ(ordem, (QStringList{"1:P1", "2:P2", "3:P9"}));
    // Row index 2 is zero-based, so the new item is the third row and the current one.
    EXPECT_EQ(t.linhaAtual(), 2);
    EXPECT_EQ(ficha->edIdentificador()->text(), "3");
    EXPECT_EQ(ficha->caixa("CD_SPED")->text(), "P9");
    // The navigator stands on the last item: forward is closed, back is open.
    EXPECT_TRUE(nav->botao(NavegadorTabela::Primeiro)->isEnabled());
    EXPECT_TRUE(nav->botao(NavegadorTabela::Anterior)->isEnabled());
    EXPECT_FALSE(nav->botao(NavegadorTabela::Proximo)->isEnabled());
    EXPECT_FALSE(nav->botao(NavegadorTabela::Ultimo)->isEnabled());

    // Saved: the stored file keeps that order.
    janela.paginaApuracao()->PageControl3()->setCurrentIndex(PaginaApuracao::GradeEnvio);
    janela.paginaApuracao()->gradeEnvio()->btGravarDadosEstoque()->click();
    QFile estoque(dados + "/Arquivos_CSV/" + Base + ".csv");
    ASSERT_TRUE(estoque.open(QIODevice::ReadOnly));
    const QList<QByteArray> linhas = estoque.readAll().split('\n');
    ASSERT_GE(linhas.size(), 4);
    EXPECT_TRUE(linhas.at(1).startsWith("1|P1|")) << linhas.at(1).constData();
    EXPECT_TRUE(linhas.at(2).startsWith("2|P2|")) << linhas.at(2).constData();
    EXPECT_TRUE(linhas.at(3).startsWith("3|P9|")) << linhas.at(3).constData();
}

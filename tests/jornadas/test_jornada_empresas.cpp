// The company register as a person uses it: the first start, the
// registration form with mouse and keyboard, the list and its double click,
// and a crash after a company is posted.
#include "gtest_qt.h"
#include "jornada.h"

#include <QFile>
#include <QJsonArray>

#include <gtest/gtest.h>

using quorvel::teste::Controle;
using quorvel::teste::Jornada;

namespace {

const QString ie = QStringLiteral("1234567890179");
const QString cnpj = QStringLiteral("11222333000181");
const QString cpf = QStringLiteral("52998224725");

const QString PrimeiraExecucao = QStringLiteral("Aplicativo em fase inicial de uso!");

// Clicks a line edit and types into it (after clearing what it held).
void preenche(Jornada &j, const QString &nome, const QString &texto)
{
    j.clica(j.espera(nome));
    j.esperaQue([&] { auto c = j.acha(nome); return c && c->foco(); },
                QStringLiteral("o foco em %1").arg(nome));
    j.tecla(QStringLiteral("ctrl+a BackSpace Home"));
    j.digita(texto);
}

// Opens a drop-down list with the mouse and clicks the entry `item`.
void escolheComMouse(Jornada &j, const QString &lista, const QString &item)
{
    j.clica(j.espera(lista));
    j.esperaQue([&] { return !j.tela().value("popup").toString().isEmpty(); },
                QStringLiteral("a lista de %1 aberta").arg(lista));
    // The pointer moves onto the entry, then clicks it (a list opened by a
    // click ignores a release that comes without any move).
    const Controle entrada = j.esperaCelula(QString(), item);
    j.moveMouse(entrada.centro() + QPoint(4, 0));
    j.clica(entrada);
    j.esperaQue([&] {
        auto c = j.acha(lista);
        return c && c->texto() == item && j.tela().value("popup").toString().isEmpty();
    }, QStringLiteral("%1 mostrar \"%2\"").arg(lista, item));
}

QString itemDaLista(Jornada &j, const QString &lista, int indice)
{
    const QJsonArray itens = j.espera(lista).dados.value("itens").toArray();
    j.confere(itens.size() > indice, QStringLiteral("%1 sem o item %2").arg(lista).arg(indice));
    return itens.at(indice).toString();
}

// First start on an empty folder: the first-run message, answered with OK,
// leaves the registration page in front. Then "Incluir".
void primeiraExecucaoAteIncluir(Jornada &j)
{
    j.inicia();
    j.esperaQue([&] {
        auto m = j.acha("qt_msgbox_label");
        return m && m->texto().startsWith(PrimeiraExecucao);
    }, QStringLiteral("a mensagem de primeira execução"));
    j.clica(j.esperaTexto("OK", "QPushButton"));
    j.esperaJanelaSumir("Quorvel");
    j.clica(j.espera("btIncluirEmpresa"));
    j.espera("btGravarEmpresa");
}

// Fills in a valid company of purpose 1, modality 1, using the mouse on
// every kind of control (line edits, both drop-down lists, radio buttons,
// the date box).
void preencheEmpresa(Jornada &j, const QString &nome)
{
    preenche(j, "dbeCD_IE", ie);
    preenche(j, "dbeCD_CNPJ", cnpj);
    preenche(j, "dbeNM_EMPRESA", nome);
    escolheComMouse(j, "dblDS_REGIME", itemDaLista(j, "dblDS_REGIME", 0));
    escolheComMouse(j, "dblTP_INFORMANTE", itemDaLista(j, "dblTP_INFORMANTE", 0));
    preenche(j, "dbeCPF_DOCUMENTO", cpf);
    preenche(j, "dbeNM_INFORMANTE", "Jose da Silva");
    preenche(j, "dbeDS_EMAIL", "jose@exemplo.com.br");
    preenche(j, "dbeDS_TELEFONE", "(65) 3333-4444");
    preenche(j, "dbeDS_DATABASE", "31122023");
    j.clica(j.espera("rgFinalidade_0"));
    j.clica(j.esperaAba("Modalidade"));
    j.clica(j.espera("rgModalidade_0"));
    j.esperaQue([&] { auto m = j.acha("rgModalidade_0"); return m && m->marcado(); },
                QStringLiteral("a modalidade marcada"));
}

// "Gravar" and no message box: the company is posted.
void grava(Jornada &j)
{
    j.clica(j.espera("btGravarEmpresa"));
    j.esperaQue([&] {
        auto g = j.acha("btGravarEmpresa");
        return g && !g->habilitado();
    }, QStringLiteral("a empresa gravada (\"Gravar\" desabilitado)"));
    const auto mensagem = j.acha("qt_msgbox_label");
    j.confere(!mensagem, mensagem ? QStringLiteral("mensagem inesperada: ") + mensagem->texto() : QString());
}

} // namespace

// Both drop-down lists of the registration form open under the mouse and
// with Alt+Down, and an entry is chosen from each.
TEST(JornadaEmpresas, ListasDoCadastroAbremComMouseEComAltBaixo)
{
    Jornada j;
    primeiraExecucaoAteIncluir(j);
    for (const QString &lista : {QStringLiteral("dblDS_REGIME"), QStringLiteral("dblTP_INFORMANTE")}) {
        SCOPED_TRACE(lista.toStdString());
        escolheComMouse(j, lista, itemDaLista(j, lista, 1));
        // The list keeps the focus: Alt+Down opens it again, Up and Enter
        // choose the entry before.
        const QString anterior = itemDaLista(j, lista, 0);
        j.tecla("alt+Down");
        j.esperaQue([&] { return !j.tela().value("popup").toString().isEmpty(); },
                    QStringLiteral("a lista de %1 aberta por Alt+Baixo").arg(lista));
        j.tecla("Up Return");
        j.esperaQue([&] { auto c = j.acha(lista); return c && c->texto() == anterior; },
                    QStringLiteral("%1 mostrar \"%2\"").arg(lista, anterior));
    }
    EXPECT_TRUE(j.rodando());
}

// First start, a company registered with the mouse on every kind of control,
// "Gravar", the list shows it, and a double click on its line selects it and
// opens Apuração.
TEST(JornadaEmpresas, PrimeiroCadastroApareceNaListaEDuploCliqueAbreApuracao)
{
    Jornada j;
    primeiraExecucaoAteIncluir(j);
    preencheEmpresa(j, QStringLiteral("Comércio Exemplo Ltda"));
    grava(j);

    j.clica(j.esperaAba("Lista de empresas"));
    const Controle linha = j.esperaCelulaComecando("ListBoxEmpresas", ie);
    EXPECT_TRUE(linha.texto().contains(QStringLiteral("COMÉRCIO EXEMPLO LTDA"))) << linha.texto().toStdString();

    j.clicaDuplo(linha);
    j.esperaQue([&] { auto g = j.acha("PageControl1"); return g && g->texto() == QStringLiteral("Apuração"); },
                QStringLiteral("a guia Apuração aberta pelo duplo clique"));
    const auto selecionada = j.acha("stEmpresaSelecionada");
    ASSERT_TRUE(selecionada);
    EXPECT_TRUE(selecionada->texto().startsWith("ID 1 - " + ie)) << selecionada->texto().toStdString();
    EXPECT_FALSE(j.acha("qt_msgbox_label")) << j.acha("qt_msgbox_label")->texto().toStdString();
}

// A company posted with "Gravar" is on disk at once: the program killed right
// after it loses nothing, and the next start lists the company.
TEST(JornadaEmpresas, EmpresaGravadaSobreviveAoProgramaMorto)
{
    Jornada j;
    primeiraExecucaoAteIncluir(j);
    preencheEmpresa(j, QStringLiteral("Comércio Exemplo Ltda"));
    grava(j);
    j.mata();

    j.inicia();
    const Controle linha = j.esperaCelulaComecando("ListBoxEmpresas", ie);
    EXPECT_TRUE(linha.texto().contains(QStringLiteral("COMÉRCIO EXEMPLO LTDA"))) << linha.texto().toStdString();
    EXPECT_FALSE(j.acha("qt_msgbox_label")) << "mensagem: " << j.acha("qt_msgbox_label")->texto().toStdString();
}

// The selected company renamed on "Cadastro/Manutenção" and saved with
// "Gravar": its line in the list shows the new name at once.
TEST(JornadaEmpresas, EmpresaRenomeadaAtualizaSuaLinhaNaLista)
{
    Jornada j;
    primeiraExecucaoAteIncluir(j);
    preencheEmpresa(j, QStringLiteral("Comércio Exemplo Ltda"));
    grava(j);
    j.clica(j.esperaAba("Lista de empresas"));
    j.clicaDuplo(j.esperaCelulaComecando("ListBoxEmpresas", ie));
    j.esperaQue([&] { auto g = j.acha("PageControl1"); return g && g->texto() == QStringLiteral("Apuração"); },
                QStringLiteral("a guia Apuração aberta pelo duplo clique"));

    j.clica(j.esperaAba("Empresas"));
    j.clica(j.esperaAba("Cadastro/Manutenção"));
    preenche(j, "dbeNM_EMPRESA", QStringLiteral("Açougue Novo Nome"));
    j.esperaQue([&] { auto g = j.acha("btGravarEmpresa"); return g && g->habilitado(); },
                QStringLiteral("\"Gravar\" habilitado pela edição"));
    grava(j);

    j.clica(j.esperaAba("Lista de empresas"));
    const Controle linha = j.esperaCelulaComecando("ListBoxEmpresas", ie);
    EXPECT_TRUE(linha.texto().contains(QStringLiteral("AÇOUGUE NOVO NOME"))) << linha.texto().toStdString();
    EXPECT_FALSE(linha.texto().contains(QStringLiteral("COMÉRCIO"))) << linha.texto().toStdString();
}

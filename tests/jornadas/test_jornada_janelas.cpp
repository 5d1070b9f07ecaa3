// Every window of the program opened once, the way a person opens it, and
// closed again: no crash, captions and buttons in Portuguese, a screenshot of
// each (build/jornadas/<Suite>.<Test>/).
#include "gtest_qt.h"
#include "jornada.h"
#include "pasta_temporaria.h"
#include "media/compressao.h"
#include "base/identidade.h"
#include "variaveis_ambiente.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>

using quorvel::teste::Controle;
using quorvel::teste::Jornada;

namespace {

// Captions Qt shows when its own texts are not translated.
const QSet<QString> Ingles = {
    "Cancel", "Close", "Yes", "No", "Save", "Open", "Apply", "Help", "Reset", "Discard",
    "Abort", "Retry", "Ignore", "Yes to All", "No to All", "Save All", "Restore Defaults",
    "Look in:", "File name:", "Files of type:", "Back", "Forward", "Parent Directory",
    "Create New Folder", "List View", "Detail View", "Print", "Page setup", "Zoom in", "Zoom out",
    "Choose", "Show Details...", "Hide Details...",
};

// Windows every row of a table starts from: the main window, and for the
// viewer's rows the viewer too.
const QStringList SoPrincipal = {QStringLiteral("fPrincipal")};

// The new top-level window (anything but the base windows), if one is shown:
// the active one first (a window opened from another one, e.g. the save
// dialog of the output options).
std::optional<Controle> janelaNova(Jornada &j, const QStringList &base = SoPrincipal)
{
    std::optional<Controle> achada;
    for (const QJsonValue &v : j.tela().value("janelas").toArray()) {
        const QJsonObject o = v.toObject();
        if (base.contains(o.value("nome").toString()) || o.value("popup").toBool())
            continue;
        if (!achada || o.value("ativa").toBool())
            achada = Controle{o, o.value("titulo").toString()};
    }
    return achada;
}

// Texts of the buttons and labels of `janela` that Qt would show untranslated.
QStringList textosEmIngles(const Controle &janela)
{
    QStringList achados;
    for (const QJsonValue &v : janela.dados.value("widgets").toArray()) {
        QString texto = v.toObject().value("texto").toString();
        texto.remove(QLatin1Char('&'));
        if (Ingles.contains(texto.trimmed()))
            achados << texto.trimmed();
    }
    return achados;
}

void abreMenu(Jornada &j, const QString &menu, const QString &item = QString())
{
    j.clica(j.esperaMenu(menu));
    if (!item.isEmpty())
        j.clica(j.esperaMenu(item));
}

struct Janela
{
    const char *descricao;
    std::function<void(Jornada &)> abre; // how a person opens it
    QString titulo;                      // its caption (empty: the program's name)
    std::function<void(Jornada &)> fecha;
};

void clicaBotao(Jornada &j, const QString &texto)
{
    j.clica(j.esperaTexto(texto));
}

// The media page; with no media yet it first says so in a message, answered
// with OK.
void abreGuiaMidias(Jornada &j)
{
    j.clica(j.esperaAba("Mídias geradas/transmitidas"));
    j.esperaQue([&] { return j.mensagem() || j.acha("GradeMidias"); }, QStringLiteral("a página de mídias"));
    if (const auto m = j.mensagem()) {
        j.confere(m->startsWith(QStringLiteral("Arquivos para transmissão não encontrados!")), *m);
        clicaBotao(j, "OK");
        j.esperaMensagemFechar();
    }
}

// Opens each window of `janelas` in turn, checks it, keeps its picture and
// closes it; the window it was opened from (the last of `base`) must have the
// keyboard focus again by itself, and the program must still be running at
// the end.
void percorre(Jornada &j, const QList<Janela> &janelas, const QStringList &base = SoPrincipal)
{
    for (const Janela &janela : janelas) {
        SCOPED_TRACE(janela.descricao);
        janela.abre(j);
        std::optional<Controle> aberta;
        j.esperaQue([&] { return (aberta = janelaNova(j, base)) && aberta->dados.value("ativa").toBool(); },
                    QStringLiteral("a janela de \"%1\" ativa").arg(QString::fromUtf8(janela.descricao)));
        EXPECT_EQ(aberta->janela, janela.titulo.isEmpty() ? QStringLiteral("Quorvel") : janela.titulo);
        const QStringList ingles = textosEmIngles(*aberta);
        EXPECT_TRUE(ingles.isEmpty()) << ingles.join(", ").toStdString();
        j.foto(QString::fromUtf8(janela.descricao).replace(QLatin1Char(' '), QLatin1Char('_')));
        janela.fecha(j);
        j.esperaQue([&] { return !janelaNova(j, base); },
                    QStringLiteral("a janela de \"%1\" fechar").arg(QString::fromUtf8(janela.descricao)));
        // Without a window manager too, the window it came from takes the
        // keyboard back (the next row starts there).
        j.esperaQue([&] { return j.tela().value("ativa").toString() == base.last(); },
                    QStringLiteral("%1 ativa de novo depois de \"%2\"")
                        .arg(base.last(), QString::fromUtf8(janela.descricao)));
    }
    EXPECT_TRUE(j.rodando());
}

// The program started on a data folder with registered companies (no
// first-run message), once their list is shown.
void iniciaComEmpresas(Jornada &j)
{
    QFile::copy(quorvel::teste::dadoDeTeste("empresas/Empresas.txt"), j.arquivo("Empresas.txt"));
    j.inicia();
    j.esperaCelulaComecando("ListBoxEmpresas", QString());
}

} // namespace

TEST(JornadaJanelas, CadaJanelaDoProgramaAbreEFecha)
{
    Jornada j;
    iniciaComEmpresas(j);

    const QList<Janela> janelas = {
        {"Sobre", [](Jornada &j) { abreMenu(j, "Sobre"); }, QStringLiteral("Sobre o programa"),
         [](Jornada &j) { clicaBotao(j, "OK"); }},
        {"Versões", [](Jornada &j) { abreMenu(j, "Versões"); },
         QStringLiteral("Histórico da distribuição de versões"),
         [](Jornada &j) { clicaBotao(j, "Fechar"); }},
        {"Tabela NCM - Abrir", [](Jornada &j) { abreMenu(j, "Tabela NCM", "Abrir"); },
         QStringLiteral("Visualização geral de dados"), [](Jornada &j) { j.tecla("Escape"); }},
        {"Ajuda da inscrição única",
         [](Jornada &j) {
             j.clica(j.esperaAba("Cadastro/Manutenção"));
             j.clica(j.espera("btIncluirEmpresa"));
             j.clica(j.espera("btAjudaInscricaoUnica"));
         },
         QStringLiteral("Inscrição Única"),
         [](Jornada &j) {
             clicaBotao(j, "Não");
             j.clica(j.espera("btCancelarEmpresa"));
         }},
        // Company 3 (purpose 4, modality 2) takes NF-e keys.
        {"Chaves NF-e",
         [](Jornada &j) {
             j.clica(j.esperaAba("Lista de empresas"));
             j.clica(j.esperaCelulaComecando("ListBoxEmpresas", "1234567890179"));
             j.clica(j.esperaAba("Cadastro/Manutenção"));
             j.clica(j.espera("btChavesNFe"));
         },
         QStringLiteral("Formulário para informação das chaves de acesso às NFe "),
         [](Jornada &j) { j.tecla("Escape"); }},
        {"Anular envios",
         [](Jornada &j) {
             abreGuiaMidias(j);
             j.clica(j.espera("btAnularEnvios"));
         },
         QStringLiteral("Alerta de confirmação de cancelamento de envios"),
         [](Jornada &j) { j.clica(j.espera("btDesistir")); }},
    };
    percorre(j, janelas);
}

// Qt's own dialogs speak Portuguese too: its text input dialog and its file
// dialog (without the translations both showed "Cancel").
TEST(JornadaJanelas, DialogosDoQtEmPortugues)
{
    Jornada j;
    iniciaComEmpresas(j);

    const QList<Janela> janelas = {
        {"Local MOXTAVRO",
         [](Jornada &j) {
             abreMenu(j, "Local MOXTAVRO");
             // Its explanation first, then Qt's text input dialog.
             j.esperaQue([&] { auto m = j.acha("qt_msgbox_label"); return m.has_value(); },
                         QStringLiteral("a explicação do local do MOXTAVRO"));
             clicaBotao(j, "OK");
             j.esperaQue([&] { return j.acha("qt_msgbox_label") == std::nullopt; },
                         QStringLiteral("a explicação fechar"));
         },
         QStringLiteral("Informe o local de instalação do MOXTAVRO"),
         [](Jornada &j) { j.tecla("Escape"); }},
        // Company 2 takes its items from a workbook: the file dialog of the
        // spreadsheet import.
        {"Importação de Excel",
         [](Jornada &j) {
             j.clicaDuplo(j.esperaCelulaComecando("ListBoxEmpresas", "9876543210061"));
             j.clica(j.esperaAba("Modo importação de Excel"));
             j.clica(j.espera("btSelecionarArquivoXLS"));
         },
         QStringLiteral("Importação de Excel"), [](Jornada &j) { j.tecla("Escape"); }},
    };
    percorre(j, janelas);
}

// The viewer's windows: the row as text, the report's output options and
// their save dialog, the print preview and its save dialog, the grid's
// export dialog. The viewer is opened as from a file manager (the media
// given on the command line).
TEST(JornadaJanelas, JanelasDoVisualizador)
{
    Jornada j;
    QFile::copy(quorvel::teste::dadoDeTeste("empresas/Empresas.txt"), j.arquivo("Empresas.txt"));
    const QString midia = j.pastaTrabalho() + QStringLiteral("/AE0012345678901_111_RS004855.2015_DR20231231.zib");
    quorvel::Comprimir(quorvel::teste::dadoDeTeste("view/AE0012345678901_111_RS004855.2015_DR20231231.xml"), midia);
    j.inicia({midia});
    j.espera("fVisualizaConsulta");
    j.ativa(j.espera("fVisualizaConsulta"));
    const QStringList base = {QStringLiteral("fPrincipal"), QStringLiteral("fVisualizaConsulta")};
    const auto menuDaGrade = [](Jornada &j, const QString &item) {
        j.clica(j.esperaAba(QStringLiteral("Planilha")));
        const Controle celula = j.esperaCelulaComecando("GradePlanilha", QString());
        j.clica(celula.centro(), 1);
        j.clica(celula.centro(), 3);
        j.clica(j.esperaMenu(item));
    };
    const auto opcoesDeSaida = [](Jornada &j) {
        j.clica(j.espera("tbImprimir"));
        j.espera("fOpcoesSaida");
    };
    const auto fechaOpcoes = [](Jornada &j) {
        j.esperaQue([&] { return j.tela().value("ativa").toString() == QStringLiteral("fOpcoesSaida"); },
                    QStringLiteral("as opções de saída ativas de novo"));
        j.clica(j.esperaTexto("Cancelar", "QPushButton"));
    };
    const auto previa = [](Jornada &j) {
        j.clica(j.espera("tbImprimir"));
        j.espera("fOpcoesSaida");
        j.clica(j.esperaTexto(QStringLiteral("Pré-visualização"), QStringLiteral("QRadioButton")));
        j.clica(j.esperaTexto(QStringLiteral("OK"), QStringLiteral("QPushButton")));
        j.espera("fPreVisualizacao");
    };
    const QList<Janela> janelas = {
        {"Linha em formato texto",
         [&](Jornada &j) { menuDaGrade(j, QStringLiteral("Exibir a linha em formato texto")); },
         QStringLiteral("Visualização em formato texto"), [](Jornada &j) { clicaBotao(j, "Fechar"); }},
        {"Exportar para CSV", [&](Jornada &j) { menuDaGrade(j, QStringLiteral("Exportar para arquivo .CSV")); },
         QStringLiteral("Exportar para arquivo .CSV"), [](Jornada &j) { j.tecla("Escape"); }},
        {"Opções de saída", opcoesDeSaida, QStringLiteral("Opções de saída"), fechaOpcoes},
        {"Opções de saída - Salvar como",
         [&](Jornada &j) {
             opcoesDeSaida(j);
             j.clica(j.esperaTexto(QStringLiteral("Arquivo"), QStringLiteral("QRadioButton")));
             j.clica(j.esperaTexto(QStringLiteral("..."), QStringLiteral("QToolButton")));
         },
         QStringLiteral("Opções de saída"),
         [&](Jornada &j) {
             j.tecla("Escape");
             j.esperaSumir("fileNameEdit");
             fechaOpcoes(j);
         }},
        {"Pré-visualização", previa, QStringLiteral("Pré-visualização"), [](Jornada &j) { j.tecla("Escape"); }},
        {"Pré-visualização - Salvar PDF",
         [&](Jornada &j) {
             previa(j);
             j.clica(j.esperaTexto(QStringLiteral("Salvar PDF"), QStringLiteral("QToolButton")));
         },
         QStringLiteral("Pré-visualização"),
         [](Jornada &j) {
             j.tecla("Escape");
             j.esperaSumir("fileNameEdit");
             j.esperaQue([&] { return j.tela().value("ativa").toString() == QStringLiteral("fPreVisualizacao"); },
                         QStringLiteral("a pré-visualização ativa de novo"));
             j.tecla("Escape");
         }},
    };
    percorre(j, janelas, base);
    j.clica(j.espera("btFechar"));
    j.esperaSumir("fVisualizaConsulta");
    EXPECT_TRUE(j.rodando());
}

// The staff's windows. Staff mode: the user of the internal network domain
// named in CONFIG.ini as master and team member; the "Gerencial" button then
// shows their menu, and the media page its "Descomprimir" button. Then F2,
// the scrambler of sample data, on the CPF box of the registration page (it
// opens no window: it masks the box's text).
TEST(JornadaJanelas, JanelasDaEquipeEEmbaralhador)
{
    quorvel::teste::VariaveisAmbiente ambiente;
    ambiente.define("USERDOMAIN", "VOLDAN");
    Jornada j;
    QFile::copy(quorvel::teste::dadoDeTeste("empresas/Empresas.txt"), j.arquivo("Empresas.txt"));
    QFile::setPermissions(j.arquivo("Empresas.txt"), QFile::ReadOwner | QFile::WriteOwner);
    {
        const QByteArray usuario = quorvel::UserName().toUtf8();
        QFile ini(j.arquivo("CONFIG.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[USUARIOS]\r\nMaster=" + usuario + "\r\nEquipe1=" + usuario + "\r\nPrefixoEquipe=DITEC-\r\n");
    }
    j.inicia();
    j.esperaCelulaComecando("ListBoxEmpresas", QString());

    const auto gerencial = [](const QString &item) {
        return [item](Jornada &j) {
            j.clica(j.espera("tbGerencial"));
            j.clica(j.esperaMenu(item));
        };
    };
    const auto esc = [](Jornada &j) { j.tecla("Escape"); };
    const QList<Janela> janelas = {
        {"Manutenção da tabela NCM",
         [&](Jornada &j) {
             gerencial(QStringLiteral("Tabela NCM - Manutenção"))(j);
             // It opens with a word on the table it loaded.
             const QString aviso = j.esperaMensagem(QStringLiteral("o aviso da tabela carregada"));
             j.confere(aviso.startsWith(QStringLiteral("Tabela NCM carregada!")), aviso);
             clicaBotao(j, "OK");
             j.esperaMensagemFechar();
         },
         QStringLiteral("Manutenção Gerencial da Tabela NCM"),
         [](Jornada &j) { j.clica(j.espera("btFechar")); }},
        {"Compactar para zib", gerencial(QStringLiteral("Compactar um arquivo para .zib")),
         QStringLiteral("Compactar um arquivo para .zib"), esc},
        {"Descompactar zib", gerencial(QStringLiteral("Descompactar um arquivo .zib")),
         QStringLiteral("Descompactar um arquivo .zib"), esc},
        {"Gera tabela NCM", gerencial(QStringLiteral("Gera Tabela NCM - TabNCM.bin")),
         QStringLiteral("Gera Tabela NCM - TabNCM.bin"), esc},
        {"Gera tabela FEM", gerencial(QStringLiteral("Gera Tabela FEM - TabFEM.bin")), QStringLiteral("Tabela FEM"),
         esc},
        {"Descomprimir",
         [](Jornada &j) {
             abreGuiaMidias(j);
             j.clica(j.espera("btDescomprimir"));
         },
         QStringLiteral("Descomprimir"), esc},
    };
    percorre(j, janelas);

    // F2 on the registration page masks the CPF in its box.
    j.clica(j.esperaAba("Empresas"));
    j.clica(j.esperaAba("Lista de empresas"));
    j.clica(j.esperaCelulaComecando("ListBoxEmpresas", "9876543210061"));
    j.clica(j.esperaAba("Cadastro/Manutenção"));
    const QString antes = j.espera("dbeCPF_DOCUMENTO").texto();
    j.clica(j.espera("dbeCPF_DOCUMENTO"));
    j.esperaQue([&] { auto c = j.acha("dbeCPF_DOCUMENTO"); return c && c->foco(); },
                QStringLiteral("o foco no CPF"));
    j.tecla("F2");
    std::optional<Controle> cpf;
    j.esperaQue([&] { return (cpf = j.acha("dbeCPF_DOCUMENTO")) && cpf->texto() != antes; },
                QStringLiteral("o CPF embaralhado por F2"));
    j.foto(QStringLiteral("F2_embaralhador"));
    // Masked characters become "?"; the others stay.
    const QString depois = cpf->texto();
    ASSERT_EQ(depois.size(), antes.size()) << depois.toStdString();
    for (int i = 0; i < depois.size(); ++i)
        EXPECT_TRUE(depois.at(i) == antes.at(i) || depois.at(i) == QLatin1Char('?')) << depois.toStdString();
    EXPECT_TRUE(depois.contains(QLatin1Char('?'))) << depois.toStdString();
    EXPECT_TRUE(j.rodando());
}

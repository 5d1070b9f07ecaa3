// From an imported file to a transmitted media: a pipe text file chosen in
// the file dialog (the path typed), the items in the grid,
// "Gerar envio", the media page, sending through the transmitter stand-in
// until the row reads "Sim", the viewer and the report preview.
#include "../cli/execucao_cli.h"
#include "gtest_qt.h"
#include "jornada.h"
#include "pasta_temporaria.h"
#include "variaveis_ambiente.h"
#include "tables/arquivo_tabela_ncm.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>

#include <gtest/gtest.h>

using quorvel::teste::Controle;
using quorvel::teste::Jornada;

namespace {

const QByteArray CabecalhoEmpresas =
    "ID|FL_ORIGEMDADOS|FL_REGIME|DS_REGIME|FL_FINALIDADE|DS_FINALIDADE|FL_MODALIDADE|DS_MODALIDADE|"
    "FL_SUBMODALIDADE|DS_SUBMODALIDADE|CD_IE|FL_IE_UNICA|CD_CNPJ|TP_INFORMANTE|NR_NF_PGTO|NR_NF_REST|NR_NF_OP|"
    "NM_EMPRESA|NM_INFORMANTE|CD_DOCUMENTO|DS_EMAIL|DS_TELEFONE|DS_DATABASE|DS_MES_APURACAO|DS_MES_RELV|"
    "DS_DISPOSITIVO|NR_DISPOSITIVO|NR_DISPOSITIVO_ANO|FL_APURAR_FEM|FL_SUBSTITUIR_ARQ|CD_MD5|DS_OBSERVACOES|";

// Purpose 2 (stock restitution) with items from a text file (origin 3) or
// from a workbook (origin 2).
QByteArray empresa(int id, int origem, const QString &ie, const QString &cnpj, const QString &nome)
{
    return QStringLiteral("%1|%2|1|1 - Simples Nacional|2|2 - Restituição Estoque-ST/FEM|0|0 - Não aplicável|0|"
                          "0 - Não aplicável|%3|N|%4|1 - Sócio||||%5|JOSE DA SILVA|52998224725|"
                          "jose@exemplo.com.br|(65) 3333-4444|30/06/2023|||RS - Resolução|4855|2015|N|S|||")
        .arg(id)
        .arg(origem)
        .arg(ie, cnpj, nome)
        .toLatin1();
}

const int ColunaEnviar = 0;
const QString IeTexto = QStringLiteral("1234567890179");
const QString IePlanilha = QStringLiteral("9876543210061");
const QString CabecalhoItens =
    QStringLiteral("CD_SPED|CD_NCM|CD_EAN13|DS_PRODMERC|TP_UNIDADE|QT_PRODMERC|VR_ICMS_TOTAL_RESTITUIR|VR_FEM|");

void preparaPasta(Jornada &j)
{
    QDir().mkpath(j.arquivo("Arquivos_BIN"));
    QFile f(j.arquivo("Empresas.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(CabecalhoEmpresas + "\r\n"
            + empresa(1, 3, IeTexto, QStringLiteral("11222333000181"), QStringLiteral("COMERCIO TEXTO LTDA")) + "\r\n"
            + empresa(2, 2, IePlanilha, QStringLiteral("12345678000195"), QStringLiteral("MERCADO PLANILHA LTDA"))
            + "\r\n");
    f.close();
    ASSERT_TRUE(quorvel::GravaArquivoTabelaNcm({{"22030000", "Cervejas de malte", "", ""}},
                                               j.arquivo("Arquivos_BIN/TabNCM.bin")));
    QFile ini(j.arquivo("CONFIG.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[PATH]\r\nPathMOX=" + quorvel::teste::PastaTransmissorDeTeste.toUtf8() + "\r\n");
}

// Answers the message box on screen with `botao` and waits for it to go.
void responde(Jornada &j, const QString &botao)
{
    j.clica(j.esperaTexto(botao, QStringLiteral("QPushButton")));
    j.esperaMensagemFechar();
}

// The file dialog: the path typed in its name box, Enter.
void digitaCaminho(Jornada &j, const QString &caminho)
{
    const Controle nome = j.espera("fileNameEdit");
    j.clica(nome);
    j.esperaQue([&] { auto c = j.acha("fileNameEdit"); return c && c->foco(); },
                QStringLiteral("o foco no nome do arquivo"));
    j.tecla(QStringLiteral("ctrl+a BackSpace"));
    j.digita(caminho);
    j.tecla(QStringLiteral("Return"));
    j.esperaSumir("fileNameEdit");
}

void escolheArquivo(Jornada &j, const QString &caminho)
{
    digitaCaminho(j, caminho);
    j.ativa(j.espera("fPrincipal"));
}

// "Gerar envio" on the grid page; the media is written.
void geraEnvio(Jornada &j)
{
    j.clica(j.espera("btGerarXML"));
    const QString pergunta = j.esperaMensagem(QStringLiteral("a confirmação da geração"));
    j.confere(pergunta == QStringLiteral("Confirma geração da mídia para envio?"), pergunta);
    j.clica(j.esperaTexto(QStringLiteral("Sim"), QStringLiteral("QPushButton")));
    j.esperaQue([&] { auto m = j.mensagem(); return m && m->startsWith(QStringLiteral("Arquivo XML gerado como ")); },
                QStringLiteral("o aviso de mídia gerada"));
    responde(j, QStringLiteral("OK"));
}

int midias(Jornada &j)
{
    return QDir(j.arquivo("Arquivos_ZIB")).entryList({QStringLiteral("*.zib")}, QDir::Files).size();
}

QString escreveTexto(Jornada &j)
{
    // Accented names as a person gives them, typed into the file dialog.
    QDir(j.pastaTrabalho()).mkpath(QStringLiteral("Importação"));
    const QString caminho = j.pastaTrabalho() + QStringLiteral("/Importação/itens com espaço.txt");
    QFile f(caminho);
    f.open(QIODevice::WriteOnly);
    f.write((CabecalhoItens + QStringLiteral("\r\n"
                                             "A1|22030000|7891234567895|CERVEJA LATA|UN|10|15,50|0|\r\n"
                                             "A2|22030000||CERVEJA GARRAFA ÂMBAR|CX|2,5|0|3,25|\r\n"))
                .toLatin1());
    return caminho;
}

// The cell (linha, coluna) of an item view, as the probe sees it now.
std::optional<Controle> celula(Jornada &j, const QString &vista, int linha, int coluna)
{
    auto v = j.acha(vista);
    if (!v)
        return std::nullopt;
    for (const QJsonValue &c : v->dados.value("celulas").toArray()) {
        const QJsonObject o = c.toObject();
        if (o.value("l").toInt() == linha && o.value("c").toInt() == coluna)
            return Controle{o, v->janela};
    }
    return std::nullopt;
}

Controle esperaCelulaEm(Jornada &j, const QString &vista, int linha, int coluna)
{
    std::optional<Controle> c;
    j.esperaQue([&] { return (c = celula(j, vista, linha, coluna)).has_value(); },
                QStringLiteral("a célula %1,%2 de %3").arg(linha).arg(coluna).arg(vista));
    return *c;
}


} // namespace

TEST(JornadaEnvio, ImportaGeraEnviaVisualizaERelata)
{
    qputenv("MOXTAVRO_PROTOCOLO", "QX0000000077");
    qputenv("MOXTAVRO_DATA", "05/03/2024");
    qputenv("MOXTAVRO_HORA", "14:30:15");
    Jornada j;
    preparaPasta(j);
    const QString texto = escreveTexto(j);
    j.inicia();

    // The text file, chosen in the file dialog.
    j.abreEmpresa(IeTexto);
    j.clica(j.esperaAba(QStringLiteral("Modo Importar CSV/TXT")));
    j.clica(j.espera("btPesquisarArquivoCSV"));
    escolheArquivo(j, texto);
    j.esperaCelula("gradeEnvio", QStringLiteral("CERVEJA GARRAFA ÂMBAR"));
    j.esperaCelula("gradeEnvio", QStringLiteral("CERVEJA LATA"));
    geraEnvio(j);
    j.esperaQue([&] { return midias(j) == 1; }, QStringLiteral("a mídia do arquivo de texto gravada"));

    // The media page: the text file's media marked and sent.
    j.clica(j.esperaAba(QStringLiteral("Mídias geradas/transmitidas")));
    const Controle nome = j.esperaCelula("GradeMidias", QStringLiteral("COMERCIO TEXTO LTDA"));
    const int linha = nome.dados.value("l").toInt();
    j.clica(esperaCelulaEm(j, "GradeMidias", linha, ColunaEnviar));
    j.clica(j.espera("btEnviar"));
    const QString pergunta = j.esperaMensagem(QStringLiteral("a confirmação do envio"));
    EXPECT_EQ(pergunta, QStringLiteral("Confirma transmissão dos arquivos selecionados?"));
    j.clica(j.esperaTexto(QStringLiteral("Sim"), QStringLiteral("QPushButton")));
    // The stand-in answered: the row reads "Sim" with its protocol (as the
    // program's own media list reports it).
    j.esperaQue([&] {
        const auto lista = quorvel::teste::executaCli({QStringLiteral("--dir"), j.pastaDados(), QStringLiteral("midias")});
        for (const QString &l : lista.saida.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList campos = l.split(QLatin1Char('|'));
            if (campos.size() > 13 && campos.at(10) == QStringLiteral("Sim") && campos.at(13) == QStringLiteral("QX0000000077"))
                return true;
        }
        return false;
    }, QStringLiteral("a mídia transmitida (\"Sim\", protocolo QX0000000077)"));
    j.esperaQue([&] { auto b = j.acha("btEnviar"); return b && !b->habilitado() && !j.mensagem(); },
                QStringLiteral("o envio concluído"));
    j.foto(QStringLiteral("enviada"));

    // The viewer, opened by a double click on the row, and the report preview.
    j.ativa(j.espera("fPrincipal"));
    j.clicaDuplo(esperaCelulaEm(j, "GradeMidias", linha, 1));
    j.espera("fVisualizaConsulta");
    j.ativa(j.espera("fVisualizaConsulta"));
    j.clica(j.espera("tbImprimir"));
    j.espera("fOpcoesSaida");
    j.clica(j.esperaTexto(QStringLiteral("Pré-visualização"), QStringLiteral("QRadioButton")));
    j.clica(j.esperaTexto(QStringLiteral("OK"), QStringLiteral("QPushButton")));
    j.espera("fPreVisualizacao");
    j.foto(QStringLiteral("previa"));
    j.ativa(j.espera("fPreVisualizacao"));
    j.tecla(QStringLiteral("Escape"));
    j.esperaSumir("fPreVisualizacao");
    j.ativa(j.espera("fVisualizaConsulta"));
    j.clica(j.espera("btFechar"));
    j.esperaSumir("fVisualizaConsulta");
    EXPECT_TRUE(j.rodando());
}

// A workbook saved by an office program (LibreOffice Calc), chosen in the
// file dialog under accented folder and file names: its only worksheet is
// imported at once, "Concluído!" is answered with the keyboard, and the items
// are in the grid.
TEST(JornadaEnvio, PlanilhaDoEscritorioEscolhidaNoDialogoVaiParaAGrade)
{
    Jornada j;
    preparaPasta(j);
    QDir(j.pastaTrabalho()).mkpath(QStringLiteral("Planilhas de importação"));
    const QString planilha = j.pastaTrabalho() + QStringLiteral("/Planilhas de importação/itens do escritório.xlsx");
    ASSERT_TRUE(QFile::copy(quorvel::teste::dadoDeTeste("planilhas/itens_envio.xlsx"), planilha));
    j.inicia();

    j.abreEmpresa(IePlanilha);
    j.clica(j.esperaAba(QStringLiteral("Modo importação de Excel")));
    j.clica(j.espera("btSelecionarArquivoXLS"));
    digitaCaminho(j, planilha);
    const QString concluido = j.esperaMensagem(QStringLiteral("o fim da importação"));
    j.confere(concluido.startsWith(QStringLiteral("Concluído!")), concluido);
    j.tecla(QStringLiteral("Return"));
    // The main window has the keyboard again, without help from outside.
    j.esperaMensagemFechar();
    j.confere(j.tela().value("ativa").toString() == QStringLiteral("fPrincipal"),
              QStringLiteral("a janela principal ativa depois de \"Concluído!\""));
    // The sheet stays on its page; the items are on "Grade/Envio".
    j.esperaCelula("StringGrid1", QStringLiteral("CERVEJA DE AÇAÍ"));
    j.clica(j.esperaAba(QStringLiteral("Grade/Envio")));
    j.esperaCelula("gradeEnvio", QStringLiteral("CERVEJA DE AÇAÍ"));
    j.esperaCelula("gradeEnvio", QStringLiteral("CERVEJA PRETA"));
    j.foto(QStringLiteral("grade"));
}

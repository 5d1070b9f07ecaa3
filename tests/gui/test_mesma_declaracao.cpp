// The desktop program and quorvel-cli make the same declaration from the
// same data folder: the company register, the NCM table, the FEM table of
// the last import and the stock items. The desktop side runs in-process (the
// main window, the company list's double click, "Gerar envio" on the grid
// page); quorvel-cli runs as a process on a copy of the folder.

#include "aplicacao_qt.h"
#include "base/interacao.h"
#include "session/sessao.h"
#include "dados_janela.h"
#include "gtest_qt.h"
#include "pagina_apuracao.h"
#include "pagina_empresas_lista.h"
#include "pagina_grade_envio.h"
#include "pasta_temporaria.h"
#include "principal.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace quorvel;
using namespace quorvel::teste;

namespace {

// Company 2 of the fixture register (purpose code "11", spreadsheet origin).
const QString Base = QStringLiteral("AE9876543210061_211_RS004855.2015_DR20231231_FL0001");

// Items valued by margin whose FEM row asks for more than the first one
// declares, and whose description the NCM table gives.
const QByteArray Itens =
    "CD_SPED|CD_NCM|CD_EAN13|DS_PRODMERC|TP_UNIDADE|QT_PRODMERC|TP_VALOR|VR_UNITARIO_PMPF|PC_REDUCAO_BC|PC_MVA|"
    "VR_BC_ST|VR_ICMS_ST|ALQ_ICMS_ST|\r\n"
    "P1|22030000|||UN|10|2|10|0|30|200|36|18|\r\n"
    "P2|22030000|7891234567895|CERVEJA PR\xD3PRIA|UN|3|1|12,5|0|0|37,5|6,75|18|\r\n";

void copiaPasta(const QString &origem, const QString &destino)
{
    QDirIterator it(origem, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString arquivo = it.next();
        const QString alvo = destino + arquivo.mid(origem.size());
        QDir().mkpath(QFileInfo(alvo).absolutePath());
        ASSERT_TRUE(QFile::copy(arquivo, alvo)) << alvo.toStdString();
    }
}

// The document without what depends on the moment of generation: the
// generation time stamps and the digest that covers them.
QByteArray semMomento(QByteArray documento)
{
    static const QRegularExpression momento(QStringLiteral("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d"));
    static const QRegularExpression digesto(
        QStringLiteral("<verificador_integridade>[0-9A-F]*</verificador_integridade>"));
    QString texto = QString::fromLatin1(documento);
    texto.replace(momento, QStringLiteral("<momento>"));
    texto.replace(digesto, QStringLiteral("<verificador_integridade/>"));
    return texto.toLatin1();
}

} // namespace

TEST(MesmaDeclaracao, JanelaELinhaDeComandoGeramOMesmoDocumento)
{
    PastaTemporaria pasta;
    const QString dados = pasta.arquivo("dados");
    ASSERT_NO_FATAL_FAILURE(preparaDadosComNcm(dados));
    const QString fem = pasta.escreve("fem.txt", "FL_APLICAR|CD_NCM|PC_MVA|DS_DESCRICAO\r\nSim|2203|40|Cervejas\r\n");
    ASSERT_EQ(cli(dados, {"fem", "importar", fem}).codigo, 0);
    const ExecucaoCli importacao = cli(dados, {"importar", "2", pasta.escreve("itens.txt", Itens)});
    ASSERT_EQ(importacao.codigo, 0) << importacao.erros.toStdString();

    const QString dadosCli = pasta.arquivo("cli");
    const QString dadosJanela = pasta.arquivo("janela");
    copiaPasta(dados, dadosCli);
    copiaPasta(dados, dadosJanela);

    const ExecucaoCli geracao = cli(dadosCli, {"--sim", "gerar", "2"});
    ASSERT_EQ(geracao.codigo, 0) << geracao.saida.toStdString() << geracao.erros.toStdString();

    {
        InteracaoRoteirizada interacao;
        TfPrincipal janela(Pastas(dadosJanela + "/"), interacao, nullptr, ServicosPrincipal::semRede());
        janela.ativa();
        ASSERT_NO_FATAL_FAILURE(abreEmpresa(janela, 2));
        ASSERT_TRUE(janela.sessao().Empresa.Selecionada);
        ASSERT_EQ(janela.sessao().dm.cdsDadosEstoque.quantidadeTotal(), 2);

        janela.paginaApuracao()->PageControl3()->setCurrentIndex(PaginaApuracao::GradeEnvio);
        interacao.limpa();
        interacao.enfileiraResposta(Botao::Sim);
        janela.paginaApuracao()->gradeEnvio()->btGerarXML()->click();
        ASSERT_FALSE(interacao.mensagens().isEmpty());
        EXPECT_TRUE(interacao.mensagens().last().startsWith("Arquivo XML gerado como " + Base))
            << interacao.mensagens().join("|").toStdString();
    }

    const QString xml = "/Arquivos_XML/" + Base + ".xml";
    QFile doCli(dadosCli + xml);
    QFile daJanela(dadosJanela + xml);
    ASSERT_TRUE(doCli.open(QIODevice::ReadOnly));
    ASSERT_TRUE(daJanela.open(QIODevice::ReadOnly));
    const QByteArray documento = doCli.readAll();
    EXPECT_TRUE(documento.contains("<pc_mva>40,00</pc_mva>")) << "the FEM table of the last import applies";
    EXPECT_EQ(semMomento(daJanela.readAll()), semMomento(documento));

    // Both keep the values the check completed in the stock file.
    QFile estoqueCli(dadosCli + "/Arquivos_CSV/" + Base + ".csv");
    QFile estoqueJanela(dadosJanela + "/Arquivos_CSV/" + Base + ".csv");
    ASSERT_TRUE(estoqueCli.open(QIODevice::ReadOnly));
    ASSERT_TRUE(estoqueJanela.open(QIODevice::ReadOnly));
    EXPECT_EQ(estoqueJanela.readAll(), estoqueCli.readAll());
}

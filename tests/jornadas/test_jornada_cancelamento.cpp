// Escape and long tasks as a person meets them: an Escape pressed while the
// program is idle (it clears the NCM filter) must not cancel the next task.
#include "gtest_qt.h"
#include "jornada.h"
#include "pasta_temporaria.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using quorvel::teste::Jornada;

namespace {

// Company 3 of the fixture register (typed data origin) and the base name of
// its files.
const QString Inscricao = QStringLiteral("1234567890179");
const QString Base = QStringLiteral("AE1234567890179_1423_DC048589_2023_MA012024_LD022024");

QString programaCli()
{
    return QFileInfo(QStringLiteral(QUORVEL_GUI_PATH)).absolutePath() + QStringLiteral("/../cli/quorvel-cli");
}

// The register and two valid items of company 3, put there by the batch
// front end as a user would.
void preparaEmpresaComItens(Jornada &j)
{
    ASSERT_TRUE(QFile::copy(quorvel::teste::dadoDeTeste(QStringLiteral("empresas/Empresas.txt")),
                            j.arquivo(QStringLiteral("Empresas.txt"))));
    QFile::setPermissions(j.arquivo(QStringLiteral("Empresas.txt")), QFile::ReadOwner | QFile::WriteOwner);
    const QString itens = j.pastaTrabalho() + QStringLiteral("/itens.txt");
    QFile f(itens);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("CD_SPED|CD_NCM|CD_EAN13|DS_PRODMERC|TP_UNIDADE|QT_PROD_FGP|VR_ICMS_FGP_OPC|VR_ICMS_FGP_STR|"
            "VR_FEM_FGP_REST|\r\n"
            "P1|22030000|7891234567895|CERVEJA LATA|UN|10|1,5|2,25|0|\r\n"
            "P2|22030000||CERVEJA GARRAFA|CX|2|0|0|0,75|\r\n");
    f.close();
    QProcess cli;
    cli.start(programaCli(), {QStringLiteral("--dir"), j.pastaDados(), QStringLiteral("--sim"),
                              QStringLiteral("importar"), QStringLiteral("3"), itens});
    ASSERT_TRUE(cli.waitForFinished(120000));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
}

} // namespace

TEST(JornadaCancelamento, EscAntesDaGeracaoNaoACancela)
{
    Jornada j;
    preparaEmpresaComItens(j);
    if (HasFatalFailure())
        return;
    j.inicia();

    // The company, opened with a double click on its line.
    j.abreEmpresa(Inscricao);
    j.clica(j.esperaAba(QStringLiteral("Modo digitação direta")));
    j.clica(j.esperaAba(QStringLiteral("Tabela NCM")));
    j.espera(QStringLiteral("gradeNCM"));
    // Escape on the idle window: it clears the NCM filter, nothing else.
    j.tecla(QStringLiteral("Escape"));

    j.clica(j.esperaAba(QStringLiteral("Grade/Envio")));
    j.clica(j.espera(QStringLiteral("btGerarXML")));
    j.esperaQue([&] {
        auto m = j.acha(QStringLiteral("qt_msgbox_label"));
        return m && m->texto().contains(QStringLiteral("finalizada"));
    }, QStringLiteral("a pergunta que confirma a geração"));
    j.clica(j.esperaTexto(QStringLiteral("Sim"), QStringLiteral("QPushButton")));

    const QString zib = j.arquivo(QStringLiteral("Arquivos_ZIB/") + Base + QStringLiteral(".zib"));
    QString mensagem;
    j.esperaQue([&] {
        if (auto m = j.acha(QStringLiteral("qt_msgbox_label")))
            mensagem = m->texto();
        return QFileInfo::exists(zib) || mensagem.contains(QStringLiteral("cancelad"));
    }, QStringLiteral("a mídia gerada, ou a mensagem de cancelamento"));
    j.confere(!mensagem.contains(QStringLiteral("Geração cancelada")), QStringLiteral("geração cancelada por um Esc anterior: ") + mensagem);
    j.confere(!mensagem.contains(QStringLiteral("Confirma cancelamento")), QStringLiteral("pergunta de cancelamento sem Esc durante a tarefa"));
    j.esperaQue([&] { return QFileInfo::exists(zib); }, QStringLiteral("a mídia gerada"));
}

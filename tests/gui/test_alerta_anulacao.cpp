// The cancellation window: the transmitted rows, the marks, the
// justification and the cancellation document it writes.

#include "alerta_anulacao.h"
#include "ambiente_midias.h"
#include "aplicacao_qt.h"
#include "base/modelo_tabela.h"
#include "gtest_qt.h"
#include "media/catalogo_midias.h"
#include "media/compressao.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::teste;

namespace {

// Fixture for the cancellation window: the media environment holding the given files, unpacked
// into a catalogue, a company set on the session, and the window built and shown over them.
struct AnulacaoDeTeste : AmbienteMidias
{
    CatalogoMidias catalogo;
    std::unique_ptr<TfAlertaAnulacaoEnvios> janela;

    // The default pair is one summary file and one transmitted file. Passing only MidiaResumo
    // gives a window with no transmitted rows, as the last test needs.
    explicit AnulacaoDeTeste(const QStringList &arquivos = {MidiaResumo, MidiaTransmitida})
        : AmbienteMidias(arquivos)
    {
        // Unpacking and the company fields come before the window is constructed, so the window is
        // built over files and a company that are already in place.
        DescompactaArquivosZib(midias(), catalogo, pastas, interacao);
        sessao->Empresa.CD_IE = QStringLiteral("0012345678901");
        sessao->Empresa.FL_FINALIDADE = QStringLiteral("1");
        sessao->Empresa.DS_DATABASE = QStringLiteral("31/12/2023");
        janela = std::make_unique<TfAlertaAnulacaoEnvios>(*sessao);
        // A fixed clock makes the date and time part of the generated file's base name known in
        // advance, so the first test can look the XML and ZIB up by exact path.
        janela->defineRelogio([] { return QDateTime(QDate(2024, 1, 31), QTime(17, 45, 2)); });
        janela->show();
        QApplication::processEvents();
        // Clears whatever showing the window recorded, so each test counts only the messages and
        // questions raised by its own actions.
        interacao.limpa();
    }
    // Maps a media table field to the grid column that shows it. The result is -1 when the grid
    // hides the field, as the first test expects for FL_ENVIAR.
    int coluna(const QString &campo)
    {
        return janela->DBGrid1()->modeloTabela()->colunaDoCampo(midias().indiceCampo(campo));
    }
};

} // namespace

TEST(AlertaAnulacao, ListaSoTransmitidosEGeraODocumento)
{
    AnulacaoDeTeste t;
    TfAlertaAnulacaoEnvios &j = *t.janela;
    EXPECT_EQ(j.windowTitle(), QStringLiteral("Alerta de confirmação de cancelamento de envios"));
    EXPECT_EQ(j.PageControl1()->currentIndex(), int(TfAlertaAnulacaoEnvios::AbaOrientacao));
    // Of the two files only MidiaTransmitida is listed.
    ASSERT_EQ(j.DBGrid1()->model()->rowCount(), 1) << "only transmitted rows";
    EXPECT_GE(t.coluna(QStringLiteral("FL_ANULAR")), 0) << "the Anular column is shown";
    EXPECT_EQ(t.coluna(QStringLiteral("FL_ENVIAR")), -1) << "the Enviar column is hidden";
    EXPECT_FALSE(j.btGerar()->isEnabled());

    // A click on the Anular cell writes "S" to FL_ANULAR of that file's row. Gerar is still
    // disabled after it and becomes enabled only once the reading box is ticked as well.
    j.DBGrid1CellClick(0, t.coluna(QStringLiteral("FL_ANULAR")));
    EXPECT_EQ(t.campo(MidiaTransmitida, QStringLiteral("FL_ANULAR")), QStringLiteral("S"));
    j.CheckBoxLeitura()->click();
    EXPECT_TRUE(j.btGerar()->isEnabled());
    j.PageControl1()->setCurrentIndex(TfAlertaAnulacaoEnvios::AbaJustificativas);
    j.MemoJustificativas()->setPlainText(QStringLiteral("Itens declarados em duplicidade."));

    // One yes answer is enough, because the memo holds text and only the confirmation question is
    // asked.
    t.interacao.respondeSim(true);
    j.btGerar()->click();
    QApplication::processEvents();

    EXPECT_EQ(t.interacao.perguntas().size(), 1) << "only the confirmation: the justification is there";
    EXPECT_TRUE(t.interacao.perguntas().value(0).startsWith(QStringLiteral("Confirmar geração do arquivo?")));
    // The date and time part of this name comes from the fixed clock set in the fixture.
    const QString base = QStringLiteral("AE0000000000000_99999_DG20240131_174502");
    const QString xml = t.pastas.DirXML() + QLatin1Char('/') + base + QStringLiteral(".xml");
    const QString zib = t.pastas.DirZIB() + QLatin1Char('/') + base + QStringLiteral(".zib");
    ASSERT_TRUE(QFileInfo::exists(xml));
    ASSERT_TRUE(QFileInfo::exists(zib));
    EXPECT_TRUE(t.interacao.mensagens().contains(QStringLiteral(
        "Geração do arquivo XML destinado a ANULAÇÃO de envios anteriores foi concluída com sucesso!\n\nPara "
        "efetivar a notificação ao FISCO este arquivo deverá ser transmitido.")));
    // pasta.le is given the ZIB's path relative to the temporary folder, and the bytes it returns
    // are decompressed to reach the XML.
    const QString documento = QString::fromLatin1(DescomprimirDados(t.pasta.le(QDir(t.pasta.caminho()).relativeFilePath(zib))));
    EXPECT_TRUE(documento.contains(
        QStringLiteral("<finalidadeEnvio><![CDATA[Solicitar anulação de envios realizados]]></finalidadeEnvio>")));
    // The justifier doubles each gap in a short line, so the three single spaces of the memo
    // become double spaces.
    EXPECT_TRUE(documento.contains(QStringLiteral("Itens  declarados  em  duplicidade.")))
        << "the justification is laid out by the justifier (short lines get every gap doubled)\n"
        << documento.toStdString();
    EXPECT_EQ(documento.count(QStringLiteral("<envioSelecionado>")), 1);
    EXPECT_TRUE(documento.contains(QStringLiteral("<nm_arquivo>") + MidiaTransmitida + QStringLiteral("</nm_arquivo>")));

    // A successful generation closes the dialog as Accepted. Closing also restores the media
    // table: the filter is gone, FL_ENVIAR is shown again and FL_ANULAR is hidden.
    EXPECT_FALSE(j.isVisible());
    EXPECT_EQ(j.result(), int(QDialog::Accepted));
    EXPECT_FALSE(t.midias().filtrado()) << "closing removes the filter";
    EXPECT_GE(t.sessao->dm.cdsArquivosTransmissiveis.indiceCampo(QStringLiteral("FL_ENVIAR")), 0);
    EXPECT_TRUE(t.midias().campo(t.midias().indiceCampo(QStringLiteral("FL_ENVIAR"))).visivel);
    EXPECT_FALSE(t.midias().campo(t.midias().indiceCampo(QStringLiteral("FL_ANULAR"))).visivel);
}

// Each case reaches Gerar with something missing or refused. The window must stay open, and no
// "_DG" file may appear in the ZIB folder.
TEST(AlertaAnulacao, RecusasMantemAJanelaAberta)
{
    struct Caso
    {
        const char *nome;
        bool marca;
        QString memo;
        QList<Botao> respostas;
        QString mensagemEsperada; // empty: none
    };
    // Case one has an empty memo and answers Não to the first question. Case two has a memo and
    // answers Não to the confirmation. Case three marks no row, answers Sim, and expects the
    // no-selection message.
    const Caso casos[] = {
        {"sem justificativa, Não à primeira pergunta", true, QString(), {Botao::Nao}, QString()},
        {"Não à confirmação", true, QStringLiteral("Motivo."), {Botao::Nao}, QString()},
        {"nenhuma linha marcada", false, QStringLiteral("Motivo."), {Botao::Sim},
         QStringLiteral("Nenhum arquivo foi selecionado para cancelamento!\nClique OK para retornar ao formulário")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        AnulacaoDeTeste t;
        TfAlertaAnulacaoEnvios &j = *t.janela;
        if (c.marca)
            j.DBGrid1CellClick(0, t.coluna(QStringLiteral("FL_ANULAR")));
        j.CheckBoxLeitura()->click();
        j.MemoJustificativas()->setPlainText(c.memo);
        for (Botao b : c.respostas)
            t.interacao.enfileiraResposta(b);
        j.btGerar()->click();
        QApplication::processEvents();
        EXPECT_TRUE(j.isVisible());
        // "*_DG*" is the pattern the generated cancellation files follow, as the name checked in
        // the first test shows.
        EXPECT_TRUE(QDir(t.pastas.DirZIB()).entryList({QStringLiteral("*_DG*")}).isEmpty());
        if (!c.mensagemEsperada.isEmpty()) {
            EXPECT_TRUE(t.interacao.mensagens().contains(c.mensagemEsperada))
                << t.interacao.mensagens().join(QLatin1Char('|')).toStdString();
        }
    }
}

// Ticking the dispense box empties the memo. Unticking it brings back the text the memo held
// before.
TEST(AlertaAnulacao, DispensaGuardaEDevolveAJustificativa)
{
    AnulacaoDeTeste t;
    TfAlertaAnulacaoEnvios &j = *t.janela;
    j.PageControl1()->setCurrentIndex(TfAlertaAnulacaoEnvios::AbaJustificativas);
    j.MemoJustificativas()->setPlainText(QStringLiteral("Texto livre."));
    j.cbDispensarComplementacoes()->click();
    EXPECT_EQ(j.MemoJustificativas()->toPlainText(), QString());
    j.cbDispensarComplementacoes()->click();
    EXPECT_EQ(j.MemoJustificativas()->toPlainText(), QStringLiteral("Texto livre."));
}

// With no transmitted row, the switch to the justification tab is refused. The control goes back
// to the orientation tab and exactly one message is shown.
TEST(AlertaAnulacao, SemTransmitidosAGuiaJustificativasVolta)
{
    AnulacaoDeTeste t({MidiaResumo});
    TfAlertaAnulacaoEnvios &j = *t.janela;
    EXPECT_EQ(j.DBGrid1()->model()->rowCount(), 0);
    j.PageControl1()->setCurrentIndex(TfAlertaAnulacaoEnvios::AbaJustificativas);
    EXPECT_EQ(j.PageControl1()->currentIndex(), int(TfAlertaAnulacaoEnvios::AbaOrientacao));
    EXPECT_EQ(t.interacao.mensagens(), QStringList{QStringLiteral("Não há envios identificados até o momento!")});
}

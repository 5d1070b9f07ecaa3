/*
 * Tests the .zib tools: swapping a path's extension, compressing a chosen XML document into the
 * ZIB folder, decompressing a chosen medium beside itself, and the button handler that remembers
 * the last folder it used. Each test drives the functions through a scripted interaction that
 * queues file choices and button answers. It then compares the recorded dialogs, questions,
 * messages and status texts, and the bytes left on disk. Ambiente gives each test a temporary root
 * whose XML and ZIB folders already exist. Compressed output is checked by decompressing it again
 * and comparing the bytes with Documento.
 */
#include "media/compressao.h"
#include "media/ferramentas_zib.h"

#include "gtest_qt.h"
#include "pasta_temporaria.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace quorvel;
using quorvel::teste::PastaTemporaria;

namespace {

// Also records the folder and filter each file dialog was opened with.
class InteracaoComPastas : public InteracaoRoteirizada
{
public:
    // Records the folder and filter before delegating to the scripted base, so a reopened dialog
    // adds a second entry and tests can count the openings.
    QString escolheArquivoParaAbrir(const QString &titulo, const QString &pasta, const QString &filtro) override
    {
        pastas << pasta;
        filtros << filtro;
        return InteracaoRoteirizada::escolheArquivoParaAbrir(titulo, pasta, filtro);
    }
    QStringList pastas;
    QStringList filtros;
};

// Holds a CRLF line end and a byte above 0x7F inside the CDATA section, so every round trip
// compared with == checks that the raw bytes survive unchanged.
const QByteArray Documento = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<arquivo><cabecalho/>"
                             "<dados><empresa><NomeEmpresarial><![CDATA[Pe\xE7" "as & Cia]]></NomeEmpresarial>"
                             "</empresa></dados></arquivo>\r\n";

// %1 is filled with the destination in native separators, exactly as the assertions build it, so
// the whole question text must match.
const QString PerguntaCompactar = QStringLiteral("O arquivo de destino da compactação (%1) já existe!\n\n"
                                                 "Deseja continuar mesmo assim sobrepondo o aquivo?");
const QString PerguntaDescompactar = QStringLiteral("O arquivo de destino da compactação (%1) já existe!\n\n"
                                                    "Deseja continuar mesmo assim sobrepondo o arquivo?");

// raiz is declared before pastas because members are initialised in declaration order, and pastas
// needs raiz.caminho() to already hold the temporary path.
struct Ambiente
{
    PastaTemporaria raiz;
    Pastas pastas{raiz.caminho()};
    Ambiente() { EXPECT_TRUE(pastas.CriaDiretorios()); }
    // Both helpers join with '/', so expected paths stay in Qt's separator form, while questions
    // convert them with toNativeSeparators.
    QString xml(const QString &nome) const { return pastas.DirXML() + QLatin1Char('/') + nome; }
    QString zib(const QString &nome) const { return pastas.DirZIB() + QLatin1Char('/') + nome; }
};

} // namespace

// The cases show that only the last component's suffix is replaced, that an upper-case suffix is
// still recognised, that a dot in a folder name is not taken as an extension, and that a name
// without a suffix just gains the new one.
TEST(FerramentasZib, TrocaExtensao)
{
    const struct
    {
        const char *caminho, *extensao, *esperado;
    } casos[] = {
        {"/a/b/AE001_110.xml", ".zib", "/a/b/AE001_110.zib"},
        {"/a/b/doc.ZIB", ".xml", "/a/b/doc.xml"},
        {"/a/b/doc.tar.zib", ".xml", "/a/b/doc.tar.xml"},
        {"/a/b.d/semext", ".xml", "/a/b.d/semext.xml"},
        {"C:\\x.y\\doc", ".zib", "C:\\x.y\\doc.zib"},
        {"C:\\dados\\doc.xml", ".zib", "C:\\dados\\doc.zib"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(TrocaExtensao(QString::fromLatin1(c.caminho), QString::fromLatin1(c.extensao)),
                  QString::fromLatin1(c.esperado));
    // The destination keeps only the base name, drops the source folder and ends in lower-case
    // .zib, even though the source ends in .XML.
    EXPECT_EQ(DestinoCompactacaoZib(QStringLiteral("/outra/pasta/AE1.XML"), QStringLiteral("/app/Arquivos_ZIB")),
              QStringLiteral("/app/Arquivos_ZIB/AE1.zib"));
}

// All three phases share one Ambiente, so the file written by the second phase is the existing
// destination that the third phase finds.
TEST(FerramentasZib, CompactarGravaNaPastaZibEPerguntaAntesDeSobrepor)
{
    Ambiente a;
    const QString origem = a.raiz.escreve(QStringLiteral("Arquivos_XML/AE0012345678901_110.xml"), Documento);
    const QString destino = a.zib(QStringLiteral("AE0012345678901_110.zib"));

    // Cancelled dialog: nothing happens.
    {
        InteracaoComPastas i;
        // Nothing is queued, so the dialog returns an empty path; the function then returns empty
        // without showing a message or writing anything.
        EXPECT_TRUE(CompactarArquivoParaZib(i, a.pastas).isEmpty());
        EXPECT_EQ(i.pastas, QStringList{a.pastas.DirXML()});
        EXPECT_EQ(i.filtros, QStringList{QStringLiteral("Arquivos XML (*.xml)")});
        EXPECT_TRUE(i.mensagens().isEmpty());
        EXPECT_FALSE(QFile::exists(destino));
    }
    // New destination: compressed without a question; status shown and reset.
    {
        InteracaoRoteirizada i;
        i.enfileiraArquivo(origem);
        EXPECT_EQ(CompactarArquivoParaZib(i, a.pastas), destino);
        EXPECT_TRUE(i.perguntas().isEmpty());
        // The trailing empty string shows that the status is cleared after the work.
        EXPECT_EQ(i.statusMostrados(), (QStringList{QStringLiteral("Compactando. Aguarde..."), QString()}));
        EXPECT_TRUE(DescomprimirDados(a.raiz.le(destino)) == Documento);
        EXPECT_TRUE(a.raiz.le(origem) == Documento);  // the source stays
    }
    // Existing destination: the question, No keeps the old media file, Yes replaces it.
    a.raiz.escreve(QStringLiteral("Arquivos_ZIB/AE0012345678901_110.zib"), "antigo");
    // No runs first: it must leave "antigo" in place, so that Yes still meets an existing
    // destination and is asked the same question.
    for (const Botao resposta : {Botao::Nao, Botao::Sim}) {
        InteracaoRoteirizada i;
        i.enfileiraArquivo(origem);
        i.enfileiraResposta(resposta);
        const QString r = CompactarArquivoParaZib(i, a.pastas);
        // With No the events stop after the dialog and the question; Yes adds two more events.
        // Index 1 is therefore always the question whose title is checked next.
        ASSERT_EQ(i.eventos().size(), resposta == Botao::Nao ? 2 : 4);
        EXPECT_EQ(i.perguntas(), QStringList{PerguntaCompactar.arg(QDir::toNativeSeparators(destino))});
        EXPECT_EQ(i.eventos().at(1).titulo, QStringLiteral("Compactação para .zib"));
        if (resposta == Botao::Nao) {
            EXPECT_TRUE(r.isEmpty());
            EXPECT_TRUE(a.raiz.le(destino) == QByteArray("antigo"));
        } else {
            EXPECT_EQ(r, destino);
            EXPECT_TRUE(DescomprimirDados(a.raiz.le(destino)) == Documento);
        }
    }
}

TEST(FerramentasZib, CompactarSemPastaZibMostraOErroELimpaOStatus)
{
    PastaTemporaria raiz;
    // Without CriaDiretorios the ZIB folder does not exist, so writing the output fails after the
    // source has already been read.
    const Pastas pastas(raiz.caminho());  // folders not created
    const QString origem = raiz.escreve(QStringLiteral("doc.xml"), Documento);
    InteracaoRoteirizada i;
    i.enfileiraArquivo(origem);
    EXPECT_TRUE(CompactarArquivoParaZib(i, pastas).isEmpty());
    ASSERT_EQ(i.mensagens().size(), 1);
    EXPECT_TRUE(i.mensagens().first().startsWith(QStringLiteral("Não foi possível gravar o arquivo ")));
    // The status is reset even on the failure path, so an error does not leave "Compactando" on
    // display.
    EXPECT_EQ(i.ultimoStatus(), QString());
    EXPECT_TRUE(raiz.le(origem) == Documento);
}

TEST(FerramentasZib, DescompactarExigeZibEReabreODialogo)
{
    Ambiente a;
    const QString midia = a.zib(QStringLiteral("AE1.ZIB"));
    a.raiz.escreve(QStringLiteral("Arquivos_ZIB/AE1.ZIB"), ComprimirDados(Documento));
    // Decompression writes beside the medium with an .xml extension, so the destination is in the
    // ZIB folder, not in DirXML.
    const QString destino = a.zib(QStringLiteral("AE1.xml"));

    // A wrong extension is refused and the dialog opens again; the second
    // choice (upper-case ".ZIB") is accepted.
    InteracaoComPastas i;
    i.enfileiraArquivo(a.xml(QStringLiteral("AE1.xml")));
    i.enfileiraArquivo(midia);
    EXPECT_EQ(DescompactarArquivoZib(i, a.pastas), destino);
    // The reopened dialog starts in the same ZIB folder as the first one.
    EXPECT_EQ(i.pastas, (QStringList{a.pastas.DirZIB(), a.pastas.DirZIB()}));
    EXPECT_EQ(i.filtros.first(), QStringLiteral("*.zib"));
    EXPECT_EQ(i.mensagens(),
              (QStringList{QStringLiteral("Extensão do arquivo selecionado deve corresponder a um tipo .zib!"),
                           QStringLiteral("Desompactação concluída para o mesmo diretório do arquivo fonte")}));
    EXPECT_EQ(i.statusMostrados(), (QStringList{QStringLiteral("Descompactando. Aguarde..."), QString()}));
    EXPECT_TRUE(a.raiz.le(destino) == Documento);
    // The medium stays after a successful decompression.
    EXPECT_TRUE(QFile::exists(midia));

    // The destination now exists: No reopens the dialog (cancelled here) and
    // leaves it alone; Yes replaces it.
    a.raiz.escreve(QStringLiteral("Arquivos_ZIB/AE1.xml"), "editado");
    {
        InteracaoComPastas j;
        j.enfileiraArquivo(midia);
        j.enfileiraResposta(Botao::Nao);
        EXPECT_TRUE(DescompactarArquivoZib(j, a.pastas).isEmpty());
        EXPECT_EQ(j.perguntas(), QStringList{PerguntaDescompactar.arg(QDir::toNativeSeparators(destino))});
        // Two openings: No sends the user back to the dialog, which finds nothing queued and
        // returns empty, so the whole call returns empty.
        EXPECT_EQ(j.pastas.size(), 2);
        EXPECT_TRUE(a.raiz.le(destino) == QByteArray("editado"));
    }
    {
        InteracaoRoteirizada j;
        j.enfileiraArquivo(midia);
        j.enfileiraResposta(Botao::Sim);
        EXPECT_EQ(DescompactarArquivoZib(j, a.pastas), destino);
        EXPECT_TRUE(a.raiz.le(destino) == Documento);
    }
}

TEST(FerramentasZib, DescompactarMidiaCorrompidaMostraOErroSemCriarODocumento)
{
    Ambiente a;
    // Keeping only the first 20 bytes leaves the compressed stream incomplete, which the error
    // text reports as truncated.
    const QString midia = a.raiz.escreve(QStringLiteral("Arquivos_ZIB/AE2.zib"), ComprimirDados(Documento).left(20));
    InteracaoRoteirizada i;
    i.enfileiraArquivo(midia);
    EXPECT_TRUE(DescompactarArquivoZib(i, a.pastas).isEmpty());
    ASSERT_EQ(i.mensagens().size(), 1);
    EXPECT_TRUE(i.mensagens().first().contains(QStringLiteral("incompleto (truncado)")));
    EXPECT_EQ(i.ultimoStatus(), QString());
    // A failed decompression must not create the .xml beside the medium.
    EXPECT_FALSE(QFile::exists(a.zib(QStringLiteral("AE2.xml"))));
}

TEST(FerramentasZib, BotaoDescomprimirUsaELembraAPasta)
{
    Ambiente a;
    const QString outra = a.raiz.caminho() + QStringLiteral("/recebidos");
    const QString midia = a.raiz.escreve(QStringLiteral("recebidos/AE3.zib"), ComprimirDados(Documento));
    // These bytes are not a compressed stream, so choosing this file exercises the failure
    // message.
    const QString ruim = a.raiz.escreve(QStringLiteral("recebidos/AE4.zib"), "não é zlib");
    const QString documentoEscolhido = a.raiz.escreve(QStringLiteral("recebidos/AE5.xml"), Documento);

    // dirAntes and dirDepois trace the folder passed by reference. An empty or missing folder
    // opens the dialog in DirZIB. A success stores the medium's folder. Cancelling or failing
    // leaves the value as it was.
    const struct
    {
        const char *nome;
        QString dirAntes;
        QString escolha;
        QString pastaDoDialogo;
        QString retorno;
        QString dirDepois;
        QString mensagem;
    } casos[] = {
        {"cancelado", QString(), QString(), a.pastas.DirZIB(), QString(), QString(), QString()},
        {"sucesso", QString(), midia, a.pastas.DirZIB(), outra + QStringLiteral("/AE3.xml"), outra,
         QStringLiteral("Descompressão OK")},
        {"pasta lembrada", outra, midia, outra, outra + QStringLiteral("/AE3.xml"), outra,
         QStringLiteral("Descompressão OK")},
        {"pasta sumiu", a.raiz.caminho() + QStringLiteral("/sumiu"), QString(), a.pastas.DirZIB(), QString(),
         a.raiz.caminho() + QStringLiteral("/sumiu"), QString()},
        {"falha", a.pastas.DirXML(), ruim, a.pastas.DirXML(), QString(), a.pastas.DirXML(),
         QStringLiteral("Erro ao descompactar o arquivo!")},
        // Choosing the document itself must not destroy it.
        {"documento no lugar da mídia", QString(), documentoEscolhido, a.pastas.DirZIB(), QString(), QString(),
         QStringLiteral("Erro ao descompactar o arquivo!")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        InteracaoComPastas i;
        // Queueing nothing makes the dialog return empty, which the function treats as a cancel.
        if (!c.escolha.isEmpty())
            i.enfileiraArquivo(c.escolha);
        // The copy is needed because the function may overwrite the folder it receives.
        QString dir = c.dirAntes;
        EXPECT_EQ(DescomprimirMidiaEscolhida(i, a.pastas, dir), c.retorno);
        EXPECT_EQ(i.pastas, QStringList{c.pastaDoDialogo});
        EXPECT_EQ(dir, c.dirDepois);
        EXPECT_EQ(i.mensagens(), c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem});
        if (!c.retorno.isEmpty()) {
            // The output lands beside the chosen medium, in "recebidos", and must hold the
            // original document.
            EXPECT_TRUE(a.raiz.le(c.retorno) == Documento);
        }
    }
    // The "documento no lugar da mídia" case would target the chosen file itself; its bytes must
    // still be intact.
    EXPECT_TRUE(a.raiz.le(documentoEscolhido) == Documento);
    // The failed medium left no partial .xml behind.
    EXPECT_FALSE(QFile::exists(outra + QStringLiteral("/AE4.xml")));
}

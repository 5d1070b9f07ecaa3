// Deeply nested outside input through every reader that parses it, run as a
// real process under a small stack (as the main thread on Windows has) and
// an address-space limit: each is refused with a message, none crashes.

#include "gtest_qt.h"
#include "pasta_dados_cli.h"

#include "media/compressao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using quorvel::teste::PastaTemporaria;

namespace {

using Saida = quorvel::teste::ExecucaoCli;

// quorvel-cli with a 1 MiB stack and 2 GiB of address space (an
// AddressSanitizer build reserves far more address space and larger frames:
// there only the stack is limited, to 4 MiB).
#if defined(__SANITIZE_ADDRESS__)
const char *const Limites = "ulimit -s 4096";
#else
const char *const Limites = "ulimit -s 1024 && ulimit -v 2097152";
#endif

Saida cliLimitado(const QStringList &argumentos)
{
    return quorvel::teste::executaCliLimitado(
        Limites, argumentos,
        {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")}, {QStringLiteral("QUORVEL_SITE"), QString()}});
}

constexpr int Niveis = 100000;

QByteArray aninhado(const char *abre, const char *fecha)
{
    return QByteArray(abre).repeated(Niveis) + QByteArray(fecha).repeated(Niveis);
}

const QByteArray Declaracao = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n";

// Declarations nested deep in each place a reader walks: inside an item's
// value, directly below the document element, and inside the header's
// protocol (about 2 KB once packed).
const struct
{
    const char *nome;
    QByteArray documento;
} Documentos[] = {
    {"no valor de um item",
     Declaracao + "<arquivo><cabecalho/><dados><empresa/><parametrosEstoque/><registro><cd_ncm>"
         + aninhado("<a>", "</a>") + "</cd_ncm></registro></dados></arquivo>"},
    {"abaixo da raiz", Declaracao + "<arquivo>" + aninhado("<a>", "</a>") + "</arquivo>"},
    {"no protocolo",
     Declaracao + "<arquivo><cabecalho><protocolo><numero>" + aninhado("<a>", "</a>")
         + "</numero></protocolo></cabecalho><dados/></arquivo>"},
};

const QString Recusa = QStringLiteral("elementos aninhados em excesso (mais de 64)");

} // namespace

TEST(CliAninhamento, MidiaProfundaRecusadaPeloVisualizadorERelatorioECatalogo)
{
    for (const auto &caso : Documentos) {
        SCOPED_TRACE(caso.nome);
        PastaTemporaria pasta;
        const QByteArray zib = quorvel::ComprimirDados(caso.documento);
        EXPECT_LT(zib.size(), 4096);
        const QString arquivo = pasta.escreve(QStringLiteral("Arquivos_ZIB/AE1234567890179_1423_DC048589.zib"), zib);

        Saida s = cliLimitado({QStringLiteral("ver"), arquivo});
        EXPECT_EQ(s.codigo, 1) << s.erros.toStdString();
        EXPECT_TRUE(s.erros.contains(Recusa)) << s.erros.toStdString();
        EXPECT_TRUE(s.saida.isEmpty());

        s = cliLimitado({QStringLiteral("protocolo"), arquivo, pasta.arquivo(QStringLiteral("p.pdf"))});
        EXPECT_EQ(s.codigo, 1) << s.erros.toStdString();
        EXPECT_TRUE(s.erros.contains(Recusa)) << s.erros.toStdString();
        EXPECT_FALSE(QFileInfo::exists(pasta.arquivo(QStringLiteral("p.pdf"))));

        s = cliLimitado({QStringLiteral("--dir"), pasta.caminho(), QStringLiteral("midias")});
        EXPECT_EQ(s.codigo, 0) << s.erros.toStdString();
        EXPECT_TRUE(s.erros.contains(Recusa)) << s.erros.toStdString();
        EXPECT_TRUE(s.erros.contains(QStringLiteral("Arquivo: AE1234567890179_1423_DC048589.zib")))
            << s.erros.toStdString();
        EXPECT_TRUE(s.saida.isEmpty()) << s.saida.toStdString();
    }
}

TEST(CliAninhamento, GeracaoSobreDocumentoProfundoNaoLeProtocolo)
{
    // A document the transmitter left nested deep in its protocol: the
    // protocol reads as empty and the declaration is generated again.
    const quorvel::teste::PastaComEmpresas d;
    const PastaTemporaria &pasta = d.pasta;
    const QString &dir = d.dir;
    const QString itens = pasta.escreve(
        QStringLiteral("entrada/itens.txt"),
        "CD_SPED|CD_NCM|CD_EAN13|DS_PRODMERC|TP_UNIDADE|QT_PROD_FGP|VR_ICMS_FGP_OPC|VR_ICMS_FGP_STR|VR_FEM_FGP_REST|\r\n"
        "P1|22030000|7891234567895|CERVEJA LATA|UN|10|1,5|2,25|0|\r\n");
    ASSERT_EQ(quorvel::teste::cli(dir, {QStringLiteral("importar"), QStringLiteral("3"), itens}).codigo, 0);
    const QString base = QStringLiteral("AE1234567890179_1423_DC048589_2023_MA012024_LD022024");
    pasta.escreve(QStringLiteral("Arquivos_XML/") + base + QStringLiteral(".xml"), Documentos[2].documento);

    const Saida s = cliLimitado({QStringLiteral("--dir"), dir, QStringLiteral("--sim"), QStringLiteral("gerar"),
                                 QStringLiteral("3")});
    ASSERT_EQ(s.codigo, 0) << s.erros.toStdString();
    EXPECT_TRUE(pasta.le(QStringLiteral("Arquivos_XML/") + base + QStringLiteral(".xml")).contains("<registro>"));
}

TEST(CliAninhamento, ListaNcmENomenclaturaProfundasRecusadas)
{
    PastaTemporaria pasta;
    const QString dir = pasta.caminho();
    const QString xml = pasta.escreve(QStringLiteral("Tabela_NCM_profunda.xml"),
                                      Declaracao + "<ncms><ncm><codigo>" + aninhado("<a>", "</a>")
                                          + "</codigo></ncm></ncms>");
    Saida s = cliLimitado({QStringLiteral("--dir"), dir, QStringLiteral("--sim"), QStringLiteral("ncm"),
                           QStringLiteral("atualizar"), QStringLiteral("--xml"), QStringLiteral("--origem"), xml});
    EXPECT_EQ(s.codigo, 3) << s.erros.toStdString();
    EXPECT_TRUE(s.erros.contains(QStringLiteral("Há um erro na estrutura do arquivo"))) << s.erros.toStdString();

    const QString json = pasta.escreve(QStringLiteral("nomenclatura_profunda.json"),
                                       "{\"Nomenclaturas\":" + aninhado("[", "]") + "}");
    s = cliLimitado({QStringLiteral("--dir"), dir, QStringLiteral("--sim"), QStringLiteral("ncm"),
                     QStringLiteral("atualizar"), QStringLiteral("--json"), json});
    EXPECT_EQ(s.codigo, 3) << s.erros.toStdString();
    EXPECT_TRUE(s.erros.contains(QStringLiteral("Ocorreu erro de leitura/gravação - Bytes lidos: 80\n")))
        << s.erros.toStdString();
}

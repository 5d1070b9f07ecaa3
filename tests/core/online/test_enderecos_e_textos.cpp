/*
 * Tests the online addresses read and written through configuration callbacks, the web links built
 * from them, the ShellExecute error texts and the About texts. IniEmMemoria keeps an INI-like map
 * in memory. Its leitura and escrita callbacks use "SECAO/Chave" keys and record every section
 * read, so a test can check which keys LeEnderecosOnline asks for and reload what
 * GravaEnderecosOnline wrote. The remaining tests compare fixed strings and list order exactly.
 */
#include "gtest_qt.h"

#include "online/ajuda.h"
#include "online/enderecos.h"
#include "online/erro_shell.h"
#include "online/sobre.h"

#include <QMap>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// An INI-like store: "SECAO/Chave" -> value.
struct IniEmMemoria
{
    // Values by "SECAO/Chave"; QMap keeps the keys sorted, which the write test relies on when it
    // compares the key list.
    QMap<QString, QString> valores;
    // One entry per read, duplicates kept, so the number of reads can be counted.
    QStringList secoesLidas;

    LeituraConfiguracao leitura()
    {
        // Captures `this`: the returned function is only valid while this IniEmMemoria lives.
        return [this](const QString &secao, const QString &chave, const QString &padrao) {
            secoesLidas << secao;
            // A missing key returns the default passed by the reader itself.
            return valores.value(secao + '/' + chave, padrao);
        };
    }
    EscritaConfiguracao escrita()
    {
        return [this](const QString &secao, const QString &chave, const QString &valor) {
            valores[secao + '/' + chave] = valor;
        };
    }
};

} // namespace

TEST(EnderecosOnline, PadroesQuandoAsChavesFaltamOuEstaoVazias)
{
    IniEmMemoria ini;
    // A value made only of spaces must count as missing and fall back to the default, just like
    // the four keys that are absent.
    ini.valores["ONLINE/PortalFederal"] = "   ";
    const EnderecosOnline e = LeEnderecosOnline(ini.leitura());
    const EnderecosOnline p = EnderecosOnline::padrao();
    EXPECT_EQ(e.site, p.site);
    EXPECT_EQ(e.portalContribuinte, p.portalContribuinte);
    EXPECT_EQ(e.portalServicos, p.portalServicos);
    EXPECT_EQ(e.portalFederal, p.portalFederal);
    EXPECT_EQ(e.paginaStatusHttp, p.paginaStatusHttp);
    // Five reads in all, one per address. removeDuplicates returns how many it dropped: 5 reads
    // minus 1 distinct section gives 4, leaving only "ONLINE".
    EXPECT_EQ(ini.secoesLidas.size(), 5);
    EXPECT_EQ(ini.secoesLidas.removeDuplicates(), 4);
    EXPECT_EQ(ini.secoesLidas, QStringList{"ONLINE"});
    for (const QString &a : {p.site, p.portalContribuinte, p.portalServicos, p.portalFederal, p.paginaStatusHttp})
        EXPECT_TRUE(a.startsWith("https://")) << a.toStdString();
}

TEST(EnderecosOnline, LeGravaEMontaCaminhosDoSite)
{
    IniEmMemoria ini;
    // Surrounding spaces and the trailing slash are dropped when reading, so noSite can append
    // paths that begin with "/" without doubling the slash.
    ini.valores["ONLINE/Site"] = " https://sefaz.exemplo.test/ ";
    ini.valores["ONLINE/PortalContribuinte"] = "https://portal.exemplo.test";
    const EnderecosOnline e = LeEnderecosOnline(ini.leitura());
    EXPECT_EQ(e.site, "https://sefaz.exemplo.test");
    EXPECT_EQ(e.noSite("/empresas/moxtavro/"), "https://sefaz.exemplo.test/empresas/moxtavro/");
    EXPECT_EQ(e.paginaAplicativo(),
              "https://sefaz.exemplo.test/empresas/substituicao_tributaria/apuracao_estoque/");

    IniEmMemoria copia;
    // Writes all five keys, including those that were read as defaults, so the list of keys is
    // complete and sorted.
    GravaEnderecosOnline(e, copia.escrita());
    EXPECT_EQ(copia.valores.keys(),
              (QStringList{"ONLINE/PaginaStatusHttp", "ONLINE/PortalContribuinte", "ONLINE/PortalFederal",
                           "ONLINE/PortalServicos", "ONLINE/Site"}));
    const EnderecosOnline relido = LeEnderecosOnline(copia.leitura());
    EXPECT_EQ(relido.site, e.site);
    // The round trip keeps the values as they were read: one set explicitly, the other left at its
    // default.
    EXPECT_EQ(relido.portalContribuinte, "https://portal.exemplo.test");
    EXPECT_EQ(relido.paginaStatusHttp, e.paginaStatusHttp);
}

TEST(LinksWeb, NomesEnderecosEOrdemDoMenu)
{
    // A default-built value with three of its fields set; the links are expected to be built from
    // these fields.
    EnderecosOnline e;
    e.site = "https://sefaz.exemplo.test";
    e.portalContribuinte = "https://portal.exemplo.test";
    e.portalServicos = "https://servicos.exemplo.test/estoque-st";
    struct Esperado { QString grupo, nome, endereco; bool oculto; };
    // Two grouped resolution links come first, then three ungrouped ones. The last of them is
    // hidden. One name ends in a space, and the comparison is exact.
    const Esperado esperados[] = {
        {"Resoluções", "4855/2015",
         "https://sefaz.exemplo.test/empresas/legislacao_tributaria/resolucoes/2015/rr4855_2015.htm", false},
        {"Resoluções", "5029/2017",
         "https://sefaz.exemplo.test/empresas/legislacao_tributaria/resolucoes/2017/rr5029_2017.htm", false},
        {"", "Aplicativo - Página de Ajuda e Instalação", "https://servicos.exemplo.test/estoque-st", false},
        {"", "MOXTAVRO - Transmissor Eletrônico de Dados ", "https://sefaz.exemplo.test/empresas/moxtavro/", false},
        {"", "Obter ou alterar senha do KELDA", "https://portal.exemplo.test/sol/", true},
    };
    const QList<LinkWeb> links = LinksWeb(e);
    // Five links exactly, compared by position, so their order is part of the expected result.
    ASSERT_EQ(links.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(links[i].grupo, esperados[i].grupo) << i;
        EXPECT_EQ(links[i].nome, esperados[i].nome) << i;
        EXPECT_EQ(links[i].endereco, esperados[i].endereco) << i;
        EXPECT_EQ(links[i].oculto, esperados[i].oculto) << i;
    }
}

TEST(RetornaErroShellExecute, TextosDosCodigos)
{
    // Each expected text is compared character for character.
    const QMap<int, QString> textos = {
        {0, "The operating system is out of memory or resources.1"},
        {2, "The specified file was not found"},
        {3, "The specified path was not found."},
        {5, "Windows 95 only: The operating system denied access to the specified file"},
        {8, "Windows 95 only: There was not enough memory to complete the operation."},
        {10, "Wrong Windows version"},
        {11, "The .EXE file is invalid (non-Win32 .EXE or error in .EXE image)."},
        {12, "Application was designed for a different operating system"},
        {13, "Application was designed for MS-DOS 4.0"},
        {15, "Attempt to load a real-mode program"},
        {16, "Attempt to load a second instance of an application with non-readonly data segments"},
        {19, "Attempt to load a compressed application file"},
        {20, "Dynamic-link library (DLL) file failure"},
        {26, "A sharing violation occurred."},
        {27, "The filename association is incomplete or invalid."},
        {28, "The DDE transaction could not be completed because the request timed out."},
        {29, "The DDE transaction failed."},
        {30, "The DDE transaction could not be completed because other DDE transactions were being processed."},
        {31, "There is no application associated with the given filename extension."},
        {32, "Windows 95 only: The specified dynamic-link library was not found."},
    };
    // Every code from -1 to 42: the listed ones have their text, the others
    // (the shell's success codes above 32 among them) none.
    for (int codigo = -1; codigo <= 42; ++codigo)
        EXPECT_EQ(RetornaErroShellExecute(codigo), textos.value(codigo)) << codigo;
}

TEST(Sobre, TextosEVersao)
{
    EXPECT_EQ(QString(TituloSobre), "Sobre o programa");
    // The support address passed in ends up in the third line after "Suporte: ".
    const QStringList texto = TextoSobre(QStringLiteral("ajuda@exemplo.qx"));
    ASSERT_EQ(texto.size(), 3);
    EXPECT_EQ(texto[0], "Quorvel");
    EXPECT_TRUE(texto[1].contains("TAVRO"));
    EXPECT_EQ(texto[2], "Suporte: ajuda@exemplo.qx");

    struct Caso { QDate hoje; QString rotulo; };
    // The " - ß" suffix is kept up to and including the last day of one year and dropped from the
    // first day of the next. The second and third cases sit on either side of that boundary.
    const Caso casos[] = {
        {QDate(2020, 6, 1), QString::fromUtf8("Versão: 3.0.1.6 - ß")},
        {QDate(2021, 12, 31), QString::fromUtf8("Versão: 3.0.1.6 - ß")},
        {QDate(2022, 1, 1), QString::fromUtf8("Versão: 3.0.1.6")},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(RotuloVersaoSobre("3.0.1.6", c.hoje), c.rotulo) << c.hoje.toString(Qt::ISODate).toStdString();
}

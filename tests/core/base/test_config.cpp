/*
 * Exercises ConfigIni over a CONFIG.ini kept in a fresh temporary folder per test. It covers
 * defaults when the file is missing and the exact bytes of a first write. It checks that sections
 * and keys match without regard to case while other lines are left alone, and that unreadable
 * values fall back. It also covers reads that always hit the disk, the choice between Windows-1252
 * and UTF-8, start folders that fall back once deleted, and failed writes that leave the file as
 * it was. Ambiente bundles folder, Pastas and ConfigIni so no test sees another's state.
 */
#include "base/config_ini.h"
#include "gtest_qt.h"
#include "pasta_temporaria.h"
#include "util/codificacao.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// Members are built in declaration order: the folder must exist before Pastas takes its path, and
// Pastas before ConfigIni uses it.
struct Ambiente
{
    teste::PastaTemporaria tmp;
    Pastas pastas{tmp.caminho()};
    ConfigIni config{pastas};

    // Reads the raw file so tests can compare exact encoding and line endings.
    QByteArray bytes() const { return tmp.le(config.caminho()); }
    // Writes behind ConfigIni's back, as a user editing the file by hand would.
    void escreve(const QByteArray &conteudo) const { tmp.escreve("CONFIG.ini", conteudo); }
};

} // namespace

TEST(ConfigIni, SemArquivoDaOsPadroesENaoCriaNada)
{
    Ambiente a;
    EXPECT_EQ(a.config.caminho(), a.pastas.DirCorrente() + "CONFIG.ini");

    // Each case carries its key name so a failure says which getter differed.
    struct Caso { const char *chave; QString obtido; QString esperado; };
    const Caso casos[] = {
        {"PathMOX", a.config.PathMOX(), ConfigIni::PathMOXPadrao()},
        {"PathImpCSV", a.config.PathImpCSV(), a.pastas.DirCSV()},
        {"PathUsuarios", a.config.PathUsuarios(), a.pastas.DirUsuarios()},
        {"PosListEmp", QString::number(a.config.PosListEmp()), "0"},
        {"Selecionada", a.config.Selecionada(), ""},
        {"DataTabNCM", a.config.DataTabNCM().toString(Qt::ISODate), QDate::currentDate().toString(Qt::ISODate)},
        {"DataProcessamento", a.config.DataProcessamento().isValid() ? "valida" : "invalida", "invalida"},
        {"DirDescomp", a.config.DirDescomp(), a.pastas.DirZIB()},
        {"CamposEstruturais", QString::number(a.config.CamposEstruturais()), "0"},
        {"DescTitulo", a.config.DescTitulo() ? "1" : "0", "0"},
        {"UsuariosEquipe", QString::number(a.config.UsuariosEquipe().size()), "4"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(c.obtido, c.esperado) << c.chave;
#ifdef Q_OS_WIN
    EXPECT_EQ(ConfigIni::PathMOXPadrao(), "C:\\TAVRO\\MOXTAVRO\\");
#else
    EXPECT_EQ(ConfigIni::PathMOXPadrao(), QDir::homePath() + "/TAVRO/MOXTAVRO/");
#endif
    EXPECT_FALSE(a.config.PrefixoEquipe().isEmpty());
    EXPECT_TRUE(a.config.PrefixoEquipe().endsWith('-'));
    EXPECT_TRUE(a.config.EmailSuporte().contains('@'));
    // Reading defaults must not create the file.
    EXPECT_FALSE(QFileInfo::exists(a.config.caminho()));
}

TEST(ConfigIni, PrimeiraGravacaoCriaOArquivoEmWindows1252ComCrLf)
{
    Ambiente a;
    // Writing under a US English locale shows dates do not follow the locale; the C locale is set
    // back afterwards.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_TRUE(a.config.gravaSelecionada("1234567890123"));
    ASSERT_TRUE(a.config.gravaDescTitulo(true));
    ASSERT_TRUE(a.config.gravaDataTabNCM(QDate(2023, 5, 7)));
    ASSERT_TRUE(a.config.gravaPosListEmp(-2));
    ASSERT_TRUE(a.config.gravaDirDescomp(a.pastas.DirCorrente() + QString::fromUtf8("Declarações")));
    ASSERT_TRUE(a.config.gravaDataProcessamento(QDateTime(QDate(2024, 12, 31), QTime(23, 5, 9))));
    QLocale::setDefault(QLocale::c());

    // Keys appear in write order inside the section that their first write created, with CRLF
    // after every line. Dates are day/month/year, so 2023-05-07 is written 07/05/2023. The
    // accented folder name takes single Windows-1252 bytes.
    const QByteArray esperado = "[PARAMETROS]\r\n"
                                "Selecionada=1234567890123\r\n"
                                "DataTabNCM=07/05/2023\r\n"
                                "PosListEmp=-2\r\n"
                                "DirDescomp=" + codificaWindows1252(a.pastas.DirCorrente()) + "Declara\xE7\xF5" "es\r\n"
                                "DataProcessamento=31/12/2024 23:05:09\r\n"
                                "[BOOL]\r\n"
                                "DescTitulo=1\r\n";
    EXPECT_EQ(a.bytes(), esperado);

    // Every value written reads back unchanged.
    EXPECT_EQ(a.config.Selecionada(), "1234567890123");
    EXPECT_TRUE(a.config.DescTitulo());
    EXPECT_EQ(a.config.DataTabNCM(), QDate(2023, 5, 7));
    EXPECT_EQ(a.config.PosListEmp(), -2);
    EXPECT_EQ(a.config.DirDescomp(), a.pastas.DirCorrente() + QString::fromUtf8("Declarações"));
    EXPECT_EQ(a.config.DataProcessamento(), QDateTime(QDate(2024, 12, 31), QTime(23, 5, 9)));
}

TEST(ConfigIni, SecoesEChavesSemDistincaoDeCaixaMantendoORestante)
{
    Ambiente a;
    // The file has a comment line, two sections whose names differ only in case, and spaces around
    // '=' and after a value.
    a.escreve("; configuração\r\n"
              "[Path]\r\n"
              "pathmox = D:\\MOX\\ \r\n"
              "Outra=x\r\n"
              "\r\n"
              "[Parametros]\r\n"
              "PosListEmp=3\r\n"
              "\r\n"
              "[PARAMETROS]\r\n"
              "PosListEmp=9\r\n"
              "[Extra]\r\n"
              "k=v\r\n");
    // "pathmox" matches PathMOX with the surrounding spaces trimmed, and the first matching
    // section, [Parametros], wins, giving 3 rather than 9.
    EXPECT_EQ(a.config.PathMOX(), "D:\\MOX\\");
    // A section is also found by any spelling of its name, as "extra" with key "K" shows.
    EXPECT_EQ(a.config.PosListEmp(), 3);
    EXPECT_EQ(a.config.leTexto("extra", "K"), "v");

    // A write changes the key in the first matching section and keeps how the header and key were
    // spelled. A new key goes after that section's last key, before the blank line, and a new
    // section is appended at the end. The comment and unrelated sections are kept byte for byte,
    // while a rewritten value loses the spaces around '='.
    ASSERT_TRUE(a.config.gravaPosListEmp(4));
    ASSERT_TRUE(a.config.gravaTexto("PARAMETROS", "Selecionada", "77"));
    ASSERT_TRUE(a.config.gravaTexto("PATH", "PATHMOX", "E:\\"));
    ASSERT_TRUE(a.config.gravaTexto("Nova", "chave", "valor"));
    EXPECT_EQ(a.bytes(), QByteArray("; configuração\r\n"
                                    "[Path]\r\n"
                                    "pathmox=E:\\\r\n"
                                    "Outra=x\r\n"
                                    "\r\n"
                                    "[Parametros]\r\n"
                                    "PosListEmp=4\r\n"
                                    "Selecionada=77\r\n"
                                    "\r\n"
                                    "[PARAMETROS]\r\n"
                                    "PosListEmp=9\r\n"
                                    "[Extra]\r\n"
                                    "k=v\r\n"
                                    "[Nova]\r\n"
                                    "chave=valor\r\n")
                            .replace("configuração", codificaWindows1252(QString::fromUtf8("configuração"))));
}

TEST(ConfigIni, ValoresIlegiveisDaoOPadrao)
{
    Ambiente a;
    // LF-only line endings are read as well.
    a.escreve("[PARAMETROS]\n"
              "PosListEmp=abc\n"
              "DataTabNCM=2023-05-17\n"
              "CamposEstruturais=5\n"
              "Selecionada=\"  0012 \"\n"
              "DirDescomp='x'\n"
              "DataProcessamento=01/02/2024\n"
              "[BOOL]\n"
              "DescTitulo=2\n");
    // "abc" gives 0, an ISO date gives today, and 5 is not accepted for CamposEstruturais. Double
    // or single quotes are stripped while the spaces inside them stay. A date with no time reads
    // as midnight, and DescTitulo=2 reads as true.
    EXPECT_EQ(a.config.PosListEmp(), 0);
    EXPECT_EQ(a.config.DataTabNCM(), QDate::currentDate());
    EXPECT_EQ(a.config.CamposEstruturais(), 0);
    EXPECT_EQ(a.config.Selecionada(), "  0012 ");
    EXPECT_EQ(a.config.DirDescomp(), "x");
    EXPECT_EQ(a.config.DataProcessamento(), QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
    EXPECT_TRUE(a.config.DescTitulo());
    // A missing key yields the default passed in, and text read as an integer does too.
    EXPECT_TRUE(a.config.leBooleano("BOOL", "Falta", true));
    EXPECT_EQ(a.config.leInteiro("PARAMETROS", "DirDescomp", 7), 7);
}

TEST(ConfigIni, LeSempreOArquivoSemCache)
{
    Ambiente a;
    // A second instance on the same file checks that neither one caches what it read.
    ConfigIni outra(a.config.caminho(), a.pastas);
    ASSERT_TRUE(a.config.gravaPosListEmp(1));
    EXPECT_EQ(outra.PosListEmp(), 1);
    a.escreve("[PARAMETROS]\r\nPosListEmp=2\r\n");
    EXPECT_EQ(a.config.PosListEmp(), 2);
    ASSERT_TRUE(outra.gravaPosListEmp(5));
    EXPECT_EQ(a.config.PosListEmp(), 5);
}

TEST(ConfigIni, AcentosSobrevivemEmUtf8EWindows1252)
{
    Ambiente a;
    // UTF-8 with a byte order mark is read correctly.
    a.escreve("\xEF\xBB\xBF[PATH]\r\nPathImpCSV=/home/joão/Importação\r\n");
    EXPECT_EQ(a.config.PathImpCSV(), QString::fromUtf8("/home/joão/Importação"));

    // Text that Windows-1252 cannot hold makes the file UTF-8, losing nothing.
    const QString grego = QString::fromUtf8("/dados/Ωμέγα");
    ASSERT_TRUE(a.config.gravaPathUsuarios(grego));
    EXPECT_EQ(a.config.PathUsuarios(), grego);
    EXPECT_EQ(a.config.PathImpCSV(), QString::fromUtf8("/home/joão/Importação"));
    EXPECT_TRUE(ehUtf8Valido(a.bytes()));
    // After the rewrite the file is UTF-8 with no byte order mark.
    EXPECT_FALSE(a.bytes().startsWith("\xEF\xBB\xBF"));

    // A value with line breaks cannot break the file apart.
    ASSERT_TRUE(a.config.gravaSelecionada("12\r\n[BOOL]\nDescTitulo=1"));
    // Each line break becomes one space, so "12\r\n[BOOL]" reads "12 [BOOL]" and no [BOOL] line is
    // injected.
    EXPECT_EQ(a.config.Selecionada(), "12 [BOOL] DescTitulo=1");
    EXPECT_FALSE(a.config.DescTitulo());
}

TEST(ConfigIni, PastasIniciaisVoltamAoPadraoQuandoApagadas)
{
    Ambiente a;
    // The default folders are created first; they are what pastaInicialImpCSV and
    // pastaInicialUsuarios fall back to.
    ASSERT_TRUE(a.pastas.CriaDiretorios());
    const QString csv = a.tmp.arquivo("importar");
    const QString planilhas = a.tmp.arquivo("planilhas");
    ASSERT_TRUE(QDir().mkpath(csv));
    ASSERT_TRUE(QDir().mkpath(planilhas));
    ASSERT_TRUE(a.config.gravaPathImpCSV(csv));
    ASSERT_TRUE(a.config.gravaPathUsuarios(planilhas));
    EXPECT_EQ(a.config.pastaInicialImpCSV(), csv);
    EXPECT_EQ(a.config.pastaInicialUsuarios(), planilhas);

    ASSERT_TRUE(QDir(csv).removeRecursively());
    ASSERT_TRUE(QDir(planilhas).removeRecursively());
    // The stored path is kept as written; only the pastaInicial getters check that it exists. The
    // fallback for users is DirXLS, not the DirUsuarios default.
    EXPECT_EQ(a.config.PathImpCSV(), csv);
    EXPECT_EQ(a.config.pastaInicialImpCSV(), a.pastas.DirCSV());
    EXPECT_EQ(a.config.pastaInicialUsuarios(), a.pastas.DirXLS());
}

TEST(ConfigIni, PathMOXSempreComSeparadorFinal)
{
    Ambiente a;
    const QString sep = QDir::separator();
    ASSERT_TRUE(a.config.gravaPathMOX("/opt/mox"));
    // Slashes become native separators and a missing final separator is appended; a path that
    // already ends in one gets no second.
    EXPECT_EQ(a.config.PathMOX(), QDir::toNativeSeparators("/opt/mox") + sep);
    ASSERT_TRUE(a.config.gravaPathMOX("/opt/mox2/"));
    EXPECT_EQ(a.config.PathMOX(), QDir::toNativeSeparators("/opt/mox2/"));
}

TEST(ConfigIni, FalhaDeGravacaoRelataEPreservaOArquivo)
{
    Ambiente a;
    const QString comum = a.tmp.escreve("comum.txt", "x");
    // A file path under a regular file cannot be written; the failed write reports an error and
    // reads still give the default 0.
    ConfigIni impossivel(comum + "/CONFIG.ini", a.pastas);
    ResultadoOperacao r = impossivel.gravaPosListEmp(1);
    EXPECT_FALSE(r);
    EXPECT_TRUE(r.erro.startsWith("Não foi possível gravar o arquivo ")) << r.erro.toStdString();
    EXPECT_EQ(impossivel.PosListEmp(), 0);

    // CONFIG.ini that is a folder: neither read nor replaced.
    ASSERT_TRUE(QDir(a.tmp.caminho()).mkdir("CONFIG.ini"));
    r = a.config.gravaPosListEmp(1);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.erro.isEmpty());
    EXPECT_TRUE(QFileInfo(a.config.caminho()).isDir());
    EXPECT_EQ(a.config.PosListEmp(), 0);
}

TEST(ConfigIni, ArquivoGrandeDemaisNaoELidoNemSubstituido)
{
    Ambiente a;
    const QString caminho = a.config.caminho();
    // The key sits in [CONFIGURACOES], and the file is padded to 1 MiB plus one byte, 1048577
    // bytes.
    a.tmp.escreve("CONFIG.ini", "[CONFIGURACOES]\r\nPosListEmp=7\r\n");
    {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize((qint64(1) << 20) + 1));
    }
    EXPECT_EQ(a.config.PosListEmp(), 0);
    const ResultadoOperacao r = a.config.gravaPosListEmp(1);
    EXPECT_FALSE(r);
    EXPECT_TRUE(r.erro.contains("arquivo grande demais (mais de 1 MB)")) << r.erro.toStdString();
    // The unchanged size shows the oversized file was not replaced.
    EXPECT_EQ(QFileInfo(caminho).size(), (qint64(1) << 20) + 1);
}

/*
 * Checks the copy of an earlier installation into the current folders. The company list is copied
 * only when the destination has none. Files are copied folder by folder in a fixed order, never
 * over an existing file and never from subfolders, and a file that fails is recorded while the
 * rest go on. The old executable is renamed with a leading underscore inside the old folder. A run
 * against the same folder or a missing one does nothing, and the earlier folder is expected at a
 * fixed path under the root of the volume.
 */
#include "base/inicializacao.h"
#include "gtest_qt.h"
#include "pasta_temporaria.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

struct Instalacoes
{
    teste::PastaTemporaria antiga;
    teste::PastaTemporaria atual;
    // Declared after atual so that atual is already built when its path is read here.
    Pastas pastas{atual.caminho()};

    Instalacoes()
    {
        antiga.escreve("Empresas.txt", "empresas antigas");
        antiga.escreve("TORMISEL.exe", "MZ");
        antiga.escreve("Arquivos_XML/a.xml", "<a/>");
        antiga.escreve("Arquivos_XML/b.xml", "<b antigo/>");
        antiga.escreve("Arquivos_TXT/t.txt", "t");
        // A file inside a subfolder, used to check that subfolders are not copied.
        antiga.escreve("Arquivos_BIN/sub/dentro.bin", "nao copiar");
        antiga.escreve("Arquivos_BIN/TabNCM.bin", "ncm");
        antiga.escreve("Arquivos_Usuarios/planilha.xls", "xls");
        pastas.CriaDiretorios();
        // Written after the folders exist, so the copy finds b.xml already present and must keep
        // the newer content.
        atual.escreve("Arquivos_XML/b.xml", "<b novo/>");
    }
};

} // namespace

TEST(Migracao, CopiaSemSobrescreverNaOrdemDasPastas)
{
    Instalacoes i;
    InteracaoRoteirizada ui;
    const ResultadoMigracao r = CopiaInstalacaoAnterior(i.antiga.caminho(), i.pastas, ui);

    // Status lines follow the folder order users, XML, TXT, BIN; b.xml and sub/dentro.bin are
    // absent because they are skipped.
    EXPECT_EQ(ui.statusMostrados(), QStringList({"Copiando lista de empresas...",
                                                 "Copiando arquivo planilha.xls",
                                                 "Copiando arquivo a.xml",
                                                 "Copiando arquivo t.txt",
                                                 "Copiando arquivo TabNCM.bin"}));
    EXPECT_TRUE(r.listaEmpresasCopiada);
    EXPECT_EQ(r.arquivosCopiados, QStringList({"Arquivos_Usuarios/planilha.xls", "Arquivos_XML/a.xml",
                                               "Arquivos_TXT/t.txt", "Arquivos_BIN/TabNCM.bin"}));
    EXPECT_TRUE(r.falhas.isEmpty());
    EXPECT_TRUE(ui.mensagens().isEmpty());

    EXPECT_EQ(i.atual.le("Empresas.txt"), QByteArray("empresas antigas"));
    EXPECT_EQ(i.atual.le("Arquivos_XML/a.xml"), QByteArray("<a/>"));
    EXPECT_EQ(i.atual.le("Arquivos_XML/b.xml"), QByteArray("<b novo/>"));
    EXPECT_EQ(i.atual.le("Arquivos_TXT/t.txt"), QByteArray("t"));
    EXPECT_FALSE(QFileInfo::exists(i.atual.arquivo("Arquivos_BIN/sub")));

    // The old program is renamed in the old folder; the old files stay.
    EXPECT_TRUE(r.tormiselRenomeado);
    EXPECT_FALSE(QFileInfo::exists(i.antiga.arquivo("TORMISEL.exe")));
    EXPECT_EQ(i.antiga.le("_TORMISEL.exe"), QByteArray("MZ"));
    EXPECT_EQ(i.antiga.le("Arquivos_XML/a.xml"), QByteArray("<a/>"));

    // A second activation copies nothing and shows nothing.
    ui.limpa();
    const ResultadoMigracao outra = CopiaInstalacaoAnterior(i.antiga.caminho(), i.pastas, ui);
    // Every file already exists in the destination and the old executable already carries its new
    // name, so no event is produced.
    EXPECT_TRUE(ui.eventos().isEmpty());
    EXPECT_FALSE(outra.listaEmpresasCopiada);
    EXPECT_TRUE(outra.arquivosCopiados.isEmpty());
    EXPECT_FALSE(outra.tormiselRenomeado);
}

TEST(Migracao, ListaDeEmpresasExistenteNaoECopiada)
{
    Instalacoes i;
    i.atual.escreve("Empresas.txt", "minhas");
    InteracaoRoteirizada ui;
    const ResultadoMigracao r = CopiaInstalacaoAnterior(i.antiga.caminho(), i.pastas, ui);
    EXPECT_FALSE(r.listaEmpresasCopiada);
    EXPECT_FALSE(ui.statusMostrados().contains("Copiando lista de empresas..."));
    EXPECT_EQ(i.atual.le("Empresas.txt"), QByteArray("minhas"));
}

TEST(Migracao, FalhaDeUmArquivoNaoParaAsOutras)
{
    Instalacoes i;
    i.antiga.escreve("Arquivos_CSV/um.csv", "1");
    i.antiga.escreve("Arquivos_CSV/dois.csv", "2");
    // The destination "folder" is a regular file: nothing can go into it.
    ASSERT_TRUE(QDir(i.pastas.DirCSV()).removeRecursively());
    i.atual.escreve("Arquivos_CSV", "sou um arquivo");

    InteracaoRoteirizada ui;
    const ResultadoMigracao r = CopiaInstalacaoAnterior(i.antiga.caminho(), i.pastas, ui);
    // Both CSV files fail and are listed by name, dois before um, while later folders are still
    // copied and no message is shown.
    EXPECT_EQ(r.falhas, QStringList({"Arquivos_CSV/dois.csv", "Arquivos_CSV/um.csv"}));
    EXPECT_TRUE(r.arquivosCopiados.contains("Arquivos_BIN/TabNCM.bin"));
    EXPECT_EQ(i.atual.le("Arquivos_CSV"), QByteArray("sou um arquivo"));
    EXPECT_TRUE(ui.mensagens().isEmpty());
}

TEST(Migracao, MesmaPastaOuPastaAusente)
{
    teste::PastaTemporaria tmp;
    tmp.escreve("TORMISEL.exe", "MZ");
    tmp.escreve("Arquivos_XML/a.xml", "a");
    const Pastas pastas(tmp.caminho());
    InteracaoRoteirizada ui;

    // A trailing slash still names the same folder, so nothing is renamed or copied.
    const ResultadoMigracao mesma = CopiaInstalacaoAnterior(tmp.caminho() + "/", pastas, ui);
    EXPECT_FALSE(mesma.tormiselRenomeado);
    EXPECT_TRUE(QFileInfo::exists(tmp.arquivo("TORMISEL.exe")));
    EXPECT_TRUE(mesma.arquivosCopiados.isEmpty());

    const ResultadoMigracao ausente = CopiaInstalacaoAnterior(tmp.arquivo("nao-existe"), pastas, ui);
    EXPECT_TRUE(ausente.arquivosCopiados.isEmpty());
    // Neither call produced any event.
    EXPECT_TRUE(ui.eventos().isEmpty());
}

TEST(Migracao, PastaAnteriorNaRaizDoVolume)
{
    teste::PastaTemporaria tmp;
    const QString anterior = pastaInstalacaoAnterior(tmp.caminho() + "/");
#ifdef Q_OS_WIN
    EXPECT_EQ(pastaInstalacaoAnterior("D:\\Apps\\Quorvel\\"), "D:\\TAVRO\\Apuracao_Estoque_TAVRO_QX\\");
    EXPECT_EQ(pastaInstalacaoAnterior("\\\\srv\\dados\\Quorvel\\"),
              "\\\\srv\\dados\\TAVRO\\Apuracao_Estoque_TAVRO_QX\\");
#else
    // Elsewhere the expected folder sits under the mount root of the temporary folder; a slash is
    // added because a root other than / may lack one.
    QString raiz = QStorageInfo(tmp.caminho()).rootPath();
    if (!raiz.endsWith('/'))
        raiz += '/';
    EXPECT_EQ(anterior, raiz + "TAVRO/Apuracao_Estoque_TAVRO_QX/");
#endif
}

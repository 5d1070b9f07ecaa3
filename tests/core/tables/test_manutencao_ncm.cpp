/*
 * Tests the NCM maintenance tasks. ImportaListaNcm reads a ';'-separated text list into a
 * maintenance table, joining group headings into item descriptions and skipping known codes.
 * CarregaTabelaManutencaoNcm loads that table from a downloaded TabNCM.bin.
 * GeraArquivoBinarioManutencaoNcm writes the installed file after count, date and confirmation
 * checks. A scripted interaction supplies queued files and yes/no answers, and records every
 * question, status and message for exact comparison.
 */
#include "base/config_ini.h"
#include "base/interacao.h"
#include "base/pastas.h"
#include "base/tabela.h"
#include "gtest_qt.h"
#include "ncm_teste.h"
#include "pasta_temporaria.h"
#include "tables/arquivo_tabela_ncm.h"
#include "tables/busca_ncm.h"
#include "tables/manutencao_ncm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::teste;

namespace {

// Compared character for character with the first question, so any change to the shown text must
// be copied here.
const QString kExplicacao = QStringLiteral(
    "A importação requer um arquivo com a seguinte formatação:\n\n1. a primeira linha deve conter os títulos das "
    "colunas Ex: CD_NCM;DS_NCM \n\n2. as inhas seguintes devem conter os respectivos conteúdos "
    "Ex:01022190;Outros (Animais vivos da espécie bovina)\n\nDeseja continuar?");

// Builds the final message with the imported and ignored counts filled in.
QString concluida(int importados, int ignorados)
{
    return QStringLiteral("Importação concluída!\n\n%1 registros importados.\n%2 linhas ignoradas\n\n"
                          "Para gerar o arquivo binário para disponibilizar aos usuários, clique em <Gerar arquivo "
                          "binario>\n\nAcesse ajuda para mais informações de como fazer manutenção nesta tabela")
        .arg(importados)
        .arg(ignorados);
}

// Scans every stored row in turn, and gives "<ausente>" when no row has the code.
QString descricaoDe(const Tabela &t, const QString &codigo)
{
    for (int i = 0; i < t.quantidadeTotal(); ++i)
        if (t.registroArmazenado(i).texto(QStringLiteral("CD_NCM")) == codigo)
            return t.registroArmazenado(i).texto(QStringLiteral("DS_NCM"));
    return QStringLiteral("<ausente>");
}

} // namespace

TEST(ImportaListaNcm, GruposIgnoradasECodigosJaCadastrados)
{
    PastaTemporaria pasta;
    // UTF-8 list: groups of every length, a 7-digit line, a line without ";",
    // codes already in the NCM table or in the management table, a repeated code.
    const QString arquivo = pasta.escreve(
        QStringLiteral("lista.txt"),
        QStringLiteral(" cd_ncm;ds_ncm \r\n"
                       "01;Animais vivos\r\n"
                       "0102;Bovinos\r\n"
                       "0102.2;Reprodutores\r\n"
                       "01022190;Outros;coluna extra\r\n"
                       "0102219;Sete dígitos\r\n"
                       "linha sem separador\r\n"
                       "01012100;Já na tabela NCM\r\n"
                       "02011000;Já na manutenção\r\n"
                       "03;Peixes\r\n"
                       "03028934;Traíra\r\n"
                       "03028934;Traíra repetida\r\n"
                       "04;Leite Leite\r\n"
                       "04011010;Leite\r\n")
            .toUtf8());
    // 01012100 is already in the NCM table and 02011000 is posted to the maintenance table first,
    // so neither may be added again.
    const IndiceNcm tabelaNcm(linhas({{"01012100", "Cavalos"}}));
    Tabela manutencao;
    CriaTabelaManutencaoNcm(manutencao);
    manutencao.acrescenta();
    manutencao.defineTexto(QStringLiteral("CD_NCM"), QStringLiteral("02011000"));
    manutencao.defineTexto(QStringLiteral("DS_NCM"), QStringLiteral("Carcaças"));
    ASSERT_TRUE(manutencao.posta());

    InteracaoRoteirizada i;
    // Yes answers both the explanation and the "Confirmar importação?" question.
    i.respondeSim(true);
    i.enfileiraArquivo(arquivo);
    const ResultadoImportacaoListaNcm r = ImportaListaNcm(i, manutencao, tabelaNcm, pasta.caminho());
    EXPECT_TRUE(r.executada);
    EXPECT_EQ(r.importados, 3);
    EXPECT_EQ(r.ignorados, 7);  // the group lines count too: their codes are not 8 digits
    EXPECT_EQ(i.perguntas(), (QStringList{kExplicacao, QStringLiteral("Confirmar importação?")}));
    EXPECT_EQ(i.mensagens(), QStringList{concluida(3, 7)});
    EXPECT_EQ(i.statusMostrados().mid(0, 2), (QStringList{QStringLiteral("Preparando tabela de grupos de NCM..."),
                                                          QStringLiteral("Pesquisando códigos não cadastrados...")}));
    // Four rows: the one posted before, plus the three codes imported.
    EXPECT_EQ(manutencao.quantidadeTotal(), 4);
    // The texts of groups 01, 0102 and 0102.2 and of the 7-digit line are joined before the item's
    // own text, and the extra third column is dropped.
    EXPECT_EQ(descricaoDe(manutencao, QStringLiteral("01022190")),
              QStringLiteral("Animais vivos Bovinos Reprodutores Sete dígitos Outros"));
    // The "03" group starts over, so the earlier headings do not carry into this code, and the
    // repeated 03028934 adds nothing.
    EXPECT_EQ(descricaoDe(manutencao, QStringLiteral("03028934")), QStringLiteral("Peixes Traíra"));
    // Contained in the text so far: not repeated.
    EXPECT_EQ(descricaoDe(manutencao, QStringLiteral("04011010")), QStringLiteral("Leite Leite"));
    EXPECT_EQ(descricaoDe(manutencao, QStringLiteral("02011000")), QStringLiteral("Carcaças"));
    EXPECT_EQ(descricaoDe(manutencao, QStringLiteral("0102219")), QStringLiteral("<ausente>"));
}

TEST(ImportaListaNcm, PedeArquivoAteSerValido)
{
    PastaTemporaria pasta;
    const QString csv = pasta.escreve(QStringLiteral("lista.csv"), "CD_NCM;DS_NCM\n01012100;x\n");
    // The queue is tried in order. ".csv" fails the type check. "grande.TXT" passes it despite the
    // uppercase extension, then fails at 10,000,001 bytes. A wrong header is rejected. The
    // header-only file is accepted and imports nothing.
    const QString grande = pasta.escreve(QStringLiteral("grande.TXT"), QByteArray(10000001, 'a'));
    const QString cabecalho = pasta.escreve(QStringLiteral("cab.txt"), "CODIGO;DESCRICAO\n01012100;x\n");
    const QString vazio = pasta.escreve(QStringLiteral("vazio.txt"), "CD_NCM;DS_NCM\n");
    Tabela manutencao;
    CriaTabelaManutencaoNcm(manutencao);
    InteracaoRoteirizada i;
    i.respondeSim(true);
    for (const QString &a : {csv, grande, cabecalho, vazio})
        i.enfileiraArquivo(a);
    const ResultadoImportacaoListaNcm r = ImportaListaNcm(i, manutencao, IndiceNcm(), pasta.caminho());
    EXPECT_TRUE(r.executada);
    EXPECT_EQ(i.mensagens(),
              (QStringList{QStringLiteral("Arquivo deve ser do tipo texto (.txt)!"),
                           QStringLiteral("Tamanho do arquivo excede um tamanho aceitável para este propósito!"),
                           QStringLiteral("A primeira linha deve corresponder à expressão: CD_NCM;DS_NCM"),
                           QStringLiteral("Importação concluída!\n\nNenhum registro importado. Acesse ajuda para mais "
                                          "informações de como fazer manutenção nesta tabela")}));
    // After the import, the maintenance table is left on its IndexCodigo index.
    EXPECT_EQ(manutencao.indiceAtual(), QStringLiteral("IndexCodigo"));

    // Cancelling the file choice ends the import quietly.
    InteracaoRoteirizada j;
    j.respondeSim(true);
    // Only the bad-header file is queued; once it is rejected, the empty queue acts as a cancelled
    // choice. The import ends not executed, after one message and only the explanation question.
    j.enfileiraArquivo(cabecalho);
    EXPECT_FALSE(ImportaListaNcm(j, manutencao, IndiceNcm(), pasta.caminho()).executada);
    EXPECT_EQ(j.mensagens().size(), 1);
    EXPECT_EQ(j.perguntas().size(), 1);
}

TEST(ImportaListaNcm, EscapeComSimParaNaLinhaAtual)
{
    PastaTemporaria pasta;
    const QString arquivo =
        pasta.escreve(QStringLiteral("l.txt"), "CD_NCM;DS_NCM\n01012100;Um\n01012900;Dois\n01013010;Tres\n");
    Tabela manutencao;
    CriaTabelaManutencaoNcm(manutencao);
    InteracaoRoteirizada i;
    i.respondeSim(true);
    i.enfileiraArquivo(arquivo);
    // Cancelling after the second progress step and confirming with yes stops with one of the
    // three codes imported, and the usual final message still appears.
    i.cancelaAposProgressos(2);
    const ResultadoImportacaoListaNcm r = ImportaListaNcm(i, manutencao, IndiceNcm(), pasta.caminho());
    EXPECT_TRUE(r.cancelada);
    EXPECT_EQ(r.importados, 1);
    EXPECT_EQ(i.perguntas().last(), QStringLiteral("Confirma cancelamento?"));
    EXPECT_EQ(i.mensagens(), QStringList{concluida(1, 0)});
    EXPECT_EQ(manutencao.quantidadeTotal(), 1);
}

TEST(ManutencaoNcm, CargaEGeracaoDoArquivoBinario)
{
    PastaTemporaria pasta;
    const Pastas pastas(pasta.caminho());
    QDir().mkpath(pastas.DirBIN());
    ConfigIni config(pastas);
    const QString carregada = QStringLiteral(
        "Tabela NCM carregada!\n\nAdicione o códigos NCM faltosos, gere o arquivo TabNCM.bin.\n\nAcesse a opção de "
        "ajuda para orientações gerais sobre esta manutenção.");
    Tabela manutencao;
    const FuncaoDownload falha = [](const QString &, const QString &) { return false; };
    {
        InteracaoRoteirizada i;
        // A load failure returns -1; with no local file and a failing download, the message is
        // "Dados não localizados!".
        EXPECT_EQ(CarregaTabelaManutencaoNcm(i, manutencao, pastas, falha, QStringLiteral("u")), -1);
        EXPECT_EQ(i.mensagens(), QStringList{QStringLiteral("Dados não localizados!")});
    }
    {
        // A corrupt local file also returns -1, with a different message.
        pasta.escreve(QStringLiteral("Arquivos_BIN/TabNCM.bin"), "estragado");
        InteracaoRoteirizada i;
        EXPECT_EQ(CarregaTabelaManutencaoNcm(i, manutencao, pastas, falha, QStringLiteral("u")), -1);
        EXPECT_EQ(i.mensagens(), QStringList{QStringLiteral("Não foi possível carregar a tabela de NCM!")});
    }
    const QString site = pasta.arquivo(QStringLiteral("site.bin"));
    ASSERT_TRUE(GravaArquivoTabelaNcm(linhas({{"01012100", "Cavalos"}, {"22030000", "Cervejas"}}), site));
    QStringList destinos;
    const FuncaoDownload baixa = [&](const QString &, const QString &destino) {
        destinos << destino;
        // The destination is removed first because QFile::copy does not overwrite an existing
        // file.
        QFile::remove(destino);
        return QFile::copy(site, destino);
    };
    InteracaoRoteirizada i;
    const int inicial = CarregaTabelaManutencaoNcm(i, manutencao, pastas, baixa, QStringLiteral("u"));
    // On success, the load returns the number of rows loaded (2), and that number is kept as the
    // floor for later generation.
    EXPECT_EQ(inicial, 2);
    // The download goes to TabNCM.bin at the root of the application folder, not inside
    // Arquivos_BIN.
    EXPECT_EQ(destinos, QStringList{pasta.arquivo(QStringLiteral("TabNCM.bin"))});
    EXPECT_EQ(i.mensagens(), QStringList{carregada});

    // Fewer rows than loaded: refused.
    manutencao.primeiro();
    ASSERT_TRUE(manutencao.exclui());
    InteracaoRoteirizada j;
    j.respondeSim(true);
    // Even with yes answers, one row against an initial two is refused before any question is
    // asked.
    EXPECT_FALSE(GeraArquivoBinarioManutencaoNcm(j, manutencao, inicial, pastas, config, QDate(2025, 3, 4)));
    EXPECT_EQ(j.mensagens(), QStringList{QStringLiteral("Inconsistência detectada nesta tabela NCM!\n\nQuantidade "
                                                        "atual de registros menor que a quantidade inicialmente carregada")});

    // A longer description than the NCM table keeps is written whole.
    manutencao.acrescenta();
    manutencao.defineTexto(QStringLiteral("CD_NCM"), QStringLiteral("84713012"));
    manutencao.defineTexto(QStringLiteral("DS_NCM"), QString(450, QLatin1Char('d')));
    ASSERT_TRUE(manutencao.posta());
    // Recording 04/03/2025 as the last generation date makes generating on that same date ask
    // before going on.
    ASSERT_TRUE(config.gravaDataTabNCM(QDate(2025, 3, 4)));
    InteracaoRoteirizada nao;
    // With no yes scripted, the question is declined: no file is written and no message is shown.
    EXPECT_FALSE(GeraArquivoBinarioManutencaoNcm(nao, manutencao, inicial, pastas, config, QDate(2025, 3, 4)));
    EXPECT_EQ(nao.perguntas(), QStringList{QStringLiteral("Detectada uma atualização realizada na data de hoje "
                                                          "(04/03/2025)\n\nQuantidade atual de registros: 2\n\nDeseja "
                                                          "acontinuar mesmo assim?")});
    EXPECT_TRUE(nao.mensagens().isEmpty());

    InteracaoRoteirizada sim;
    sim.respondeSim(true);
    // On a different date, only the confirmation is asked. The count is back to 2 by then, so the
    // floor check passes.
    EXPECT_TRUE(GeraArquivoBinarioManutencaoNcm(sim, manutencao, inicial, pastas, config, QDate(2025, 3, 5)));
    EXPECT_EQ(sim.perguntas(), QStringList{QStringLiteral("Confirma geração da Tabela de Códigos NCM?")});
    ASSERT_EQ(sim.mensagens().size(), 1);
    EXPECT_TRUE(sim.mensagens().at(0).startsWith(
        QStringLiteral("Arquivo binário gravado em \n\n(pasta do aplicativo)...\\Arquivos_BIN\\TabNCM.bin\n\n com "
                       "sucesso.")));
    LinhasNcm gravadas;
    ASSERT_TRUE(LeArquivoTabelaNcm(CaminhoTabelaNcmInstalada(pastas), gravadas));
    ASSERT_EQ(gravadas.size(), 2u);
    // The added row comes second, and its 450-character description is read back whole.
    EXPECT_EQ(gravadas[1].descricao.size(), 450);
}

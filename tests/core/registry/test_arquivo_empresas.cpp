/*
 * Tests the company register file Empresas.txt and its backup Empresas.bkp. GravaArquivoEmpresas
 * writes a ModuloDados company table as pipe-separated lines, and CarregaArquivoEmpresas reads
 * such a file back into a Tabela. RegravaArquivoEmpresas and the Sessao overloads work on the same
 * files. The table's tag marks unsaved changes: a successful save sets it to 0 and a failed one
 * leaves it. The cases cover encodings, missing or unknown columns, control characters, when the
 * backup is replaced, an oversized file, and a save process killed partway through that must leave
 * a whole file.
 */
#include "base/modulo_dados.h"
#include "base/pastas.h"
#include "session/sessao.h"
#include "empresas_teste.h"
#include "gtest_qt.h"
#include "pasta_temporaria.h"
#include "registry/arquivo_empresas.h"
#include "util/codificacao.h"
#include "util/gravacao_segura.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::teste;

namespace {

// The exact header line written. Every column, the last one included, is followed by "|", so each
// written line holds 32 bars.
const QByteArray cabecalho =
    "ID|FL_ORIGEMDADOS|FL_REGIME|DS_REGIME|FL_FINALIDADE|DS_FINALIDADE|FL_MODALIDADE|DS_MODALIDADE|"
    "FL_SUBMODALIDADE|DS_SUBMODALIDADE|CD_IE|FL_IE_UNICA|CD_CNPJ|TP_INFORMANTE|NR_NF_PGTO|NR_NF_REST|NR_NF_OP|"
    "NM_EMPRESA|NM_INFORMANTE|CD_DOCUMENTO|DS_EMAIL|DS_TELEFONE|DS_DATABASE|DS_MES_APURACAO|DS_MES_RELV|"
    "DS_DISPOSITIVO|NR_DISPOSITIVO|NR_DISPOSITIVO_ANO|FL_APURAR_FEM|FL_SUBSTITUIR_ARQ|CD_MD5|DS_OBSERVACOES|";

// Every field of every stored row, as text, ordered by ID descending.
QStringList conteudo(const Tabela &t)
{
    // Two tables with the same lines here would produce the same file, so comparing these lists
    // compares register contents.
    return LinhasArquivoEmpresas(t);
}

QByteArray le(const QString &caminho)
{
    QFile f(caminho);
    // A missing file reads as empty, the same as an empty file; the tests that tell them apart use
    // QFileInfo.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(ArquivoEmpresas, GravaNoFormatoEReleIgual)
{
    PastaTemporaria pasta;
    const Pastas pastas(pasta.caminho());
    ModuloDados dm;
    Tabela &t = dm.cdsEmpresas;
    // Records go in as IDs 1, 7, 3, but the file lists them by ID descending: 7, 3, 1.
    acrescentaEmpresa(t, com(empresaValida(1), {{"NM_EMPRESA", "AÇÚCAR & CIA – FILIAL"}, {"DS_EMAIL", ""}}));
    acrescentaEmpresa(t, com(empresaValida(7), {{"NM_EMPRESA", "PÃO DE LÓ"}, {"DS_OBSERVACOES", "obs"}}));
    acrescentaEmpresa(t, com(empresaValida(3), {{"CD_IE", ""}}));
    // A nonzero tag marks the table as changed; the save is expected to set it back to 0.
    t.defineTag(2);

    const ResultadoOperacao gravado = GravaArquivoEmpresas(t, pastas);
    ASSERT_TRUE(gravado) << gravado.erro.toStdString();
    EXPECT_EQ(gravado.erro, "");
    EXPECT_EQ(t.tag(), 0);

    const QByteArray bytes = le(pasta.arquivo("Empresas.txt"));
    const QList<QByteArray> linhas = bytes.split('\n');
    // Lines end in CR LF. Splitting on LF leaves a CR at the end of each of the four lines, and an
    // empty piece after the last one.
    ASSERT_EQ(linhas.size(), 5); // four lines and the text after the last line end
    EXPECT_EQ(linhas.at(0), cabecalho + "\r");
    EXPECT_TRUE(linhas.at(1).startsWith("7|1|1|1 - Simples Nacional|")) << linhas.at(1).toStdString();
    EXPECT_TRUE(linhas.at(2).startsWith("3|")) << linhas.at(2).toStdString();
    EXPECT_TRUE(linhas.at(3).startsWith("1|")) << linhas.at(3).toStdString();
    EXPECT_EQ(linhas.at(4), "");
    // Windows-1252: "Ç" is one byte C7, the en dash 96; empty values stay empty.
    EXPECT_TRUE(linhas.at(3).contains("|A\xC7\xDA" "CAR & CIA \x96 FILIAL|")) << linhas.at(3).toStdString();
    // Record 3 has an empty CD_IE, written as nothing between DS_SUBMODALIDADE and FL_IE_UNICA.
    EXPECT_TRUE(linhas.at(2).contains("aplic\xE1vel||N|11222333000181|")) << linhas.at(2).toStdString();
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(linhas.at(i).endsWith("|\r")) << i;
        EXPECT_EQ(linhas.at(i).count('|'), 32) << i;
    }
    // The backup did not exist: it gets the same bytes.
    EXPECT_EQ(le(pasta.arquivo("Empresas.bkp")), bytes);

    ModuloDados outro;
    // Read into a separate ModuloDados so nothing can carry over from the table that was written.
    const ResultadoCargaEmpresas r = CarregaArquivoEmpresas(outro.cdsEmpresas, pastas);
    ASSERT_TRUE(r.ok) << r.erro.toStdString();
    EXPECT_EQ(r.registros, 3);
    // The largest ID in the file, not the number of records: 7 here, with 3 records.
    EXPECT_EQ(r.maiorID, 7);
    EXPECT_EQ(r.valoresIlegiveis, 0);
    EXPECT_FALSE(r.backupRestaurado);
    EXPECT_EQ(conteudo(outro.cdsEmpresas), conteudo(t));
    // After loading, the table is ordered by INDEX_ID and the current row is the first one, which
    // holds the highest ID.
    EXPECT_EQ(outro.cdsEmpresas.indiceAtual(), "INDEX_ID");
    EXPECT_EQ(outro.cdsEmpresas.linhaAtual(), 0);
    EXPECT_EQ(outro.cdsEmpresas.inteiro("ID"), 7);
}

TEST(ArquivoEmpresas, LeUtf8EWindows1252)
{
    const QString nome = QStringLiteral("MERCADO SÃO JOSÉ – AÇÕES");
    for (const bool utf8 : {true, false}) {
        PastaTemporaria pasta;
        // The line stops after NM_EMPRESA, with three empty values between TP_INFORMANTE and the
        // name for NR_NF_PGTO, NR_NF_REST and NR_NF_OP.
        const QString linha = "5|1|1|1 - Simples Nacional|1|1 - Pagamento|1|x|0|y|" + ieA + "|N|" + cnpjA
                              + "|1 - Sócio||||" + nome + "|";
        const QString texto = QString::fromLatin1(cabecalho) + "\r\n" + linha + "\r\n";
        // The same text is stored once as UTF-8 and once as Windows-1252. Both must read back as
        // the same name, so the reader has to tell which encoding the file uses.
        pasta.escreve("Empresas.txt", utf8 ? texto.toUtf8() : codificaWindows1252(texto));
        ModuloDados dm;
        const ResultadoCargaEmpresas r = CarregaArquivoEmpresas(dm.cdsEmpresas, Pastas(pasta.caminho()));
        ASSERT_EQ(r.registros, 1) << utf8;
        EXPECT_EQ(dm.cdsEmpresas.texto("NM_EMPRESA"), nome) << utf8;
        EXPECT_EQ(dm.cdsEmpresas.texto("TP_INFORMANTE"), "1 - Sócio") << utf8;
        // Fields after the last value of the line are empty.
        EXPECT_EQ(dm.cdsEmpresas.texto("NM_INFORMANTE"), "") << utf8;
        EXPECT_EQ(dm.cdsEmpresas.texto("DS_EMAIL"), "") << utf8;
    }
}

// Control bytes in a company file (NUL, escape sequences, C1 controls, in
// either encoding) become spaces as it is read: they reach neither the list
// nor anything printed. Accented letters stay.
TEST(ArquivoEmpresas, CaracteresDeControleViramEspacos)
{
    struct Caso
    {
        const char *nome;
        QByteArray bytes;      // NM_EMPRESA as stored
        QString esperado;
    };
    const Caso casos[] = {
        {"NUL (Windows-1252)", QByteArray("ACME\0LTDA \xC7", 11), QString::fromUtf8("ACME LTDA Ç")},
        {"escape de terminal", "ACME\x1b[2J\x1b]0;x\x07LTDA", "ACME [2J ]0;x LTDA"},
        {"C1 indefinidos no Windows-1252", "ACME\x81\x8d\x8f\x90\x9dLTDA \xC3", QString::fromUtf8("ACME     LTDA Ã")},
        {"C1 em UTF-8 (NEL, CSI) e DEL", "ACME\xc2\x85\xc2\x9b\x7fLTDA \xc3\x87", QString::fromUtf8("ACME   LTDA Ç")},
    };
    for (const Caso &c : casos) {
        PastaTemporaria pasta;
        const QByteArray linha = "5|1|1|1 - Simples Nacional|1|1 - Pagamento|1|x|0|y|" + ieA.toLatin1() + "|N|"
                                 + cnpjA.toLatin1() + "|1 - Socio||||" + c.bytes + "|";
        pasta.escreve("Empresas.txt", QByteArray(cabecalho) + "\r\n" + linha + "\r\n");
        ModuloDados dm;
        const ResultadoCargaEmpresas r = CarregaArquivoEmpresas(dm.cdsEmpresas, Pastas(pasta.caminho()));
        ASSERT_EQ(r.registros, 1) << c.nome;
        EXPECT_EQ(dm.cdsEmpresas.texto("NM_EMPRESA"), c.esperado) << c.nome;
    }
}

TEST(ArquivoEmpresas, CabecalhoComColunasAusentesEDesconhecidas)
{
    PastaTemporaria pasta;
    // DS_EMAIL and most fields are missing; COLUNA_NOVA is unknown; the
    // columns come in another order; one line has fewer values, one a value
    // after the last "|", one a bad ID, and a blank line is skipped.
    pasta.escreve("Empresas.txt",
                  "NM_EMPRESA|COLUNA_NOVA|ID|CD_IE|\r\n"
                  "EMPRESA UM|lixo|1|" + ieA.toLatin1() + "|\r\n"
                  "\r\n"
                  "EMPRESA DOIS|lixo|12\r\n"
                  "EMPRESA TRES|\r\n"
                  "EMPRESA QUATRO|x|abc|" + ieC.toLatin1() + "|\r\n");
    ModuloDados dm;
    Tabela &t = dm.cdsEmpresas;
    const ResultadoCargaEmpresas r = CarregaArquivoEmpresas(t, Pastas(pasta.caminho()));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.registros, 4);
    EXPECT_EQ(r.maiorID, 12);
    // Only "abc" is unreadable. The line holding only a name has no ID value at all, which is not
    // counted here.
    EXPECT_EQ(r.valoresIlegiveis, 1);
    // The header first, then the visible fields it lacks, in table order.
    EXPECT_EQ(r.colunas.mid(0, 5), QStringList({"NM_EMPRESA", "COLUNA_NOVA", "ID", "CD_IE", "FL_ORIGEMDADOS"}));
    EXPECT_TRUE(r.colunas.contains("DS_EMAIL"));
    EXPECT_FALSE(r.colunas.contains("CD_MD5")); // hidden fields are not appended

    // ID descending: 12, 1, then the two without an ID.
    ASSERT_EQ(t.quantidade(), 4);
    EXPECT_EQ(t.registro(0).texto(t.indiceCampo("NM_EMPRESA")), "EMPRESA DOIS");
    // The line with ID 12 ends before the CD_IE column, so CD_IE is empty.
    EXPECT_EQ(t.registro(0).texto(t.indiceCampo("CD_IE")), "");
    EXPECT_EQ(t.registro(1).texto(t.indiceCampo("NM_EMPRESA")), "EMPRESA UM");
    EXPECT_EQ(t.registro(1).texto(t.indiceCampo("CD_IE")), ieA);
    EXPECT_EQ(t.registro(1).texto(t.indiceCampo("DS_EMAIL")), "");
    EXPECT_TRUE(t.registro(2).nulo(t.indiceCampo("ID")));
    EXPECT_TRUE(t.registro(3).nulo(t.indiceCampo("ID")));
}

TEST(ArquivoEmpresas, BackupSoQuandoAusenteOuMenor)
{
    struct C { const char *nome; int tamanhoBackup; bool substitui; };
    // The new file of two companies is some 560 bytes long.
    const C casos[] = {
        {"sem backup", -1, true},
        {"backup menor", 10, true},
        {"backup maior", 5000, false},
    };
    for (const C &c : casos) {
        PastaTemporaria pasta;
        const Pastas pastas(pasta.caminho());
        QByteArray antigo;
        if (c.tamanhoBackup >= 0) {
            antigo = QByteArray(c.tamanhoBackup, 'x');
            pasta.escreve("Empresas.bkp", antigo);
        }
        ModuloDados dm;
        acrescentaEmpresa(dm.cdsEmpresas, empresaValida(1));
        acrescentaEmpresa(dm.cdsEmpresas, empresaValida(2));
        ASSERT_TRUE(GravaArquivoEmpresas(dm.cdsEmpresas, pastas)) << c.nome;
        const QByteArray txt = le(pasta.arquivo("Empresas.txt"));
        EXPECT_EQ(le(pasta.arquivo("Empresas.bkp")), c.substitui ? txt : antigo) << c.nome;
    }

    // Same size: kept as it was.
    PastaTemporaria pasta;
    const Pastas pastas(pasta.caminho());
    ModuloDados dm;
    acrescentaEmpresa(dm.cdsEmpresas, empresaValida(1));
    // Computes the exact size the new file will have, so the backup of 'y' bytes has the same
    // length.
    const QByteArray bytes = ConteudoArquivoEmpresas(LinhasArquivoEmpresas(dm.cdsEmpresas));
    pasta.escreve("Empresas.bkp", QByteArray(bytes.size(), 'y'));
    ASSERT_TRUE(GravaArquivoEmpresas(dm.cdsEmpresas, pastas));
    EXPECT_EQ(le(pasta.arquivo("Empresas.bkp")), QByteArray(bytes.size(), 'y'));
}

TEST(ArquivoEmpresas, ArquivoMenorNaoSobrescreveBackupERegravacaoNaoToca)
{
    PastaTemporaria pasta;
    const Pastas pastas(pasta.caminho());
    ModuloDados dm;
    Tabela &t = dm.cdsEmpresas;
    for (int id = 1; id <= 3; ++id)
        acrescentaEmpresa(t, empresaValida(id));
    ASSERT_TRUE(GravaArquivoEmpresas(t, pastas));
    const QByteArray tres = le(pasta.arquivo("Empresas.txt"));

    // A deletion rewrites the company file at once, the backup untouched.
    ASSERT_TRUE(t.localiza("ID", 2));
    // Events are turned off for the deletion, as acrescentaEmpresa does for appends.
    t.defineEventosAtivos(false);
    ASSERT_TRUE(t.exclui());
    t.defineTag(1);
    // Writes the company file at once and sets the tag to 0, but leaves the backup as it was.
    ASSERT_TRUE(RegravaArquivoEmpresas(t, pastas));
    EXPECT_EQ(t.tag(), 0);
    const QByteArray dois = le(pasta.arquivo("Empresas.txt"));
    // The file now holds two companies, so it is shorter than the backup of three.
    EXPECT_LT(dois.size(), tres.size());
    EXPECT_EQ(le(pasta.arquivo("Empresas.bkp")), tres);

    // Closing then writes the shorter file; the larger backup stays.
    ASSERT_TRUE(GravaArquivoEmpresas(t, pastas));
    EXPECT_EQ(le(pasta.arquivo("Empresas.txt")), dois);
    EXPECT_EQ(le(pasta.arquivo("Empresas.bkp")), tres);
}

TEST(ArquivoEmpresas, RecuperaDoBackup)
{
    ModuloDados origem;
    acrescentaEmpresa(origem.cdsEmpresas, empresaValida(4));
    const QByteArray bytes = ConteudoArquivoEmpresas(LinhasArquivoEmpresas(origem.cdsEmpresas));

    struct C { const char *nome; bool txtVazio; bool comBackup; int registros; };
    // The backup is used when Empresas.txt is empty or missing; without a backup the load still
    // succeeds with no records.
    const C casos[] = {
        {"txt vazio com backup", true, true, 1},
        {"sem txt com backup", false, true, 1},
        {"sem txt e sem backup", false, false, 0},
        {"txt vazio sem backup", true, false, 0},
    };
    for (const C &c : casos) {
        PastaTemporaria pasta;
        if (c.txtVazio)
            pasta.escreve("Empresas.txt", QByteArray());
        if (c.comBackup)
            pasta.escreve("Empresas.bkp", bytes);
        ModuloDados dm;
        const ResultadoCargaEmpresas r = CarregaArquivoEmpresas(dm.cdsEmpresas, Pastas(pasta.caminho()));
        EXPECT_TRUE(r.ok) << c.nome;
        EXPECT_EQ(r.registros, c.registros) << c.nome;
        EXPECT_EQ(r.backupRestaurado, c.comBackup) << c.nome;
        if (c.comBackup)
            EXPECT_EQ(le(pasta.arquivo("Empresas.txt")), bytes) << c.nome;
        else
            EXPECT_EQ(QFileInfo::exists(pasta.arquivo("Empresas.txt")), c.txtVazio) << c.nome;
    }
}

TEST(ArquivoEmpresas, ArquivoGrandeDemaisERecusadoEGuardadoInteiro)
{
    PastaTemporaria pasta;
    const Pastas pastas(pasta.caminho());
    const QString txt = pasta.arquivo("Empresas.txt");
    pasta.escreve("Empresas.txt", cabecalho + "\r\n");
    {
        QFile f(txt);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // 8 MiB is 8388608 bytes; one byte more puts the file just over the 8 MB limit.
        ASSERT_TRUE(f.resize((qint64(8) << 20) + 1)); // sparse: no real space used
    }
    ModuloDados dm;
    const ResultadoCargaEmpresas r = CarregaArquivoEmpresas(dm.cdsEmpresas, pastas);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.erro, "O arquivo " + txt
                          + " é grande demais para ser um cadastro de empresas (mais de 8 MB)."
                            " Ele será guardado como Empresas.txt.danificado quando o cadastro for gravado.");
    // A refused file loads no records at all, not even its header.
    EXPECT_EQ(dm.cdsEmpresas.quantidadeTotal(), 0);
    // Reading leaves it where it is.
    EXPECT_EQ(QFileInfo(txt).size(), (qint64(8) << 20) + 1);
    EXPECT_FALSE(QFileInfo::exists(txt + ".danificado"));
    // The next save keeps the old file whole aside and writes a new register.
    acrescentaEmpresa(dm.cdsEmpresas, empresaValida(1));
    ASSERT_TRUE(GravaArquivoEmpresas(dm.cdsEmpresas, pastas));
    EXPECT_EQ(QFileInfo(txt + ".danificado").size(), (qint64(8) << 20) + 1);
    EXPECT_LT(QFileInfo(txt).size(), 4096);
}

TEST(ArquivoEmpresas, SessaoCarregaEMarcaNenhumaSelecionada)
{
    PastaTemporaria pasta;
    // Fixture of four companies, the largest ID being 4.
    QFile::copy(dadoDeTeste("empresas/Empresas.txt"), pasta.arquivo("Empresas.txt"));
    InteracaoRoteirizada ui;
    Sessao s(Pastas(pasta.caminho()), ui);
    // Set beforehand to show that loading through the session clears the selection.
    s.Empresa.Selecionada = true;
    ASSERT_TRUE(RecuperaBackupEmpresa(s));
    EXPECT_EQ(s.MaiorID, 4);
    EXPECT_EQ(s.Empresa.Quantidade, 4);
    EXPECT_FALSE(s.Empresa.Selecionada);
    EXPECT_EQ(s.dm.cdsEmpresas.texto("NM_EMPRESA"), "INSCRICAO CURTA LTDA");

    // Nothing changed: closing writes nothing.
    const QByteArray antes = le(pasta.arquivo("Empresas.txt"));
    EXPECT_TRUE(GravaArquivoEmpresas(s));
    // With the tag left at 0 the session save writes nothing, so no backup appears.
    EXPECT_FALSE(QFileInfo::exists(pasta.arquivo("Empresas.bkp")));
    // A change: the file and its backup are written, in the same content as read.
    s.dm.cdsEmpresas.defineTag(1);
    EXPECT_TRUE(GravaArquivoEmpresas(s));
    // Writing the loaded table back gives the fixture byte for byte. The backup, which did not
    // exist, gets the same bytes.
    EXPECT_EQ(le(pasta.arquivo("Empresas.txt")), antes);
    EXPECT_EQ(le(pasta.arquivo("Empresas.bkp")), antes);
    EXPECT_TRUE(ui.mensagens().isEmpty());
}

TEST(ArquivoEmpresas, BarraVerticalEQuebrasDeLinha)
{
    PastaTemporaria pasta;
    const Pastas pastas(pasta.caminho());
    ModuloDados dm;
    Tabela &t = dm.cdsEmpresas;
    acrescentaEmpresa(t, com(empresaValida(1), {{"NM_EMPRESA", "A|B LTDA"}, {"DS_EMAIL", "a@b.com\r\nx"},
                                                {"DS_OBSERVACOES", "linha 1\nlinha 2|fim"}}));

    // At entry the record is refused with a message per field, in field order.
    EXPECT_EQ(CaracteresInvalidosEmpresa(t),
              "Campo Empresa: o caractere \"|\" não é permitido!\n"
              "Campo email: quebras de linha não são permitidas!\n"
              "Campo Observações: o caractere \"|\" não é permitido!\n"
              "Campo Observações: quebras de linha não são permitidas!\n");

    // A value that reaches the writer anyway cannot break the columns.
    ASSERT_TRUE(GravaArquivoEmpresas(t, pastas));
    ModuloDados outro;
    ASSERT_EQ(CarregaArquivoEmpresas(outro.cdsEmpresas, pastas).registros, 1);
    EXPECT_EQ(outro.cdsEmpresas.texto("NM_EMPRESA"), "A B LTDA");
    EXPECT_EQ(outro.cdsEmpresas.texto("DS_EMAIL"), "a@b.com  x");
    // The field after DS_EMAIL reads back intact, so no column has shifted.
    EXPECT_EQ(outro.cdsEmpresas.texto("DS_TELEFONE"), "(65) 3333-4444");
    EXPECT_EQ(outro.cdsEmpresas.texto("DS_OBSERVACOES"), "linha 1 linha 2 fim");

    acrescentaEmpresa(t, empresaValida(2));
    // Empty although the bad record 1 is still in the table: only the current record, the one just
    // appended, is checked.
    EXPECT_EQ(CaracteresInvalidosEmpresa(t), "");
}

TEST(ArquivoEmpresas, CaractereForaDoWindows1252GravaEmUtf8)
{
    PastaTemporaria pasta;
    const Pastas pastas(pasta.caminho());
    ModuloDados dm;
    // These letters have no Windows-1252 byte, so the whole file is written as UTF-8 instead.
    acrescentaEmpresa(dm.cdsEmpresas, com(empresaValida(1), {{"NM_EMPRESA", "ŁÓDŹ COMÉRCIO"}}));
    ASSERT_TRUE(GravaArquivoEmpresas(dm.cdsEmpresas, pastas));
    EXPECT_TRUE(ehUtf8Valido(le(pasta.arquivo("Empresas.txt"))));
    ModuloDados outro;
    CarregaArquivoEmpresas(outro.cdsEmpresas, pastas);
    EXPECT_EQ(outro.cdsEmpresas.texto("NM_EMPRESA"), "ŁÓDŹ COMÉRCIO");
}

TEST(ArquivoEmpresas, FalhaDeGravacaoPreservaOArquivoEOContador)
{
    PastaTemporaria pasta;
    const Pastas pastas(pasta.caminho());
    ModuloDados dm;
    acrescentaEmpresa(dm.cdsEmpresas, empresaValida(1));
    dm.cdsEmpresas.defineTag(3);
    // "Empresas.txt" is a folder: it cannot be replaced.
    ASSERT_TRUE(QDir().mkpath(pasta.arquivo("Empresas.txt")));
    const ResultadoOperacao gravado = GravaArquivoEmpresas(dm.cdsEmpresas, pastas);
    EXPECT_FALSE(gravado);
    EXPECT_TRUE(gravado.erro.startsWith("Não foi possível gravar o arquivo ")) << gravado.erro.toStdString();
    // The tag keeps its value, so the changes still count as unsaved.
    EXPECT_EQ(dm.cdsEmpresas.tag(), 3);
    // The backup is only written after the company file succeeds.
    EXPECT_FALSE(QFileInfo::exists(pasta.arquivo("Empresas.bkp")));

    // Through the session the failure is shown.
    InteracaoRoteirizada ui;
    Sessao s(pastas, ui);
    acrescentaEmpresa(s.dm.cdsEmpresas, empresaValida(1));
    s.dm.cdsEmpresas.defineTag(1);
    EXPECT_FALSE(GravaArquivoEmpresas(s));
    // The session overload shows the failure as exactly one message.
    ASSERT_EQ(ui.mensagens().size(), 1);
    EXPECT_TRUE(ui.mensagens().first().startsWith("Não foi possível gravar o arquivo "));
}

// A backup that cannot be written does not undo the company file: the result
// stays ok and carries the backup's message, which the session shows.
TEST(ArquivoEmpresas, FalhaDoBackupNaoDesfazAGravacao)
{
    for (const bool pelaSessao : {false, true}) {
        PastaTemporaria pasta;
        const Pastas pastas(pasta.caminho());
        // "Empresas.bkp" is a folder: it cannot be replaced.
        ASSERT_TRUE(QDir().mkpath(pasta.arquivo("Empresas.bkp")));
        // Message built by mensagemErroGravacao for a path that is a folder.
        const QString esperado = mensagemErroGravacao(pasta.arquivo("Empresas.bkp"), "o caminho é uma pasta");
        if (pelaSessao) {
            InteracaoRoteirizada ui;
            Sessao s(pastas, ui);
            acrescentaEmpresa(s.dm.cdsEmpresas, empresaValida(1));
            s.dm.cdsEmpresas.defineTag(1);
            // The session save still returns true, shows the backup's message once, and sets the
            // tag to 0.
            EXPECT_TRUE(GravaArquivoEmpresas(s));
            EXPECT_EQ(ui.mensagens(), QStringList{esperado});
            EXPECT_EQ(s.dm.cdsEmpresas.tag(), 0);
        } else {
            ModuloDados dm;
            acrescentaEmpresa(dm.cdsEmpresas, empresaValida(1));
            dm.cdsEmpresas.defineTag(2);
            const ResultadoOperacao gravado = GravaArquivoEmpresas(dm.cdsEmpresas, pastas);
            EXPECT_TRUE(gravado);
            // The result is ok but carries the backup's message in erro.
            EXPECT_EQ(gravado.erro, esperado);
            EXPECT_EQ(dm.cdsEmpresas.tag(), 0);
        }
        EXPECT_TRUE(QFileInfo(pasta.arquivo("Empresas.txt")).isFile()) << pelaSessao;
        EXPECT_TRUE(QFileInfo(pasta.arquivo("Empresas.bkp")).isDir()) << pelaSessao;
    }
}

// ---------------------------------------------------------------------------
// A process killed while it saves leaves the old file or the new one, whole.

namespace {

// Two versions of a register of 2000 companies that differ in every line.
void preenche(Tabela &t, int versao)
{
    // Each version has 2000 companies whose names carry the version number, so no line is the same
    // in both versions.
    for (int id = 1; id <= 2000; ++id)
        acrescentaEmpresa(t, com(empresaValida(id), {{"NM_EMPRESA", QStringLiteral("EMPRESA %1 VERSAO %2").arg(id).arg(versao)}}));
}

} // namespace

// Run only as the child of GravacaoInterrompida: saves the two versions in
// turn, forever, telling the parent after each save.
TEST(ArquivoEmpresasFilho, DISABLED_GravaSemParar)
{
    // The parent passes the folder through this variable. Without it the test fails at once rather
    // than write elsewhere.
    const QString dir = qEnvironmentVariable("QUORVEL_TESTE_PASTA_EMPRESAS");
    ASSERT_FALSE(dir.isEmpty());
    const Pastas pastas(dir);
    ModuloDados a, b;
    preenche(a.cdsEmpresas, 1);
    preenche(b.cdsEmpresas, 2);
    for (int i = 0;; ++i) {
        // Saves A, then B, then A again, so every save replaces a file with the other version.
        ASSERT_TRUE(GravaArquivoEmpresas(i % 2 ? b.cdsEmpresas : a.cdsEmpresas, pastas));
        // The line is flushed after each save so the parent can count saves as they finish.
        fputs("gravado\n", stdout);
        fflush(stdout);
    }
}

TEST(ArquivoEmpresas, GravacaoInterrompidaDeixaArquivoInteiro)
{
    PastaTemporaria pasta;
    const Pastas pastas(pasta.caminho());
    ModuloDados a, b;
    preenche(a.cdsEmpresas, 1);
    preenche(b.cdsEmpresas, 2);
    // The exact bytes of each version. The file is checked against both, since the kill can land
    // after either save.
    const QByteArray versaoA = ConteudoArquivoEmpresas(LinhasArquivoEmpresas(a.cdsEmpresas));
    const QByteArray versaoB = ConteudoArquivoEmpresas(LinhasArquivoEmpresas(b.cdsEmpresas));

    // The running test program, found through /proc; the child process runs it again with only the
    // disabled child test selected.
    const QString programa = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    ASSERT_FALSE(programa.isEmpty());
    for (int rodada = 0; rodada < 6; ++rodada) {
        QProcess filho;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUORVEL_TESTE_PASTA_EMPRESAS"), pasta.caminho());
        filho.setProcessEnvironment(env);
        filho.start(programa, {QStringLiteral("--gtest_also_run_disabled_tests"),
                               QStringLiteral("--gtest_filter=ArquivoEmpresasFilho.DISABLED_GravaSemParar")});
        ASSERT_TRUE(filho.waitForStarted());
        // Wait for a few saves, then kill it at a moment that varies by round.
        int gravados = 0;
        // Waits for 2, 3 or 4 finished saves, depending on the round.
        while (gravados < 2 + rodada % 3) {
            // Bounded at 60 seconds, so a stalled child fails the test instead of hanging it.
            ASSERT_TRUE(filho.waitForReadyRead(60000)) << "o processo filho parou";
            while (filho.canReadLine())
                if (filho.readLine().startsWith("gravado"))
                    ++gravados;
        }
        // An extra delay of 0 to 8500 microseconds before the kill, so each round stops the child
        // at a different point of a save.
        QThread::usleep(static_cast<unsigned long>(rodada * 1700));
        filho.kill();
        filho.waitForFinished();

        const QByteArray arquivo = le(pasta.arquivo("Empresas.txt"));
        EXPECT_TRUE(arquivo == versaoA || arquivo == versaoB) << "rodada " << rodada << ": " << arquivo.size()
                                                                << " bytes";
        ModuloDados lido;
        // The surviving file must also load fully, with all 2000 records.
        EXPECT_EQ(CarregaArquivoEmpresas(lido.cdsEmpresas, pastas).registros, 2000) << rodada;
    }
}

/*
 * Tests the binary table file: serialising a table to bytes and back, loading into a table that
 * already defines its fields, refusing malformed files while leaving the destination untouched,
 * bounding the memory a load would take, and writing files on a background queue. Helpers build
 * files by hand in the writer's little-endian layout. That layout is an 8-byte signature, a 2-byte
 * version, 2 zero bytes, the total size in 8 bytes, the body and a CRC-32 of everything before it.
 * The body holds a field count, each field's type, size and name, a row count and the rows'
 * values, each value led by a mark byte that is 0 for null.
 */
#include "base/arquivo_tabela.h"
#include "base/modulo_dados.h"
#include "base/tabela.h"
#include "gtest_qt.h"
#include "pasta_temporaria.h"
#include "stock/arquivo_estoque.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <iterator>
#include <limits>

using namespace quorvel;

namespace {

// A table with one field of each type.
void defineTodosOsTipos(Tabela &t)
{
    t.adicionaCampo(Campo::texto("DS_TEXTO", 40));
    t.adicionaCampo(Campo::inteiro("NR_INTEIRO"));
    t.adicionaCampo(Campo::flutuante("VR_REAL"));
    t.adicionaCampo(Campo::data("DT_DATA"));
    Campo hora;
    hora.nome = "HR_HORA";
    hora.tipo = TipoCampo::Hora;
    t.adicionaCampo(hora);
    t.adicionaCampo(Campo::dataHora("DT_DATAHORA"));
    Campo b;
    b.nome = "FL_BOOL";
    b.tipo = TipoCampo::Booleano;
    t.adicionaCampo(b);
}

// Reads rows by their stored index with quantidadeTotal and registroArmazenado rather than through
// the current row.
QList<QVariantList> conteudo(const Tabela &t)
{
    QList<QVariantList> r;
    for (int i = 0; i < t.quantidadeTotal(); ++i) {
        QVariantList linha;
        for (int f = 0; f < t.quantidadeCampos(); ++f)
            linha << t.registroArmazenado(i).valor(f);
        r << linha;
    }
    return r;
}

// Appends one row and posts it, failing the test at the first value the table refuses. Values go
// to fields 0, 1, 2 and on, in order.
void acrescenta(Tabela &t, const QVariantList &valores)
{
    ASSERT_TRUE(t.acrescenta());
    for (int f = 0; f < valores.size(); ++f)
        ASSERT_TRUE(t.defineValor(f, valores.at(f))) << f;
    ASSERT_TRUE(t.posta());
}

// Builds a file by hand: header, raw body, total size and CRC fixed up, so
// hostile contents get past the checksum and must be caught by the checks.
QByteArray montaArquivo(const QByteArray &corpo, quint16 versao = 1)
{
    // The signature, version and two zero bytes come before the total size. That size counts the
    // 20 header bytes, the body and the 4 CRC bytes, so an empty body gives 24.
    QByteArray d("QVTAB\r\n\x1A", 8);
    const quint16 v = qToLittleEndian(versao);
    d.append(reinterpret_cast<const char *>(&v), 2);
    d.append(2, '\0');
    const quint64 total = qToLittleEndian(quint64(8 + 2 + 2 + 8 + corpo.size() + 4));
    d.append(reinterpret_cast<const char *>(&total), 8);
    d.append(corpo);
    // The CRC-32 from zlib covers every byte before it, header included, so a hand-made body with
    // hostile counts still passes the checksum.
    const quint32 crc = qToLittleEndian(quint32(crc32(0, reinterpret_cast<const Bytef *>(d.constData()), uInt(d.size()))));
    d.append(reinterpret_cast<const char *>(&crc), 4);
    return d;
}

// Returns the little-endian bytes of v at its own width: le<quint16>(2) gives the two bytes 02 00.
template <typename T> QByteArray le(T v)
{
    v = qToLittleEndian(v);
    return QByteArray(reinterpret_cast<const char *>(&v), sizeof v);
}

QByteArray campoTexto(const QByteArray &nome)
{
    // A text field definition: type code 1, size 10, the name's length in two bytes, then the
    // name's bytes.
    return le<quint8>(1) + le<quint32>(10) + le<quint16>(quint16(nome.size())) + nome;
}

} // namespace

TEST(ArquivoTabela, IdaEVoltaDeTodosOsTiposComNulosEAcentos)
{
    teste::PastaTemporaria tmp;
    Tabela t("origem");
    defineTodosOsTipos(t);
    // The date-time is a leap day with milliseconds, so the round trip must keep millisecond
    // precision.
    const QDateTime dh(QDate(2024, 2, 29), QTime(23, 59, 58, 123));
    // The first row takes extremes: the largest qint64, a negative fraction and text in several
    // scripts. The third row takes the smallest qint64 and 1e-300.
    acrescenta(t, {QString::fromUtf8("Ação – café ÇÃ 你好"), std::numeric_limits<qint64>::max(), -1234.5678,
                   QDate(1899, 12, 30), QTime(13, 45, 1), dh, true});
    acrescenta(t, {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
    acrescenta(t, {QString(""), std::numeric_limits<qint64>::min(), 1e-300, QDate(2100, 1, 1), QTime(0, 0),
                   QDateTime(QDate(1970, 1, 1), QTime(0, 0)), false});
    acrescenta(t, {QString("apagada"), 1, 1.0, QVariant(), QVariant(), QVariant(), QVariant()});
    ASSERT_TRUE(t.exclui()); // deleted rows are not written
    t.defineOrdem({"NR_INTEIRO"});
    t.defineFiltro(Filtro::igual("NR_INTEIRO", 0)); // the filter does not limit the file

    const QString caminho = tmp.arquivo("tabela.bin");
    QString erro;
    ASSERT_TRUE(GravaArquivoTabela(t, caminho, &erro)) << erro.toStdString();

    // Into an empty table: the file's fields are taken.
    Tabela lida("lida");
    // lida has no fields of its own, so it takes the file's names, types and sizes, and the text
    // size of 40 survives the trip.
    ASSERT_TRUE(LeArquivoTabela(lida, caminho, &erro)) << erro.toStdString();
    ASSERT_EQ(lida.nomesCampos(), t.nomesCampos());
    for (int f = 0; f < t.quantidadeCampos(); ++f)
        EXPECT_EQ(lida.campo(f).tipo, t.campo(f).tipo);
    EXPECT_EQ(lida.campo(0).tamanho, 40);
    EXPECT_EQ(conteudo(lida), conteudo(t));
    // The filter of t would match no row, yet all three rows that were not deleted come back.
    EXPECT_EQ(lida.quantidade(), 3);
    // A loaded table sits on its first row.
    EXPECT_EQ(lida.linhaAtual(), 0);
    EXPECT_TRUE(lida.registro(1).nulo(0)) << "null stays null";
    EXPECT_FALSE(lida.registro(2).nulo(0)) << "an empty text is not null";

    // Writing what was read gives the same bytes.
    EXPECT_EQ(SerializaTabela(lida), SerializaTabela(t));
}

// Texts are written as their length and the bytes QString::toUtf8 gives, for
// characters of every UTF-8 width, surrogate pairs, a lone surrogate and a
// text longer than the room first made for the file.
TEST(ArquivoTabela, TextosEmUtf8ByteAByte)
{
    const QString textos[] = {QString(),
                              QStringLiteral("abc"),
                              QStringLiteral("Ação – café"),
                              QStringLiteral("你好"),
                              QString::fromUcs4(U"x\U0001F600y", 3),
                              QString(QChar(0xD800)) + QStringLiteral("z"),
                              QString(3000, QChar(0x20AC))};
    Tabela t("textos");
    t.adicionaCampo(Campo::texto("DS", 5000));
    // The expected body: one field of type 1, size 5000, named DS, then seven rows. Each row is a
    // present mark, the UTF-8 length and the bytes.
    QByteArray corpo = le<quint32>(1) + le<quint8>(1) + le<quint32>(5000) + le<quint16>(2) + "DS"
                       + le<quint64>(std::size(textos));
    for (const QString &texto : textos) {
        ASSERT_TRUE(t.acrescenta());
        ASSERT_TRUE(t.defineTexto(0, texto));
        ASSERT_TRUE(t.posta());
        const QByteArray utf8 = texto.toUtf8();
        // Even the null QString is expected with mark 1 and length 0, so defineTexto stores an
        // empty text there, not a null. The last text, 3000 euro signs at 3 bytes each, is 9000
        // bytes.
        corpo += le<quint8>(1) + le<quint32>(quint32(utf8.size())) + utf8;
    }
    EXPECT_EQ(SerializaTabela(t), montaArquivo(corpo));
    // Written in two halves (the second on another thread), for every split
    // of the seven rows: the same bytes and CRC.
    for (int dividir : {2, 3, 6, 7, 8}) {
        SCOPED_TRACE(dividir);
        EXPECT_EQ(SerializaTabela(t, dividir), montaArquivo(corpo));
    }
}

// A table of every type with nulls, over a few thousand rows (one deleted),
// in two halves and in one pass.
TEST(ArquivoTabela, DuasMetadesDaoOsMesmosBytesQueUmaPassagem)
{
    Tabela t("origem");
    defineTodosOsTipos(t);
    for (int i = 0; i < 3001; ++i) {
        // Every fifth row is all null, 601 of the 3001.
        if (i % 5 == 0) {
            acrescenta(t, {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
            continue;
        }
        acrescenta(t, {QString::fromUtf8("Ação %1 – ").arg(i), qint64(i) * 1000003, i / 7.0,
                       QDate(2000, 1, 1).addDays(i), QTime(0, 0).addSecs(i), QDateTime(QDate(2024, 2, 29), QTime(1, 2)),
                       i % 2 == 0});
    }
    // Row 1500 is one of the all-null rows, so a deleted null row sits mid-table.
    ASSERT_TRUE(t.vaiParaLinha(1500));
    ASSERT_TRUE(t.exclui());
    // A split at int max lies past every row, so this is the one-pass reference.
    const QByteArray umaPassagem = SerializaTabela(t, std::numeric_limits<int>::max());
    EXPECT_EQ(SerializaTabela(t, 2), umaPassagem);
    Tabela lida("lida");
    QString erro;
    ASSERT_TRUE(DesserializaTabela(lida, SerializaTabela(t, 2), "mem", &erro)) << erro.toStdString();
    EXPECT_EQ(conteudo(lida), conteudo(t));
}

TEST(ArquivoTabela, CarregaEmTabelaDefinidaPorNomeConvertendoTipos)
{
    Tabela origem("origem");
    origem.adicionaCampo(Campo::texto("CD_NCM", 8));
    origem.adicionaCampo(Campo::texto("QT_TEXTO", 10));
    origem.adicionaCampo(Campo::flutuante("VR_X"));
    origem.adicionaCampo(Campo::texto("SO_NO_ARQUIVO", 5));
    acrescenta(origem, {"84713012", "12,5", 3.25, "x"});
    acrescenta(origem, {"ABCDEFGH", "não lê", 0.0, "y"});

    Tabela destino("destino");
    destino.adicionaCampo(Campo::texto("cd_ncm", 4)); // shorter: cut
    destino.adicionaCampo(Campo::flutuante("QT_TEXTO"));
    destino.adicionaCampo(Campo::texto("VR_X", 10));
    destino.adicionaCampo(Campo::inteiro("SO_NA_TABELA"));
    // This existing row must be replaced by the file's rows, not kept beside them.
    acrescenta(destino, {"old", 1.0, "old", 7});
    int eventos = 0;
    // Counts antesDePostar calls. The load must fill rows without firing the table's post event.
    destino.eventos.antesDePostar = [&](Tabela &) { ++eventos; return true; };

    QString erro;
    ASSERT_TRUE(DesserializaTabela(destino, SerializaTabela(origem), "mem", &erro)) << erro.toStdString();
    EXPECT_EQ(eventos, 0);
    ASSERT_EQ(destino.quantidade(), 2);
    // Names match without regard to case, and the 8-character code is cut to the destination's
    // size of 4.
    EXPECT_EQ(destino.registro(0).texto("CD_NCM"), "8471");
    // Text becomes a number with a comma as the decimal separator: "12,5" gives 12.5.
    EXPECT_DOUBLE_EQ(destino.registro(0).real("QT_TEXTO"), 12.5);
    EXPECT_TRUE(destino.registro(1).nulo("QT_TEXTO")) << "unreadable -> null";
    // A number becomes text the same way: 3.25 gives "3,25".
    EXPECT_EQ(destino.registro(0).texto("VR_X"), "3,25");
    // A field only the table has stays null. SO_NO_ARQUIVO, which only the file has, is dropped,
    // leaving four fields.
    EXPECT_TRUE(destino.registro(0).nulo("SO_NA_TABELA"));
    EXPECT_EQ(destino.quantidadeCampos(), 4);
}

TEST(ArquivoTabela, RecusaArquivosTruncadosCorrompidosEHostis)
{
    Tabela t("t");
    defineTodosOsTipos(t);
    for (int i = 0; i < 5; ++i)
        acrescenta(t, {QString("linha %1 ção").arg(i), i, i * 1.5, QDate(2024, 1, 1 + i), QTime(1, i),
                       QDateTime(QDate(2024, 1, 1), QTime(2, i)), i % 2 == 0});
    // A valid five-row file that the corruption cases below alter.
    const QByteArray bom = SerializaTabela(t);

    struct Caso
    {
        const char *nome;
        QByteArray dados;
        const char *mensagemContem;
    };
    QList<Caso> casos;
    casos.append({"vazio", QByteArray(), "não é um arquivo de tabela"});
    casos.append({"texto qualquer", QByteArray("<html>erro 404</html>"), "não é um arquivo de tabela"});
    QByteArray magica = bom;
    magica[0] = 'X';
    casos.append({"assinatura errada", magica, "não é um arquivo de tabela"});
    QByteArray crlf = bom;
    crlf.remove(5, 1); // CR lost by a text-mode copy
    casos.append({"CR perdido", crlf, "não é um arquivo de tabela"});
    // This is a valid layout with version 2 and an empty body of zero fields and zero rows, so
    // only its version can cause the refusal.
    casos.append({"versão futura", montaArquivo(le<quint32>(0) + le<quint64>(0), 2), "versão não suportada"});
    // Cuts inside the version, right at the end of the 20-byte header, in the body and one byte
    // short must all be reported as incomplete.
    for (int corte : {9, 20, 30, int(bom.size() / 2), int(bom.size() - 1)})
        casos.append({"truncado", bom.left(corte), "incompleto"});
    // One byte past the end is reported as corruption, not as a checksum error.
    casos.append({"bytes a mais", bom + "x", "corrompido"});
    // Offset 24 is the first byte after the header and the field count. Flipping bit 0x20 at any
    // of these offsets must be caught by the CRC.
    for (int pos : {24, 40, int(bom.size() / 2), int(bom.size() - 10), int(bom.size() - 1)}) {
        QByteArray virado = bom;
        virado[pos] = char(virado[pos] ^ 0x20);
        casos.append({"byte trocado", virado, "soma de verificação"});
    }
    // Hostile counts and lengths with a valid checksum.
    casos.append({"campos demais", montaArquivo(le<quint32>(0xFFFFFFFF) + le<quint64>(0)), "quantidade de campos"});
    // 0xFFFFFFFFFFFF rows over a 10-byte tail must be refused by their count before any row is
    // read.
    casos.append({"registros demais",
                  montaArquivo(le<quint32>(1) + campoTexto("A") + le<quint64>(0xFFFFFFFFFFFFull) + QByteArray(10, '\0')),
                  "quantidade de registros"});
    // 20 << 20 gives 20,971,520 rows of one null byte each. The file is only about 20 MiB, but
    // loaded it would pass 768 MiB, so the memory estimate refuses it.
    casos.append({"células demais",
                  montaArquivo(le<quint32>(1) + campoTexto("A") + le<quint64>(20u << 20) + QByteArray(20 << 20, '\0')),
                  "é grande demais para um arquivo de tabela: carregá-lo ocuparia mais de 768 MiB de memória"});
    // Rows are refused when there are no fields, even though such rows take no bytes.
    casos.append({"registros sem campos", montaArquivo(le<quint32>(0) + le<quint64>(3)), "quantidade de registros"});
    // A text length of 0x7FFFFFFF with only 3 bytes left must be caught by a bounds check.
    casos.append({"texto longo demais",
                  montaArquivo(le<quint32>(1) + campoTexto("A") + le<quint64>(1) + le<quint8>(1) + le<quint32>(0x7FFFFFFF) + "abc"),
                  "texto além do fim"});
    casos.append({"tipo desconhecido",
                  montaArquivo(le<quint32>(1) + le<quint8>(99) + le<quint32>(1) + le<quint16>(1) + "A" + le<quint64>(0)),
                  "tipo de campo desconhecido"});
    casos.append({"nome vazio",
                  montaArquivo(le<quint32>(1) + le<quint8>(1) + le<quint32>(1) + le<quint16>(0) + le<quint64>(0)),
                  "nome de campo inválido"});
    // Names clash without regard to case, so A and a count as the same field.
    casos.append({"campo repetido",
                  montaArquivo(le<quint32>(2) + campoTexto("A") + campoTexto("a") + le<quint64>(0)), "campo repetido"});
    // Mark 7 is neither 0 nor 1, the marks the valid files use.
    casos.append({"marca inválida",
                  montaArquivo(le<quint32>(1) + campoTexto("A") + le<quint64>(1) + le<quint8>(7) + QByteArray(8, '\0')),
                  "marca de valor inválida"});
    // Two fields over two rows; the second field has type 2 and size 0. Row 1 is two nulls. In row
    // 2 the second value has its present mark but only 7 bytes after it, so the message names row
    // 2.
    casos.append({"registro incompleto",
                  montaArquivo(le<quint32>(2) + campoTexto("A") + le<quint8>(2) + le<quint32>(0) + le<quint16>(1) + "B"
                               + le<quint64>(2) + le<quint8>(0) + le<quint8>(0) + le<quint8>(0) + le<quint8>(1)
                               + QByteArray(7, '\0')),
                  "registro 2 incompleto"});
    // One null row followed by four stray bytes.
    casos.append({"sobra após registros",
                  montaArquivo(le<quint32>(1) + campoTexto("A") + le<quint64>(1) + le<quint8>(0) + "lixo"),
                  "após o último registro"});

    // Each case loads into a table with field A and one row. That row must survive the failure, so
    // every check has to run before the table is changed.
    for (const Caso &c : casos) {
        Tabela destino("destino");
        destino.adicionaCampo(Campo::texto("A", 10));
        acrescenta(destino, {"mantida"});
        QString erro;
        EXPECT_FALSE(DesserializaTabela(destino, c.dados, "TabNCM.bin", &erro)) << c.nome;
        EXPECT_TRUE(erro.contains(QString::fromUtf8(c.mensagemContem))) << c.nome << ": " << erro.toStdString();
        EXPECT_TRUE(erro.contains("TabNCM.bin")) << c.nome;
        EXPECT_EQ(destino.quantidade(), 1) << c.nome << ": the table is left as it was";
        EXPECT_EQ(destino.registro(0).texto("A"), "mantida") << c.nome;
    }
    // The hand-built form matches the writer's, so the checks above test real layouts.
    Tabela vazia("v");
    vazia.adicionaCampo(Campo::texto("A", 10));
    // The empty one-field table's body is 4 + 8 + 8 = 20 bytes for the count, the field and the
    // row count, which makes a 44-byte file.
    EXPECT_EQ(SerializaTabela(vazia), montaArquivo(le<quint32>(1) + campoTexto("A") + le<quint64>(0)));
}

TEST(ArquivoTabela, ArquivoAusenteGrandeDemaisOuPastaInexistente)
{
    teste::PastaTemporaria tmp;
    Tabela t("t");
    t.adicionaCampo(Campo::texto("A", 10));
    QString erro;
    EXPECT_FALSE(LeArquivoTabela(t, tmp.arquivo("nao_existe.bin"), &erro));
    EXPECT_TRUE(erro.contains("não foi encontrado")) << erro.toStdString();

    QFile grande(tmp.arquivo("grande.bin"));
    ASSERT_TRUE(grande.open(QIODevice::WriteOnly));
    // resize makes the file one byte past TamanhoMaximoArquivoTabela without writing its contents,
    // so the size is checked before the file is read.
    ASSERT_TRUE(grande.resize(TamanhoMaximoArquivoTabela + 1)); // sparse
    grande.close();
    EXPECT_FALSE(LeArquivoTabela(t, grande.fileName(), &erro));
    EXPECT_TRUE(erro.contains("grande demais")) << erro.toStdString();

    // The missing folders are not created, so the write fails.
    EXPECT_FALSE(GravaArquivoTabela(t, tmp.arquivo("sem/pasta/t.bin"), &erro));
    EXPECT_TRUE(erro.startsWith("Não foi possível gravar o arquivo ")) << erro.toStdString();

    // A new file replaces the old one whole.
    const QString caminho = tmp.escreve("t.bin", "conteúdo antigo");
    ASSERT_TRUE(GravaArquivoTabela(t, caminho, &erro));
    // The file holds exactly the new bytes, with nothing of the old content left after them.
    EXPECT_EQ(tmp.le(caminho), SerializaTabela(t));
}

namespace {

// A file of `linhas` equal rows under the fields `campos` (definitions as
// campoTexto makes them).
QByteArray linhasIguais(quint32 nCampos, const QByteArray &campos, quint64 linhas, const QByteArray &linha)
{
    // Repeats one row's bytes linhas times after the field definitions and the row count. nCampos
    // must match the number of definitions in campos.
    return montaArquivo(le<quint32>(nCampos) + campos + le<quint64>(linhas) + linha.repeated(qsizetype(linhas)));
}

QByteArray texto(const QByteArray &utf8)
{
    // A present text value: mark 1, the UTF-8 length and the bytes.
    return le<quint8>(1) + le<quint32>(quint32(utf8.size())) + utf8;
}

QByteArray campoInteiro(const QByteArray &nome)
{
    // An integer field definition with size 0.
    return le<quint8>(quint8(TipoCampo::Inteiro)) + le<quint32>(0) + le<quint16>(quint16(nome.size())) + nome;
}

} // namespace

TEST(ArquivoTabela, MemoriaEstimadaNoLimiteLeAlemDoLimiteRecusaSemTocarATabela)
{
    // The destination: a table without fields takes the file's; the others
    // keep theirs, and every one of their fields takes room in every row.
    enum class Destino { SemCampos, UmTexto, Largo };
    // The cases cover nulls, texts, accented texts into a table with one text field, integers read
    // into a text field, and one file field loaded into a table of 1 + 30 + 8 = 39 fields.
    const struct
    {
        const char *nome;
        Destino destino;
        QByteArray dados;
        int linhas;
    } casos[] = {
        {"nulos", Destino::SemCampos, linhasIguais(1, campoTexto("A"), 5000, le<quint8>(0)), 5000},
        {"textos", Destino::SemCampos, linhasIguais(1, campoTexto("A"), 3000, texto("abcdefghij")), 3000},
        {"textos acentuados", Destino::UmTexto,
         linhasIguais(2, campoTexto("A") + campoTexto("B"), 2000, texto("ação") + texto("çç")), 2000},
        {"números que viram texto", Destino::UmTexto,
         linhasIguais(1, campoInteiro("A"), 2000, le<quint8>(1) + le<qint64>(1234567)), 2000},
        {"um campo numa tabela de muitos", Destino::Largo, linhasIguais(1, campoTexto("A"), 4000, le<quint8>(0)),
         4000},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        auto novoDestino = [&](Tabela &t) {
            if (c.destino == Destino::UmTexto) {
                t.adicionaCampo(Campo::texto("A", 20));
            } else if (c.destino == Destino::Largo) {
                t.adicionaCampo(Campo::texto("A", 20));
                for (int i = 0; i < 30; ++i)
                    t.adicionaCampo(Campo::flutuante(QStringLiteral("VR_%1").arg(i)));
                for (int i = 0; i < 8; ++i)
                    t.adicionaCampo(Campo::texto(QStringLiteral("DS_%1").arg(i), 10));
            }
        };
        Tabela medida("medida");
        novoDestino(medida);
        // The estimate depends on the destination's fields as well as the file, so each table is
        // shaped the same way before it is measured or loaded.
        const qint64 estimada = MemoriaEstimadaArquivoTabela(medida, c.dados);
        // A loaded table must take more memory than the file's bytes.
        ASSERT_GT(estimada, c.dados.size());

        // One byte short of the estimate: refused at once, the table as it was.
        Tabela recusa("recusa");
        novoDestino(recusa);
        if (recusa.quantidadeCampos() > 0)
            acrescenta(recusa, {"mantida"});
        QString erro;
        // The fifth argument is the memory limit. One byte under the estimate must refuse the
        // load.
        EXPECT_FALSE(DesserializaTabela(recusa, c.dados, "TempoEstoques.bin", &erro, estimada - 1));
        EXPECT_TRUE(erro.startsWith("O arquivo TempoEstoques.bin é grande demais para um arquivo de tabela: "
                                    "carregá-lo ocuparia mais de "))
            << erro.toStdString();
        // Tables with their own fields keep their one row, and the field-less one stays empty.
        EXPECT_EQ(recusa.quantidadeTotal(), recusa.quantidadeCampos() > 0 ? 1 : 0);

        // At the estimate: read whole.
        Tabela lida("lida");
        novoDestino(lida);
        // A limit equal to the estimate is enough, so the estimate is the exact bound the load
        // checks.
        ASSERT_TRUE(DesserializaTabela(lida, c.dados, "TempoEstoques.bin", &erro, estimada)) << erro.toStdString();
        EXPECT_EQ(lida.quantidadeTotal(), c.linhas);
    }

    // Each thing a loaded table holds raises the estimate: texts over nulls,
    // longer texts over shorter ones, a wider table over a narrower one.
    Tabela semCampos;
    const QByteArray nulos = linhasIguais(1, campoTexto("A"), 1000, le<quint8>(0));
    const QByteArray vazios = linhasIguais(1, campoTexto("A"), 1000, texto(""));
    const QByteArray curtos = linhasIguais(1, campoTexto("A"), 1000, texto("a"));
    const QByteArray longos = linhasIguais(1, campoTexto("A"), 1000, texto(QByteArray(100, 'x')));
    // Even one character per text raises the estimate over empty texts.
    EXPECT_GT(MemoriaEstimadaArquivoTabela(semCampos, curtos) - curtos.size(),
              MemoriaEstimadaArquivoTabela(semCampos, vazios) - vazios.size());
    // 100 characters against 1 add at least 99 UTF-16 units of 2 bytes in each of 1000 rows,
    // 198,000 bytes in all, and the estimate must rise by more than that.
    EXPECT_GT(MemoriaEstimadaArquivoTabela(semCampos, longos) - longos.size(),
              MemoriaEstimadaArquivoTabela(semCampos, curtos) - curtos.size() + 1000 * 2 * 99);
    Tabela larga;
    for (int i = 0; i < 38; ++i)
        larga.adicionaCampo(Campo::flutuante(QStringLiteral("VR_%1").arg(i)));
    // 38 float fields of 8 bytes over 1000 rows add at least 304,000 bytes over a table that takes
    // the file's single field.
    EXPECT_GT(MemoriaEstimadaArquivoTabela(larga, nulos), MemoriaEstimadaArquivoTabela(semCampos, nulos) + 1000 * 38 * 8);
    // Bytes that are not a table file give -1 instead of an estimate.
    EXPECT_EQ(MemoriaEstimadaArquivoTabela(semCampos, QByteArray("não é tabela")), -1);
}

TEST(ArquivoTabela, InstantaneoDoMaiorEstoqueCabeEArquivoPequenoQueSeExpandeNaoCabe)
{
    ModuloDados dm;
    Tabela &estoque = dm.cdsDadosEstoque;

    // The snapshot of the largest stock file the program keeps: 24 MiB of
    // its shortest lines ("1313840|P|||||||||" and CR LF, about 1.3 million
    // items), as the program writes it: the item number, CD_SPED, four empty
    // texts, every other field null.
    const qint64 cabecalhoCsv = qstrlen("NR_REGISTRO|CD_SPED|CD_NCM|CD_EAN13|DS_PRODMERC|TP_UNIDADE|QT_PROD_FGP|"
                                        "VR_ICMS_FGP_OPC|VR_ICMS_FGP_STR|VR_FEM_FGP_REST|\r\n");
    qint64 bytes = cabecalhoCsv, itens = 0;
    // Counts the shortest lines that fit within TamanhoMaximoArquivoEstoque after the header line,
    // each line being the item number's digits plus 13 bytes. itens ends as the largest count that
    // stays at or under the limit.
    while (bytes + QByteArray::number(itens + 1).size() + 13 <= TamanhoMaximoArquivoEstoque)
        bytes += QByteArray::number(++itens).size() + 13;
    ASSERT_GT(itens, 1300000);
    QByteArray campos;
    QByteArray linha;
    int textos = 0;
    for (const Campo &c : estoque.campos()) {
        const QByteArray nome = c.nome.toUtf8();
        // Field definitions come from the stock table itself, with each field's effective size, so
        // the snapshot carries the table's own layout.
        campos += le<quint8>(quint8(c.tipo)) + le<quint32>(quint32(c.tamanhoEfetivo())) + le<quint16>(quint16(nome.size()))
                  + nome;
        // Every row repeats the same bytes: NR_REGISTRO holds itens, the first text field gets P,
        // the other texts are empty and every other field is null.
        if (c.nome == "NR_REGISTRO")
            linha += le<quint8>(1) + le<qint64>(itens);
        else if (c.tipo == TipoCampo::Texto)
            linha += texto(textos++ == 0 ? "P" : "");
        else
            linha += le<quint8>(0);
    }
    ASSERT_EQ(estoque.quantidadeCampos(), 38);
    {
        const QByteArray instantaneo = linhasIguais(38, campos, quint64(itens), linha);
        const qint64 estimada = MemoriaEstimadaArquivoTabela(estoque, instantaneo);
        EXPECT_GT(estimada, 0);
        // The largest snapshot must load within MemoriaMaximaArquivoTabela.
        EXPECT_LE(estimada, MemoriaMaximaArquivoTabela);
    }

    // A file of 2 MB naming one stock field in 2 million null rows would
    // fill all 38 fields in every row: refused before a row is made.
    const QByteArray pequeno = linhasIguais(1, campoTexto("CD_SPED"), 2000000, le<quint8>(0));
    QString erro;
    EXPECT_FALSE(DesserializaTabela(estoque, pequeno, "TempoEstoques.bin", &erro));
    // No limit is passed, so the message quotes the default of 768 MiB.
    EXPECT_EQ(erro, "O arquivo TempoEstoques.bin é grande demais para um arquivo de tabela: carregá-lo ocuparia mais "
                    "de 768 MiB de memória.");
    EXPECT_EQ(estoque.quantidadeTotal(), 0);
}

namespace {

// A table whose file is larger than TamanhoGravacaoAoFundo: `linhas` rows of
// an accented text and a number that tells the version apart.
void enche(Tabela &t, int linhas, double versao)
{
    t.adicionaCampo(Campo::texto("DS_TEXTO", 200));
    t.adicionaCampo(Campo::flutuante("VR_REAL"));
    // Tabela::Carga is given the row count and fills each row through novaLinha.
    Tabela::Carga carga(t, linhas);
    for (int i = 0; i < linhas; ++i) {
        carga.novaLinha();
        // Each text is repeated three times so that 20000 rows pass TamanhoGravacaoAoFundo, as
        // asserted below.
        carga.defineTexto(0, QStringLiteral("Descrição com acentos e um número %1 ").arg(i).repeated(3));
        // versao plus the row index tells the tables apart row by row: 1.0 gives 1, 2, 3 and so
        // on, and 2.0 gives 2, 3, 4.
        carga.defineReal(1, versao + i);
    }
}

} // namespace

TEST(ArquivoTabela, GravacaoSemAvisoChegaInteiraENaOrdemDasGravacoes)
{
    teste::PastaTemporaria tmp;
    const QString caminho = tmp.arquivo("estoque.bin");
    Tabela primeira, segunda, pequena;
    enche(primeira, 20000, 1.0);
    enche(segunda, 20000, 2.0);
    enche(pequena, 3, 3.0);
    const QByteArray bytesPrimeira = SerializaTabela(primeira);
    const QByteArray bytesSegunda = SerializaTabela(segunda);
    // The large tables must go through the background queue and the small one must not, or the
    // ordering checks below would not test the queue.
    ASSERT_GE(bytesPrimeira.size(), TamanhoGravacaoAoFundo);
    ASSERT_LT(SerializaTabela(pequena).size(), TamanhoGravacaoAoFundo);

    // Queued, then waited for: the file is the table's, whole.
    GravaArquivoTabelaSemAviso(primeira, caminho);
    // AguardaGravacoesDeTabela returns once the queued writes have landed.
    AguardaGravacoesDeTabela();
    EXPECT_EQ(tmp.le("estoque.bin"), bytesPrimeira);

    // Read right after queueing: the reader sees the new file, whole.
    GravaArquivoTabelaSemAviso(segunda, caminho);
    Tabela lida;
    // There is no wait before this read, so the reader must find the queued file complete.
    ASSERT_TRUE(LeArquivoTabela(lida, caminho));
    EXPECT_EQ(conteudo(lida), conteudo(segunda));

    // A reported write after a queued one: the reported one stays.
    for (int vez = 0; vez < 5; ++vez) {
        GravaArquivoTabelaSemAviso(vez % 2 ? segunda : primeira, caminho);
        // The file must hold the small table right after this call, with no earlier queued write
        // landing over it, in each of five alternating rounds.
        ASSERT_TRUE(GravaArquivoTabela(pequena, caminho));
        EXPECT_EQ(tmp.le("estoque.bin"), SerializaTabela(pequena)) << vez;
    }
    // Queued writes land in their order; a small table is written at once.
    GravaArquivoTabelaSemAviso(primeira, caminho);
    GravaArquivoTabelaSemAviso(segunda, caminho);
    AguardaGravacoesDeTabela();
    EXPECT_EQ(tmp.le("estoque.bin"), bytesSegunda);
    GravaArquivoTabelaSemAviso(primeira, caminho);
    GravaArquivoTabelaSemAviso(pequena, caminho);
    // There is no wait here. The small table is written at once, and the large one queued just
    // before must not land after it.
    EXPECT_EQ(tmp.le("estoque.bin"), SerializaTabela(pequena));

    // A folder that cannot take the file: nothing is reported, nothing hangs.
    GravaArquivoTabelaSemAviso(primeira, tmp.arquivo("nao/existe/estoque.bin"));
    // Waiting still returns after the write into the missing folder fails.
    AguardaGravacoesDeTabela();
    EXPECT_FALSE(QFile::exists(tmp.arquivo("nao/existe/estoque.bin")));
}

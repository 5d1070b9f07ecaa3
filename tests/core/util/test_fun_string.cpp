/*
 * Tests the string helpers, most of which look at no more than 255 positions. It covers digit and
 * letter filters, content checks, padding and cutting, LeftStr's count handling, BuscaTroca's scan
 * order, month and version formats, and file size, date and mask listing in a temporary folder.
 * Text cases pair a name with the obtained and expected strings, so confere reports which case
 * failed.
 */
#include "util/fun_string.h"
#include "gtest_qt.h"
#include "pasta_temporaria.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

struct CasoTexto
{
    const char *nome;
    QString obtido;
    QString esperado;
};

void confere(const std::vector<CasoTexto> &casos)
{
    for (const auto &c : casos)
        EXPECT_EQ(c.obtido, c.esperado) << c.nome;
}

// 300 characters in three runs of 100, so after a cut at 255 or a reversal the surviving letters
// show where the cut fell.
const QString k300 = QString(100, QLatin1Char('a')) + QString(100, QLatin1Char('b'))
                     + QString(100, QLatin1Char('c'));

} // namespace

TEST(FunString, FiltrosDeCaracteres)
{
    // Filters keep only ASCII digits plus any listed extras. Mode 0 keeps digits and uppercase
    // letters, mode 1 keeps only digits, and mode 2 uppercases lowercase letters; all three drop
    // accented letters. LimpaString puts a space for each character not in the set.
    confere({
        {"digitos", RetornaSomenteDigitos(QStringLiteral("12.345-6/7a"), {}), "1234567"},
        {"digitos com extras", RetornaSomenteDigitos(QStringLiteral("1,5 kg-2"), QStringLiteral(",-")), "1,5-2"},
        {"digitos nao ascii", RetornaSomenteDigitos(QStringLiteral("١٢3"), {}), "3"},
        {"letras modo 0", RetornaSomenteDigitosELetras(QStringLiteral("Ab-c1 Ç"), 0), "A1"},
        {"letras modo 1", RetornaSomenteDigitosELetras(QStringLiteral("AbC1"), 1), "1"},
        {"letras modo 2", RetornaSomenteDigitosELetras(QStringLiteral("ab.c-1é"), 2), "ABC1"},
        {"limpa", LimpaString(QStringLiteral("a1-b2"), QStringLiteral("12")), " 1  2"},
        {"limpa vazio", LimpaString(QString(), QStringLiteral("1")), ""},
    });
}

TEST(FunString, TestesDeConteudo)
{
    struct Caso { const char *nome; bool obtido; bool esperado; };
    // SomenteDigitos accepts a space and SomenteLetras a dot, while an accented letter fails.
    // Empty is true for spaces only, so a tab makes it false. An empty text passes every check.
    // Index 255 is past the examined range, so the 'x' there goes unseen.
    const Caso casos[] = {
        {"digitos com espaco", SomenteDigitos(QStringLiteral("12 34")), true},
        {"hifen sem extra", SomenteDigitos(QStringLiteral("12-34")), false},
        {"hifen com extra", SomenteDigitos(QStringLiteral("12-34"), QStringLiteral("-")), true},
        {"digitos vazio", SomenteDigitos(QString()), true},
        {"letras e ponto", SomenteLetras(QStringLiteral("Jose.Silva")), true},
        {"letra acentuada", SomenteLetras(QStringLiteral("José")), false},
        {"letras com extra", SomenteLetras(QStringLiteral("Ana Maria"), QStringLiteral(" ")), true},
        {"letras vazio", SomenteLetras(QString()), true},
        {"empty vazio", Empty(QString()), true},
        {"empty espacos", Empty(QStringLiteral("   ")), true},
        {"empty tab", Empty(QStringLiteral(" \t ")), false},
        {"empty texto", Empty(QStringLiteral(" a ")), false},
        // Only the first 255 positions are examined.
        {"digitos depois de 255", SomenteDigitos(QString(255, '1') + "x"), true},
        {"digitos antes de 255", SomenteDigitos(QString(254, '1') + "x"), false},
        {"empty depois de 255", Empty(QString(255, ' ') + "x"), true},
    };
    for (const auto &c : casos)
        EXPECT_EQ(c.obtido, c.esperado) << c.nome;
}

// PadLeft fills on the right and keeps the start when cutting, while PadRight fills on the left
// and keeps the end. Both limit themselves to 255 characters: PadLeft to 1000 gives 255, and
// PadRight on k300 first takes the first 255 characters (100 a, 100 b, 55 c), so its last three
// are "ccc".
TEST(FunString, PreencheECorta)
{
    // Pad trims spaces and control characters first, then aligns the text by mode: 0 left, 1
    // right, 2 centred. When the padding is odd, the extra space goes on the left, so "abc" to 6
    // gives two spaces before and one after. A text that is too long keeps its start. Copies stops
    // at 255 characters, and Replicate appends whole copies until it reaches at least n, so "ab"
    // with 5 gives six characters.
    confere({
        {"PadLeft completa a direita", PadLeft("ABC", 5, '0'), "ABC00"},
        {"PadRight completa a esquerda", PadRight("ABC", 5, '0'), "00ABC"},
        {"PadRight guarda o fim", PadRight("ABCDEF", 4, '0'), "CDEF"},
        {"PadLeft guarda o inicio", PadLeft("ABCDEF", 4, '0'), "ABCD"},
        {"PadLeft zero", PadLeft("ABC", 0, '0'), ""},
        {"PadRight zero", PadRight("ABC", 0, '0'), ""},
        {"PadLeft espaco padrao", PadLeft("A", 3), "A  "},
        {"PadLeft texto longo cortado a 255", PadLeft(k300, 255, '0'), k300.left(255)},
        {"PadRight texto longo: fim dos 255", PadRight(k300, 3, '0'), "ccc"},
        {"PadLeft n acima de 255", PadLeft("x", 1000, '.'), "x" + QString(254, '.')},
        {"Pad esquerda", Pad("  ab ", 5, 0), "ab   "},
        {"Pad direita", Pad("ab", 5, 1), "   ab"},
        {"Pad centro", Pad(" ab  ", 5, 2), " ab  "},
        {"Pad centro de impar", Pad("abc", 6, 2), "  abc "},
        {"Pad corta", Pad("abcdef", 3, 1), "abc"},
        {"Pad apara controle", Pad("\tab\r\n", 3, 0), "ab "},
        {"PadL", PadL("x", 3), "x  "},
        {"PadR", PadR("x", 3), "  x"},
        {"Copies", Copies('-', 4), "----"},
        {"Copies limitado", Copies('-', 300), QString(255, '-')},
        {"Copies negativo", Copies('-', -1), ""},
        {"Space", Space(3), "   "},
        {"Replicate", Replicate("ab", 5), "ababab"},
        {"Replicate exato", Replicate("ab", 4), "abab"},
        {"Replicate vazio", Replicate("", 5), ""},
        {"Replicate zero", Replicate("ab", 0), ""},
    });
}

// As the case names show, LeftStr's count behaves as if reduced modulo 256 and read as a signed
// byte: 127 is kept, 128 to 255 count as negative and give "", 256 becomes 0, and 300 becomes 44.
// RightStr and ReverseStr work only on the first 255 characters.
TEST(FunString, LeftStrRightStrReverse)
{
    confere({
        {"LeftStr", LeftStr("abcdef", 3), "abc"},
        {"LeftStr maior que texto", LeftStr("abc", 10), "abc"},
        {"LeftStr 127", LeftStr(k300, 127), k300.left(127)},
        {"LeftStr 128 e negativo", LeftStr(k300, 128), ""},
        {"LeftStr 200 vazio", LeftStr("abcdef", 200), ""},
        {"LeftStr 256 e zero", LeftStr(k300, 256), ""},
        {"LeftStr 300 e 44", LeftStr(k300, 300), k300.left(44)},
        {"LeftStr negativo", LeftStr("abc", -1), ""},
        {"RightStr", RightStr("abcdef", 2), "ef"},
        {"RightStr dos primeiros 255", RightStr(k300, 3), "ccc"},
        {"RightStr tudo dos 255", RightStr(k300, 400), k300.left(255)},
        {"RightStr zero", RightStr("abc", 0), ""},
        {"ReverseStr", ReverseStr("abc"), "cba"},
        {"ReverseStr curto", ReverseStr(k300), [] {
             // Reference value: only the first 255 characters, reversed.
             QString r = k300.left(255);
             std::reverse(r.begin(), r.end());
             return r;
         }()},
    });
}

TEST(FunString, BuscaTrocaVarreAPartirDaTroca)
{
    // Example for "para no comprimento inicial": "ab" has length 2 on entry. The 'b' at index 1
    // becomes "bb", giving "abb", and the scan then resumes at index 2, where it stops because the
    // entry length is reached.
    confere({
        {"simples", BuscaTroca("a.b.c", ".", ","), "a,b,c"},
        {"apaga", BuscaTroca("1.234.567", ".", ""), "1234567"},
        {"mais longa", BuscaTroca("a;b;c", ";", "<>"), "a<>b<>c"},
        // Positions past the length on entry are not scanned.
        {"alem do comprimento inicial", BuscaTroca("a;b;", ";", "<>"), "a<>b;"},
        {"sem ocorrencia", BuscaTroca("abc", "x", "y"), "abc"},
        {"busca vazia", BuscaTroca("abc", "", "y"), "abc"},
        {"texto vazio", BuscaTroca("", "a", "b"), ""},
        // The scan resumes one position after the start of a replacement, so a
        // replacement that holds the searched text past its start is replaced
        // again, up to the length the text had on entry.
        {"troca contem a busca", BuscaTroca("aaa", "a", "aa"), "aaaaaa"},
        {"busca no segundo caractere da troca", BuscaTroca("a;b", ";", "|;|"), "a||;||b"},
        {"troca reexaminada", BuscaTroca("xab", "ab", "aab"), "xaaab"},
        {"para no comprimento inicial", BuscaTroca("ab", "b", "bb"), "abb"},
        {"sobreposicao", BuscaTroca("aaaa", "aa", "b"), "bb"},
        // After a replacement the next character of the changed text is
        // passed over unexamined, so adjacent occurrences survive removal.
        {"remocao adjacente", BuscaTroca("abab", "ab", ""), "ab"},
        {"separadores seguidos", BuscaTroca("1..2", ".", ""), "1.2"},
        {"busca maior que o texto", BuscaTroca("ab", "abc", "x"), "ab"},
    });
}

TEST(FunString, Formatos)
{
    // The six digits are read as mmyyyy or yyyymm, and the result is written as mm/yyyy. An empty
    // text still gets the slash. FormataVersao puts a dot after each of the first three characters
    // and keeps no more than four, so "30" leaves the last two parts empty.
    confere({
        {"mmyyyy", FormataMesAno("032024"), "03/2024"},
        {"yyyymm", FormataMesAno("202403"), "03/2024"},
        {"dezembro", FormataMesAno("122023"), "12/2023"},
        {"yyyymm dezembro", FormataMesAno("202312"), "12/2023"},
        // "1/" occurs in the month list, so this is read as mmyyyy.
        {"parece mes", FormataMesAno("1/2024"), "1//2024"},
        {"vazio", FormataMesAno(""), "/"},
        {"versao", FormataVersao("3016"), "3.0.1.6"},
        {"versao longa", FormataVersao("30167"), "3.0.1.6"},
        {"versao curta", FormataVersao("30"), "3.0.."},
    });
}

TEST(FunString, TamanhoEDataDoArquivo)
{
    teste::PastaTemporaria tmp;
    const QString vazio = tmp.escreve("vazio.txt", QByteArray());
    const QString cheio = tmp.escreve("cheio.txt", QByteArray(1234, 'x'));
    // A directory, a missing file and an empty path all give -1, while an empty file gives 0.
    EXPECT_EQ(xFileSize(vazio), 0);
    EXPECT_EQ(xFileSize(cheio), 1234);
    EXPECT_EQ(xFileSize(tmp.arquivo("falta.txt")), -1);
    EXPECT_EQ(xFileSize(tmp.caminho()), -1);
    EXPECT_EQ(xFileSize(QString()), -1);

    QFile f(cheio);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // The modification time is set on the open file and closed before reading. DataDoArquivo must
    // return the same local QDateTime.
    const QDateTime quando(QDate(2023, 5, 17), QTime(14, 30, 5));
    ASSERT_TRUE(f.setFileTime(quando, QFileDevice::FileModificationTime));
    f.close();
    EXPECT_EQ(DataDoArquivo(cheio), quando);

    const QString falta = tmp.arquivo("falta.txt");
    // A missing file throws ErroArquivo. Its message shows the path with native separators, while
    // caminho() keeps the path exactly as given.
    try {
        DataDoArquivo(falta);
        FAIL() << "sem erro";
    } catch (const ErroArquivo &e) {
        EXPECT_EQ(e.mensagem(), "Não foi possível ler a data do arquivo " + QDir::toNativeSeparators(falta));
        EXPECT_EQ(e.caminho(), falta);
    }
}

TEST(FunString, ListarArquivosPelaMascara)
{
    teste::PastaTemporaria tmp;
    tmp.escreve("zib/AE1.zib", "1");
    tmp.escreve("zib/ae2.ZIB", "2");
    tmp.escreve("zib/BE3.zib", "3");
    tmp.escreve("zib/AE4.xml", "4");
    QDir(tmp.caminho()).mkpath("zib/AEpasta.zib");

    // Listing appends to the list without clearing it. The name is matched against the mask
    // case-insensitively, and the folder named like a .zib file is left out. Each entry is the
    // whole mask text followed by a slash and the file name, and NomeDaEntrada recovers just the
    // name.
    const QString padrao = tmp.arquivo("zib") + "/AE*.zib";
    QStringList lista{"anterior"};
    ListarArquivos(padrao, lista);
    ASSERT_EQ(lista, QStringList({"anterior", padrao + "/AE1.zib", padrao + "/ae2.ZIB"}));
    EXPECT_EQ(NomeDaEntrada(lista.at(2)), "ae2.ZIB");

    QStringList nenhum;
    // A missing folder, or a mask with no name after the slash, adds nothing.
    ListarArquivos(tmp.arquivo("nao-existe") + "/*.zib", nenhum);
    ListarArquivos(tmp.arquivo("zib") + "/", nenhum);
    EXPECT_TRUE(nenhum.isEmpty());

    QStringList um;
    // '?' matches exactly one character, and the uppercase extension still matches the lowercase
    // file.
    ListarArquivos(tmp.arquivo("zib") + "/BE?.ZIB", um);
    EXPECT_EQ(um, QStringList({tmp.arquivo("zib") + "/BE?.ZIB/BE3.zib"}));
}

/*
 * Checks the nomenclature JSON reader and the cleanup of description markup. Literal strings or
 * the small test fixture go through LeNomenclaturaJson, LeArquivoNomenclaturaJson and
 * LimpaMarcacaoDescricao, and the tests compare codes, descriptions, header fields and error
 * messages. Each accepted shape must yield exactly one entry. Damaged input must return false,
 * leave the Nomenclatura empty, and give a message whose opening words name the kind of failure.
 * Reading from a file adds two more failures: a file that cannot be opened and a file over the
 * size limit.
 */
#include "gtest_qt.h"
#include "ncm_teste.h"
#include "pasta_temporaria.h"
#include "tables/nomenclatura_json.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::teste;

// Each case pairs raw text with its cleaned form. Known tags are dropped, with br and p leaving a
// space. Known named and numeric entities are decoded, and non-breaking spaces become plain
// spaces. Whitespace runs collapse to one space and the ends are trimmed. Soft hyphens, zero-width
// spaces and control characters are removed. Unknown entities, code point zero and a lone
// surrogate stay as written.
TEST(LimpaMarcacaoDescricao, TagsEntidadesEBrancos)
{
    struct Caso
    {
        const char *html;
        const char *esperado;
    };
    const Caso casos[] = {
        {"Aves da espécie <i>Gallus domesticus</i>, patos", "Aves da espécie Gallus domesticus, patos"},
        {"expressos em Fe<sub>2</sub>O<sub>3</sub>.", "expressos em Fe2O3."},
        {"140\u00a0cm<sup>2</sup>", "140 cm2"},
        {"5\u00a0x\u00a010<sup>-</sup><sup>6</sup>\u00a0por Kelvin", "5 x 10-6 por Kelvin"},
        {"(<i>Katsuwonus </i><i>pelamis</i>)", "(Katsuwonus pelamis)"},
        {"vitamina B<sub>1 </sub>(mononitrato)", "vitamina B1 (mononitrato)"},
        {"<span class=\"x\">texto</span> <B>forte</B>", "texto forte"},
        {"linha<br/>outra<p>nova</p>", "linha outra nova"},
        // Text that only looks a little like a tag stays.
        {"valor < 5 e a<b; <1 mm; x<2>", "valor < 5 e a<b; <1 mm; x<2>"},
        {"Traíra (H. malabaricus &amp; H. cf. lacerdae)", "Traíra (H. malabaricus & H. cf. lacerdae)"},
        {"&lt;i&gt;literal&lt;/i&gt; &quot;x&quot; &apos;y&apos;", "<i>literal</i> \"x\" 'y'"},
        {"50&nbsp;kg &#38; &#x26; &#xe9;", "50 kg & & é"},
        {"&desconhecida; &#0; & solto; &#xD800;", "&desconhecida; &#0; & solto; &#xD800;"},
        {"  muitos   \t brancos \r\n ", "muitos brancos"},
        {"sem\u00adhífen\u200b e\u0007 controle", "semhífen e controle"},
        {"-- Reprodutores de raça pura", "-- Reprodutores de raça pura"},
        {"", ""},
    };
    // Both sides are built with fromUtf8 because the literals hold accented UTF-8, and the raw
    // input is printed when a case fails.
    for (const auto &c : casos)
        EXPECT_EQ(LimpaMarcacaoDescricao(QString::fromUtf8(c.html)), QString::fromUtf8(c.esperado)) << c.html;
}

// Uses the shared small fixture. The header fields come through, and the null element is dropped.
// Entry 7 comes back with an empty code. Entry 19 keeps an angle-bracketed phrase that is not a
// known tag.
TEST(LeNomenclaturaJson, LeOFixtureComEscapesQuebrasDeLinhaEElementosEstranhos)
{
    Nomenclatura n;
    ErroNomenclatura erro;
    ASSERT_TRUE(LeArquivoNomenclaturaJson(nomenclaturaPequena(), n, &erro)) << erro.mensagem.toStdString();
    EXPECT_EQ(n.dataAtualizacao, QStringLiteral("Vigente em 01/01/2025"));
    EXPECT_EQ(n.ato, QStringLiteral("Ato de teste"));
    // 31 array elements, one of them null.
    ASSERT_EQ(n.entradas.size(), 30u);
    EXPECT_EQ(n.entradas[0].codigo, QStringLiteral("01"));
    EXPECT_EQ(n.entradas[2].codigo, QStringLiteral("0101.2"));
    EXPECT_EQ(n.entradas[2].descricao, QStringLiteral("- Cavalos:"));
    EXPECT_EQ(n.entradas[7].codigo, QString());
    EXPECT_EQ(n.entradas[19].codigo, QStringLiteral("0302.89.34"));
    EXPECT_EQ(n.entradas[19].descricao,
              QStringLiteral("Traíra (Hoplias malabaricus & H. cf. lacerdae) <água doce>"));
    EXPECT_EQ(n.entradas[10].descricao, QStringLiteral("- De peso não superior a 185 g:"));
}

// The list may sit at the root or under any member name. Member names match regardless of case,
// and a leading UTF-8 byte order mark is skipped. An element with neither Codigo nor Descricao
// still counts as one entry, with empty strings.
TEST(LeNomenclaturaJson, FormasAceitas)
{
    struct Caso
    {
        const char *nome;
        QByteArray json;
        QString codigo;
        QString descricao;
    };
    const Caso casos[] = {
        {"lista na raiz", R"([{"Codigo":"01","Descricao":"Animais vivos."}])", "01", "Animais vivos."},
        {"nomes sem distinção de caixa", R"({"NOMENCLATURAS":[{"codigo":"01","DESCRICAO":"A"}]})", "01", "A"},
        {"lista sob outro nome", R"({"versao":"x","itens":[{"Codigo":"02","Descricao":"B"}]})", "02", "B"},
        {"marca de ordem UTF-8", QByteArray("\xEF\xBB\xBF") + R"({"Nomenclaturas":[{"Codigo":"03","Descricao":"C"}]})",
         "03", "C"},
        {"membros ausentes", R"({"Nomenclaturas":[{"Outro":1}]})", "", ""},
    };
    for (const auto &c : casos) {
        Nomenclatura n;
        ErroNomenclatura erro;
        ASSERT_TRUE(LeNomenclaturaJson(c.json, n, &erro)) << c.nome << ": " << erro.mensagem.toStdString();
        ASSERT_EQ(n.entradas.size(), 1u) << c.nome;
        EXPECT_EQ(n.entradas[0].codigo, c.codigo) << c.nome;
        EXPECT_EQ(n.entradas[0].descricao, c.descricao) << c.nome;
    }
}

// Empty input and input made only of line breaks share one message. An object without a list gets
// its own message. Everything else reports invalid JSON, including 100000 nested '[', trailing
// text and a bare string.
TEST(LeNomenclaturaJson, ArquivoDanificadoDaErroClaroSemQuebrar)
{
    const QString invalido = QStringLiteral("O arquivo da nomenclatura não é um JSON válido: ");
    struct Caso
    {
        const char *nome;
        QByteArray json;
        QString inicioMensagem;
    };
    const Caso casos[] = {
        {"vazio", "", QStringLiteral("O arquivo da nomenclatura está vazio.")},
        {"só quebras", "\r\n\r\n", QStringLiteral("O arquivo da nomenclatura está vazio.")},
        {"cortado", R"({"Nomenclaturas":[{"Codigo":"01","Descricao":"Anim)", invalido},
        {"página de erro", "<html><body>Erro 500</body></html>", invalido},
        {"lixo no fim", R"({"Nomenclaturas":[]} x)", invalido},
        {"aninhamento", QByteArray(100000, '['), invalido},
        {"sem lista", R"({"Data_Ultima_Atualizacao_NCM":"x","Ato":"y"})",
         QStringLiteral("O arquivo não contém a lista de códigos da nomenclatura.")},
        {"texto solto", R"("só um texto")", invalido},
    };
    for (const auto &c : casos) {
        Nomenclatura n;
        // Set before reading, so the check below proves that a failed read clears fields it would
        // have filled.
        n.ato = QStringLiteral("antes");
        ErroNomenclatura erro;
        EXPECT_FALSE(LeNomenclaturaJson(c.json, n, &erro)) << c.nome;
        EXPECT_TRUE(erro.mensagem.startsWith(c.inicioMensagem)) << c.nome << ": " << erro.mensagem.toStdString();
        EXPECT_TRUE(n.entradas.empty() && n.ato.isEmpty()) << c.nome;
    }
    // The position tells how far the reading went.
    ErroNomenclatura erro;
    Nomenclatura n;
    // The second comma is at zero-based offset 33. The range 33 to 35 allows for how the parser
    // counts, and the same number must close the message.
    EXPECT_FALSE(LeNomenclaturaJson(R"({"Nomenclaturas":[{"Codigo":"01",,]})", n, &erro));
    EXPECT_GE(erro.posicao, 33);
    EXPECT_LE(erro.posicao, 35);
    EXPECT_TRUE(erro.mensagem.endsWith(QStringLiteral("(posição %1).").arg(erro.posicao)))
        << erro.mensagem.toStdString();
}

// A missing file fails when it is opened. The large file is resized to one byte past
// TamanhoMaximoNomenclatura, so its message must name the size limit rather than a JSON error.
TEST(LeArquivoNomenclaturaJson, ArquivoAusenteOuGrandeDemais)
{
    PastaTemporaria pasta;
    Nomenclatura n;
    ErroNomenclatura erro;
    EXPECT_FALSE(LeArquivoNomenclaturaJson(pasta.arquivo("nao_existe.json"), n, &erro));
    EXPECT_TRUE(erro.mensagem.startsWith(QStringLiteral("Não foi possível abrir o arquivo da nomenclatura: ")));

    const QString grande = pasta.arquivo("grande.json");
    {
        QFile f(grande);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(TamanhoMaximoNomenclatura + 1));  // sparse: nothing really written
    }
    EXPECT_FALSE(LeArquivoNomenclaturaJson(grande, n, &erro));
    EXPECT_TRUE(erro.mensagem.startsWith(QStringLiteral("O arquivo da nomenclatura excede o tamanho aceitável")))
        << erro.mensagem.toStdString();
}

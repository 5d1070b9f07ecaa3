/*
 * Covers the parameters document and everything derived from it. DocumentoParametros holds the
 * texts of regimes, data origins, purposes, modalities and reasons as an XML tree. The
 * registration screen groups in EscolhasCadastro are filled from that tree and refilled whenever a
 * purpose is clicked. Screen choices and the stored record both decode to a TParametrosCadastro
 * whose four code parts form the code: regime, then purpose, modality and reason. That code goes
 * into a file name, and decoding the name through the document must give back the same
 * descriptions, while unknown or malformed codes yield neutral descriptions or an error message.
 */
#include "base/interacao.h"
#include "base/parametros.h"
#include "gtest_qt.h"

#include <QDomNode>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// Description given to a modality or reason that does not apply; its first character, 0, is the
// code.
const QString kNaoAplicavel = QStringLiteral("0 - Não aplicável");
// Purpose 4's text uses en dashes (U+2013), not hyphens, so comparisons need this exact string.
const QString kFinalidade4 = QStringLiteral("4 \u2013 Restituição ST (Art.23\u2013Anexo XV)");
const QString kFinalidade5 = QStringLiteral("5 - Complementação e/ou Restituição ST (Arts. 31-A a 31-I do Anexo XV");
// Stored as CD_IE and written after AE at the start of every file name built here.
const QString kIE = QStringLiteral("0012345678901");

QStringList caminho(const char *texto)
{
    // Turns a path such as finalidade_4/motivos into the element names the document looks up one
    // level at a time.
    return QString::fromUtf8(texto).split(QLatin1Char('/'));
}

// A registration screen built as at main-window creation.
struct Tela
{
    // The screen keeps a pointer to this doc, so a Tela must stay where it was built; a copy would
    // still point at the original's document.
    DocumentoParametros doc;
    EscolhasCadastro tela;
    RegistroParametrosEmpresa registro;
    Tela()
    {
        MontaGruposParametros(doc, tela);
        registro.ID = 7;
        registro.CD_IE = kIE;
        // Padded with spaces to check that the decoded company name is trimmed.
        registro.NM_EMPRESA = QStringLiteral("  COMERCIO EXEMPLO LTDA ");
        // The regime code is taken from the first non-blank character of this text.
        registro.DS_REGIME = QStringLiteral("1 - Simples Nacional");
    }
};

} // namespace

// ---------------------------------------------------------------------------
// The document

TEST(DocumentoParametros, LinhasFonteComRecuosECdata)
{
    // linhasFonte returns the document text line by line, starting with the XML declaration.
    const QStringList l = DocumentoParametros::linhasFonte();
    ASSERT_GE(l.size(), 3);
    EXPECT_EQ(l.first(), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
    EXPECT_EQ(l.at(1), "<parametros>");
    EXPECT_EQ(l.last(), "</parametros>");
    EXPECT_TRUE(l.contains("  <prefixoDisp_RS><![CDATA[Resolução]]></prefixoDisp_RS>"));
    EXPECT_TRUE(l.contains("    <regime_2><![CDATA[2 - Débito e Crédito]]></regime_2>"));
    EXPECT_TRUE(l.contains("    <nomeFinalidade_4><![CDATA[" + kFinalidade4 + "]]></nomeFinalidade_4>"));
    EXPECT_TRUE(l.contains("    <nomeFinalidade_5><![CDATA[" + kFinalidade5 + "]]></nomeFinalidade_5>"));
    EXPECT_TRUE(l.contains("  <finalidade_4>"));
    EXPECT_TRUE(l.contains("     <motivos>"));
    EXPECT_TRUE(l.contains("       <motivo_1><![CDATA[1 - (I-Saída para outra UF)]]></motivo_1>"));
    EXPECT_TRUE(l.contains("     </modalidades>"));

    // Every element on its own line; inside finalidade_1 and finalidade_4 the
    // lists are indented by five spaces and their items by seven.
    for (const QString &linha : l) {
        // trimmed() strips both ends, so this equals the indent only while lines carry no trailing
        // blanks.
        const int recuo = linha.size() - linha.trimmed().size();
        if (linha.contains("modalidades>") || linha.contains("motivos>")) {
            EXPECT_EQ(recuo, 5) << linha.toStdString();
        } else if (linha.contains("<modalidade_") || linha.contains("<motivo_")) {
            EXPECT_EQ(recuo, 7) << linha.toStdString();
        }
        // Counts tags, not CDATA openers: <regime_2><![CDATA[...]]></regime_2> has three '<' less
        // one opener, giving 2 for a leaf line, while a line with only an opening or closing tag
        // gives 1.
        EXPECT_EQ(linha.count('<') - linha.count("<![CDATA["), linha.contains("]]>") ? 2 : 1)
            << linha.toStdString();
    }

    // Every leaf holds its text in a CDATA section.
    DocumentoParametros doc;
    // The leaf's first child must be a CDATA section, not a plain text node.
    const QDomNode leaf = doc.elemento(caminho("finalidade_4/modalidades/modalidade_3")).firstChild();
    EXPECT_TRUE(leaf.isCDATASection());
}

TEST(DocumentoParametros, TextoDeCadaElemento)
{
    const struct
    {
        const char *caminho;
        const char *texto;
    } casos[] = {
        {"prefixoDisp_RS", "Resolução"},
        {"prefixoDisp_DC", "RICMS"},
        {"prefixoDisp_LE", "Lei"},
        {"regimes/regime_1", "1 - Simples Nacional"},
        {"regimes/regime_2", "2 - Débito e Crédito"},
        {"origemDados/origem_1", "1 - Digitar"},
        {"origemDados/origem_2", "2 - Importar de uma planilha Excel"},
        {"origemDados/origem_3", "3 - Importar de um arquivo-texto (csv/txt)"},
        {"finalidades/nomeFinalidade_1", "1 - Pagamento"},
        {"finalidades/nomeFinalidade_2", "2 - Restituição Estoque-ST/FEM"},
        {"finalidades/nomeFinalidade_3", "3 - Crédito Presumido - Estorno"},
        {"finalidades/nomeFinalidade_4", "4 – Restituição ST (Art.23–Anexo XV)"},
        {"finalidades/nomeFinalidade_5", "5 - Complementação e/ou Restituição ST (Arts. 31-A a 31-I do Anexo XV"},
        {"finalidade_1/modalidades/modalidade_1", "1 - Estoque-ST"},
        {"finalidade_1/modalidades/modalidade_2", "2 - FEM"},
        {"finalidade_1/modalidades/modalidade_3", "3 - Aumento de Carga Tributária"},
        {"finalidade_1/modalidades/modalidade_4", "4 - RE Cessação/Revogação"},
        {"finalidade_4/modalidades/modalidade_1", "1 - Abatimento"},
        {"finalidade_4/modalidades/modalidade_2", "2 - Creditamento"},
        {"finalidade_4/modalidades/modalidade_3", "3 - Ressarcimento"},
        {"finalidade_4/motivos/motivo_1", "1 - (I-Saída para outra UF)"},
        {"finalidade_4/motivos/motivo_2", "2 - (II-Saída amparada por isenção/não incidência)"},
        {"finalidade_4/motivos/motivo_3", "3 - (III-Perecimento, furto, roubo ou qualquer outro tipo de perda)"},
    };
    DocumentoParametros doc;
    for (const auto &c : casos) {
        bool ok = false;
        // Every listed element exists, so ok is set to true for each lookup.
        EXPECT_EQ(doc.texto(caminho(c.caminho), &ok), QString::fromUtf8(c.texto)) << c.caminho;
        EXPECT_TRUE(ok) << c.caminho;
    }
    // itens gives the children's texts in document order; finalidades has five.
    EXPECT_EQ(doc.itens({"finalidades"}).size(), 5);
    EXPECT_EQ(doc.itens({"regimes"}), QStringList({"1 - Simples Nacional", "2 - Débito e Crédito"}));
}

TEST(DocumentoParametros, ElementoAusenteCriadoVazioNaPrimeiraConsulta)
{
    DocumentoParametros doc;
    // QDomElement is a shared handle, so raiz sees the elements the later lookups add.
    const QDomElement raiz = doc.DocFinaModa.documentElement();
    EXPECT_TRUE(raiz.firstChildElement("finalidade_7").isNull());

    // These paths name lists absent from the document, including a purpose 7 that has no element
    // at all.
    for (const char *c : {"finalidade_2/modalidades", "finalidade_3/motivos", "finalidade_5/modalidades",
                          "finalidade_1/motivos", "finalidade_7/motivos"}) {
        bool ok = false;
        // A missing path is not a failure: the list is empty and ok is true.
        EXPECT_TRUE(doc.itens(caminho(c), &ok).isEmpty()) << c;
        EXPECT_TRUE(ok) << c;
    }
    // The lookups created the elements, empty.
    const QDomElement criado = raiz.firstChildElement("finalidade_7").firstChildElement("motivos");
    ASSERT_FALSE(criado.isNull());
    // The created element has no children, so the lookup added no placeholder text.
    EXPECT_FALSE(criado.hasChildNodes());
    // texto on a missing leaf also returns an empty string and leaves the leaf behind, empty.
    EXPECT_EQ(doc.texto(caminho("regimes/regime_9")), QString());
    EXPECT_FALSE(raiz.firstChildElement("regimes").firstChildElement("regime_9").isNull());

    // A name that cannot be an element name fails and creates nothing.
    bool ok = true;
    // '#' is not allowed in an XML name, so the lookup returns a null element with ok false and no
    // element is created.
    EXPECT_TRUE(doc.elemento(caminho("finalidade_#/modalidades"), &ok).isNull());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(raiz.firstChildElement("finalidade_#").isNull());
}

TEST(DocumentoParametros, ListasDeCodigosValidosEFaixas)
{
    DocumentoParametros doc;
    // Each list ends every entry with a pipe; the faixa strings hold the single digits allowed for
    // regime, origin and purpose.
    EXPECT_EQ(doc.FinaModaValidas, "10|20|11|12|13|14|20|30|41|42|43|50|");
    EXPECT_EQ(doc.RegimeFinaModaValidas,
              "110|220|111|112|113|114|120|130|141|142|143|150|211|212|213|214|220|230|241|242|243|250|");
    EXPECT_EQ(doc.faixaRegime, "12");
    EXPECT_EQ(doc.faixaOrigem, "123");
    EXPECT_EQ(doc.faixaFinalidade, "12345");

    const struct
    {
        const char *codigo;
        bool finaModa;
        bool regimeFinaModa;
    } casos[] = {
        {"10", true, false},   // purpose 1 without modality
        {"20", true, false},  {"43", true, false}, {"44", false, false}, {"15", false, false},
        {"110", false, true}, {"220", false, true}, {"210", false, false}, // regime 2, purpose 1, no modality
        {"250", false, true}, {"251", false, false}, {"143", false, true},
        {"", false, false},   {"1", false, false}, {"0|", false, false}, {"0|2", false, false},
        {"|", false, false},  {"10|20", false, false},
    };
    for (const auto &c : casos) {
        // Codes are matched as whole entries: 1 is rejected though 10| begins with it, and so are
        // an empty code, a piece holding the separator and two entries joined.
        EXPECT_EQ(doc.finaModaValida(c.codigo), c.finaModa) << c.codigo;
        EXPECT_EQ(doc.regimeFinaModaValida(c.codigo), c.regimeFinaModa) << c.codigo;
    }
}

// ---------------------------------------------------------------------------
// Codes for every choice: the screen, the record, the file name and back

TEST(CodigosParametros, TodasAsCombinacoesDoRegistroAoNomeDeArquivoEDeVolta)
{
    const struct
    {
        int finalidade, modalidade, motivo;  // 0 = none
        const char *finaModa;
        const char *modalidadeDesc;
        const char *motivoDesc;
        const char *dsDispositivo, *nrDispositivo, *anoDispositivo;
        const char *sufixoNome;  // what follows the code in the file name
        const char *dispositivoDesc;
    } casos[] = {
        {1, 1, 0, "11", "1 - Estoque-ST", nullptr, "RS - Resolução", "4855", "2015", "RS004855.2015_DR20151231.csv", "Resolução_004855.2015"},
        {1, 2, 0, "12", "2 - FEM", nullptr, "RS - Resolução", "4855", "2015", "RS004855.2015_DR20151231.csv", "Resolução_004855.2015"},
        {1, 3, 0, "13", "3 - Aumento de Carga Tributária", nullptr, "RS - Resolução", "4855", "2015", "RS004855.2015_DR20151231.csv", "Resolução_004855.2015"},
        {1, 4, 0, "14", "4 - RE Cessação/Revogação", nullptr, "RS - Resolução", "4855", "2015", "RS004855.2015_DR20151231_FL0001.csv", "Resolução_004855.2015"},
        {2, 0, 0, "20", nullptr, nullptr, "RS - Resolução", "4855", "2015", "RS004855.2015_DR20151231.xml", "Resolução_004855.2015"},
        {3, 0, 0, "30", nullptr, nullptr, "RS - Resolução", "5029", "2017", "RS005029_2017_DR20171231.zib", "Resolução_005029_2017"},
        {4, 1, 1, "41", "1 - Abatimento", "1 - (I-Saída para outra UF)", "DC - RICMS", "48589", "2023", "DC048589_2023_MA012024_LD022024.zib", "RICMS_048589_2023"},
        {4, 1, 2, "41", "1 - Abatimento", "2 - (II-Saída amparada por isenção/não incidência)", "DC - RICMS", "48589", "2023", "DC048589_2023_MA012024_LD022024.zib", "RICMS_048589_2023"},
        {4, 1, 3, "41", "1 - Abatimento", "3 - (III-Perecimento, furto, roubo ou qualquer outro tipo de perda)", "DC - RICMS", "48589", "2023", "DC048589_2023_MA012024_LD022024.zib", "RICMS_048589_2023"},
        {4, 2, 1, "42", "2 - Creditamento", "1 - (I-Saída para outra UF)", "DC - RICMS", "48589", "2023", "DC048589_2023_MA012024_LD022024.zib", "RICMS_048589_2023"},
        {4, 2, 2, "42", "2 - Creditamento", "2 - (II-Saída amparada por isenção/não incidência)", "DC - RICMS", "48589", "2023", "DC048589_2023_MA012024_LD022024.zib", "RICMS_048589_2023"},
        {4, 2, 3, "42", "2 - Creditamento", "3 - (III-Perecimento, furto, roubo ou qualquer outro tipo de perda)", "DC - RICMS", "48589", "2023", "DC048589_2023_MA012024_LD022024.zib", "RICMS_048589_2023"},
        {4, 3, 1, "43", "3 - Ressarcimento", "1 - (I-Saída para outra UF)", "DC - RICMS", "48589", "2023", "DC048589_2023_MA012024_LD000000.zib", "RICMS_048589_2023"},
        {4, 3, 2, "43", "3 - Ressarcimento", "2 - (II-Saída amparada por isenção/não incidência)", "DC - RICMS", "48589", "2023", "DC048589_2023_MA012024_LD000000.zib", "RICMS_048589_2023"},
        {4, 3, 3, "43", "3 - Ressarcimento", "3 - (III-Perecimento, furto, roubo ou qualquer outro tipo de perda)", "DC - RICMS", "48589", "2023", "DC048589_2023_MA012024_LD000000.zib", "RICMS_048589_2023"},
        {5, 0, 0, "50", nullptr, nullptr, "DC - RICMS", "48589", "2023", "DC048589_2023_MA112023_LD122023.zib", "RICMS_048589_2023"},
    };
    // Indexed by purpose number, so slot 0 is unused.
    const QString finalidades[] = {{}, "1 - Pagamento", "2 - Restituição Estoque-ST/FEM",
                                   "3 - Crédito Presumido - Estorno", kFinalidade4, kFinalidade5};
    const QString regimes[] = {"1 - Simples Nacional", "2 - Débito e Crédito"};

    // Every case runs under both regimes, 32 combinations in all.
    for (int r = 1; r <= 2; ++r) {
        for (const auto &c : casos) {
            const QString rotulo = QString("regime %1, finalidade %2, modalidade %3, motivo %4")
                                       .arg(r).arg(c.finalidade).arg(c.modalidade).arg(c.motivo);
            SCOPED_TRACE(rotulo.toStdString());
            // A null description in the table means the part does not apply.
            const QString modalidadeDesc = c.modalidadeDesc ? QString::fromUtf8(c.modalidadeDesc) : kNaoAplicavel;
            const QString motivoDesc = c.motivoDesc ? QString::fromUtf8(c.motivoDesc) : kNaoAplicavel;
            // The expected code is regime, the two-character finaModa, then the reason digit:
            // regime 2 with purpose 4, modality 1, reason 2 gives 2412, and a case with no reason
            // ends in 0.
            const QString codigo = QString::number(r) + c.finaModa + QString::number(c.motivo);

            // The choices on the registration screen.
            Tela t;
            t.registro.DS_REGIME = regimes[r - 1];
            InteracaoRoteirizada interacao;
            // ClicaFinalidade and EscolheModalidade take zero-based positions, hence the minus
            // one.
            ClicaFinalidade(t.tela, t.registro, c.finalidade - 1);
            if (c.modalidade)
                EscolheModalidade(t.tela, c.modalidade - 1, interacao);
            if (c.motivo)
                t.tela.motivo.indice = c.motivo - 1;

            // Clicking the purpose alone fills the legal provision, in both the record and the
            // screen, from the table above.
            EXPECT_EQ(t.registro.DS_DISPOSITIVO, QString::fromUtf8(c.dsDispositivo));
            EXPECT_EQ(t.tela.dispositivoTipo, QString::fromUtf8(c.dsDispositivo));
            EXPECT_EQ(t.registro.NR_DISPOSITIVO, c.nrDispositivo);
            EXPECT_EQ(t.registro.NR_DISPOSITIVO_ANO, c.anoDispositivo);

            // Decoding a complete set of choices reports no message, and the ID 7 comes back as
            // text.
            const TParametrosCadastro p = RetornaParametrosCadastro(t.tela, t.registro);
            EXPECT_TRUE(p.OK);
            EXPECT_EQ(p.Mensagem, QString());
            EXPECT_EQ(p.ID, "7");
            EXPECT_EQ(p.CD_IE, kIE);
            EXPECT_EQ(p.nm_empresa, "COMERCIO EXEMPLO LTDA");
            // Joining the four code parts rebuilds the expected code, so a purpose without
            // modality yields 0 for that part.
            EXPECT_EQ(p.regimeCodi + p.finalidadeCodi + p.modalidadeCodi + p.SubModalidadeCodi, codigo);
            EXPECT_EQ(p.regimeDesc, regimes[r - 1]);
            EXPECT_EQ(p.finalidadeDesc, finalidades[c.finalidade]);
            EXPECT_EQ(p.modalidadeDesc, modalidadeDesc);
            EXPECT_EQ(p.SubModalidadeDesc, motivoDesc);

            // The record as it is stored after posting: each flag is the first
            // character of its text.
            t.registro.DS_FINALIDADE = p.finalidadeDesc;
            t.registro.FL_FINALIDADE = p.finalidadeDesc.left(1);
            t.registro.DS_MODALIDADE = p.modalidadeDesc;
            t.registro.FL_MODALIDADE = p.modalidadeDesc.left(1);
            t.registro.DS_SUBMODALIDADE = p.SubModalidadeDesc;
            t.registro.FL_SUBMODALIDADE = p.SubModalidadeDesc.left(1);
            // From the stored record alone the same code is rebuilt, and the purpose-modality pair
            // and the regime-prefixed triple it yields must both be in the document's valid lists.
            EXPECT_EQ(RetornaParametrosEmpresa(t.registro), codigo);
            EXPECT_EQ(RetornaFinaModa(t.registro), c.finaModa);
            EXPECT_EQ(RetornaRegimeFinaModa(t.registro), codigo.left(3));
            EXPECT_TRUE(t.doc.finaModaValida(RetornaFinaModa(t.registro)));
            EXPECT_TRUE(t.doc.regimeFinaModaValida(RetornaRegimeFinaModa(t.registro)));

            // The file name carries three characters, four for purposes 4 and 5.
            const QString noNome = CodigoParaNomeArquivo(codigo);
            EXPECT_EQ(noNome.size(), c.finalidade >= 4 ? 4 : 3);
            const QString nome = "AE" + kIE + "_" + noNome + "_" + QString::fromUtf8(c.sufixoNome);
            // Reading the code back from the name pads it to four characters, so 113 returns as
            // 1130.
            EXPECT_EQ(RetornaCodigoFinalidade(nome), codigo);

            // The folder in front of the name is ignored.
            const TParametrosCadastro d = RetornaParametrosGrafiaCodigo(t.doc, "/tmp/Arquivos_ZIB/" + nome);
            EXPECT_TRUE(d.OK);
            EXPECT_EQ(d.Mensagem, QString());
            EXPECT_EQ(d.regimeCodi + d.finalidadeCodi + d.modalidadeCodi + d.SubModalidadeCodi, codigo);
            EXPECT_EQ(d.regimeDesc, p.regimeDesc);
            EXPECT_EQ(d.finalidadeDesc, p.finalidadeDesc);
            EXPECT_EQ(d.modalidadeDesc, p.modalidadeDesc);
            EXPECT_EQ(d.SubModalidadeDesc, p.SubModalidadeDesc);
            // The provision is read from the mark in the name suffix; for example
            // RS004855.2015_DR20151231 gives Resolução_004855.2015.
            EXPECT_EQ(d.DispositivoLegalDesc, QString::fromUtf8(c.dispositivoDesc));
        }
    }
}

TEST(CodigosParametros, CodigoDaEmpresaComPartesAusentes)
{
    const struct
    {
        const char *regime, *finalidade, *modalidade, *motivo;
        const char *codigo;
    } casos[] = {
        {"2 - Débito e Crédito", "2", "0", "0", "2200"},
        {"1 - Simples Nacional", "2", "", "", "1200"},
        {"", "1", "3", "0", "0130"},
        {"  2 - Débito e Crédito", "4", "2", "3", "2423"},
        {"", "", "", "", "0000"},
    };
    // The regime code is the first non-blank character of DS_REGIME, and any empty part counts as
    // 0, so a blank record gives 0000.
    for (const auto &c : casos) {
        RegistroParametrosEmpresa r;
        r.DS_REGIME = QString::fromUtf8(c.regime);
        r.FL_FINALIDADE = c.finalidade;
        r.FL_MODALIDADE = c.modalidade;
        r.FL_SUBMODALIDADE = c.motivo;
        EXPECT_EQ(RetornaParametrosEmpresa(r), c.codigo) << c.codigo;
    }
    // Codes for purposes below 4 are cut to three characters, 2200 to 220, while 1500 keeps four
    // and a one-character code is returned unchanged.
    EXPECT_EQ(CodigoParaNomeArquivo("2200"), "220");
    EXPECT_EQ(CodigoParaNomeArquivo("1500"), "1500");
    EXPECT_EQ(CodigoParaNomeArquivo("1"), "1");
}

// ---------------------------------------------------------------------------
// The option groups of the registration screen

TEST(EscolhasCadastro, MontagemDosGrupos)
{
    Tela t;
    // MontaGruposParametros links the screen to the document it read.
    EXPECT_EQ(t.tela.documento, &t.doc);
    EXPECT_EQ(t.tela.origemDados.itens,
              QStringList({"1 - Digitar", "2 - Importar de uma planilha Excel",
                           "3 - Importar de um arquivo-texto (csv/txt)"}));
    // Each group's values are the leading digits of its items.
    EXPECT_EQ(t.tela.origemDados.valores, QStringList({"1", "2", "3"}));
    EXPECT_EQ(t.tela.origemDados.indice, 0);
    EXPECT_EQ(t.tela.finalidade.itens.size(), 5);
    EXPECT_EQ(t.tela.finalidade.itens.at(3), kFinalidade4);
    EXPECT_EQ(t.tela.finalidade.valores, QStringList({"1", "2", "3", "4", "5"}));
    // Data origin starts on its first item; no purpose is chosen until one is clicked.
    EXPECT_EQ(t.tela.finalidade.indice, -1);
    EXPECT_EQ(t.tela.dispositivoItens,
              QStringList({"LC - Lei Complementar", "LE - Lei", "RS - Resolução", "DC - RICMS", ""}));
}

TEST(EscolhasCadastro, RepreenchimentoPorFinalidade)
{
    const struct
    {
        int finalidade;
        int modalidades, motivos;
        const char *faixaModalidade, *faixaSubModalidade;
        bool modalidadeVisivel, motivoVisivel;
        const char *dispositivo, *numero, *ano;
    } casos[] = {
        {0, 0, 0, "", "", false, false, "", "", ""},
        {1, 4, 0, "1234", "", true, false, "RS - Resolução", "4855", "2015"},
        {2, 0, 0, "", "", false, false, "RS - Resolução", "4855", "2015"},
        {3, 0, 0, "", "", false, false, "RS - Resolução", "5029", "2017"},
        {4, 3, 3, "123", "123", true, true, "DC - RICMS", "48589", "2023"},
        {5, 0, 0, "", "", false, false, "DC - RICMS", "48589", "2023"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.finalidade);
        Tela t;
        // Start from another purpose, with the data origin cleared.
        ClicaFinalidade(t.tela, t.registro, 3);
        t.tela.origemDados.indice = -1;
        t.registro.estado = EstadoRegistro::Navegando;

        // Purpose 0 means position -1, which clears the choice and also empties every group and
        // the provision.
        ClicaFinalidade(t.tela, t.registro, c.finalidade - 1);
        EXPECT_EQ(t.tela.finalidade.indice, c.finalidade - 1);
        EXPECT_EQ(t.tela.modalidade.itens.size(), c.modalidades);
        EXPECT_EQ(t.tela.motivo.itens.size(), c.motivos);
        EXPECT_EQ(t.tela.modalidade.valores.join(""), c.faixaModalidade);
        // faixaModalidade and faixaSubModalidade hold the digits of the current modality and
        // reason items, empty where the purpose has none.
        EXPECT_EQ(t.tela.faixaModalidade, c.faixaModalidade);
        EXPECT_EQ(t.tela.faixaSubModalidade, c.faixaSubModalidade);
        // The purpose group and tab stay visible in every case; the modality and reason groups
        // show only when they have items.
        EXPECT_TRUE(t.tela.finalidade.visivel);
        EXPECT_TRUE(t.tela.abaFinalidadeVisivel);
        EXPECT_EQ(t.tela.modalidade.visivel, c.modalidadeVisivel);
        EXPECT_EQ(t.tela.abaModalidadeVisivel, c.modalidadeVisivel);
        EXPECT_EQ(t.tela.motivo.visivel, c.motivoVisivel);
        EXPECT_EQ(t.tela.abaMotivosVisivel, c.motivoVisivel);
        EXPECT_EQ(t.tela.origemDados.indice, 0);  // first data origin chosen again
        EXPECT_EQ(t.registro.DS_DISPOSITIVO, QString::fromUtf8(c.dispositivo));
        EXPECT_EQ(t.registro.NR_DISPOSITIVO, c.numero);
        EXPECT_EQ(t.registro.NR_DISPOSITIVO_ANO, c.ano);
        EXPECT_EQ(t.registro.estado, EstadoRegistro::Edicao);
    }
}

TEST(EscolhasCadastro, PosicaoDaModalidadeMantidaOuLimitadaAUltima)
{
    Tela t;
    ClicaFinalidade(t.tela, t.registro, 0);
    EXPECT_EQ(t.tela.modalidade.indice, -1);  // nothing chosen stays so

    InteracaoRoteirizada interacao;
    EscolheModalidade(t.tela, 3, interacao);  // "4 - RE Cessação/Revogação"
    // Position 3 does not exist among purpose 4's three modalities, so the choice drops to the
    // last one, position 2.
    ClicaFinalidade(t.tela, t.registro, 3);   // purpose 4 has three modalities
    EXPECT_EQ(t.tela.modalidade.textoEscolhido(), "3 - Ressarcimento");
    EXPECT_EQ(t.tela.motivo.indice, -1);

    EscolheModalidade(t.tela, 0, interacao);
    t.tela.motivo.indice = 1;
    ClicaFinalidade(t.tela, t.registro, 3);  // same purpose again keeps both choices
    EXPECT_EQ(t.tela.modalidade.indice, 0);
    EXPECT_EQ(t.tela.motivo.indice, 1);

    ClicaFinalidade(t.tela, t.registro, 1);  // purpose 2: nothing to choose
    // Both groups are emptied, so neither reports a choice.
    EXPECT_FALSE(t.tela.modalidade.escolhido());
    EXPECT_FALSE(t.tela.motivo.escolhido());
}

TEST(EscolhasCadastro, SemRegrasAtivasOuSemDocumento)
{
    Tela t;
    ClicaFinalidade(t.tela, t.registro, 0);
    const int modalidades = t.tela.modalidade.itens.size();

    // With rules off the refill call is ignored: items, digit range and provision remain those of
    // purpose 1.
    t.tela.regrasAtivas = false;
    t.tela.finalidade.indice = 3;
    // The last argument, 4, selects purpose 4's provision, 48589, as the second call shows.
    PreencheParametrosModalidadeSubModalidade(t.tela, t.registro, 4);
    EXPECT_EQ(t.tela.modalidade.itens.size(), modalidades);
    EXPECT_EQ(t.tela.faixaModalidade, "1234");
    EXPECT_EQ(t.registro.NR_DISPOSITIVO, "4855");

    // Without the document the groups are emptied and the provision still set.
    t.tela.regrasAtivas = true;
    t.tela.documento = nullptr;
    // A record being inserted keeps that state, unlike a browsed one, which a click turns into
    // editing.
    t.registro.estado = EstadoRegistro::Insercao;
    PreencheParametrosModalidadeSubModalidade(t.tela, t.registro, 4);
    EXPECT_FALSE(t.tela.modalidade.temItens());
    EXPECT_FALSE(t.tela.modalidade.visivel);
    EXPECT_EQ(t.registro.NR_DISPOSITIVO, "48589");
    EXPECT_EQ(t.registro.estado, EstadoRegistro::Insercao);  // an insertion stays one
}

TEST(EscolhasCadastro, DecodificacaoDaTelaComMensagens)
{
    // No purpose items at all.
    {
        Tela t;
        // esvazia removes every purpose item, which decoding reports as an error with code 0 and
        // Não definido.
        t.tela.finalidade.esvazia();
        const TParametrosCadastro p = RetornaParametrosCadastro(t.tela, t.registro);
        EXPECT_FALSE(p.OK);
        // Each message line ends in a newline.
        EXPECT_EQ(p.Mensagem, "Caixa de seleção da finalidade, vazia!\n");
        EXPECT_EQ(p.finalidadeCodi + "|" + p.finalidadeDesc, "0|0 - Não definido");
    }
    // No purpose chosen, and no regime.
    {
        Tela t;
        t.registro.DS_REGIME.clear();
        const TParametrosCadastro p = RetornaParametrosCadastro(t.tela, t.registro);
        EXPECT_FALSE(p.OK);
        EXPECT_EQ(p.Mensagem, "Finalidade não selecionada\n");
        // A blank DS_REGIME gives regime code 0 with an empty description, and with no purpose the
        // modality code stays empty rather than 0.
        EXPECT_EQ(p.regimeCodi, "0");
        EXPECT_EQ(p.regimeDesc, QString());
        EXPECT_EQ(p.modalidadeCodi, QString());
    }
    // Purpose 4 without a reason on the screen nor a known one in the record.
    {
        Tela t;
        ClicaFinalidade(t.tela, t.registro, 3);
        t.tela.modalidade.indice = 1;
        // Flag 7 names no reason in purpose 4's list, so the record cannot supply the missing
        // reason.
        t.registro.FL_SUBMODALIDADE = "7";
        const TParametrosCadastro p = RetornaParametrosCadastro(t.tela, t.registro);
        EXPECT_FALSE(p.OK);
        EXPECT_EQ(p.Mensagem, "Detalhamento da modalidade não selecionado!\n");
        EXPECT_EQ(p.SubModalidadeCodi, "0");
        // The modality code still comes from screen position 1, that is 2.
        EXPECT_EQ(p.modalidadeCodi, "2");
    }
}

TEST(EscolhasCadastro, ModalidadeEMotivoDoRegistroQuandoNadaEscolhido)
{
    const struct
    {
        int finalidade;
        const char *flModalidade, *dsModalidade, *flMotivo, *dsMotivo;
        const char *codigos;  // modality + reason codes decoded
        int indiceModalidade, indiceMotivo;
    } casos[] = {
        {1, "3", "3 - Aumento de Carga Tributária", "0", "", "30", 2, -1},
        {1, "9", "9 - Inexistente", "0", "", "00", -1, -1},
        {1, "", "", "", "", "00", -1, -1},
        {4, "2", "2 - Creditamento", "3", "3 - (III-Perecimento, furto, roubo ou qualquer outro tipo de perda)",
         "23", 1, 2},
        {5, "1", "1 - Estoque-ST", "0", "", "00", -1, -1},  // purpose 5 has no modality list
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.flModalidade) + c.flMotivo);
        Tela t;
        // After the click no modality or reason is chosen on the screen, so decoding falls back to
        // the record's flags.
        ClicaFinalidade(t.tela, t.registro, c.finalidade - 1);
        t.registro.FL_MODALIDADE = c.flModalidade;
        t.registro.DS_MODALIDADE = QString::fromUtf8(c.dsModalidade);
        t.registro.FL_SUBMODALIDADE = c.flMotivo;
        t.registro.DS_SUBMODALIDADE = QString::fromUtf8(c.dsMotivo);
        const TParametrosCadastro p = RetornaParametrosCadastro(t.tela, t.registro);
        // Falling back never fails: OK holds even when the flags match nothing.
        EXPECT_TRUE(p.OK) << p.Mensagem.toStdString();
        // A flag that matches an item, such as modality 3 of purpose 1, gives its code and moves
        // the screen to position 2; an unknown flag, an empty one or a purpose without a list
        // gives 0 and leaves nothing chosen.
        EXPECT_EQ(p.modalidadeCodi + p.SubModalidadeCodi, c.codigos);
        EXPECT_EQ(p.modalidadeDesc,
                  c.indiceModalidade >= 0 ? QString::fromUtf8(c.dsModalidade) : kNaoAplicavel);
        EXPECT_EQ(t.tela.modalidade.indice, c.indiceModalidade);
        EXPECT_EQ(t.tela.motivo.indice, c.indiceMotivo);
    }
}

TEST(EscolhasCadastro, AvisoDeRessarcimentoSoNaModalidade3DaFinalidade4)
{
    const struct
    {
        int finalidade, modalidade;
        AbaParametros aba;
        bool aviso;
    } casos[] = {
        {4, 3, AbaParametros::Modalidade, true},
        {4, 3, AbaParametros::Finalidade, false},
        {4, 2, AbaParametros::Modalidade, false},
        {1, 3, AbaParametros::Modalidade, false},  // "3 - Aumento de Carga Tributária"
    };
    for (const auto &c : casos) {
        Tela t;
        ClicaFinalidade(t.tela, t.registro, c.finalidade - 1);
        t.tela.abaAtiva = c.aba;
        InteracaoRoteirizada interacao;
        // The warning needs purpose 4, modality 3 and the modality tab active; then
        // EscolheModalidade returns true and shows the text once. The position is set in every
        // case.
        EXPECT_EQ(EscolheModalidade(t.tela, c.modalidade - 1, interacao), c.aviso);
        EXPECT_EQ(t.tela.modalidade.indice, c.modalidade - 1);
        EXPECT_EQ(interacao.mensagens(), c.aviso ? QStringList{TextoAvisoRessarcimento()} : QStringList());
    }
    EXPECT_EQ(TextoAvisoRessarcimento(),
              "Aviso!\n\nNa modalidade de ressarcimento a empresa deverá emitir NFe e apresentar na Delegacia "
              "Fiscal de sua circunscrição para obter autorização (Art.27-Anexo XV)\n\nA modalidade de "
              "ressarcimento é restrita para as ocorrências do Art. 23, I (saída interestadual), conforme "
              "estabelece o Art. 24, § 1º do Anexo XV).");
}

TEST(EscolhasCadastro, LarguraDosGrupos)
{
    Tela t;
    EXPECT_EQ(t.tela.origemDados.largura, 240);
    EXPECT_EQ(t.tela.finalidade.largura, 320);
    // Clicking the origin group widens it from 240 to 312, and leaving restores it; leaving the
    // purpose group resets it to 320, whatever its width was.
    ClicaOrigemDados(t.tela);
    EXPECT_EQ(t.tela.origemDados.largura, 312);
    SaiOrigemDados(t.tela);
    EXPECT_EQ(t.tela.origemDados.largura, 240);
    t.tela.finalidade.largura = 500;
    SaiFinalidade(t.tela);
    EXPECT_EQ(t.tela.finalidade.largura, 320);
}

// ---------------------------------------------------------------------------
// Decoding file names

TEST(NomeDeArquivo, DecodificacaoDeNomes)
{
    const struct
    {
        const char *nome;
        const char *codigo;
        const char *regimeDesc, *finalidadeDesc, *modalidadeDesc, *motivoDesc;
        const char *dispositivo;
    } casos[] = {
        // Regime 2, purpose 4, modality 1, no reason.
        {"AE0012345678901_2410_DC048589_2023_MA012024_LD022024.zib", "2410", "2 - Débito e Crédito",
         "4 – Restituição ST (Art.23–Anexo XV)", "1 - Abatimento", "0 - Não aplicável", "RICMS_048589_2023"},
        // Shorter than 17 characters.
        {"AE0012345678901", "0000", "", "0 - Não aplicável", "0 - Não aplicável", "0 - Não aplicável", ""},
        {"", "0000", "", "0 - Não aplicável", "0 - Não aplicável", "0 - Não aplicável", ""},
        // The folder is not part of the name, with either separator.
        {"C:\\Quorvel\\Arquivos_ZIB\\AE0012345678901_113_RS004855.2015_DR20240131.zib", "1130",
         "1 - Simples Nacional", "1 - Pagamento", "3 - Aumento de Carga Tributária", "0 - Não aplicável",
         "Resolução_004855.2015"},
        {"/srv/AE_RS_x/AE0012345678901_230_RS005029_2017_DR20171231.csv", "2300", "2 - Débito e Crédito",
         "3 - Crédito Presumido - Estorno", "0 - Não aplicável", "0 - Não aplicável", "Resolução_005029_2017"},
        // A space ends the code; a long code is cut to four.
        {"AE0012345678901_15 copia.zib", "1500", "1 - Simples Nacional",
         "5 - Complementação e/ou Restituição ST (Arts. 31-A a 31-I do Anexo XV",
         "0 - Não aplicável", "0 - Não aplicável", ""},
        {"AE0012345678901_142318.zib", "1423", "1 - Simples Nacional", "4 – Restituição ST (Art.23–Anexo XV)",
         "2 - Creditamento", "3 - (III-Perecimento, furto, roubo ou qualquer outro tipo de perda)", ""},
        // Codes the document does not know.
        {"AE0012345678901_3970_LE000123_2020.x", "3970", "", "0 - Não aplicável", "0 - Não aplicável",
         "0 - Não aplicável", "Lei_000123_2020"},
        {"AE0012345678901_1A.B_x", "1A.B", "1 - Simples Nacional", "0 - Não aplicável", "0 - Não aplicável",
         "0 - Não aplicável", ""},
        {"AE0012345678901__RS1", "0000", "", "0 - Não aplicável", "0 - Não aplicável", "0 - Não aplicável",
         "Resolução_1"},
    };
    DocumentoParametros doc;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        // The code starts after AE, the 13-character IE and an underscore, at the 17th character,
        // so shorter names give 0000. It ends at the next underscore or blank, is cut to four
        // characters and padded with 0: _15 copia gives 1500 and _142318.zib gives 1423.
        EXPECT_EQ(RetornaCodigoFinalidade(QString::fromUtf8(c.nome)), c.codigo);
        const TParametrosCadastro p = RetornaParametrosGrafiaCodigo(doc, QString::fromUtf8(c.nome));
        // Decoding never fails on unknown codes: parts the document does not know give an empty
        // regime or Não aplicável, and OK stays true.
        EXPECT_TRUE(p.OK);
        EXPECT_EQ(p.Mensagem, QString());
        EXPECT_EQ(p.regimeDesc, QString::fromUtf8(c.regimeDesc));
        // Each code is the first character of its description, so an unknown regime such as 3 has
        // an empty code too.
        EXPECT_EQ(p.regimeCodi, p.regimeDesc.left(1));
        EXPECT_EQ(p.finalidadeDesc, QString::fromUtf8(c.finalidadeDesc));
        EXPECT_EQ(p.finalidadeCodi, p.finalidadeDesc.left(1));
        EXPECT_EQ(p.modalidadeDesc, QString::fromUtf8(c.modalidadeDesc));
        EXPECT_EQ(p.modalidadeCodi, p.modalidadeDesc.left(1));
        EXPECT_EQ(p.SubModalidadeDesc, QString::fromUtf8(c.motivoDesc));
        EXPECT_EQ(p.SubModalidadeCodi, p.SubModalidadeDesc.left(1));
        EXPECT_EQ(p.DispositivoLegalDesc, QString::fromUtf8(c.dispositivo));
        // Decoding a name fills none of ID, CD_IE, nm_empresa or DispositivoLegalCodi, even though
        // the IE appears in the name.
        EXPECT_EQ(p.ID + p.CD_IE + p.nm_empresa + p.DispositivoLegalCodi, QString());
    }
}

TEST(NomeDeArquivo, CodigoQueNaoFormaNomeDeElementoFalhaComMensagem)
{
    DocumentoParametros doc;
    for (const char *nome : {"AE0012345678901_#140_x.zib", "AE0012345678901_1#40_x.zib",
                             "AE0012345678901_14(1_x.zib", "AE0012345678901_142+.zib",
                             "AE0012345678901_1<>&_x"}) {
        // Characters that cannot be part of an XML element name, such as # ( + < > &, make the
        // lookup fail, and the decode returns OK false with the error message.
        const TParametrosCadastro p = RetornaParametrosGrafiaCodigo(doc, QString::fromUtf8(nome));
        EXPECT_FALSE(p.OK) << nome;
        EXPECT_EQ(p.Mensagem, "Ocorreu um erro ao recuperar os parâmetros atuais do cadastro!") << nome;
    }
    // The document is still sound afterwards.
    EXPECT_TRUE(RetornaParametrosGrafiaCodigo(doc, "AE0012345678901_2430_x").OK);
}

TEST(NomeDeArquivo, CodigosDesconhecidosNaoAlteramAsListas)
{
    Tela t;
    RetornaParametrosGrafiaCodigo(t.doc, "AE0012345678901_1180_x.zib");  // modality 8 of purpose 1
    RetornaParametrosGrafiaCodigo(t.doc, "AE0012345678901_1409_x.zib");  // reason 9 of purpose 4
    RetornaParametrosGrafiaCodigo(t.doc, "AE0012345678901_1200_x.zib");  // modality 0 of purpose 2
    // Whatever the decoding of unknown codes looked up, the lists built from the same document
    // afterwards keep their sizes: four modalities, three reasons, and none for purpose 2.
    ClicaFinalidade(t.tela, t.registro, 0);
    EXPECT_EQ(t.tela.modalidade.itens.size(), 4);
    EXPECT_EQ(t.tela.faixaModalidade, "1234");
    ClicaFinalidade(t.tela, t.registro, 3);
    EXPECT_EQ(t.tela.motivo.itens.size(), 3);
    ClicaFinalidade(t.tela, t.registro, 1);
    EXPECT_FALSE(t.tela.modalidade.temItens());
    EXPECT_FALSE(t.tela.modalidade.visivel);
}

TEST(NomeDeArquivo, DispositivoLegal)
{
    const struct
    {
        const char *nome;
        const char *dispositivo;
    } casos[] = {
        {"AE0012345678901_111_RS004855.2015_DR20151231.csv", "Resolução_004855.2015"},
        {"AE0012345678901_1410_DC048589_2023_MA012024_LD022024.zib", "RICMS_048589_2023"},
        {"AE0012345678901_111_LE000010.2019.", "Lei_000010.2019"},
        {"AE0012345678901_111_RS004855.2015._DR", "Resolução_004855.2015."},  // one "_" then one "." only
        {"AE0012345678901_111_DC048589_RS004855.2015", "Resolução_004855.2015"},  // "_RS" before "_DC"
        {"AE0012345678901_111_rs004855.2015", ""},  // the marks are upper case
        {"AE0012345678901_111_DR20151231.csv", ""},
        {"/pasta_RS9/AE0012345678901_111.csv", ""},  // folders are not searched
        {"_RS", "Resolução_"},
    };
    DocumentoParametros doc;
    // RetornaDispositivo looks only at the file name. The _RS mark is tried before _DC, and the
    // marks must be upper case. RS, DC and LE become the document's prefixoDisp texts, Resolução,
    // RICMS and Lei, joined by an underscore to what follows the mark.
    for (const auto &c : casos)
        EXPECT_EQ(RetornaDispositivo(doc, QString::fromUtf8(c.nome)), QString::fromUtf8(c.dispositivo)) << c.nome;
}

TEST(NomeDeArquivo, CamposNaOrdemDoRegistro)
{
    TParametrosCadastro p;
    // Only OK and regimeCodi are set; the other fields keep their default values.
    p.OK = true;
    p.regimeCodi = "2";
    QStringList nomes;
    // Each entry pairs a field name with its text value, in the record's column order.
    for (const auto &[campo, valor] : CamposParametrosCadastro(p))
        nomes << campo;
    EXPECT_EQ(nomes, QStringList({"OK", "ID", "CD_IE", "nm_empresa", "regimeCodi", "regimeDesc", "finalidadeCodi",
                                  "finalidadeDesc", "modalidadeCodi", "modalidadeDesc", "SubModalidadeCodi",
                                  "SubModalidadeDesc", "DispositivoLegalCodi", "DispositivoLegalDesc",
                                  "Mensagem"}));
    // The boolean OK is written as Sim when true.
    EXPECT_EQ(CamposParametrosCadastro(p).at(0).second, "Sim");
    EXPECT_EQ(CamposParametrosCadastro(p).at(4).second, "2");
}

/*
 * Builds the fixture for the declaration tests: a temporary folder with XML and ZIB subfolders, a
 * data module whose stock table shows the fields of one purpose, and a filled declaration record.
 * The record's values and clock are fixed, so generated names and dates can be compared literally.
 * leElementos flattens a generated document into path and text pairs, and filtra, texto and possui
 * query that flat list. A test builds a Cenario for a purpose code, adds stock rows with item, and
 * reads the produced document back through leElementos.
 */
#pragma once

// A company, its folders and its stock table for the declaration tests.

#include "base/catalogo_campos.h"
#include "base/identidade.h"
#include "base/interacao.h"
#include "base/modulo_dados.h"
#include "base/parametros.h"
#include "media/declaracao.h"

#include "pasta_temporaria.h"

#include <QDir>
#include <QPair>
#include <QVector>
#include <QXmlStreamReader>

#include <memory>

namespace quorvel::teste {

// Every element of a document in document order: its path below the
// document element ("cabecalho/protocolo/numero") and its own text.
using Elementos = QVector<QPair<QString, QString>>;

// Walks the document with two stacks. caminho holds the names of the open elements, and indices
// holds each open element's entry in r, or -1 for the document element, which gets no entry. Text
// goes to the innermost open element, so whitespace between children is appended to the parent's
// text. For "<a><b>x<c>y</c></b></a>" the result is ("b","x") then ("b/c","y"). Reading stops at
// the first XML error; erro then receives its message, or an empty string when the whole document
// parsed.
inline Elementos leElementos(const QByteArray &xml, QString *erro = nullptr)
{
    Elementos r;
    QXmlStreamReader x(xml);
    QStringList caminho;
    QVector<int> indices;
    while (!x.atEnd()) {
        switch (x.readNext()) {
        case QXmlStreamReader::StartElement:
            caminho << x.name().toString();
            if (caminho.size() > 1) {
                r.append({caminho.mid(1).join(QLatin1Char('/')), QString()});
                indices << r.size() - 1;
            } else {
                indices << -1;
            }
            break;
        case QXmlStreamReader::Characters:
            // Text outside any element, or directly under the document element, is dropped here.
            if (!indices.isEmpty() && indices.last() >= 0)
                r[indices.last()].second += x.text();
            break;
        case QXmlStreamReader::EndElement:
            caminho.removeLast();
            indices.removeLast();
            break;
        default: break;
        }
    }
    if (erro)
        *erro = x.hasError() ? x.errorString() : QString();
    return r;
}

// The elements whose path starts with `prefixo`.
inline Elementos filtra(const Elementos &todos, const QString &prefixo)
{
    Elementos r;
    // This is a plain prefix match, so "cab" would also select any sibling whose name merely
    // starts with those letters; a trailing slash keeps the match to one subtree.
    for (const auto &e : todos)
        if (e.first.startsWith(prefixo))
            r.append(e);
    return r;
}

// A repeated element reports its first occurrence. A missing path yields the marker "<ausente>"
// rather than an empty string, so an absent element stays distinguishable from an empty one.
inline QString texto(const Elementos &todos, const QString &caminho)
{
    for (const auto &e : todos)
        if (e.first == caminho)
            return e.second;
    return QStringLiteral("<ausente>");
}

// This is an exact-path test, for elements whose presence matters rather than their text.
inline bool possui(const Elementos &todos, const QString &caminho)
{
    for (const auto &e : todos)
        if (e.first == caminho)
            return true;
    return false;
}

// Members are built in declaration order, so pasta exists before the constructor derives folder
// paths from it.
struct Cenario
{
    PastaTemporaria pasta;
    ModuloDados dm;
    DocumentoParametros documento;
    DadosDeclaracao dados;
    InteracaoRoteirizada interacao;

    QString dirXml() const { return pasta.arquivo(QStringLiteral("Arquivos_XML")); }
    QString dirZib() const { return pasta.arquivo(QStringLiteral("Arquivos_ZIB")); }
    QString xml() const { return dados.ArquivoEstoque_Xml; }
    // The media path is derived by CaminhoMidiaDoDocumento from the XML file name and the ZIB
    // folder.
    QString zib() const { return CaminhoMidiaDoDocumento(dados.ArquivoEstoque_Xml, dados.DirZIB); }

    // finaModa: "11", "20", "41" (reason 2) or "50".
    explicit Cenario(const QString &finaModa)
    {
        // Both folders are created before anything is written; mkpath also succeeds when they
        // already exist.
        QDir().mkpath(dirXml());
        QDir().mkpath(dirZib());
        DadosDeclaracao &d = dados;
        // finaModa needs at least two characters: the first is the purpose and the second the
        // modality.
        const QChar finalidade = finaModa.at(0);
        d.FL_ORIGEMDADOS = QStringLiteral("2");
        d.CD_IE = QStringLiteral("0012345678901");
        d.CD_CNPJ = QStringLiteral("12345678000195");
        d.NM_EMPRESA = QStringLiteral("COMÉRCIO SÃO JOÃO & FILHOS <LTDA>");
        d.TP_INFORMANTE = QStringLiteral("Contabilista");
        d.NM_INFORMANTE = QStringLiteral("MARIA DA SILVA");
        d.CD_DOCUMENTO = QStringLiteral("12345678909");
        d.DS_EMAIL = QStringLiteral("maria@exemplo.com.br");
        d.DS_TELEFONE = QStringLiteral("6133334444");
        d.FL_REGIME = QStringLiteral("1");
        d.DS_REGIME = QStringLiteral("1 - Simples Nacional");
        d.FL_FINALIDADE = finalidade;
        d.FL_MODALIDADE = finaModa.at(1);
        // Submodality "2" is set only for purpose 4; every other purpose gets "0".
        d.FL_SUBMODALIDADE = finalidade == QLatin1Char('4') ? QStringLiteral("2") : QStringLiteral("0");
        d.DS_FINALIDADE = QStringLiteral("finalidade ") + finalidade;
        d.DS_MODALIDADE = QStringLiteral("modalidade ") + finaModa.at(1);
        d.NR_DISPOSITIVO_ANO = QStringLiteral("2015");
        d.iFatorBase = 1;
        // For "11" this gives "AE0012345678901_" + "1" + "11" = "AE0012345678901_111", and the
        // else branch then appends "_RS004855.2015_DR20240131".
        QString base = QStringLiteral("AE") + d.CD_IE + QLatin1Char('_') + d.FL_REGIME + finaModa;
        // Purposes 4 and 5 also append the submodality and a different suffix. For "41" the name
        // becomes "AE0012345678901_1412_DC048589_2023_MA022024_LD032024".
        if (finalidade == QLatin1Char('4') || finalidade == QLatin1Char('5')) {
            base += d.FL_SUBMODALIDADE;
            d.NR_DISPOSITIVO = QStringLiteral("048589");
            d.NR_DISPOSITIVO_ANO = QStringLiteral("2023");
            d.DS_MES_APURACAO = QStringLiteral("022024");
            d.DS_MES_RELV = QStringLiteral("032024");
            d.NR_NF_REST = QStringLiteral("53240112345678000195550010000001231000001234");
            d.NR_NF_PGTO = QStringLiteral("53240112345678000195550010000001241000001235");
            d.NR_NF_OP = QString();
            d.FL_APURAR_FEM = QStringLiteral("Não");
            base += QStringLiteral("_DC048589_2023_MA022024_LD032024");
            d.motivoModalidade = QStringLiteral("2 - (II-Saída amparada por isenção/não incidência)");
        } else {
            d.NR_DISPOSITIVO = QStringLiteral("004855");
            d.DS_DATABASE = QStringLiteral("31/01/2024");
            // Only purpose 1 gets "Sim".
            d.FL_APURAR_FEM = finalidade == QLatin1Char('1') ? QStringLiteral("Sim") : QStringLiteral("Não");
            base += QStringLiteral("_RS004855.2015_DR20240131");
        }
        d.ArquivoEstoque_Xml = dirXml() + QLatin1Char('/') + base + QStringLiteral(".xml");
        d.DirZIB = dirZib();
        d.DirCorrente = pasta.caminho() + QLatin1Char('/');
        d.RegimeFinaModaValidas = documento.RegimeFinaModaValidas;
        d.elementoAmbiente = ElementoAmbienteTeste;
        d.empresaSelecionada = QStringLiteral("ID 7 - ") + d.CD_IE + QStringLiteral(" - ") + d.FL_REGIME + finaModa
                               + d.FL_SUBMODALIDADE + QStringLiteral(" - ") + d.NM_EMPRESA;
        // A fixed moment, so generation timestamps written into documents can be compared
        // literally.
        d.agora = QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15));
        // This runs after every declaration field above is set, and before the visibility loop.
        PreencheParametrosDoArquivo(d, documento);

        // The stock fields of the purpose are the visible ones.
        const QStringList visiveis = CamposVisiveisNoCatalogo(finaModa);
        // Each stock field is shown exactly when the catalogue lists it for this purpose; all the
        // others are hidden.
        for (const Campo &c : dm.cdsDadosEstoque.campos())
            dm.cdsDadosEstoque.defineVisivel(c.nome, visiveis.contains(c.nome));
    }

    // Appends a stock row: NR_REGISTRO = row count + 1, the given texts and
    // numbers (field name -> value).
    void item(const QVector<QPair<QString, QVariant>> &valores)
    {
        Tabela &t = dm.cdsDadosEstoque;
        // The row is written through a Carga on the table, and each value goes to the column that
        // indiceCampo finds by name.
        Tabela::Carga carga(t);
        carga.novaLinha();
        // NR_REGISTRO is taken from the table's total count, so successive calls give increasing
        // numbers.
        carga.defineInteiro(t.indiceCampo(QStringLiteral("NR_REGISTRO")), t.quantidadeTotal() + 1);
        for (const auto &v : valores)
            carga.defineValor(t.indiceCampo(v.first), v.second);
    }
};

} // namespace quorvel::teste

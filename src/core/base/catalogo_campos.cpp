/*
 * Builds the fixed field catalogue once, on first use, from a literal list, answers lookups on it,
 * and turns it into ISO-8859-1 XML text in which characters beyond Latin-1 become character
 * references placed between CDATA sections. That text is used in three ways: as bytes, as a file
 * written through QSaveFile while an EscritaCompartilhada object is alive, and as a DOM that
 * LeCatalogoCampos reads back into entries. Each entry holds its title and its hint either as one
 * common text or as pairs per purpose code. The lookups and the XML writer apply the same rule:
 * the common text wins, and the per-code pairs are used only when it is empty.
 */
#include "base/catalogo_campos.h"
#include "util/gravacao_segura.h"
#include "util/mensagens_sistema.h"

#include <QSaveFile>

namespace quorvel {

namespace {

using Pares = QVector<QPair<QString, QString>>;

// Shared by the fields every purpose code uses; the slash at each end lets visivelEm match
// "/code/" for the first and last codes too.
const QString todos = QStringLiteral("/11/12/13/14/20/30/41/42/43/50/");
// One hint text reused by the three quantity fields.
const QString qtdeHint = QStringLiteral("Quantidade do produto - Formato com 4 casas decimais \"0,0000\"");

// An entry with a common title and hint; its per-code lists stay empty.
EntradaCatalogo entrada(const QString &campo, const QString &vis, const QString &titulo, const QString &hint)
{
    EntradaCatalogo e;
    e.campo = campo;
    e.visibilidade = vis;
    e.titulo = titulo;
    e.hint = hint;
    return e;
}

// The per-code form: when the common title or hint is empty, its pairs take over, e.g. VR_BC_ST
// has no common title, so tituloPara("13") gives "Vr.BC_ST-Unit". A field may mix forms, as
// ALQ_ICMS_ST does with a common title and per-code hints.
EntradaCatalogo entrada(const QString &campo, const QString &vis, const QString &titulo, const Pares &titulos,
                        const QString &hint, const Pares &hints)
{
    EntradaCatalogo e = entrada(campo, vis, titulo, hint);
    e.titulosPorCodigo = titulos;
    e.hintsPorCodigo = hints;
    return e;
}

QVector<EntradaCatalogo> constroiEntradas()
{
    // U+2013 is above 0xFF, so cdata writes it as the reference &#8211; rather than as a byte.
    const QString en = QString(QChar(0x2013)); // en dash
    return {
        entrada("NR_REGISTRO", todos, "Nr.Registro", "Número sequencial do registro"),
        entrada("CD_SPED", todos, "Código_SPED", "Código da escrituração digital - SPED"),
        entrada("CD_NCM", todos, "Código_NCM", "Código NCM"),
        entrada("CD_EAN13", todos, "Código_EAN-13", "Código EAN-13"),
        entrada("DS_PRODMERC", todos, "Descrição_Mercadoria", "Descrição do produto"),
        entrada("TP_UNIDADE", todos, "Tipo_Unidade",
                "Unidade de inventário do produto (Ex: unidade, caixa(especificar), cento, dúzia, peça, quilo, "
                "tonelada, milheiro, etc)"),
        entrada("QT_PRODMERC", "/11/12/13/14/20/30/", "Quantidade", qtdeHint),
        entrada("QT_PROD_ST_REST", "/50/", "Qtde.Prod.ST-Rest", qtdeHint),
        entrada("QT_PROD_FGP", "/41/42/43/", "Qtde.Prod_FGP", qtdeHint),
        entrada("QT_PROD_ST_COMP", "/50/", "Qtde Prod.ST Compl.", "Quantidade do produto"),
        entrada("TP_VALOR", "/11/14/", "Tipo", "Indicador do tipo para Valor Unitário: 1=PMPF 2=MVA"),
        entrada("VR_UNITARIO_PMPF", "/11/14/", "Vr.Unitário", "Valor unitário ou PMPF"),
        entrada("VR_UNITARIO", "/30/", "Vr.Unitário", "Valor unitário"),
        entrada("PC_REDUCAO_BC", "/11/14/", "Redução_BC%", "Percentual de redução da base de cálculo"),
        entrada("PC_MVA", "/11/14/", "Perc.MVA%", "Percentual da Margem de Valor Agregado " + en + " MVA (%)"),
        entrada("PC_AUMENTO_CARGA_TRIB", "/13/", "Aum.CargaTrib.%", "Percentual de aumento da carga tributária"),
        entrada("PC_PROP", "/30/", "Proporcional.%", "Percentual de Proporcionalidade"),
        entrada("ALQ_MEDIA_ICMS_OP", "/14/", "Alq.Méd-OP%", "Alíquota Média do ICMS Operações Próprias"),
        entrada("ALQ_MEDIA_PONDERADA", "/30/", "Alíq.Méd.Pond.%", "Alíquota Média Ponderada"),
        entrada("ALQ_FEM", "/12/", "Alíq.FEM%", "Alíquota FEM"),
        entrada("VR_BC_ST", "/11/13/14/", QString(),
                {{"11", "Vr.BC_ST"}, {"13", "Vr.BC_ST-Unit"}, {"14", "Vr.BC_ST"}}, QString(),
                {{"11", "Valor de Base de Cálculo da ST apurada"},
                 {"13", "Base de cálculo da ST unitária apurado"},
                 {"14", "Valor de Base de Cálculo da ST apurada"}}),
        entrada("VR_BC_ICMS_OP", "/14/", "Vr.BC-ICMS-OP", "Base de Cálculo ICMS Operações Próprias"),
        entrada("VR_BC_ICMS", "/30/", "Vr.BC_ICMS", "Valor de Base de Cálculo ICMS"),
        entrada("VR_BC_FEM", "/12/", "Vr.BC-FEM", "Valor de Base de Cálculo FEM apurado"),
        entrada("VR_ICMS_ST", "/11/13/14/", "Vr.ICMS-ST", "Valor do ICMS " + en + " ST apurado"),
        entrada("ALQ_ICMS_ST", "/11/14/", "Alíq.ICMS-ST%", {}, QString(),
                {{"11", "Alíquota interna"}, {"14", "Alíquota interna"}}),
        entrada("VR_ICMS_OP", "/14/", "Vr.ICMS-OP", "Valor do ICMS Operações Próprias"),
        entrada("VR_ICMS_TOTAL_RESTITUIR", "/20/", "Vr.Total_ICMS_Rest", "Valor do ICMS total a restituir"),
        entrada("VR_ICMS_INTEGRAL", "/30/", "Vr.ICMS_Integ.", "Valor do ICMS integral"),
        entrada("VR_ICMS_ESTORNAR", "/30/", "Vr.ICMS_Estornar", "Valor do ICMS a estornar"),
        entrada("VR_ICMS_ST_COMP", "/50/", "Vr.ICMS_ST-Compl", "Valor do ICMS"),
        entrada("VR_ICMS_ST_REST", "/50/", "Vr.ICMS.ST-Rest", "Valor do ICMS"),
        entrada("VR_ICMS_FGP_OPC", "/41/42/43/", "Vr.ICMS-FGP_Cred", "Valor do ICMS Op.Próp."),
        entrada("VR_ICMS_FGP_STR", "/41/42/43/", "Vr.ICMS-FGP-ST_Rest", "Valor do ICMS - ST"),
        entrada("VR_FEM", "/12/20/", "Vr.FEM", {}, QString(),
                {{"12", "Valor do FEM"}, {"20", "Valor do FEM total a restituir"}}),
        entrada("VR_FEM_FGP_REST", "/41/42/43/", "Vr.FEM-FGP_Rest", "Valor do FEM"),
        entrada("VR_FEM_ST_COMP", "/50/", "Vr.FEMST-Compl", "Valor do FEM"),
        entrada("VR_FEM_ST_REST", "/50/", "Vr.FEM-ST-Rest", "Valor FEM"),
    };
}

// The text in CDATA sections; characters outside ISO-8859-1 become
// character references between sections, and "]]>" is split.
QString cdata(const QString &texto)
{
    // r collects the finished output, and trecho collects the Latin-1 characters of the section
    // still open.
    QString r;
    QString trecho;
    // Emits a section only when trecho has text, so a reference at the start or end of a text adds
    // no empty CDATA section.
    auto fecha = [&]() {
        if (!trecho.isEmpty())
            r += QStringLiteral("<![CDATA[") + trecho + QStringLiteral("]]>");
        trecho.clear();
    };
    for (int i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c.unicode() > 0xFF) {
            fecha();
            uint codigo = c.unicode();
            // A surrogate pair becomes one reference for the whole code point; a lone surrogate is
            // written as the number of its own code unit.
            if (c.isHighSurrogate() && i + 1 < texto.size() && texto.at(i + 1).isLowSurrogate())
                codigo = QChar::surrogateToUcs4(c, texto.at(++i));
            r += QStringLiteral("&#%1;").arg(codigo);
        } else if (c == QLatin1Char('>') && trecho.endsWith(QLatin1String("]]"))) {
            fecha();
            r += QStringLiteral("&gt;");
        } else {
            trecho += c;
        }
    }
    fecha();
    // An empty text still yields an empty section, so every element keeps the same form.
    if (r.isEmpty())
        r = QStringLiteral("<![CDATA[]]>");
    return r;
}

QString elemento(const QString &nome, const QString &texto)
{
    return QStringLiteral("    <") + nome + QLatin1Char('>') + cdata(texto) + QStringLiteral("</") + nome
           + QLatin1Char('>');
}

} // namespace

// Matches the code wrapped in slashes, so "1" does not match inside "/11/"; an empty code is
// always false.
bool EntradaCatalogo::visivelEm(const QString &codigo) const
{
    return !codigo.isEmpty()
           && visibilidade.contains(QLatin1Char('/') + codigo + QLatin1Char('/'), Qt::CaseInsensitive);
}

// Does not check visibility: a common title is returned for any code, and a code without a pair
// gives an empty string.
QString EntradaCatalogo::tituloPara(const QString &codigo) const
{
    if (!titulo.isEmpty())
        return titulo;
    for (const auto &p : titulosPorCodigo)
        if (p.first == codigo)
            return p.second;
    return QString();
}

QString EntradaCatalogo::hintPara(const QString &codigo) const
{
    if (!hint.isEmpty())
        return hint;
    for (const auto &p : hintsPorCodigo)
        if (p.first == codigo)
            return p.second;
    return QString();
}

// SkipEmptyParts drops the empty pieces outside the end slashes: "/11/13/14/" gives 11, 13, 14.
QStringList EntradaCatalogo::codigos() const
{
    return visibilidade.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

const QVector<EntradaCatalogo> &EntradasCatalogoCampos()
{
    // Built once, on the first call; the static vector lives until the program ends, so the
    // references and pointers handed out by these functions stay valid.
    static const QVector<EntradaCatalogo> entradas = constroiEntradas();
    return entradas;
}

// Linear search over the entries; the first case-insensitive match wins.
const EntradaCatalogo *EntradaCatalogoCampo(const QString &campo)
{
    for (const EntradaCatalogo &e : EntradasCatalogoCampos())
        if (e.campo.compare(campo, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

QStringList CamposVisiveisNoCatalogo(const QString &codigo)
{
    QStringList r;
    for (const EntradaCatalogo &e : EntradasCatalogoCampos())
        if (e.visivelEm(codigo))
            r << e.campo;
    return r;
}

// The choice between one common element and per-code elements mirrors tituloPara and hintPara, so
// per-code pairs of an entry that also has common text are not written. Lines are joined by CR LF,
// and a final CR LF ends the text.
QString TextoCatalogoCampos()
{
    QStringList linhas;
    linhas << QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>") << QStringLiteral("<dados>")
           << QStringLiteral("  <registros>");
    for (const EntradaCatalogo &e : EntradasCatalogoCampos()) {
        linhas << QStringLiteral("  <registro>");
        linhas << elemento(QStringLiteral("nm_campo"), e.campo);
        linhas << elemento(QStringLiteral("ds_visibilidade"), e.visibilidade);
        if (!e.titulo.isEmpty())
            linhas << elemento(QStringLiteral("ds_titulo"), e.titulo);
        else
            for (const auto &p : e.titulosPorCodigo)
                linhas << elemento(QStringLiteral("ds_titulo_") + p.first, p.second);
        if (!e.hint.isEmpty())
            linhas << elemento(QStringLiteral("ds_hint"), e.hint);
        else
            for (const auto &p : e.hintsPorCodigo)
                linhas << elemento(QStringLiteral("ds_hint_") + p.first, p.second);
        linhas << QStringLiteral("  </registro>");
    }
    linhas << QStringLiteral("</registros>") << QStringLiteral("</dados>");
    return linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

QByteArray BytesCatalogoCampos()
{
    // Every character above U+00FF was turned into a reference, so the
    // Latin-1 conversion is lossless.
    return TextoCatalogoCampos().toLatin1();
}

ResultadoOperacao GravaCatalogoCampos(const QString &caminho)
{
    // This object lives for the whole function, so it spans the open, the write and the commit.
    const EscritaCompartilhada umEscritorPorVez;
    QSaveFile arquivo(caminho);
    const QByteArray bytes = BytesCatalogoCampos();
    // A short write counts as failure too; until commit succeeds, the file at caminho is left
    // untouched.
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(bytes) != bytes.size() || !arquivo.commit()) {
        // The error text is read before cancelWriting, so it reports the error of the step that
        // failed.
        const QString erro =
            QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(caminho, DescricaoErroArquivo(arquivo));
        arquivo.cancelWriting();
        return ResultadoOperacao::falha(erro);
    }
    return ResultadoOperacao::sucesso();
}

ResultadoDocumentoCatalogo DocumentoCatalogoCampos()
{
    ResultadoDocumentoCatalogo r;
    QString msg;
    int linha = 0, coluna = 0;
    if (!r.documento.setContent(BytesCatalogoCampos(), &msg, &linha, &coluna)) {
        // Reset so that, on failure, the caller sees a null document and the parser's message with
        // its line and column.
        r.documento = QDomDocument();
        r.erro = QStringLiteral("%1 (linha %2, coluna %3)").arg(msg).arg(linha).arg(coluna);
    }
    return r;
}

// A document without dados/registros gives an empty vector, because the null elements yield no
// children.
QVector<EntradaCatalogo> LeCatalogoCampos(const QDomDocument &documento)
{
    QVector<EntradaCatalogo> r;
    const QDomElement registros =
        documento.documentElement().firstChildElement(QStringLiteral("registros"));
    for (QDomElement reg = registros.firstChildElement(QStringLiteral("registro")); !reg.isNull();
         reg = reg.nextSiblingElement(QStringLiteral("registro"))) {
        EntradaCatalogo e;
        // Unknown elements are ignored, a repeated element overwrites the earlier one, and a
        // registro missing an element leaves that member empty.
        for (QDomElement el = reg.firstChildElement(); !el.isNull(); el = el.nextSiblingElement()) {
            const QString nome = el.tagName();
            const QString texto = el.text();
            if (nome == QLatin1String("nm_campo"))
                e.campo = texto;
            else if (nome == QLatin1String("ds_visibilidade"))
                e.visibilidade = texto;
            else if (nome == QLatin1String("ds_titulo"))
                e.titulo = texto;
            else if (nome.startsWith(QLatin1String("ds_titulo_")))
                e.titulosPorCodigo.append({nome.mid(10), texto});
            else if (nome == QLatin1String("ds_hint"))
                e.hint = texto;
            else if (nome.startsWith(QLatin1String("ds_hint_")))
                e.hintsPorCodigo.append({nome.mid(8), texto});
        }
        r.append(e);
    }
    return r;
}

} // namespace quorvel

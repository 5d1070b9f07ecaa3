/*
 * Maps a parsed XML document to a TCatalogoXml record. It reads texts at fixed paths under
 * "dados/empresa", "dados/parametrosEstoque", "dados/totalgeral" and "cabecalho", cuts each text
 * to its field width, derives one-character codes from the descriptions, converts totals to
 * numbers and counts data records. Totals are reached through the member-pointer table Totais,
 * kept in the same order as nomesTotais, so total(i) and nomesTotais().at(i) name the same field.
 * The path overload reads the file first and then applies the same mapping.
 */
#include "media/catalogo_xml.h"

#include "util/decimal.h"

namespace quorvel {

// Compared for exact equality with the lower-cased, untruncated network domain.
const QString EstacaoDeTesteArquivos = QStringLiteral("estacao-teste-tavro");

namespace {

QString corta(const QString &t, int n)
{
    // A shorter text is returned whole, without padding.
    return t.left(n);
}

QString primeiro(const QString &t)
{
    // Empty text stays empty, which is why callers test isEmpty before using contains.
    return t.left(1);
}

using Total = double TCatalogoXml::*;
// Must keep the order of nomesTotais, with 17 entries in both. RetornaCatalogoXml stores the value
// read under nomes.at(i) through Totais[i].
const Total Totais[] = {
    &TCatalogoXml::QT_PRODMERC,     &TCatalogoXml::VR_ICMS_ST,      &TCatalogoXml::VR_FEM,
    &TCatalogoXml::VR_ICMS_TOTAL_RESTITUIR, &TCatalogoXml::VR_ICMS_INTEGRAL, &TCatalogoXml::VR_ICMS_ESTORNAR,
    &TCatalogoXml::VR_ICMS_OP,      &TCatalogoXml::QT_PROD_ST_COMP, &TCatalogoXml::VR_ICMS_ST_COMP,
    &TCatalogoXml::QT_PROD_ST_REST, &TCatalogoXml::VR_ICMS_ST_REST, &TCatalogoXml::VR_FEM_ST_COMP,
    &TCatalogoXml::VR_FEM_ST_REST,  &TCatalogoXml::QT_PROD_FGP,     &TCatalogoXml::VR_ICMS_FGP_OPC,
    &TCatalogoXml::VR_ICMS_FGP_STR, &TCatalogoXml::VR_FEM_FGP_REST,
};

} // namespace

const QStringList &TCatalogoXml::nomesTotais()
{
    // Built once on first use and shared by every call.
    static const QStringList nomes{
        QStringLiteral("QT_PRODMERC"),     QStringLiteral("VR_ICMS_ST"),      QStringLiteral("VR_FEM"),
        QStringLiteral("VR_ICMS_TOTAL_RESTITUIR"), QStringLiteral("VR_ICMS_INTEGRAL"),
        QStringLiteral("VR_ICMS_ESTORNAR"), QStringLiteral("VR_ICMS_OP"),     QStringLiteral("QT_PROD_ST_COMP"),
        QStringLiteral("VR_ICMS_ST_COMP"), QStringLiteral("QT_PROD_ST_REST"), QStringLiteral("VR_ICMS_ST_REST"),
        QStringLiteral("VR_FEM_ST_COMP"),  QStringLiteral("VR_FEM_ST_REST"),  QStringLiteral("QT_PROD_FGP"),
        QStringLiteral("VR_ICMS_FGP_OPC"), QStringLiteral("VR_ICMS_FGP_STR"), QStringLiteral("VR_FEM_FGP_REST"),
    };
    return nomes;
}

double TCatalogoXml::total(int indice) const
{
    // There is no range check, so indice must lie in 0 to 16.
    return this->*Totais[indice];
}

TCatalogoXml RetornaCatalogoXml(const DocumentoXmlLido &d)
{
    const QString E = QStringLiteral("dados/empresa/");
    const QString R = QStringLiteral("dados/empresa/responsavel/");
    const QString S = QStringLiteral("dados/parametrosEstoque/");
    const QString B = QStringLiteral("dados/parametrosEstoque/baseLegal/");
    const QString C = QStringLiteral("cabecalho/");
    TCatalogoXml c;

    // The company.
    c.DS_DOMINIO_REDE = corta(d.texto(R + QStringLiteral("dominioRede")), 30);
    // A test file is one whose environment text contains the phrase, or whose domain equals
    // EstacaoDeTesteArquivos in lower case.
    c.FL_ARQTESTE = d.texto(E + QStringLiteral("ambiente")).contains(QLatin1String("SEM VALOR LEGAL"))
                    || d.texto(R + QStringLiteral("dominioRede")).toLower() == EstacaoDeTesteArquivos;
    c.CD_IE = corta(d.texto(E + QStringLiteral("IE")), 13);
    c.CD_CNPJ = corta(d.texto(E + QStringLiteral("CNPJ")), 14);
    c.NM_EMPRESA = corta(d.texto(E + QStringLiteral("NomeEmpresarial")), 60);
    c.DS_REGIME = d.texto(E + QStringLiteral("regimeApuracao"));
    c.DS_DISPOSITIVO = corta(d.texto(E + QStringLiteral("dispositivoLegal")), 30);
    c.DS_VERSAO_DADOS = corta(d.texto(E + QStringLiteral("versaoDados")), 10);
    c.TP_INFORMANTE = corta(d.texto(R + QStringLiteral("responsavelTipo")), 30);
    c.NM_INFORMANTE = corta(d.texto(R + QStringLiteral("responsavelNome")), 60);
    c.CD_DOCUMENTO = corta(d.texto(R + QStringLiteral("responsavelDocumento")), 14);
    c.DS_EMAIL = corta(d.texto(R + QStringLiteral("responsavelEmail")), 50);
    c.DS_TELEFONE = corta(d.texto(R + QStringLiteral("responsavelTelefone")), 15);
    c.DS_COMPUTADOR = corta(d.texto(R + QStringLiteral("computador")), 40);
    c.DS_USUARIO = corta(d.texto(R + QStringLiteral("usuario")), 50);
    c.DT_DATAHORA = corta(d.texto(R + QStringLiteral("dataHora")), 20);

    // Regime, purpose, modality and reason with their codes.
    c.FL_REGIME = primeiro(c.DS_REGIME);
    c.DS_FINALIDADE = corta(d.texto(E + QStringLiteral("finalidade")), 35);
    c.FL_FINALIDADE = primeiro(c.DS_FINALIDADE);
    c.DS_MODALIDADE = corta(d.texto(E + QStringLiteral("modalidade")), 35);
    c.FL_MODALIDADE = primeiro(c.DS_MODALIDADE);
    c.DS_SUBMODALIDADE = corta(d.texto(E + QStringLiteral("motivoModalidade")), 35);
    c.FL_SUBMODALIDADE = primeiro(c.DS_SUBMODALIDADE);
    // A reason whose first character is "N" gets the code "0".
    if (c.FL_SUBMODALIDADE == QLatin1String("N"))
        c.FL_SUBMODALIDADE = QStringLiteral("0");

    // The header.
    c.DS_DATABASE = corta(d.texto(C + QStringLiteral("periodo_referencia/data_inicial")), 10);
    c.DS_VERSAO_GERADOR = corta(d.texto(C + QStringLiteral("versao_programa_gerador")), 10);
    c.DT_PROTOCOLO = corta(d.texto(C + QStringLiteral("protocolo/data")), 10);
    c.HR_PROTOCOLO = corta(d.texto(C + QStringLiteral("protocolo/hora")), 10);
    c.NR_PROTOCOLO = corta(d.texto(C + QStringLiteral("protocolo/numero")), 20);
    c.CD_SHA1 = d.texto(C + QStringLiteral("verificador_integridade"));

    // The parameters.
    c.NM_ARQUIVO = corta(d.texto(S + QStringLiteral("nomeArquivo")), 60);
    c.DT_GERACAO_XML = corta(d.texto(S + QStringLiteral("dataGeracaoXml")), 20);
    // Overwrites the value read from empresa, so the baseLegal text is kept even when it is empty.
    c.DS_DISPOSITIVO = corta(d.texto(B + QStringLiteral("dispositivoLegal")), 30);
    c.NR_DISPOSITIVO = corta(d.texto(B + QStringLiteral("dispositivoNumero")), 6);
    c.NR_DISPOSITIVO_ANO = corta(d.texto(B + QStringLiteral("dispositivoAno")), 4);
    c.NR_NF_PGTO = corta(d.texto(S + QStringLiteral("nfePagamento")), 44);
    c.NR_NF_REST = corta(d.texto(S + QStringLiteral("nfeRestituicao")), 44);
    c.NR_NF_OP = corta(d.texto(S + QStringLiteral("nfeOperacaoPropria")), 44);

    // The second path is read only when the first gives empty text.
    const auto comAlternativa = [&d](const QString &a, const QString &b) {
        const QString t = d.texto(a);
        return t.isEmpty() ? d.texto(b) : t;
    };
    // The isEmpty test is needed because contains of an empty string is true. Purposes 1 to 3 read
    // dataBase, 4 and 5 read the two month fields, and the others keep the header period.
    if (!c.FL_FINALIDADE.isEmpty() && QStringLiteral("123").contains(c.FL_FINALIDADE)) {
        c.DS_DATABASE = corta(comAlternativa(B + QStringLiteral("dataBase"), S + QStringLiteral("dataBase")), 10);
    } else if (!c.FL_FINALIDADE.isEmpty() && QStringLiteral("4,5").contains(c.FL_FINALIDADE)) {
        c.DS_MES_APURACAO =
            corta(comAlternativa(B + QStringLiteral("mesApuracao"), S + QStringLiteral("mesApuracao")), 6);
        c.DS_MES_RELV =
            corta(comAlternativa(B + QStringLiteral("mesLancamentoRelv"), S + QStringLiteral("mesLancamentoRelv")), 6);
    }

    // Totals: the upper-case child followed by the lower-case one (one of
    // them is normally absent); VR_ICMS_OP has only the lower-case form.
    const QString T = QStringLiteral("dados/totalgeral/");
    const QStringList &nomes = TCatalogoXml::nomesTotais();
    for (int i = 0; i < nomes.size(); ++i) {
        const QString &nome = nomes.at(i);
        QString texto;
        // QT_PRODMERC, for example, reads "dados/totalgeral/QT_PRODMERC" and then
        // "dados/totalgeral/qt_prodmerc".
        if (nome != QLatin1String("VR_ICMS_OP"))
            texto = d.texto(T + nome.toUpper());
        texto += d.texto(T + nome.toLower());
        c.*Totais[i] = RetornaConverteValorValido(texto);
    }

    // `empresa`, `parametrosEstoque` and `totalgeral` are not records. A
    // document without `dados` counts no record rather than a negative number.
    c.QT_Registros = qMax(0, d.filhosDeDados() - 3);

    c.DS_INSTRUCAO = d.texto(E + QStringLiteral("transmissoes/instrucao"));
    c.DS_MOTIVACAO = d.texto(E + QStringLiteral("transmissoes/motivacao"));
    // Set by the mere presence of the element, whatever it contains.
    c.ehAnulacao = d.existe(QStringLiteral("dados/finalidadeEnvio"));
    return c;
}

TCatalogoXml RetornaCatalogoXml(const QString &caminhoDocumento)
{
    return RetornaCatalogoXml(LeDocumentoXml(caminhoDocumento));
}

} // namespace quorvel

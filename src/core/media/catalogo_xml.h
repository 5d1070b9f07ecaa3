#pragma once

// The catalogue record: the summary of one declaration or cancellation
// document that the media list, the viewer and the protocol report use, and
// its reader.

#include "media/documento_xml.h"

#include <QString>
#include <QStringList>

namespace quorvel {

// The workstation name whose documents count as test documents (compared
// with the lower-cased `dominioRede` of the responsible person).
extern const QString EstacaoDeTesteArquivos; // "estacao-teste-tavro"

// Texts are cut to the widths noted ("text n"); unbounded texts are kept
// whole. Texts stand as the document gives them.
struct TCatalogoXml
{
    bool FL_ARQTESTE = false;
    QString CD_IE;             // 13
    QString CD_CNPJ;           // 14
    QString NM_EMPRESA;        // 60
    QString DS_AMBIENTE;       // 50, not filled by the reader
    QString NM_ARQUIVO;        // 60
    QString DT_GERACAO_XML;    // 20
    QString FL_REGIME;         // 1
    QString DS_REGIME;         // unbounded
    QString FL_FINALIDADE;     // 1
    QString DS_FINALIDADE;     // 35
    QString FL_MODALIDADE;     // 1
    QString DS_MODALIDADE;     // 35
    QString FL_SUBMODALIDADE;  // 1 ("N" read as "0")
    QString DS_SUBMODALIDADE;  // 35
    QString TP_INFORMANTE;     // 30
    QString NM_INFORMANTE;     // 60
    QString CD_DOCUMENTO;      // 14
    QString DS_EMAIL;          // 50
    QString DS_TELEFONE;       // 15
    QString DS_DATABASE;       // 10
    QString DS_DISPOSITIVO;    // 30
    QString NR_DISPOSITIVO;    // 6
    QString NR_DISPOSITIVO_ANO;// 4
    QString DS_MES_APURACAO;   // 6
    QString DS_MES_RELV;       // 6
    int QT_Registros = 0;
    double QT_PRODMERC = 0;
    double VR_ICMS_ST = 0;
    double VR_FEM = 0;
    double VR_ICMS_TOTAL_RESTITUIR = 0;
    double VR_ICMS_INTEGRAL = 0;
    double VR_ICMS_ESTORNAR = 0;
    double VR_ICMS_OP = 0;
    double QT_PROD_ST_COMP = 0;
    double VR_ICMS_ST_COMP = 0;
    double QT_PROD_ST_REST = 0;
    double VR_ICMS_ST_REST = 0;
    double VR_FEM_ST_COMP = 0;
    double VR_FEM_ST_REST = 0;
    double QT_PROD_FGP = 0;
    double VR_ICMS_FGP_OPC = 0;
    double VR_ICMS_FGP_STR = 0;
    double VR_FEM_FGP_REST = 0;
    QString DT_PROTOCOLO;      // 10
    QString HR_PROTOCOLO;      // 10
    QString NR_PROTOCOLO;      // 20
    QString DS_VERSAO_GERADOR; // 10
    QString DS_VERSAO_DADOS;   // 10
    QString DS_DOMINIO_REDE;   // 30
    QString DS_COMPUTADOR;     // 40
    QString DS_USUARIO;        // 50
    QString DT_DATAHORA;       // 20
    QString DS_INSTRUCAO;      // unbounded
    QString DS_MOTIVACAO;      // unbounded
    QString NR_NF_PGTO;        // 44
    QString NR_NF_REST;        // 44
    QString NR_NF_OP;          // 44

    // Not a field of the record: the integrity digest of the header
    // (`cabecalho`/`verificador_integridade`) and whether the document is a
    // cancellation request (`dados`/`finalidadeEnvio` present).
    QString CD_SHA1;
    bool ehAnulacao = false;

    // The 17 totals in field order, and their names.
    static const QStringList &nomesTotais();
    double total(int indice) const;
};

// Reads the catalogue record of a document already read.
TCatalogoXml RetornaCatalogoXml(const DocumentoXmlLido &documento);
// Reads the document file first (throws ErroDocumentoXml, ErroMidia).
TCatalogoXml RetornaCatalogoXml(const QString &caminhoDocumento);

} // namespace quorvel

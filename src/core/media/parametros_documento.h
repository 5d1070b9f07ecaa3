#pragma once

// What the company register takes from the media side: the company
// catalogue record of the selected company, and the registration parameters
// recovered from the company's own declaration document at selection.

#include "base/interacao.h"
#include "base/tabela.h"

#include <QString>
#include <QStringList>

namespace quorvel {

struct EscolhasCadastro;

// The company catalogue record (`CatalogoEmp`). Texts cut to the widths noted.
struct TCatalogoEmp
{
    bool FL_LOCALIZADA = false;
    bool FL_ARQTESTE = false;
    QString CD_IE;             // 13
    QString CD_CNPJ;           // 14
    QString NM_EMPRESA;        // 60
    QString DS_AMBIENTE;       // 50
    QString NM_ARQUIVO;        // 60
    QString DT_GERACAO_XML;    // 20
    QString FL_ORIGEMDADOS;    // 1 ("0" when empty)
    QString FL_IE_UNICA;       // 1
    QString FL_REGIME;         // 1 (first character of DS_REGIME)
    QString DS_REGIME;         // unbounded
    QString FL_FINALIDADE;     // 1
    QString DS_FINALIDADE;     // 35 ("0 - Não definida" when empty)
    QString FL_MODALIDADE;     // 1
    QString DS_MODALIDADE;     // 35 ("0 - Não definida" when empty)
    QString FL_SUBMODALIDADE;  // 1 ("N" or "n" read as "0")
    QString DS_SUBMODALIDADE;  // 70 ("0 - Não definida" when empty)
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
    QString FL_APURAR_FEM;     // 1
    QString NR_NF_PGTO;        // 44
    QString NR_NF_REST;        // 44
    QString NR_NF_OP;          // 44
};

// `RetornaCatalogoEmp`: from the company table's current row (fields the
// table lacks stay empty). An empty table gives FL_LOCALIZADA false.
TCatalogoEmp RetornaCatalogoEmp(const Tabela &cdsEmpresas);


enum class ResultadoRecuperacao {
    Recuperado,        // read from the document
    SemDocumento,      // the document does not exist: choices completed from the record
    ErroDocumento,     // the document does not parse (message shown)
    Erro,              // any other failure (message shown)
};

// `RecuperaParametrosDoArquivoXml`, called at every company selection with
// the path of the company's declaration document: puts the company table's
// current row in edit (it is not posted here) and fills it from the
// document (fields that are blank; purpose, modality and reason always),
// selecting the responsible type, the data origin and the regime on the
// registration screen `tela`; then completes the screen's choices. The
// caller shows the company registration sub-tab afterwards unless the result
// is ErroDocumento.
ResultadoRecuperacao RecuperaParametrosDoArquivoXml(const QString &caminho, Tabela &cdsEmpresas,
                                                    EscolhasCadastro &tela, Interacao &interacao);

} // namespace quorvel

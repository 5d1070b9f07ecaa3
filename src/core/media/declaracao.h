#pragma once

// The declaration document: the `dados` content built from the selected
// company and its stock items, and the header writer that completes, seals
// and packs a document (also used for cancellation documents).
//
// Layout (element order is fixed):
//   <?xml version="1.0" encoding="ISO-8859-1"?>
//   arquivo
//     cabecalho: tipo_identificador "IE", identificador, tipo_arquivo "22",
//       versao_programa_gerador "1.0.0.3", periodo_referencia (data_inicial,
//       data_final), substituicao (indicativo_substituicao "S",
//       protocolo_substituicao "S"), protocolo (data, hora, numero: empty),
//       complemento (empty), verificador_integridade (SHA-1, added last)
//     dados: empresa, parametrosEstoque, then every registro and totalgeral,
//       or apuracao "SEM MOVIMENTO"
//
// The document is written as ISO-8859-1 bytes by a streaming writer (see
// escrita_xml.h for how markup characters and characters outside ISO-8859-1
// are kept). Numbers use "0.00##" with comma decimals, dates "dd/mm/yyyy",
// date-times "dd/mm/yyyy hh:mm:ss".

#include "base/parametros.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace quorvel {

class Interacao;
class ResumoSha1;
class Tabela;

// Everything the document and the generation command take from the selected
// company, its decoded parameters and the program state. Texts as stored.
//
// Filling it from the selected company (`Empresa`, TEmpresa) and its paths
// (`ParametrosEstoque`, TParametrosEstoque):
//   every field named like a TEmpresa field   <- Empresa.<same name>
//   iFatorBase            <- the base factor computed at company selection
//   parametros            <- RetornaParametrosGrafiaCodigo(DocFinaModa,
//                            file name of ParametrosEstoque.ArquivoEstoque_Xml)
//                            (or PreencheParametrosDoArquivo below)
//   motivoModalidade      <- text of the chosen reason of the registration
//                            screen (EscolhasCadastro::motivo.textoEscolhido());
//                            empty is written as "0 - Não aplicável"
//   elementoAmbiente      <- Identidade::elementoAmbiente()
//   empresaSelecionada    <- the selected-company line (stEmpresaSelecionada)
//   ArquivoEstoque_Xml    <- ParametrosEstoque.ArquivoEstoque_Xml
//   DirZIB, DirCorrente   <- Pastas::DirZIB(), Pastas::DirCorrente()
//   RegimeFinaModaValidas <- DocumentoParametros::RegimeFinaModaValidas
struct DadosDeclaracao
{
    // Selected company.
    QString FL_ORIGEMDADOS;     // "1" typed, "2" spreadsheet, "3" text file
    QString CD_IE;
    QString CD_CNPJ;
    QString NM_EMPRESA;
    QString TP_INFORMANTE;      // the responsible-type text shown on the registration page
    QString NM_INFORMANTE;
    QString CD_DOCUMENTO;
    QString DS_EMAIL;
    QString DS_TELEFONE;
    QString FL_REGIME;
    QString DS_REGIME;
    QString FL_FINALIDADE;
    QString DS_FINALIDADE;
    QString FL_MODALIDADE;
    QString DS_MODALIDADE;
    QString FL_SUBMODALIDADE;
    QString DS_DATABASE;        // "dd/mm/yyyy"
    QString NR_DISPOSITIVO;
    QString NR_DISPOSITIVO_ANO;
    QString FL_APURAR_FEM;      // "Sim" / "Não"
    QString DS_MES_APURACAO;    // "mmyyyy"
    QString DS_MES_RELV;        // "mmyyyy"
    QString NR_NF_REST;
    QString NR_NF_PGTO;
    QString NR_NF_OP;
    int iFatorBase = 1;

    // Decoded parameters of the document's file name.
    TParametrosCadastro parametros;
    QString motivoModalidade;
    // The whole `ambiente` element; empty: the external one.
    QString elementoAmbiente;
    QString empresaSelecionada;

    QString ArquivoEstoque_Xml;
    QString DirZIB;
    QString DirCorrente;
    QString RegimeFinaModaValidas;

    // The moment of the generation (time stamps, period fallback, report
    // heading). Invalid: the current local time.
    QDateTime agora;

    QDateTime momento() const;
};

// Fills `dados.parametros` from the file name of `dados.ArquivoEstoque_Xml`.
void PreencheParametrosDoArquivo(DadosDeclaracao &dados, DocumentoParametros &documento);

// "dd/mm/yyyy hh:mm:ss", or only the date when the time is exactly midnight
// (the form of the dataHora and dataGeracaoXml stamps).
QString FormataDataHoraDocumento(const QDateTime &momento);

// The reference period of the header (data_inicial, data_final). Purposes 4
// and 5 (FL_FINALIDADE "4" or "5"): the month of DS_MES_APURACAO ("mmyyyy"),
// from its first to its last day; other purposes: DS_DATABASE twice. When the
// date does not read, the first and last day of the month of `hoje`.
QPair<QString, QString> RetornaPeriodoReferencia(const DadosDeclaracao &dados, const QDate &hoje);

// Appends the `empresa` and `parametrosEstoque` lines (CR LF after each, the
// fixed leading blanks of the layout) to `linhas`, as ISO-8859-1 bytes.
// `quantidadeRegistros` is the number of stock rows (0 without movement).
void AdicionaParametrosGeraisXML(QByteArray &linhas, const DadosDeclaracao &dados, int quantidadeRegistros);

// What the item pass needs besides the table.
struct ContextoItensXML
{
    // Mode 2 check of the current row of the table (1-based position);
    // appends error lines. Empty: items are not checked. The check may edit
    // the row; the pass posts it (or cancels when the post is refused). It
    // must not change other rows nor the table's fields: on a long run the
    // rows already checked are being written meanwhile by another thread.
    std::function<void(Tabela &estoque, int posicao, QStringList &erros)> validaItem;
    // The totals table (cdsTotais): emptied and given the one totals row.
    // Null: the totals are only written into the document.
    Tabela *totais = nullptr;
    // Cleared before the pass (active table rules off while the program
    // itself walks the table).
    bool *ConsiderarProcedimento = nullptr;
};

// The SHA-1 of a document taken up to the end of its items while they were
// written: of `inicio` (the header lines without the digest,
// "</cabecalho><dados>" and the lines of `dados` before the items, all as the
// whitespace rewrite leaves them), then of `bytesItens` bytes of items.
struct ResumoParcialDocumento
{
    std::shared_ptr<ResumoSha1> resumo;
    QByteArray inicio;
    qsizetype bytesItens = 0;
};

struct ResultadoDadosXML
{
    QByteArray dados;        // the `dados` content, ISO-8859-1, CR LF lines
    QStringList slErros;     // the error report (two heading lines + errors)
    bool cancelado = false;  // the user asked to stop; nothing to write
    int itensAlterados = 0;  // items whose values the item check changed (posted)
    // The bytes of `dados` holding the items, written with no whitespace
    // between their elements (empty when there are none).
    qsizetype inicioItens = 0;
    qsizetype fimItens = 0;
    // Taken by the thread that wrote a long run of items (else empty).
    ResumoParcialDocumento resumoParcial;
    bool temErros() const { return slErros.size() > 2; }
};

// The heading of the error report: the selected-company line +
// " - Validação processada em: " + moment + " - Versão: " + VersaoAtual(),
// then 220 "-".
QStringList CabecalhoRelatorioErros(const DadosDeclaracao &dados);

// Builds the `dados` content (RetornaDadosXML_DataSet): the company and
// parameter lines, then "<apuracao>SEM MOVIMENTO</apuracao>" without
// movement, or one `registro` per stock row in the table's order by
// NR_REGISTRO and `totalgeral`. Every row is checked; once a row has errors
// no further `registro` is written (the report says why). Status texts and
// the progress bar go through `interacao`, which is also polled for a request
// to stop. The table's cursor ends on the first row.
ResultadoDadosXML RetornaDadosXML_DataSet(Tabela &estoque, const DadosDeclaracao &dados, bool semMovimento,
                                          const ContextoItensXML &contexto, Interacao &interacao);

// The header lines (prolog, "<arquivo>", `cabecalho` without the digest)
// as first written, ISO-8859-1, CR LF.
QByteArray LinhasCabecalhoXML(const DadosDeclaracao &dados);

// The protocol of a document that was already transmitted. Read from the
// document at `caminhoXml`; when that file does not exist, from the media file
// `caminhoZib` (the durable form). Unreadable files give an empty protocol.
struct ProtocoloTransmissao
{
    QString data;
    QString hora;
    QString numero;
};
ProtocoloTransmissao LeProtocoloTransmissao(const QString &caminhoXml, const QString &caminhoZib);

// The media file of a document: DirZIB + its file name with ".xml" replaced
// by ".zib".
QString CaminhoMidiaDoDocumento(const QString &caminhoXml, const QString &dirZib);

// The message refusing a document of `tamanho` bytes, larger than the
// documents the program reads back (LimiteDescompressaoPadrao).
QString MensagemDocumentoGrandeDemais(qint64 tamanho);

// Writes a complete document to `fileName` (GravaCabecalhoArquivoXML):
// prolog, `cabecalho`, "<dados>" + dataText + "</dados>", "</arquivo>".
//  - A document larger than LimiteDescompressaoPadrao is refused (ErroMidia
//    with MensagemDocumentoGrandeDemais) before any question or file.
//  - When the existing document (or its media file) holds a protocol number,
//    asks "Deseja prosseguir como substituição?"; No returns false and
//    nothing is touched.
//  - The DOM rewrite is done on the bytes in memory (RemoveEspacosEntreElementos);
//    the SHA-1 of exactly those bytes is the digest; `verificador_integridade`
//    is inserted as the last child of `cabecalho`; the result is compressed
//    (level 9 zlib) for the media file.
//  - Both files are written atomically and replaced together only after both
//    were written completely: a failure leaves the previous document and
//    media file as they were, and throws ErroMidia with the reason.
//  - With `showMessage`: status "Concluído!" and the "Arquivo XML gerado como"
//    message.
// `dataText` is ISO-8859-1 markup (pass it with std::move: it is edited in
// place). [inicioLimpo, fimLimpo) of `dataText` may name the run of items
// already free of whitespace between elements (ResultadoDadosXML::inicioItens
// and fimItens), which the rewrite then leaves unscanned. `parcial`, when
// given (ResultadoDadosXML::resumoParcial), is continued for the digest when
// it began with exactly this document's bytes and covered that whole run (it
// is used up). Returns true when written.
bool GravaCabecalhoArquivoXML(const QString &fileName, QByteArray dataText, bool showMessage,
                              const DadosDeclaracao &dados, Interacao &interacao, qsizetype inicioLimpo = 0,
                              qsizetype fimLimpo = 0, ResumoParcialDocumento *parcial = nullptr);

// The element written into `cabecalho` with the digest.
QByteArray ElementoVerificadorIntegridade(const QString &digesto);

} // namespace quorvel

#pragma once

// The declaration parameters: regime, data origin, purpose ("finalidade"),
// modality and reason ("motivo"). Their lists, texts and codes live in one XML
// document built in memory from fixed lines (`DocFinaModa`); the registration
// screen shows them as option groups, and the codes built from the choices
// name the files of a declaration and are decoded back from those names.
//
// Codes:
//   purpose code (FinaModa)      purpose digit + modality digit ("0" when none): "11", "20", "43"
//   regime purpose code          regime digit + purpose code: "111", "250"
//   parameter code               regime, purpose, modality, reason: "1200", "2423"
// A file name carries the parameter code from its 17th character: three
// characters for purposes 1 to 3, four for purposes 4 and 5.

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace quorvel {

class Interacao;

// ---------------------------------------------------------------------------
// The parameters document and the lists derived from it.

class DocumentoParametros
{
public:
    // Builds the document from its fixed lines and derives the valid-code lists
    // and the digit ranges.
    DocumentoParametros();

    // The fixed lines the document is built from, in order (the XML declaration
    // first, then one element per line).
    static QStringList linhasFonte();

    // The element at `caminho` below the root element, e.g.
    // {"finalidade_4", "motivos", "motivo_2"}. Every missing element on the way
    // is created empty, so a lookup of an absent element yields an empty
    // element. A name that is not a valid XML name makes the lookup fail: the
    // result is a null element and *ok (when given) is false.
    QDomElement elemento(const QStringList &caminho, bool *ok = nullptr);

    // Text of the element at `caminho` (empty when it was absent).
    QString texto(const QStringList &caminho, bool *ok = nullptr);

    // Texts of the items of the list at `caminho` (its child elements, in
    // document order). Items without text (elements created by lookups of
    // unknown codes) are not list items and are left out.
    QStringList itens(const QStringList &caminho, bool *ok = nullptr);

    // Whether `codigo` is one of the codes of FinaModaValidas /
    // RegimeFinaModaValidas. The whole code must match one entry of the list.
    bool finaModaValida(const QString &codigo) const;
    bool regimeFinaModaValida(const QString &codigo) const;
    static bool codigoNaLista(const QString &lista, const QString &codigo);

    // The document itself (held in memory, never saved).
    QDomDocument DocFinaModa;

    // Valid codes, each followed by "|":
    //   FinaModaValidas       "10|20|11|12|13|14|20|30|41|42|43|50|"
    //   RegimeFinaModaValidas "110|220|111|...|250|"
    QString FinaModaValidas;
    QString RegimeFinaModaValidas;

    // Digits present in the regime, data-origin and purpose lists.
    QString faixaRegime;      // "12"
    QString faixaOrigem;      // "123"
    QString faixaFinalidade;  // "12345"
};

// ---------------------------------------------------------------------------
// The registration screen's parameter choices, as plain data shared by the
// desktop window and the tests.

// An option group (radio group): item texts, their values (the position as a
// digit, "1" for the first) and the chosen item.
struct GrupoOpcoes
{
    QStringList itens;
    QStringList valores;
    int indice = -1;  // chosen item, -1 when none
    bool visivel = true;
    int largura = 0;  // pixels

    bool temItens() const { return !itens.isEmpty(); }
    bool escolhido() const { return indice >= 0 && indice < itens.size(); }
    QString textoEscolhido() const { return escolhido() ? itens.at(indice) : QString(); }
    // Removes items and values; nothing stays chosen.
    void esvazia();
};

// The parameter tabs of the registration screen.
enum class AbaParametros { OrigemDados, Finalidade, Modalidade, Motivos };

struct EscolhasCadastro
{
    static constexpr int LarguraOrigemDados = 240;
    static constexpr int LarguraFinalidade = 320;

    // The parameters document; the option groups are filled from it only
    // while it is set ("active").
    DocumentoParametros *documento = nullptr;

    // Active rules: while false the program itself is loading data and the
    // refill of the modality and reason groups does nothing.
    bool regrasAtivas = true;

    GrupoOpcoes origemDados{{}, {}, -1, true, LarguraOrigemDados};
    GrupoOpcoes finalidade{{}, {}, -1, true, LarguraFinalidade};
    GrupoOpcoes modalidade;
    GrupoOpcoes motivo;

    // Regime list (bound to DS_REGIME of the company record).
    QStringList regimeItens{QStringLiteral("1 - Simples Nacional"),
                            QStringLiteral("2 - Débito e Crédito")};

    // Provision kind list (not editable by the user) and its current text;
    // number and year are the record's NR_DISPOSITIVO and NR_DISPOSITIVO_ANO.
    QStringList dispositivoItens{QStringLiteral("LC - Lei Complementar"), QStringLiteral("LE - Lei"),
                                 QStringLiteral("RS - Resolução"), QStringLiteral("DC - RICMS"),
                                 QString()};
    QString dispositivoTipo;

    // Parameter tabs: which are shown and which one is in front.
    bool abaFinalidadeVisivel = true;
    bool abaModalidadeVisivel = false;
    bool abaMotivosVisivel = false;
    AbaParametros abaAtiva = AbaParametros::OrigemDados;

    // Digits of the current purpose's modalities and reasons.
    QString faixaModalidade;
    QString faixaSubModalidade;
};

// Edit state of the current company record.
enum class EstadoRegistro { Navegando, Edicao, Insercao };

// The fields of the current company record that the parameter routines read
// and write (all texts as stored).
struct RegistroParametrosEmpresa
{
    EstadoRegistro estado = EstadoRegistro::Navegando;
    int ID = 0;
    QString CD_IE;
    QString NM_EMPRESA;
    QString DS_REGIME;
    QString FL_FINALIDADE;
    QString DS_FINALIDADE;
    QString FL_MODALIDADE;
    QString DS_MODALIDADE;
    QString FL_SUBMODALIDADE;
    QString DS_SUBMODALIDADE;
    QString DS_DISPOSITIVO;
    QString NR_DISPOSITIVO;
    QString NR_DISPOSITIVO_ANO;
};

// Decoded registration parameters. Texts are cut to the widths noted.
// OK is true exactly when Mensagem is empty.
struct TParametrosCadastro
{
    bool OK = false;
    QString ID;                    // 13
    QString CD_IE;                 // 13
    QString nm_empresa;            // 60
    QString regimeCodi;            // 1
    QString regimeDesc;            // 50
    QString finalidadeCodi;        // 1
    QString finalidadeDesc;        // 70
    QString modalidadeCodi;        // 1
    QString modalidadeDesc;        // 70
    QString SubModalidadeCodi;     // 1
    QString SubModalidadeDesc;     // 70
    QString DispositivoLegalCodi;  // 2
    QString DispositivoLegalDesc;  // 70
    QString Mensagem;
};

// Field names and values of `p` in field order (OK as "Sim" / "Não").
QList<QPair<QString, QString>> CamposParametrosCadastro(const TParametrosCadastro &p);

// ---------------------------------------------------------------------------
// Building the option groups and reacting to the choices.

// At main-window creation: fills the data-origin and purpose groups from the
// document (values "1", "2", ...), chooses the first data origin and attaches
// the document to the screen.
void MontaGruposParametros(DocumentoParametros &documento, EscolhasCadastro &tela);

// Refills the modality and reason groups for `finalidade` (1-based; 0 or less
// means none), sets the provision of the purpose group's current position and
// the visibility of the groups and tabs.
void PreencheParametrosModalidadeSubModalidade(EscolhasCadastro &tela, RegistroParametrosEmpresa &registro,
                                               int finalidade);

// Sets the provision (kind, number, year) of the current record for the purpose
// at `posicaoFinalidade` (0-based position in the purpose list; -1 none). The
// record goes into edit mode unless it is already being edited or inserted.
void DefineDispositivoLegal(RegistroParametrosEmpresa &registro, EscolhasCadastro &tela,
                            int posicaoFinalidade);

// Position of the record's regime in the regime list, -1 when none.
int IndiceRegime(const EscolhasCadastro &tela, const RegistroParametrosEmpresa &registro);

// Decodes the current choices of the registration screen. A modality or reason
// not chosen on the screen is taken from the record (and chosen) when its digit
// is one of the current ones.
TParametrosCadastro RetornaParametrosCadastro(EscolhasCadastro &tela, const RegistroParametrosEmpresa &registro);

// Screen reactions.
void ClicaFinalidade(EscolhasCadastro &tela, RegistroParametrosEmpresa &registro, int indice);
// Chooses modality `indice`; shows the reimbursement warning (and returns true)
// when it is the third modality of purpose 4 and the "Modalidade" tab is in front.
bool EscolheModalidade(EscolhasCadastro &tela, int indice, Interacao &interacao);
QString TextoAvisoRessarcimento();
void ClicaOrigemDados(EscolhasCadastro &tela);  // widens the group to 1.3 times
void SaiOrigemDados(EscolhasCadastro &tela);    // normal width again
void SaiFinalidade(EscolhasCadastro &tela);     // normal width again

// ---------------------------------------------------------------------------
// Codes.

// Parameter code of a company record: first character of DS_REGIME, purpose,
// modality and reason digits; every missing part is "0" (four characters).
QString RetornaParametrosEmpresa(const RegistroParametrosEmpresa &registro);

// Purpose code (FL_FINALIDADE + FL_MODALIDADE) and regime purpose code of a record.
QString RetornaFinaModa(const RegistroParametrosEmpresa &registro);
QString RetornaRegimeFinaModa(const RegistroParametrosEmpresa &registro);

// The part of a parameter code a file name carries: three characters, four for
// purposes 4 and 5.
QString CodigoParaNomeArquivo(const QString &codigoParametros);

// The parameter code carried by a file name: the characters from the 17th of
// the name (folder removed) up to the next "_" or " ", filled on the right with
// "0" and cut to four characters. Names shorter than 17 characters give "0000".
QString RetornaCodigoFinalidade(const QString &nomeArquivo);

// The legal provision carried by a file name, e.g. "..._RS004855.2015_DR..."
// gives "Resolução_004855.2015"; empty when the name carries none.
QString RetornaDispositivo(DocumentoParametros &documento, const QString &nomeArquivo);

// The parameters carried by a file name. Codes the document does not know give
// "0 - Não aplicável"; a failed lookup gives OK false and a message.
TParametrosCadastro RetornaParametrosGrafiaCodigo(DocumentoParametros &documento, const QString &nomeArquivo);

} // namespace quorvel

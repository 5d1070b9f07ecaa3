#pragma once

#include "stock/adaptadores_tabela.h"

#include "stock/ambiente_estoque.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

namespace quorvel {

// What the check of every item needs besides the stock table.
struct ContextoValidacaoEstoque
{
    QString regimeFinaModaValidas;  // the valid regime/purpose codes ("110|220|...")
    const ConsultaNcm *ncm = nullptr;
    const ConsultaFem *fem = nullptr;
    bool conectado = false;         // for the empty-NCM-table notice
    QStringList *avisos = nullptr;  // notices kept apart from the errors
    QDateTime agora;                // the moment in the heading (now when invalid)
    QString versao;                 // the version in the heading (VersaoAtual() when empty)
    // From this many items on (with a second core and no hint strip) the
    // mode 2 check runs in two halves on two threads; the report and the
    // rows end exactly as one pass would leave them.
    int itensParaDividir = 2000;
};

// The two heading lines of the error report: the selected-company line +
// " - Validação processada em: " + "dd/mm/yyyy hh:mm:ss" + " - Versão: " +
// version, then 220 "-".
QStringList CabecalhoRelatorioErros(const QString &textoEmpresaSelecionada, const QDateTime &agora,
                                    const QString &versao);

struct ResultadoValidacaoEstoque
{
    int itens = 0;             // items checked
    int itensComErro = 0;      // items that added at least one line
    bool cancelado = false;    // the user confirmed the cancellation
};

// Checks every item of the stock table (in its order) by the rules of the
// selected company's purpose in mode 2, as generation does: `slErros` is
// cleared, receives the two heading lines and then the error lines of every
// item. Changes the rules make to an item (empty numbers set to 0, the
// description taken from the NCM table, the margin raised to the FEM
// table's) are posted with the table's events off. The progress bar runs
// over the items; a cancel request is confirmed with "Confirma
// cancelamento?".
ResultadoValidacaoEstoque ValidaItensEstoque(AmbienteEstoque &amb, Tabela &estoque,
                                             const ContextoValidacaoEstoque &ctx, QStringList &slErros);

// Mode 2 as generation asks it, one item at a time while its loop moves the
// stock table's current row through the items in order: the checks are made
// ahead, for runs of items split in two halves on two threads (the table is
// only read meanwhile), and each item's result is given when the loop reaches
// it: its lines appended to `erros`, its hint-strip texts shown, its changes
// made on the current row (left in edit state for the caller to post). The
// lines, hints and rows are those of checking each item in its turn, as long
// as the items ahead are not changed in between (the loop only posts each
// item's own changes).
class VerificacaoAntecipadaItens
{
public:
    VerificacaoAntecipadaItens(Tabela &estoque, const ContextoRegrasItem &regras);
    ~VerificacaoAntecipadaItens();
    VerificacaoAntecipadaItens(const VerificacaoAntecipadaItens &) = delete;
    VerificacaoAntecipadaItens &operator=(const VerificacaoAntecipadaItens &) = delete;

    // The item at `posicao` (1-based row of the view, the current row).
    void verifica(int posicao, QStringList &erros);

    // Items checked ahead at a time (two halves); 1 checks each item alone.
    void defineItensPorVez(int itens) { m_itensPorVez = itens; }

private:
    struct Faixas;
    Tabela &m_estoque;
    ContextoRegrasItem m_regras;
    std::unique_ptr<Faixas> m_faixas;
    std::unique_ptr<RegistroItemTabela> m_item; // makes the changes on the current row
    int m_itensPorVez = 4096;
};

// The check of the item being stored (mode 1), as the stock table's rule
// before post asks it (RegrasTabelas::validaItemEstoque): the error lines of
// the current record of `estoque` (in edit state), empty when it passes.
// Notices for items without values go to `dica`.
QStringList ValidaItemEstoqueModo1(AmbienteEstoque &amb, Tabela &estoque, const ContextoValidacaoEstoque &ctx,
                                   PainelDica *dica = nullptr);

} // namespace quorvel

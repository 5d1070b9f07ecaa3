/*
 * Adapts a Tabela to Qt's item model by mirroring the table's change signals onto the model's
 * begin/end notifications. m_colunas maps each grid column to a visible field index and is rebuilt
 * on every structure change or reset. While a table reset is open (m_emReset), row-level signals
 * are ignored, because the closing endResetModel makes views reread everything. Edits coming from
 * views go back through the table's navigation, edit and post calls, so the table's rules apply.
 */
#include "base/modelo_tabela.h"

#include "base/tabela.h"

namespace quorvel {

ModeloTabela::ModeloTabela(Tabela *tabela, QObject *pai) : QAbstractTableModel(pai), m_tabela(tabela)
{
    // Columns are computed before the null check, so a model without a table still has an empty,
    // consistent column list.
    recalculaColunas();
    if (!tabela)
        return;
    connect(tabela, &Tabela::estruturaAlterada, this, &ModeloTabela::aoMudarEstrutura);
    connect(tabela, &Tabela::redefinindo, this, [this] {
        // A second redefinindo before dadosRedefinidos opens no nested reset, which keeps begin
        // and end paired.
        if (!m_emReset) {
            m_emReset = true;
            beginResetModel();
        }
    });
    connect(tabela, &Tabela::dadosRedefinidos, this, [this] {
        if (m_emReset) {
            // Columns are recomputed before endResetModel, so views receive the new field set
            // together with the new rows.
            recalculaColunas();
            m_emReset = false;
            endResetModel();
        }
    });
    connect(tabela, &Tabela::inserindoLinha, this, [this](int l) {
        if (!m_emReset)
            beginInsertRows(QModelIndex(), l, l);
    });
    connect(tabela, &Tabela::linhaInserida, this, [this](int) {
        if (!m_emReset)
            endInsertRows();
    });
    connect(tabela, &Tabela::removendoLinha, this, [this](int l) {
        if (!m_emReset)
            beginRemoveRows(QModelIndex(), l, l);
    });
    connect(tabela, &Tabela::linhaRemovida, this, [this](int) {
        if (!m_emReset)
            endRemoveRows();
    });
    connect(tabela, &Tabela::movendoLinha, this, [this](int de, int para) {
        // Qt's destination is the row the moved row lands before, counted before removal. Moving
        // row 2 to 5 passes 6, while moving 5 to 2 passes 2.
        if (!m_emReset)
            beginMoveRows(QModelIndex(), de, de, QModelIndex(), para > de ? para + 1 : para);
    });
    connect(tabela, &Tabela::linhaMovida, this, [this](int, int) {
        if (!m_emReset)
            endMoveRows();
    });
    connect(tabela, &Tabela::linhaAlterada, this, [this](int l) {
        // Reports the whole row as changed, from the first to the last visible column.
        if (!m_emReset && !m_colunas.isEmpty())
            Q_EMIT dataChanged(index(l, 0), index(l, int(m_colunas.size()) - 1));
    });
}

void ModeloTabela::recalculaColunas()
{
    m_colunas.clear();
    if (!m_tabela)
        return;
    for (int i = 0; i < m_tabela->quantidadeCampos(); ++i)
        if (m_tabela->campo(i).visivel)
            m_colunas.append(i);
}

void ModeloTabela::aoMudarEstrutura()
{
    // Inside a table reset the columns are only recomputed, and the pending endResetModel covers
    // the change.
    if (m_emReset) {
        recalculaColunas();
        return;
    }
    beginResetModel();
    recalculaColunas();
    endResetModel();
}

int ModeloTabela::campoDaColuna(int coluna) const
{
    return coluna >= 0 && coluna < m_colunas.size() ? m_colunas.at(coluna) : -1;
}

int ModeloTabela::colunaDoCampo(int campo) const
{
    // Gives -1 for a hidden or unknown field.
    return int(m_colunas.indexOf(campo));
}

void ModeloTabela::defineTitulosDescritivos(bool descritivos)
{
    if (descritivos == m_descritivos)
        return;
    m_descritivos = descritivos;
    if (!m_colunas.isEmpty())
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, int(m_colunas.size()) - 1);
}

int ModeloTabela::rowCount(const QModelIndex &pai) const
{
    return pai.isValid() || !m_tabela ? 0 : m_tabela->quantidade();
}

int ModeloTabela::columnCount(const QModelIndex &pai) const
{
    return pai.isValid() ? 0 : int(m_colunas.size());
}

QVariant ModeloTabela::data(const QModelIndex &indice, int papel) const
{
    if (!m_tabela || !indice.isValid())
        return QVariant();
    const int campo = campoDaColuna(indice.column());
    const Registro r = m_tabela->registro(indice.row());
    // The field index is also checked against the current field count, guarding against a column
    // list that no longer matches the table.
    if (campo < 0 || campo >= m_tabela->quantidadeCampos() || !r.valido())
        return QVariant();
    switch (papel) {
    case Qt::DisplayRole: return r.textoExibicao(campo);
    case Qt::EditRole: return r.textoEdicao(campo);
    case Qt::TextAlignmentRole: {
        Qt::Alignment h = Qt::AlignLeft;
        switch (m_tabela->campo(campo).alinhamento) {
        case Alinhamento::Direita: h = Qt::AlignRight; break;
        case Alinhamento::Centro: h = Qt::AlignHCenter; break;
        case Alinhamento::Esquerda: break;
        }
        // The horizontal alignment is combined with vertical centring and returned as an int.
        return QVariant::fromValue(int(h | Qt::AlignVCenter));
    }
    case RoleValor: return r.valor(campo);
    case RoleMarcador: return r.marcador();
    default: return QVariant();
    }
}

QVariant ModeloTabela::headerData(int secao, Qt::Orientation orientacao, int papel) const
{
    // Rows are numbered from 1 in the vertical header.
    if (orientacao == Qt::Vertical)
        return papel == Qt::DisplayRole ? QVariant(secao + 1) : QVariant();
    const int campo = campoDaColuna(secao);
    if (!m_tabela || campo < 0)
        return QVariant();
    const Campo &c = m_tabela->campo(campo);
    if (papel == Qt::DisplayRole)
        return m_descritivos ? c.rotuloOuNome() : c.nome;
    if (papel == Qt::ToolTipRole)
        return c.nome;
    return QVariant();
}

Qt::ItemFlags ModeloTabela::flags(const QModelIndex &indice) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(indice);
    const int campo = campoDaColuna(indice.column());
    if (m_tabela && campo >= 0 && !m_tabela->campo(campo).somenteLeitura)
        f |= Qt::ItemIsEditable;
    return f;
}

bool ModeloTabela::setData(const QModelIndex &indice, const QVariant &valor, int papel)
{
    if (!m_tabela || !indice.isValid() || papel != Qt::EditRole)
        return false;
    const int campo = campoDaColuna(indice.column());
    if (campo < 0 || m_tabela->campo(campo).somenteLeitura)
        return false;
    Tabela &t = *m_tabela;
    // If the table is already editing this very row, the edit continues; otherwise the table must
    // first move to the row.
    if (!(t.emEdicao() && t.linhaAtual() == indice.row()) && !t.vaiParaLinha(indice.row()))
        return false;
    if (!t.edita())
        return false;
    // String values go through defineTexto, so the field's text conversion applies; other variants
    // are set as values directly.
    const bool ok = valor.userType() == QMetaType::QString ? t.defineTexto(campo, valor.toString())
                                                          : t.defineValor(campo, valor);
    if (!ok)
        return false;
    // A refused post returns false and leaves the table in edit state.
    return t.posta();
}

bool ModeloTabela::insertRows(int linha, int quantidade, const QModelIndex &pai)
{
    // linha may equal the row count, which means appending.
    if (!m_tabela || pai.isValid() || quantidade <= 0 || linha < 0 || linha > m_tabela->quantidade())
        return false;
    Tabela &t = *m_tabela;
    for (int i = 0; i < quantidade; ++i) {
        bool aberto;
        // At the end, rows are appended; otherwise each new row is inserted before whatever row
        // currently sits at linha.
        if (linha >= t.quantidade())
            aberto = t.acrescenta();
        else
            aberto = t.vaiParaLinha(linha) && t.insere();
        if (!aberto)
            return false;
        // A refused post cancels only the row just opened, and rows posted earlier in the batch
        // remain.
        if (!t.posta()) {
            t.cancela();
            return false;
        }
    }
    return true;
}

bool ModeloTabela::removeRows(int linha, int quantidade, const QModelIndex &pai)
{
    if (!m_tabela || pai.isValid() || quantidade <= 0 || linha < 0 || linha + quantidade > m_tabela->quantidade())
        return false;
    Tabela &t = *m_tabela;
    for (int i = 0; i < quantidade; ++i) {
        // Each pass deletes at the same index because later rows move up. Removing 3 rows at 4
        // deletes the rows that slide into 4. A refusal stops the loop and keeps the earlier
        // deletions.
        if (!t.vaiParaLinha(linha) || !t.exclui())
            return false;
    }
    return true;
}

} // namespace quorvel

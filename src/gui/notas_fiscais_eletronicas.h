#pragma once

#include "registry/chaves_nfe.h"

#include <QDialog>

#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvel {

class Interacao;
class Tabela;

// The NF-e access keys window "Formulário para informação das chaves de
// acesso às NFe ": 600 x 300, centred on the desktop, no title-bar buttons.
// Three groups, each with one key box (fixed-pitch), then "Confirmar",
// "Cancelar" and the instruction line. It edits the keys of the current
// company record; the rules (which groups, the checks, the question when all
// are empty, what Cancel restores) are the core's EdicaoChavesNFe.
class TfNotasFiscaisEletronicas : public QDialog
{
    Q_OBJECT
public:
    explicit TfNotasFiscaisEletronicas(Interacao &interacao, QWidget *parent = nullptr);
    ~TfNotasFiscaisEletronicas() override;

    // Opens modally over the keys of the current record of `empresas`,
    // showing the groups of the purpose and modality digits (0 when none).
    // Returns true when it was confirmed.
    bool abre(Tabela &empresas, int finalidade, int modalidade);

    QGroupBox *grupo(GrupoNFe grupo) const;
    QLineEdit *caixa(GrupoNFe grupo) const;
    QPushButton *btConfirmar() const { return m_confirmar; }
    QPushButton *btCancelar() const { return m_cancelar; }
    QLabel *stInstrucao() const { return m_instrucao; }

public Q_SLOTS:
    // Esc and "Cancelar": the remembered keys go back.
    void reject() override;

private:
    void confirma();
    void gravaNoRegistro(const ChavesNFe &chaves);

    Interacao &m_interacao;
    Tabela *m_empresas = nullptr;
    std::unique_ptr<EdicaoChavesNFe> m_edicao;
    QGroupBox *m_grupos[3] = {};
    QLineEdit *m_caixas[3] = {};
    QPushButton *m_confirmar;
    QPushButton *m_cancelar;
    QLabel *m_instrucao;
};

} // namespace quorvel

#pragma once

// The "Apuração" pages over a real session in a temporary application folder,
// with a company selected through the company list's double click and the
// selection's hooks wired to the pages, as the main window wires them.

#include "stock/adaptadores_tabela.h" // first: see there

#include "aplicacao_qt.h"
#include "session/sessao.h"
#include "caixa_campo.h"
#include "composicao_apuracao.h"
#include "digitacao_direta.h"
#include "gtest_qt.h"
#include "pagina_apuracao.h"
#include "pasta_temporaria.h"
#include "stock/arquivo_estoque.h"
#include "tables/arquivo_tabela_ncm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTabWidget>

#include <memory>

namespace quorvel::teste {

using Valores = QList<QPair<QString, QString>>;

// A company of the given purpose and modality, valid for the company check.
inline Valores empresaApuracao(const QString &finalidade, const QString &modalidade, const QString &origem)
{
    Valores v{{"ID", "7"},
              {"FL_ORIGEMDADOS", origem},
              {"FL_REGIME", "1"},
              {"DS_REGIME", "1 - Simples Nacional"},
              {"FL_FINALIDADE", finalidade},
              {"FL_MODALIDADE", modalidade},
              {"FL_SUBMODALIDADE", "0"},
              {"DS_SUBMODALIDADE", "0 - Não aplicável"},
              {"CD_IE", "1234567890179"},
              {"FL_IE_UNICA", "N"},
              {"CD_CNPJ", "11222333000181"},
              {"TP_INFORMANTE", "1 - Sócio"},
              {"NM_EMPRESA", "COMERCIAL EXEMPLO LTDA"},
              {"NM_INFORMANTE", "JOSE DA SILVA"},
              {"CD_DOCUMENTO", "52998224725"},
              {"DS_EMAIL", "jose@exemplo.com.br"},
              {"DS_TELEFONE", "(65) 3333-4444"},
              {"DS_DISPOSITIVO", "RS - Resolução"},
              {"NR_DISPOSITIVO", "4855"},
              {"NR_DISPOSITIVO_ANO", "2015"},
              {"FL_SUBSTITUIR_ARQ", "S"}};
    if (finalidade == "1") {
        v << QPair<QString, QString>{"DS_FINALIDADE", "1 - Pagamento"};
        v << QPair<QString, QString>{"DS_DATABASE", "31/12/2023"};
        const QStringList modalidades{"1 - Estoque-ST", "2 - FEM", "3 - Aumento de Carga Tributária",
                                      "4 - RE Cessação/Revogação"};
        v << QPair<QString, QString>{"DS_MODALIDADE", modalidades.value(modalidade.toInt() - 1)};
    } else if (finalidade == "2") {
        v << QPair<QString, QString>{"DS_FINALIDADE", "2 - Restituição Estoque-ST/FEM"};
        v << QPair<QString, QString>{"DS_DATABASE", "30/06/2023"};
        v << QPair<QString, QString>{"DS_MODALIDADE", "0 - Não aplicável"};
    } else if (finalidade == "5") {
        v << QPair<QString, QString>{"DS_FINALIDADE",
                                     "5 - Complementação e/ou Restituição ST (Arts. 31-A a 31-I do Anexo XV"};
        v << QPair<QString, QString>{"DS_MODALIDADE", "0 - Não aplicável"};
        v << QPair<QString, QString>{"DS_MES_APURACAO", "012024"};
        v << QPair<QString, QString>{"DS_MES_RELV", "022024"};
        v << QPair<QString, QString>{"DS_DISPOSITIVO", "DC - RICMS"};
        v << QPair<QString, QString>{"NR_DISPOSITIVO", "48589"};
        v << QPair<QString, QString>{"NR_DISPOSITIVO_ANO", "2023"};
        v << QPair<QString, QString>{"NR_NF_PGTO", "35240112345678000199550010000001231000001236"};
        v << QPair<QString, QString>{"NR_NF_REST", "35240112345678000199550010000001231000001236"};
        v << QPair<QString, QString>{"NR_NF_OP", "51240111222333000181550010000004561000004564"};
    }
    return v;
}

// Registers the company in the company table and selects it by the company
// list's double click (ListBoxEmpresasDblClick). True when it was selected.
// (Kept apart: the selection's header names an enum PaginaApuracao.)
bool SelecionaEmpresaDeTeste(Sessao &sessao, const Valores &empresa);

// Sends the characters of `texto` to `alvo` as key presses (as typing does).
inline void digita(QWidget *alvo, const QString &texto)
{
    for (const QChar c : texto) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(alvo, &press);
        QKeyEvent solta(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(alvo, &solta);
    }
}

inline void tecla(QWidget *alvo, int codigo, Qt::KeyboardModifiers mod = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, codigo, mod);
    QCoreApplication::sendEvent(alvo, &press);
}

struct AmbienteApuracao
{
    PastaTemporaria pasta;
    InteracaoRoteirizada ui;
    std::unique_ptr<Sessao> s;
    std::unique_ptr<PaginaApuracao> pagina;

    AmbienteApuracao()
    {
        const Pastas pastas(pasta.caminho());
        pastas.CriaDiretorios();
        s = std::make_unique<Sessao>(pastas, ui);
        s->dm.DataModuleCreate(pastas, &ui);
        PreencheTabelaNcm(s->dm.cdsTabelaNCM, {{"22011000", "Águas minerais", "", ""},
                                               {"22021000", "Águas\tcom açúcar\r\nou aromatizadas", "", ""},
                                               {"84713012", "Máquinas portáteis de peso inferior a 3,5 kg", "", ""},
                                               {"84713019", "Outras máquinas portáteis", "", ""}});
        pagina = std::make_unique<PaginaApuracao>();
        pagina->liga(*s);
        s->conectado = true;
        pagina->resize(1300, 640);
        GanchosEmpresas &g = s->ganchos;
        g.criaCaixasValores = [this] { return pagina->CriaCaixasDeEdicaoDeValores(); };
        g.limpaPreviaPlanilha = [this] { pagina->LimpaStringGrid(); };
    }

    // Registers and selects the company; the page shows the data origin's
    // sub-tab and the rules are active.
    bool seleciona(const QString &finalidade, const QString &modalidade, const QString &origem = "1")
    {
        const bool r = SelecionaEmpresaDeTeste(*s, empresaApuracao(finalidade, modalidade, origem));
        s->defineConsiderarProcedimento(true);
        s->dm.cdsDadosEstoque.defineEventosAtivos(true);
        pagina->mostraModoDeEntrada(origem == "2"   ? PaginaApuracao::ImportacaoExcel
                                    : origem == "3" ? PaginaApuracao::ImportacaoTexto
                                                    : PaginaApuracao::DigitacaoDireta);
        ui.limpa();
        return r;
    }

    Tabela &estoque() { return s->dm.cdsDadosEstoque; }
    DigitacaoDireta *ficha() { return pagina->fichaInclusao(); }
    CaixaCampo *caixa(const QString &campo) { return ficha()->caixa(campo); }

    // Focus on a box (its enter event runs), then its text typed.
    void entra(QWidget *w)
    {
        w->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
    }
    void preenche(const QString &campo, const QString &texto)
    {
        CaixaCampo *c = caixa(campo);
        ASSERT_NE(c, nullptr) << campo.toStdString();
        entra(c);
        c->selectAll();
        digita(c, texto);
    }
};

} // namespace quorvel::teste

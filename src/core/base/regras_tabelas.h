#pragma once

#include "base/parametros.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace quorvel {

class Interacao;
class ModuloDados;
class Tabela;

// The sub-tab of "Empresas" that is active.
enum class SubAbaEmpresas { ListaDeEmpresas, Cadastro, Sobre };

// What the rules need to know of the screen. The main window keeps it current
// (the core never reads widgets).
struct EstadoTela
{
    bool gerarSemMovimento = false;      // "Gerar como SEM MOVIMENTO" is checked
    bool janelaPrincipalAtiva = true;    // the main window is the active window
    SubAbaEmpresas subAbaEmpresas = SubAbaEmpresas::ListaDeEmpresas;
    bool botaoGravarHabilitado = false;  // "Gravar em arquivo" is enabled
    QString textoEmpresaSelecionada;     // current text of the selected-company line
};

// Effects on the window that a rule asks for, in the order they happen.
struct EfeitoTela
{
    enum Tipo {
        QuantidadeRegistrosEstoque,   // record-count label of the stock grid shows `numero`
        HabilitaGravarEmArquivo,      // enable the save button, caption `texto` ("Gravar em arquivo")
        HabilitaGerarEnvio,           // enable the generate button
        DesabilitaDispositivo,        // disable the provision number and year boxes
        LimpaPainelEmpresa,           // clear the company parameter panel
        DesmarcaEmpresaSelecionada,   // mark no company as selected
        MostraEmpresaSelecionada,     // the selected-company line shows the current record
        LimpaEmpresaSelecionada,      // clear the selected-company line
        OcultaAbaApuracao,            // hide the "Apuração" tab
        QuantidadeEmpresas,           // Empresa.Quantidade = `numero`
        DecodificaParametrosCadastro, // decode the registration parameters again
        MostraListaEmpresas,          // show "Empresas" with "Lista de empresas"
        AtualizaLinhaListaEmpresas,   // the company list's selected line shows its record again
    };
    Tipo tipo;
    int numero = 0;
    QString texto;
    bool operator==(const EfeitoTela &o) const { return tipo == o.tipo && numero == o.numero && texto == o.texto; }
};

// The table rules (events) of the data module, as explicit operations with
// the observable order of checks, messages and effects of the program.
// `instala()` binds them to the tables' event hooks; they can also be called
// directly. Questions and messages go through Interacao; window effects are
// collected (tomaEfeitos) and, when `aoEfeito` is set, also passed on at once.
//
// Active rules are `ConsiderarProcedimento`: true while user edits must run
// the rules, false while the program itself loads or rebuilds data.
//
// Hooks for later modules default to no-ops:
//   validaItemEstoque   item validation (mode 1): error lines, empty = valid
//   validaEmpresa       company validation: a message, empty = valid
//   regravaArquivoEmpresas  rewrites the company file from the table
//   gravaArquivoEmpresas    writes the company file after a company is posted
//   atualizaCatalogoMidias  refreshes the media catalogue's view of the company
class RegrasTabelas
{
public:
    RegrasTabelas(ModuloDados &dados, Interacao &interacao);

    // Binds the rules to cdsDadosEstoque, cdsEmpresas,
    // cdsArquivosTransmissiveis and cdsTabelaNCM.
    void instala();

    // Process-wide state used by the rules.
    bool ConsiderarProcedimento = false;
    int MaiorID = 0;            // highest company ID (the company file loader sets it)
    int SequencialRegistro = 0; // stock items numbered since start
    EstadoTela tela;
    // The registration screen's choices (data origin, purpose, modality,
    // reason); owned by whoever keeps the screen model. Null: nothing chosen.
    const EscolhasCadastro *cadastro = nullptr;

    std::function<QStringList(Tabela &)> validaItemEstoque;
    std::function<QString(Tabela &)> validaEmpresa;
    std::function<void(Tabela &)> regravaArquivoEmpresas;
    std::function<void(Tabela &)> gravaArquivoEmpresas;
    std::function<void()> atualizaCatalogoMidias;
    std::function<void(const EfeitoTela &)> aoEfeito;

    // The effects collected since the last call, in order.
    QVector<EfeitoTela> tomaEfeitos();
    const QVector<EfeitoTela> &efeitos() const { return m_efeitos; }

    // Stock item record.
    void EstoqueDepoisDeInserir(Tabela &t);
    bool EstoqueAntesDePostar(Tabela &t);
    void EstoqueDepoisDePostar(Tabela &t);
    bool EstoqueAntesDeExcluir(Tabela &t);

    // Company record.
    void EmpresaDepoisDeInserir(Tabela &t);
    bool EmpresaAntesDeEditar(Tabela &t);
    bool EmpresaAntesDePostar(Tabela &t);
    void EmpresaDepoisDePostar(Tabela &t);
    void EmpresaDepoisDeCancelar(Tabela &t);
    bool EmpresaAntesDeExcluir(Tabela &t);
    void EmpresaDepoisDeExcluir(Tabela &t);

    // Media record: every delete is refused, silently.
    bool MidiaAntesDeExcluir(Tabela &t);
    // NCM row: the code and CEST become writable before an insert.
    bool NcmAntesDeInserir(Tabela &t);

private:
    void efeito(EfeitoTela::Tipo tipo, int numero = 0, const QString &texto = QString());
    void derivaCodigos(Tabela &t);
    void atualizaMidias();

    ModuloDados &m_dados;
    Interacao &m_interacao;
    QVector<EfeitoTela> m_efeitos;
};

} // namespace quorvel

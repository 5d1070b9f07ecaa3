#pragma once

// The batch: one workflow (validate, generate or send) for many companies of
// the register in one run, each company with its own files and rules, as
// when it is selected on its own and the command is given for it.
//
// Every company is worked in a session of its own (start-up, reference
// tables, the double click on its line, then the workflow), so nothing of
// one company reaches the next. Sessions run on several threads at once: a
// company's files (stock, document, media) are its own, and the files the
// whole data folder shares are written one writer at a time
// (EscritaCompartilhada). One company's failure is recorded in its row and
// the batch goes on with the next.
//
// Sending hands the transmitter every chosen media file in one call, as the
// media page does with the rows marked, and reads every protocol back.

#include "base/interacao.h"
#include "base/pastas.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace quorvel {

struct Sessao;

enum class AcaoLote { Validar, Gerar, Enviar };

enum class SituacaoEmpresaLote {
    Concluida,    // validated without errors, media generated, or transmitted
    Invalida,     // the company or its items are invalid, or the transmitter left its media untransmitted
    NaoRealizada, // the work could not be done (a file could not be written, not confirmed, no media)
};

// One company's row of the batch.
struct EmpresaLote
{
    int id = 0;
    QString inscricao;     // CD_IE
    QString nome;          // NM_EMPRESA
    QString finalidade;    // DS_FINALIDADE
    int itens = 0;         // stock items loaded with the company
    int erros = 0;         // error lines of the item check, or messages that refused the company
    QString primeiroErro;  // the first of them, on one line
    QString midia;         // the media file's name (no folder), when there is one
    bool enviada = false;  // the media file holds a transmission protocol
    QString protocolo;     // its number
    SituacaoEmpresaLote situacao = SituacaoEmpresaLote::NaoRealizada;
    QStringList mensagens; // messages and questions (with the answer) of its workflow, in order
};

// The short result shown for a row: "válida", "inválida", "não validada";
// "mídia gerada", "inválida", "não gerada"; "transmitida", "não
// transmitida", "não enviada".
QString TextoSituacaoLote(AcaoLote acao, SituacaoEmpresaLote situacao);

struct TotaisLote
{
    int empresas = 0;
    int concluidas = 0;
    int invalidas = 0;
    int naoRealizadas = 0;
    int itens = 0;
    int erros = 0;
    int midias = 0;
    int enviadas = 0;
};

TotaisLote TotalizaLote(const QList<EmpresaLote> &empresas);

struct OpcoesLote
{
    AcaoLote acao = AcaoLote::Validar;
    QList<int> ids;        // the companies, in this order
    bool todas = false;    // instead: every company of the company list (IdsDaListaDeEmpresas)
    bool sim = false;      // questions answered Yes (otherwise the default button)
    int trabalhadores = 0; // sessions at once; 0: one per processor core
    // Called on the calling thread for each company once its row is final,
    // in the order of `ids` whatever order the threads finish in: its
    // position (0-based), the number of companies and the row.
    std::function<void(int posicao, int total, const EmpresaLote &empresa)> aoConcluir;
};

struct ResultadoLote
{
    bool iniciado = false;      // the data folder could be prepared
    QList<EmpresaLote> empresas; // in the order of the companies chosen

    // 0 when every company succeeded, 3 when the work of some company could
    // not be done, else 1 when some company is invalid.
    int codigoSaida() const;
};

// The companies of the company list (those the user can select), by
// ascending ID. `s` was started (IniciaSessao).
QList<int> IdsDaListaDeEmpresas(Sessao &s);

// Runs the batch on the data folder of `pastas`. `interacao` receives what
// belongs to no single company: the reference tables' load messages and,
// for sending, the transmitter's questions and messages. Each company's own
// messages are kept in its row.
ResultadoLote ExecutaLote(const Pastas &pastas, const OpcoesLote &opcoes, Interacao &interacao);

} // namespace quorvel

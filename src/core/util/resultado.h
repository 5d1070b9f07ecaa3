#pragma once

// What an operation that can fail in an expected way returns when there is
// nothing else to give back: whether it worked and, when it did not, the
// Portuguese message ready to show ("Não foi possível gravar o arquivo ...").
//
//   const ResultadoOperacao r = gravaArquivoSeguro(caminho, bytes);
//   if (!r)
//       interacao.ExibirMsg(r.erro);
//
// The functions whose outcome must not be dropped are marked [[nodiscard]]
// themselves; a settings write that only remembers a preference may be
// ignored.

#include <QString>

#include <utility>

namespace quorvel {

struct ResultadoOperacao
{
    bool ok = false;
    QString erro; // empty when ok

    explicit operator bool() const { return ok; }

    static ResultadoOperacao sucesso() { return {true, QString()}; }
    static ResultadoOperacao falha(QString mensagem) { return {false, std::move(mensagem)}; }
};

} // namespace quorvel

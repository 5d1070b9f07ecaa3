#pragma once

#include <QString>

namespace quorvel {

struct EnderecosOnline;

// True when the authority's site answers (any HTTP status counts) a HEAD
// request within `msLimite`. The main window shows the answer in its
// "Internet:" group and repeats the check every 30,000 ms.
bool ConexaoInterNetOk(const EnderecosOnline &enderecos, int msLimite = 4000);
// The same check against any address.
bool EnderecoResponde(const QString &endereco, int msLimite = 4000);

// Texts of the "Internet:" group: "Disponível" or "Não disponível".
QString TextoStatusInternet(bool conectado);
// UTF-8: take it with QString::fromUtf8.
inline constexpr const char *DicaStatusInternet = "Requisito para atualização das tabelas UFEQX e SELIC";

} // namespace quorvel

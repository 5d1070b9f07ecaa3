#pragma once

// The spreadsheet targets share one body: the reader tells the format by the
// first bytes, so each target differs only in its corpus.

#include "apoio_fuzz.h"

#include "stock/planilha_leitura.h"

namespace quorvel::fuzz {

inline int lePlanilhaInteira(const uint8_t *dados, size_t tamanho, const QString &nome,
                             const LimitesLeituraPlanilha &limites = {}, int planilhas = 8)
{
    const QString caminho = arquivo(nome, dados, tamanho);
    LeitorPlanilha leitor(limites);
    if (!leitor.abre(caminho)) {
        exige(!leitor.erro().isEmpty(), "falha de abertura sem mensagem");
        return 0;
    }
    const int n = int(leitor.nomesPlanilhas().size());
    for (int i = 1; i <= n && i <= planilhas; ++i) {
        const auto grade = leitor.lePlanilha(i);
        if (!grade) {
            exige(!leitor.erro().isEmpty(), "falha de leitura sem mensagem");
            continue;
        }
        exige(grade->celulas.size() == grade->linhas, "grade com linhas a mais ou a menos");
        for (const QStringList &l : grade->celulas)
            exige(l.size() == grade->colunas, "linha da grade sem todas as colunas");
    }
    return 0;
}

} // namespace quorvel::fuzz

#pragma once

#include "tables/linha_ncm.h"
#include "util/resultado.h"

#include <QString>

namespace quorvel {

// The NCM table the program installs, built from the federal nomenclature it
// ships (data/ncm/Tabela_NCM_Vigente_*.json) with the same composition as the
// federal update over an empty table: one row per 8-digit code, with the
// composed description, ordered by code.

// Builds the rows. On failure there are no rows and `erro` holds a
// Portuguese message.
struct ResultadoTabelaInstalada
{
    LinhasNcm linhas;
    QString erro; // empty when rows were built
};
ResultadoTabelaInstalada construirTabelaInstalada(const QString &caminhoJson);

// Builds the rows and saves them as an NCM table file (GravaArquivoTabelaNcm)
// to `destino` ("TabNCM.bin"). Not ok, with a message, when either step fails.
ResultadoOperacao GravaTabelaNcmInstalada(const QString &caminhoJson, const QString &destino);

} // namespace quorvel

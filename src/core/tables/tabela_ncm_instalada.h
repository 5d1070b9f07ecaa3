#pragma once

#include "tables/linha_ncm.h"

#include <QString>

#include <functional>

namespace quorvel {

// The NCM table the program installs, built from the federal nomenclature it
// ships (data/ncm/Tabela_NCM_Vigente_*.json) with the same composition as the
// federal update over an empty table: one row per 8-digit code, with the
// composed description, ordered by code.

// Builds the rows. On failure returns no rows and, when given, fills `erro`
// with a Portuguese message.
LinhasNcm construirTabelaInstalada(const QString &caminhoJson, QString *erro = nullptr);

// Builds the rows and saves them with `salvaTabela` (the binary table form)
// to `destino` ("TabNCM.bin"). False, with `erro`, when either step fails.
bool GravaTabelaNcmInstalada(const QString &caminhoJson, const QString &destino,
                             const std::function<bool(const LinhasNcm &, const QString &)> &salvaTabela,
                             QString *erro = nullptr);

} // namespace quorvel

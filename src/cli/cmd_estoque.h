#pragma once

// Bodies of the stock commands over the selected company's parameters. The
// `fem` command is registered; the stock commands are registered once the
// company register can turn a company ID into an EmpresaEstoque.

#include "comando.h"

#include "stock/ambiente_estoque.h"

#include <QString>

namespace quorvel {
class ConsultaNcm;
}

namespace quorvel::cli {

// "estoque importar ID ARQUIVO": imports a ".csv"/".txt" pipe-separated file
// into the company's stock items and saves its stock file. Exit 0 when
// imported, 1 when the file was refused (extension, separator, columns,
// values), 3 when it could not be read or saved.
int EstoqueImportar(Contexto &ctx, const EmpresaEstoque &empresa, const QString &arquivo);

// "estoque listar ID": the company's stock items in the stock text format on
// standard output. Exit 3 when the stock file cannot be read.
int EstoqueListar(Contexto &ctx, const EmpresaEstoque &empresa);

// "estoque validar ID": checks every item in mode 2 and prints the report
// (two heading lines, then the error lines). Exit 0 without errors, 1 with.
int EstoqueValidar(Contexto &ctx, const EmpresaEstoque &empresa, const QString &regimeFinaModaValidas,
                   const ConsultaNcm *ncm);

} // namespace quorvel::cli

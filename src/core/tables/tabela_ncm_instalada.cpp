/*
 * Builds the installed NCM rows from the shipped nomenclature JSON and writes them as a table
 * file. GravaTabelaNcmInstalada calls construirTabelaInstalada and writes only when rows came out.
 */
#include "tables/tabela_ncm_instalada.h"

#include "tables/arquivo_tabela_ncm.h"
#include "tables/atualiza_ncm.h"
#include "tables/nomenclatura_json.h"

namespace quorvel {

ResultadoTabelaInstalada construirTabelaInstalada(const QString &caminhoJson)
{
    ResultadoTabelaInstalada r;
    Nomenclatura nomenclatura;
    ErroNomenclatura e;
    if (!LeArquivoNomenclaturaJson(caminhoJson, nomenclatura, &e)) {
        r.erro = e.mensagem;
        return r;
    }
    ContadoresNcm contadores;
    // Composition runs over an empty row list with fresh counters, and the rows are then ordered.
    ComporTabelaNcm(r.linhas, nomenclatura.entradas, contadores, nullptr);
    OrdenaTabelaNcm(r.linhas);
    // A nomenclature that parses but yields no rows is still a failure, with its own message
    // naming the file.
    if (r.linhas.empty())
        r.erro = QStringLiteral("A nomenclatura não contém códigos de 8 dígitos: %1").arg(caminhoJson);
    return r;
}

ResultadoOperacao GravaTabelaNcmInstalada(const QString &caminhoJson, const QString &destino)
{
    const ResultadoTabelaInstalada tabela = construirTabelaInstalada(caminhoJson);
    if (tabela.linhas.empty())
        return ResultadoOperacao::falha(tabela.erro);
    if (!GravaArquivoTabelaNcm(tabela.linhas, destino))
        return ResultadoOperacao::falha(
            QStringLiteral("Não foi possível gravar a tabela NCM no arquivo %1").arg(destino));
    return ResultadoOperacao::sucesso();
}

} // namespace quorvel

#include "tables/tabela_ncm_instalada.h"

#include "tables/arquivo_tabela_ncm.h"
#include "tables/atualiza_ncm.h"
#include "tables/nomenclatura_json.h"

namespace quorvel {

LinhasNcm construirTabelaInstalada(const QString &caminhoJson, QString *erro)
{
    Nomenclatura nomenclatura;
    ErroNomenclatura e;
    if (!LeArquivoNomenclaturaJson(caminhoJson, nomenclatura, &e)) {
        if (erro)
            *erro = e.mensagem;
        return {};
    }
    LinhasNcm tabela;
    ContadoresNcm contadores;
    ComporTabelaNcm(tabela, nomenclatura.entradas, contadores, nullptr);
    OrdenaTabelaNcm(tabela);
    if (tabela.empty() && erro)
        *erro = QStringLiteral("A nomenclatura não contém códigos de 8 dígitos: %1").arg(caminhoJson);
    return tabela;
}

bool GravaTabelaNcmInstalada(const QString &caminhoJson, const QString &destino, QString *erro)
{
    const LinhasNcm tabela = construirTabelaInstalada(caminhoJson, erro);
    if (tabela.empty())
        return false;
    if (!GravaArquivoTabelaNcm(tabela, destino)) {
        if (erro)
            *erro = QStringLiteral("Não foi possível gravar a tabela NCM no arquivo %1").arg(destino);
        return false;
    }
    return true;
}

} // namespace quorvel

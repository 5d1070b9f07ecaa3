#pragma once

// A data folder for the main window tests that also run quorvel-cli on it:
// the fixture company register and a one-row NCM table; and the company
// list's double click that opens a company.

#include "../cli/pasta_dados_cli.h"
#include "pagina_empresas_lista.h"
#include "principal.h"
#include "tables/arquivo_tabela_ncm.h"

#include <QDir>
#include <QListWidget>

#include <gtest/gtest.h>

namespace quorvel::teste {

// Fills the folder `dados` (created if missing) with the fixture company
// register and an NCM table holding 22030000 "Cervejas de malte" (call
// under ASSERT_NO_FATAL_FAILURE).
inline void preparaDadosComNcm(const QString &dados)
{
    ASSERT_TRUE(QDir().mkpath(dados + QStringLiteral("/Arquivos_BIN")));
    ASSERT_TRUE(copiaEmpresasDeTeste(dados));
    ASSERT_TRUE(GravaArquivoTabelaNcm({{"22030000", "Cervejas de malte", "", ""}},
                                      dados + QStringLiteral("/Arquivos_BIN/TabNCM.bin")));
}

// Double-clicks company `id` in the main window's company list, as the user
// opens it (call under ASSERT_NO_FATAL_FAILURE).
inline void abreEmpresa(TfPrincipal &janela, int id)
{
    QListWidget *lista = janela.listaEmpresas()->ListBoxEmpresas();
    int linha = -1;
    for (int i = 0; i < lista->count() && linha < 0; ++i)
        if (lista->item(i)->text().mid(13, 9).trimmed().toInt() == id)
            linha = i;
    ASSERT_GE(linha, 0);
    Q_EMIT lista->itemDoubleClicked(lista->item(linha));
}

} // namespace quorvel::teste

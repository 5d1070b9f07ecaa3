#pragma once

// A data module, a scripted user, a settings file and a selected company in a
// temporary application folder, for the tests of the stock files and imports.

#include "stock/adaptadores_tabela.h" // first: see there

#include "base/config_ini.h"
#include "base/interacao.h"
#include "base/modulo_dados.h"
#include "base/pastas.h"
#include "pasta_temporaria.h"
#include "stock/ambiente_estoque.h"
#include "stock/visibilidade_campos.h"

#include <QDir>
#include <QString>

#include <memory>

namespace quorvel::teste {

// The base name of a declaration of regime 1 and the given purpose code; the
// code sits at characters 18 and 19.
inline QString nomeBase(const QString &finaModa)
{
    return QStringLiteral("AE0012345678901_1") + finaModa + QStringLiteral("_RS000123_2020_DR20231231");
}

struct AmbienteEstoqueTeste
{
    PastaTemporaria pasta;
    Pastas pastas;
    ModuloDados dm;
    InteracaoRoteirizada interacao;
    std::unique_ptr<ConfigIni> config;
    AmbienteEstoque amb;

    explicit AmbienteEstoqueTeste(const QString &finaModa = QStringLiteral("20"))
        : pastas(pasta.caminho())
    {
        pastas.CriaDiretorios();
        config = std::make_unique<ConfigIni>(pastas);
        amb.dm = &dm;
        amb.interacao = &interacao;
        amb.config = config.get();
        selecionaEmpresa(finaModa);
    }

    void selecionaEmpresa(const QString &finaModa)
    {
        amb.empresa = EmpresaEstoque();
        amb.empresa.FinaModa = finaModa;
        amb.empresa.FL_REGIME = QStringLiteral("1");
        amb.empresa.DS_FINALIDADE = finaModa.left(1) + QStringLiteral(" - Finalidade de teste");
        amb.empresa.DS_MODALIDADE = finaModa.mid(1, 1) + QStringLiteral(" - Modalidade de teste");
        amb.empresa.iFatorBase = 1;
        amb.empresa.ArquivoEstoque_Csv = pastas.DirCSV() + QLatin1Char('/') + nomeBase(finaModa) + ".csv";
        amb.empresa.ArquivoEstoque_Bin = pastas.DirBIN() + QLatin1Char('/') + nomeBase(finaModa) + ".bin";
        amb.empresa.textoEmpresaSelecionada = QStringLiteral("ID 1 - 0012345678901 - 1") + finaModa
                                              + QStringLiteral("0 - EMPRESA DE TESTE");
        RetornaCamposVisiveisEstoque(amb, dm.cdsDadosEstoque, finaModa, false);
    }

    Tabela &estoque() { return dm.cdsDadosEstoque; }

    // Appends an item with the given field texts (comma decimals).
    void acrescenta(const QList<QPair<QString, QString>> &valores)
    {
        Tabela &t = estoque();
        const bool eventos = t.eventosAtivos();
        t.defineEventosAtivos(false);
        t.acrescenta();
        for (const auto &v : valores)
            t.defineTexto(v.first, v.second);
        t.posta();
        t.defineEventosAtivos(eventos);
    }

    // The text of a field of the item at view row `linha`.
    QString valor(int linha, const QString &campo) { return estoque().registro(linha).texto(campo); }
};

} // namespace quorvel::teste

#pragma once

// Helpers for the company register tests: records of the company table built
// field by field, and a few valid identifiers.

#include "base/tabela.h"

#include <QList>
#include <QPair>
#include <QString>

namespace quorvel::teste {

using Valores = QList<QPair<QString, QString>>;

// Valid identifiers (check digits verified).
inline const QString ieA = QStringLiteral("1234567890179");
inline const QString ieB = QStringLiteral("9876543210061");
inline const QString ieC = QStringLiteral("1112223334410");
inline const QString cnpjA = QStringLiteral("11222333000181");
inline const QString cnpjB = QStringLiteral("12345678000195");
inline const QString cpfA = QStringLiteral("52998224725");
inline const QString chaveA = QStringLiteral("35240112345678000199550010000001231000001236");
inline const QString chaveB = QStringLiteral("51240111222333000181550010000004561000004564");

// `base` with the fields of `mudancas` replaced (or added).
inline Valores com(Valores base, const Valores &mudancas)
{
    for (const auto &m : mudancas) {
        bool achou = false;
        for (auto &b : base)
            if (b.first == m.first) {
                b.second = m.second;
                achou = true;
            }
        if (!achou)
            base << m;
    }
    return base;
}

// A complete company of purpose 1, modality 1, regime 1.
inline Valores empresaValida(int id)
{
    return {{"ID", QString::number(id)},
            {"FL_ORIGEMDADOS", "1"},
            {"FL_REGIME", "1"},
            {"DS_REGIME", "1 - Simples Nacional"},
            {"FL_FINALIDADE", "1"},
            {"DS_FINALIDADE", "1 - Pagamento"},
            {"FL_MODALIDADE", "1"},
            {"DS_MODALIDADE", "1 - Estoque-ST"},
            {"FL_SUBMODALIDADE", "0"},
            {"DS_SUBMODALIDADE", "0 - Não aplicável"},
            {"CD_IE", ieA},
            {"FL_IE_UNICA", "N"},
            {"CD_CNPJ", cnpjA},
            {"TP_INFORMANTE", "1 - Sócio"},
            {"NM_EMPRESA", "COMERCIAL EXEMPLO LTDA"},
            {"NM_INFORMANTE", "JOSE DA SILVA"},
            {"CD_DOCUMENTO", cpfA},
            {"DS_EMAIL", "jose@exemplo.com.br"},
            {"DS_TELEFONE", "(65) 3333-4444"},
            {"DS_DATABASE", "31/12/2023"},
            {"DS_DISPOSITIVO", "RS - Resolução"},
            {"NR_DISPOSITIVO", "4855"},
            {"NR_DISPOSITIVO_ANO", "2015"},
            {"FL_SUBSTITUIR_ARQ", "S"}};
}

// Appends a record to the company table (no table event runs).
inline void acrescentaEmpresa(Tabela &t, const Valores &valores)
{
    const bool eventos = t.eventosAtivos();
    t.defineEventosAtivos(false);
    t.acrescenta();
    for (const auto &v : valores)
        t.defineTexto(v.first, v.second);
    t.posta();
    t.defineEventosAtivos(eventos);
}

} // namespace quorvel::teste

#pragma once

// A selected company, its visible fields and the reference tables, as the
// item rules see them, for the tests of this folder.

#include "stock/regras_item.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace quorvel::teste {

inline const QString kRegimeFinaModaValidas =
    QStringLiteral("110|220|111|112|113|114|120|130|141|142|143|150|211|212|213|214|220|230|241|242|243|250|");

// The fields each purpose shows besides the six base fields.
inline QSet<QString> camposVisiveis(const QString &finaModa)
{
    static const QHash<QString, QStringList> porFinalidade = {
        {"11", {"QT_PRODMERC", "TP_VALOR", "VR_UNITARIO_PMPF", "PC_REDUCAO_BC", "PC_MVA", "VR_BC_ST", "VR_ICMS_ST",
                "ALQ_ICMS_ST"}},
        {"12", {"QT_PRODMERC", "ALQ_FEM", "VR_BC_FEM", "VR_FEM"}},
        {"13", {"QT_PRODMERC", "PC_AUMENTO_CARGA_TRIB", "VR_BC_ST", "VR_ICMS_ST"}},
        {"14", {"QT_PRODMERC", "TP_VALOR", "VR_UNITARIO_PMPF", "PC_REDUCAO_BC", "PC_MVA", "ALQ_MEDIA_ICMS_OP",
                "VR_BC_ST", "VR_BC_ICMS_OP", "VR_ICMS_ST", "ALQ_ICMS_ST", "VR_ICMS_OP"}},
        {"20", {"QT_PRODMERC", "VR_ICMS_TOTAL_RESTITUIR", "VR_FEM"}},
        {"30", {"QT_PRODMERC", "VR_UNITARIO", "PC_PROP", "ALQ_MEDIA_PONDERADA", "VR_BC_ICMS", "VR_ICMS_INTEGRAL",
                "VR_ICMS_ESTORNAR"}},
        {"41", {"QT_PROD_FGP", "VR_ICMS_FGP_OPC", "VR_ICMS_FGP_STR", "VR_FEM_FGP_REST"}},
        {"42", {"QT_PROD_FGP", "VR_ICMS_FGP_OPC", "VR_ICMS_FGP_STR", "VR_FEM_FGP_REST"}},
        {"43", {"QT_PROD_FGP", "VR_ICMS_FGP_OPC", "VR_ICMS_FGP_STR", "VR_FEM_FGP_REST"}},
        {"50", {"QT_PROD_ST_REST", "QT_PROD_ST_COMP", "VR_ICMS_ST_COMP", "VR_ICMS_ST_REST", "VR_FEM_ST_COMP",
                "VR_FEM_ST_REST"}},
    };
    QSet<QString> r = {"NR_REGISTRO", "CD_SPED", "CD_NCM", "CD_EAN13", "DS_PRODMERC", "TP_UNIDADE"};
    for (const QString &c : porFinalidade.value(finaModa))
        r.insert(c);
    return r;
}

// Structural titles (the field names) unless a test retitles a field.
struct AmbienteRegras
{
    CamposDaFinalidadeMapa campos;
    ConsultaNcmMapa ncm;
    ConsultaFemLista fem;
    PainelDicaMemoria dica;
    QStringList avisos;
    ContextoRegrasItem ctx;

    explicit AmbienteRegras(const QString &finaModa, const QString &regime = QStringLiteral("1"))
        : campos(camposVisiveis(finaModa))
    {
        ncm.adiciona("84713012", "Máquinas automáticas portáteis");
        ncm.adiciona("22021000", "Águas minerais\t\r\n¶ gaseificadas");
        fem.adiciona({"22021", "Sim", 45.0});
        ctx.regime = regime;
        ctx.finaModa = finaModa;
        ctx.regimeFinaModaValidas = kRegimeFinaModaValidas;
        ctx.campos = &campos;
        ctx.ncm = &ncm;
        ctx.fem = &fem;
        ctx.dica = &dica;
        ctx.avisos = &avisos;
    }
};

using Valores = std::vector<std::pair<const char *, const char *>>;

// A complete item (SPED code, NCM, unit and description) with the given
// values on top: numbers with comma decimals, texts as they are; "" empties
// a field.
inline RegistroItemMapa item(const Valores &valores, int posicao = 1)
{
    RegistroItemMapa r(RegistroItemMapa::camposItemEstoque(), posicao);
    r.gravaTexto("CD_SPED", "SP-0001");
    r.gravaTexto("CD_NCM", "84713012");
    r.gravaTexto("TP_UNIDADE", "UN");
    r.gravaTexto("DS_PRODMERC", "Notebook");
    for (const auto &[campo, valor] : valores) {
        const QString nome = QString::fromUtf8(campo);
        if (r.infoCampo(nome)->numerico())
            r.defineNumero(nome, QString::fromUtf8(valor));
        else
            r.gravaTexto(nome, QString::fromUtf8(valor));
    }
    r.post();
    return r;
}

} // namespace quorvel::teste

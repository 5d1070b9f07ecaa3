// Typing as a person types Portuguese: every accented letter (lower and
// upper case) and the ordinal signs typed into the name box of the file
// dialog arrive as typed.
#include "gtest_qt.h"
#include "jornada.h"
#include "pasta_temporaria.h"

#include <QFile>

#include <gtest/gtest.h>

using quorvel::teste::Controle;
using quorvel::teste::Jornada;

TEST(JornadaTeclado, LetrasAcentuadasChegamAoDialogoDeArquivos)
{
    Jornada j;
    ASSERT_TRUE(QFile::copy(quorvel::teste::dadoDeTeste("empresas/Empresas.txt"), j.arquivo("Empresas.txt")));
    j.inicia();
    // Company 2 of the fixture takes its items from a workbook.
    j.abreEmpresa(QStringLiteral("9876543210061"));
    j.clica(j.esperaAba(QStringLiteral("Modo importação de Excel")));
    j.clica(j.espera("btSelecionarArquivoXLS"));
    const Controle nome = j.espera("fileNameEdit");
    j.clica(nome);
    j.esperaQue([&] { auto c = j.acha("fileNameEdit"); return c && c->foco(); },
                QStringLiteral("o foco no nome do arquivo"));

    const QString texto = QStringLiteral("Importação çÇ ãÃ áÁ àÀ âÂ éÉ êÊ íÍ óÓ ôÔ õÕ úÚ üÜ nº 1ª 5° §2");
    j.digita(texto);
    std::optional<Controle> caixa;
    j.esperaQue([&] { return (caixa = j.acha("fileNameEdit")) && caixa->texto().size() >= texto.size(); },
                QStringLiteral("o texto digitado no nome do arquivo"));
    EXPECT_EQ(caixa->texto(), texto);
    j.tecla(QStringLiteral("Escape"));
    j.esperaSumir("fileNameEdit");
}

// quorvel-xls: reads an Excel 97-2003 workbook for the spreadsheet import, in
// a process of its own (see stock/planilha_fonte.h for the arguments and the
// answer). It is started by the importing program, never by the user.

#include "stock/planilha_fonte.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <unistd.h>

using namespace quorvel;
using namespace quorvel::detalhe;

namespace {

// The answer is written and the process ends at once: whatever the parsing
// library left allocated goes with it.
[[noreturn]] void termina(const RespostaLeitorXls &resposta)
{
    const QByteArray bytes = CodificaRespostaLeitorXls(resposta);
    const bool escrito = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size())
                         && std::fflush(stdout) == 0;
    _exit(escrito ? 0 : 3);
}

} // namespace

int main(int argc, char **argv)
{
    LimitesLeituraPlanilha limites;
    if (argc < 3 || argc > 4 || !LeArgumentoLimitesXls(QString::fromLocal8Bit(argv[1]), limites)) {
        std::fputs("uso: quorvel-xls LIMITES ARQUIVO [PLANILHA]\n", stderr);
        return 2;
    }
    const QString caminho = QString::fromLocal8Bit(argv[2]);
    int planilha = -1;
    if (argc == 4) {
        bool ok = false;
        planilha = QString::fromLocal8Bit(argv[3]).toInt(&ok);
        if (!ok || planilha < 0) {
            std::fputs("planilha inválida\n", stderr);
            return 2;
        }
    }

    RespostaLeitorXls resposta;
    const std::unique_ptr<FontePlanilha> fonte = CriaFonteXlsDireta(limites);
    if (!fonte->abre(caminho, &resposta.erro))
        termina(resposta);
    resposta.nomes = fonte->nomes();
    if (resposta.nomes.size() > limites.planilhas) {
        resposta.erro = MensagemLimitePlanilha(caminho, QStringLiteral("mais de ")
                                                            + TextoQuantidade(limites.planilhas)
                                                            + QStringLiteral(" planilhas"));
        termina(resposta);
    }
    if (planilha >= 0) {
        if (planilha >= resposta.nomes.size()) {
            std::fputs("planilha inexistente\n", stderr);
            return 2;
        }
        resposta.grade = fonte->le(planilha, &resposta.erro);
        if (!resposta.grade && resposta.erro.isEmpty())
            resposta.erro = MensagemPlanilhaDanificada(caminho, QStringLiteral("planilha ilegível"));
    }
    termina(resposta);
}

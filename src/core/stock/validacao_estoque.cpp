#include "stock/validacao_estoque.h"

#include "base/interacao.h"
#include "base/versao.h"
#include "tables/importacao_pipe.h"

namespace quorvel {

QStringList CabecalhoRelatorioErros(const QString &textoEmpresaSelecionada, const QDateTime &agora,
                                    const QString &versao)
{
    return {textoEmpresaSelecionada + QStringLiteral(" - Validação processada em: ")
                + agora.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) + QStringLiteral(" - Versão: ") + versao,
            QString(220, QLatin1Char('-'))};
}

namespace {

ContextoRegrasItem contextoRegras(const AmbienteEstoque &amb, const CamposDaFinalidade &campos,
                                  const ContextoValidacaoEstoque &ctx)
{
    ContextoRegrasItem regras;
    regras.regime = amb.empresa.FL_REGIME;
    regras.finaModa = amb.empresa.FinaModa;
    regras.regimeFinaModaValidas = ctx.regimeFinaModaValidas;
    regras.campos = &campos;
    regras.ncm = ctx.ncm;
    regras.fem = ctx.fem;
    regras.avisos = ctx.avisos;
    regras.conectado = ctx.conectado;
    return regras;
}

} // namespace

QStringList ValidaItemEstoqueModo1(AmbienteEstoque &amb, Tabela &estoque, const ContextoValidacaoEstoque &ctx,
                                   PainelDica *dica)
{
    const CamposDaFinalidadeTabela campos(estoque, amb.estado.tituloDescritivo);
    ContextoRegrasItem regras = contextoRegras(amb, campos, ctx);
    regras.dica = dica;
    RegistroItemTabela item(estoque);
    QStringList erros;
    RetornaErrosDoRegistroAtualDoEstoque(1, item, regras, erros);
    return erros;
}

ResultadoValidacaoEstoque ValidaItensEstoque(AmbienteEstoque &amb, Tabela &estoque,
                                             const ContextoValidacaoEstoque &ctx, QStringList &slErros)
{
    TarefaLonga tarefa(amb.interacao);
    ResultadoValidacaoEstoque r;
    slErros = CabecalhoRelatorioErros(amb.empresa.textoEmpresaSelecionada,
                                      ctx.agora.isValid() ? ctx.agora : QDateTime::currentDateTime(),
                                      ctx.versao.isEmpty() ? VersaoAtual() : ctx.versao);

    const CamposDaFinalidadeTabela campos(estoque, amb.estado.tituloDescritivo);
    const ContextoRegrasItem regras = contextoRegras(amb, campos, ctx);

    if (estoque.emEdicao())
        estoque.cancela();
    const bool eventos = estoque.eventosAtivos();
    estoque.defineEventosAtivos(false);
    estoque.desabilitaControles();
    RegistroItemTabela item(estoque);
    VerificadorItens verificador(2, item, regras);
    Interacao *ui = amb.interacao;
    const int total = estoque.quantidade();
    for (int linha = 0; linha < total; ++linha) {
        if (ui && (linha % 500 == 0 || linha == total - 1)) {
            ui->progresso(linha + 1, total);
            if (ConfirmaCancelamento(*ui)) {
                r.cancelado = true;
                break;
            }
        }
        if (!estoque.vaiParaLinha(linha))
            break;
        const int antes = slErros.size();
        verificador.verifica(slErros);
        if (estoque.emEdicao() && !estoque.posta())
            estoque.cancela();
        ++r.itens;
        if (slErros.size() > antes)
            ++r.itensComErro;
    }
    estoque.primeiro();
    estoque.habilitaControles();
    estoque.defineEventosAtivos(eventos);
    if (ui)
        ui->progresso(0, 0);
    return r;
}

} // namespace quorvel

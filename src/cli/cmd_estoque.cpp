// quorvel-cli fem importar: the FEM table from its pipe-separated text; and
// the bodies of the stock commands (see cmd_estoque.h).

#include "cmd_estoque.h"

#include "stock/adaptadores_tabela.h" // first: see there

#include "app/arquivo_tabela.h"
#include "app/modulo_dados.h"
#include "app/pastas.h"
#include "stock/arquivo_estoque.h"
#include "stock/importacao_texto.h"
#include "stock/validacao_estoque.h"
#include "tables/tabela_fem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace quorvel::cli {

namespace {

Pastas pastasDoContexto(const Contexto &ctx)
{
    return Pastas(Pastas::resolveDirCorrente(ctx.pastaDados, QCoreApplication::applicationDirPath()));
}

int femImportar(Contexto &ctx)
{
    if (ctx.args.size() != 2 || ctx.args.at(0) != QLatin1String("importar"))
        return ctx.uso(QStringLiteral("uso: quorvel-cli fem importar ARQUIVO"));
    const QString arquivo = QFileInfo(ctx.args.at(1)).absoluteFilePath();
    if (!QFileInfo(arquivo).isFile())
        return ctx.erro(QStringLiteral("arquivo não encontrado: ") + QDir::toNativeSeparators(arquivo));
    const Pastas pastas = pastasDoContexto(ctx);
    ModuloDados dm;
    const ResultadoImportacaoFEM r = ImportaTabFEMbin(dm, pastas, *ctx.interacao, arquivo);
    if (!r.ok) {
        // A text that yields no rows or holds an unreadable value is invalid;
        // anything else (reading, writing) could not be done.
        return ctx.erro(QStringLiteral("a tabela FEM não foi gerada"),
                        r.conteudoInvalido ? SaidaInvalido : SaidaFalha);
    }
    *ctx.out << "Registros: " << r.linhas << Qt::endl;
    for (const QString &a : r.arquivosGravados)
        *ctx.out << QDir::toNativeSeparators(a) << Qt::endl;
    return SaidaOk;
}

const RegistroComando registroFem(QStringLiteral("fem"),
                                  QStringLiteral("fem importar ARQUIVO            gera a tabela FEM (TabFEM.bin) "
                                                 "a partir do texto separado por |"),
                                  femImportar);

AmbienteEstoque ambiente(Contexto &ctx, ModuloDados &dm, const EmpresaEstoque &empresa)
{
    AmbienteEstoque amb;
    amb.dm = &dm;
    amb.interacao = ctx.interacao;
    amb.empresa = empresa;
    return amb;
}

} // namespace

int EstoqueImportar(Contexto &ctx, const EmpresaEstoque &empresa, const QString &arquivo)
{
    ModuloDados dm;
    AmbienteEstoque amb = ambiente(ctx, dm, empresa);
    CarregaEstoqueDaEmpresa(amb);
    const ResultadoImportacaoTexto r = ImportaArquivoCSVTXT(amb, QFileInfo(arquivo).absoluteFilePath());
    switch (r.situacao) {
    case ResultadoImportacaoTexto::Importado:
        if (!r.gravado)
            return ctx.erro(QStringLiteral("os itens foram importados, mas o arquivo de estoque não foi gravado"));
        *ctx.out << "Itens: " << r.itens << Qt::endl;
        return SaidaOk;
    case ResultadoImportacaoTexto::Desistiu:
        return ctx.erro(QStringLiteral("importação não realizada (use --sim para substituir os itens atuais)"),
                        SaidaInvalido);
    case ResultadoImportacaoTexto::Ilegivel: return ctx.erro(QStringLiteral("arquivo ilegível"));
    default: return ctx.erro(QStringLiteral("o arquivo foi recusado"), SaidaInvalido);
    }
}

int EstoqueListar(Contexto &ctx, const EmpresaEstoque &empresa)
{
    ModuloDados dm;
    AmbienteEstoque amb = ambiente(ctx, dm, empresa);
    // Listing writes nothing: without the text file the snapshot is only read.
    if (QFileInfo::exists(empresa.ArquivoEstoque_Csv))
        amb.empresa.ArquivoEstoque_Bin.clear();
    const ResultadoCargaEstoque r = CarregaEstoqueDaEmpresa(amb);
    if (!r.erro.isEmpty())
        return ctx.erro(r.erro);
    for (const QString &linha : LinhasDadosComoCSV(dm.cdsDadosEstoque, true))
        *ctx.out << linha << Qt::endl;
    return SaidaOk;
}

int EstoqueValidar(Contexto &ctx, const EmpresaEstoque &empresa, const QString &regimeFinaModaValidas,
                   const ConsultaNcm *ncm)
{
    ModuloDados dm;
    AmbienteEstoque amb = ambiente(ctx, dm, empresa);
    const ResultadoCargaEstoque carga = CarregaEstoqueDaEmpresa(amb);
    if (!carga.erro.isEmpty())
        return ctx.erro(carga.erro);
    const Pastas pastas = pastasDoContexto(ctx);
    QString ignorado;
    if (QFileInfo::exists(ArquivoTabFEMUsuarios(pastas)))
        LeArquivoTabela(dm.cdsTabelaFEM, ArquivoTabFEMUsuarios(pastas), &ignorado);
    const ConsultaFemTabela fem(dm.cdsTabelaFEM);
    ContextoValidacaoEstoque v;
    v.regimeFinaModaValidas = regimeFinaModaValidas;
    v.ncm = ncm;
    v.fem = &fem;
    QStringList avisos;
    v.avisos = &avisos;
    QStringList slErros;
    ValidaItensEstoque(amb, dm.cdsDadosEstoque, v, slErros);
    for (const QString &linha : slErros)
        *ctx.out << linha << Qt::endl;
    for (const QString &aviso : avisos)
        *ctx.err << aviso << Qt::endl;
    return slErros.size() > 2 ? SaidaInvalido : SaidaOk;
}

} // namespace quorvel::cli

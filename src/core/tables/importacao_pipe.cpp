/*
 * Imports pipe-separated lines into a table. The header line is mapped to field indices, and each
 * later line becomes a row written through a Tabela::Carga. gravaValor converts each value by its
 * field type and by the rules of the destination. For stock imports, the stock table is first
 * ordered by NR_REGISTRO, and each row's number comes from its line index. Progress and
 * cancellation are polled through Interacao every few lines, and once all rows are read the table
 * may be saved to a file.
 */
#include "tables/importacao_pipe.h"

#include "base/arquivo_tabela.h"
#include "base/interacao.h"
#include "base/tabela.h"
#include "registry/identificadores.h"
#include "util/formato_numero.h"

#include <QDir>
#include <QFileInfo>
#include <QVector>

#include <cmath>

namespace quorvel {

namespace {

// Wording for the conversion error by field type; types without their own wording get the generic
// one.
QString descricaoEsperada(TipoCampo tipo)
{
    switch (tipo) {
    case TipoCampo::Inteiro: return QStringLiteral("um número inteiro válido");
    case TipoCampo::Flutuante: return QStringLiteral("um número válido");
    case TipoCampo::Data: return QStringLiteral("uma data válida");
    case TipoCampo::DataHora: return QStringLiteral("uma data e hora válidas");
    case TipoCampo::Hora: return QStringLiteral("uma hora válida");
    default: return QStringLiteral("um valor válido");
    }
}

QString erroConversao(const QString &valor, const Campo &campo, int numeroLinha)
{
    return QStringLiteral("'") + valor + QStringLiteral("' não é ") + descricaoEsperada(campo.tipo)
           + QStringLiteral(" (linha ") + QString::number(numeroLinha) + QStringLiteral(", campo ") + campo.nome
           + QStringLiteral(")");
}

// The eight-digit form of an NCM code: the mask removed, read as a number,
// written with zeros on the left.
bool codigoNcmOitoDigitos(const QString &valor, QString &codigo)
{
    // An unreadable or negative value fails, which becomes a conversion error. floor(n + 0.5)
    // rounds halves up, so 1234567.5 is written as "01234568".
    bool ok = false;
    const double numero = LeNumeroBrasileiro(TiraMascara(valor), &ok);
    if (!ok || numero < 0)
        return false;
    codigo = FormatFloat(QStringLiteral("00000000"), std::floor(numero + 0.5));
    return true;
}

// The stock table in NR_REGISTRO order, through one index, at its first row.
void ordenaPorRegistro(Tabela &estoque)
{
    // The existing indices are dropped first, so INDEX1 is the table's only index definition.
    estoque.removeIndices();
    DefinicaoIndice indice;
    indice.nome = QStringLiteral("INDEX1");
    indice.campos = QStringList{QStringLiteral("NR_REGISTRO")};
    indice.semCaixa = true;
    estoque.adicionaIndice(indice);
    estoque.defineIndiceAtual(indice.nome);
    estoque.primeiro();
}

// Stores one value of a line in its field, as the destination reads it;
// false when the value cannot be converted to the field's type. Dashes leave
// an NCM description (`valor` keeps the text as stored). A FEM row whose MVA
// holds a "/" is not a row of the table: `remover` is set.
bool gravaValor(Tabela::Carga &carga, int campo, const Campo &def, QString &valor, DestinoPipe destino,
                bool &remover)
{
    // `valor` is the caller's variable, so a later conversion error quotes the value without its
    // dashes.
    if (def.nome.compare(QLatin1String("DS_NCM"), Qt::CaseInsensitive) == 0)
        valor.remove(QLatin1Char('-'));
    const bool ehCodigoNcm = def.nome.compare(QLatin1String("CD_NCM"), Qt::CaseInsensitive) == 0;
    // The FEM rules come before the type handling. A FL_APLICAR other than "Sim" writes nothing
    // but still counts as read.
    if (destino == DestinoPipe::TabelaFEM) {
        if (ehCodigoNcm) {
            carga.defineTexto(campo, TiraMascara(valor).trimmed());
            return true;
        }
        if (def.nome.compare(QLatin1String("FL_APLICAR"), Qt::CaseInsensitive) == 0) {
            if (valor.trimmed() == QLatin1String("Sim"))
                carga.defineTexto(campo, QStringLiteral("Sim"));
            return true;
        }
        // Only the flag is set here; the rest of the row is still read, and the caller removes the
        // row afterwards.
        if (def.nome.compare(QLatin1String("PC_MVA"), Qt::CaseInsensitive) == 0 && valor.contains(QLatin1Char('/'))) {
            remover = true;
            return true;
        }
    }
    // For the NCM table, the code is normalised to eight digits whatever the field's declared
    // type.
    if (destino == DestinoPipe::TabelaNCM && ehCodigoNcm) {
        QString codigo;
        if (!codigoNcmOitoDigitos(valor, codigo))
            return false;
        carga.defineTexto(campo, codigo);
        return true;
    }
    if (def.tipo == TipoCampo::Texto) {
        carga.defineTexto(campo, valor);
        return true;
    }
    if (def.tipo == TipoCampo::Flutuante || def.tipo == TipoCampo::Inteiro) {
        if (valor.trimmed().isEmpty()) {
            carga.defineNulo(campo);
            return true;
        }
        bool ok = false;
        const double numero = LeNumeroImportado(valor, &ok);
        // The 9e18 bound stays below the qint64 limit, so the cast below is in range. Example:
        // "12,0" stores integer 12, while "12,5" in an Inteiro field fails.
        const bool inteiro = numero == std::floor(numero) && std::fabs(numero) <= 9.0e18;
        if (ok && def.tipo == TipoCampo::Flutuante) {
            carga.defineReal(campo, numero);
            return true;
        }
        if (ok && inteiro) {
            carga.defineInteiro(campo, qint64(numero));
            return true;
        }
        return false;
    }
    // Other types, such as dates and times, use the table's own conversion, and its false becomes
    // a conversion error.
    return carga.defineTextoConvertido(campo, valor);
}

// The imported table saved as a table file, its folder created first.
ResultadoOperacao gravaTabela(const Tabela &tabela, const QString &arquivo)
{
    const QString pasta = QFileInfo(arquivo).absolutePath();
    if (!QDir().mkpath(pasta))
        return ResultadoOperacao::falha(QStringLiteral("Não foi possível criar a pasta ")
                                        + QDir::toNativeSeparators(pasta));
    return GravaArquivoTabela(tabela, arquivo);
}

} // namespace

ResultadoImportacaoPipe ImportaTextoPipeParaDataSet(const QStringList &slTexto, Tabela &DataSet, bool ExibirMsgFinal,
                                                    const OpcoesImportacaoPipe &op)
{
    ResultadoImportacaoPipe r;
    Interacao *ui = op.interacao;
    TarefaLonga tarefa(ui);
    if (ui)
        ui->status(QStringLiteral("Importando dados do arquivo ") + op.arquivoStatus + QStringLiteral("..."));
    DataSet.desabilitaControles();

    if (op.tabelaEstoque)
        ordenaPorRegistro(*op.tabelaEstoque);

    const int total = int(slTexto.size());
    const qint64 maximo = qMax(0, total - 1);
    // Kept at least 1, so `i % passo` never divides by zero.
    const int passo = qMax(1, op.passoProgresso);

    // Field of each name of line 1 (-1: not a field of the table).
    QVector<int> indices;
    // With no lines, no fields are mapped and the loop does not run.
    if (total > 0) {
        const QStringList nomes = slTexto.at(0).split(QLatin1Char('|'));
        for (const QString &nome : nomes)
            indices.append(DataSet.indiceCampo(nome.trimmed()));
    }
    // Only a stock import numbers its rows; otherwise -1, which the skip test already covers
    // through `campo < 0`.
    const int iRegistro =
        op.destino == DestinoPipe::Estoque ? DataSet.indiceCampo(QStringLiteral("NR_REGISTRO")) : -1;

    bool interrompido = false;
    {
        // The braces end the load's scope before the row count is read and the table is saved.
        Tabela::Carga carga(DataSet);
        for (int i = 1; i < total && !interrompido; ++i) {
            if (ui && i % passo == 0) {
                ui->progresso(i, maximo);
                if (ConfirmaCancelamento(*ui)) {
                    r.cancelado = true;
                    interrompido = true;
                    break;
                }
            }
            const QString &linha = slTexto.at(i);
            // Skips blank or near-blank lines, such as a trailing empty line.
            if (linha.size() < 5)
                continue;
            carga.novaLinha();
            // The header is index 0, so the first data line gets NR_REGISTRO 1.
            if (iRegistro >= 0)
                carga.defineInteiro(iRegistro, i);
            bool remover = false;
            const QStringList valores = linha.split(QLatin1Char('|'));
            for (int k = 0; k < indices.size(); ++k) {
                // A line with fewer values than names passes an empty text for the missing ones,
                // which leaves numeric fields null.
                QString valor = k < valores.size() ? valores.at(k) : QString();
                const int campo = indices.at(k);
                // A stock item's number is its line: a NR_REGISTRO column
                // of the file is not read.
                if (campo < 0 || campo == iRegistro)
                    continue;
                const Campo &def = DataSet.campo(campo);
                // The first value that fails stops the row; the reported line is 1-based.
                if (!gravaValor(carga, campo, def, valor, op.destino, remover)) {
                    r.erro = erroConversao(valor, def, i + 1);
                    r.linhaErro = i + 1;
                    break;
                }
            }
            // The half-filled row is dropped, earlier rows stay, and the final check and save are
            // skipped, so ok stays false.
            if (!r.erro.isEmpty()) {
                carga.removeLinha();
                interrompido = true;
                break;
            }
            // A row flagged by the FEM rule is removed and not counted.
            if (remover)
                carga.removeLinha();
            else
                ++r.linhasImportadas;
        }
    }

    if (!interrompido) {
        if (DataSet.quantidadeTotal() == 0) {
            if (ui)
                ui->mensagem(QStringLiteral("Nenhum registro foi importado!"), QString(), TipoMensagem::Aviso);
            r.ok = false;
        } else if (!op.arquivoGravacao.isEmpty()) {
            const ResultadoOperacao gravada = gravaTabela(DataSet, op.arquivoGravacao);
            // A failed save makes the import not ok and carries the save's message.
            r.ok = gravada.ok;
            if (!gravada)
                r.erro = gravada.erro;
        } else {
            r.ok = true;
        }
    }

    // No return comes between disabling and here, so the controls are always re-enabled.
    DataSet.habilitaControles();
    if (ui) {
        // The progress bar is reset whether the import succeeded, failed or was cancelled.
        ui->progresso(0, 0);
        if (r.ok && ExibirMsgFinal) {
            ui->status(QStringLiteral("Concluído"));
            ui->mensagem(QStringLiteral("Concluído!"));
        } else {
            ui->status(QString());
        }
    }
    return r;
}

} // namespace quorvel

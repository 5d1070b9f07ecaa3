/*
 * Builds the path where a text view's contents are offered for saving, and writes them once the
 * user confirms. PastaTextos gives the folder and ParteSeguraNomeArquivo cleans the company texts.
 * ArquivoResultadoValidacao joins those into a proposed .txt path. SalvaConteudoTexto creates the
 * folder, asks Interacao for the final path, and hands the encoded lines to gravaArquivoSeguro.
 */
#include "view/visualiza_texto.h"

#include "base/interacao.h"
#include "base/pastas.h"
#include "util/codificacao.h"
#include "util/gravacao_segura.h"

#include <QDir>
#include <QFileInfo>

namespace quorvel {

QString PastaTextos(const Pastas &pastas)
{
    return pastas.DirCorrente() + QStringLiteral("Arquivos_Textos");
}

QString ParteSeguraNomeArquivo(const QString &texto)
{
    static const QString proibidos = QStringLiteral("/\\:*?\"<>|");
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto) {
        // Codes below 0x20, 0x7F and the forbidden characters each become one "_". A replaced
        // character breaks a dot run, because the output then ends in "_". So "a..b" gives "a.b",
        // and "a.:.b" gives "a._.b".
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || proibidos.contains(c))
            r += QLatin1Char('_');
        else if (c == QLatin1Char('.') && r.endsWith(QLatin1Char('.')))
            continue;
        else
            r += c;
    }
    return r;
}

QString ArquivoResultadoValidacao(const Pastas &pastas, const EmpresaArquivoTexto &e)
{
    QString nome = ParteSeguraNomeArquivo(QStringLiteral("Resultado_Validacao_") + e.CD_IE + QLatin1Char('_')
                                          + e.FL_REGIME + e.FL_FINALIDADE + e.FL_MODALIDADE + e.FL_SUBMODALIDADE
                                          + QLatin1Char('_') + e.NM_EMPRESA);
    // Windows drops trailing dots and blanks from names.
    while (nome.endsWith(QLatin1Char('.')) || nome.endsWith(QLatin1Char(' ')))
        nome.chop(1);
    return PastaTextos(pastas) + QLatin1Char('/') + nome + QStringLiteral(".txt");
}

QString SalvaConteudoTexto(const Pastas &pastas, const EmpresaArquivoTexto &empresa, const QStringList &linhas,
                           Interacao &interacao)
{
    // The folder must exist before the dialog opens, so that the proposed path lies in a real
    // folder. mkpath also creates missing parents and succeeds when the folder is already there.
    QDir().mkpath(PastaTextos(pastas));
    const QString proposto = ArquivoResultadoValidacao(pastas, empresa);
    const QString escolhido = interacao.escolheArquivoParaSalvar(
        QStringLiteral("Salvar este conteúdo em um arquivo-texto"), proposto,
        QStringLiteral("Arquivos texto (*.txt);;Todos os arquivos (*)"));
    // An empty choice means the dialog was cancelled. Nothing is written and no message is shown.
    if (escolhido.isEmpty())
        return QString();
    // The lines are encoded as a whole first. The ResultadoOperacao tests false on failure and
    // carries the text shown in erro.
    const ResultadoOperacao gravado = gravaArquivoSeguro(escolhido, codificaLinhasWindows1252(linhas));
    if (!gravado) {
        interacao.mensagem(gravado.erro, QString(), TipoMensagem::Erro);
        return QString();
    }
    return escolhido;
}

} // namespace quorvel

#pragma once

// The text window (TfVisualizaTexto) without its window: where its contents
// are saved. The proposed file lies in "Arquivos_Textos" under the
// application folder and is named after the selected company; the company's
// texts are made safe for a file name first, so a name holding "/", "\" or
// ".." never leads out of that folder.

#include <QString>
#include <QStringList>

namespace quorvel {

class Interacao;
class Pastas;

// The company values the file name is built from.
struct EmpresaArquivoTexto
{
    QString CD_IE;
    QString FL_REGIME;
    QString FL_FINALIDADE;
    QString FL_MODALIDADE;
    QString FL_SUBMODALIDADE;
    QString NM_EMPRESA;
};

// The folder of saved texts: DirCorrente + "Arquivos_Textos".
QString PastaTextos(const Pastas &pastas);

// A text made safe as part of a file name: path separators, the characters
// Windows refuses in names (: * ? " < > |) and control characters become
// "_", and a run of dots becomes a single dot.
QString ParteSeguraNomeArquivo(const QString &texto);

// "Resultado_Validacao_" + CD_IE + "_" + FL_REGIME + FL_FINALIDADE +
// FL_MODALIDADE + FL_SUBMODALIDADE + "_" + NM_EMPRESA + ".txt", made safe,
// in PastaTextos.
QString ArquivoResultadoValidacao(const Pastas &pastas, const EmpresaArquivoTexto &empresa);

// "Salvar este conteúdo em um arquivo-texto": creates the folder when
// missing, proposes the file above in a save dialog and, when the user
// confirms, writes the lines there (Windows-1252, CR LF, atomically). A write
// failure is shown. Returns the path written, empty when cancelled or failed.
QString SalvaConteudoTexto(const Pastas &pastas, const EmpresaArquivoTexto &empresa, const QStringList &linhas,
                           Interacao &interacao);

} // namespace quorvel

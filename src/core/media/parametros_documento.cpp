/*
 * Builds the company catalogue record from the company table's current row, and recovers
 * registration parameters from the company's declaration document into that row and into the
 * registration screen's choices. RetornaCatalogoEmp reads each field through campo, which
 * tolerates missing fields and cuts texts to fixed widths, and puts labels in place of an empty
 * purpose, modality or reason. RecuperaParametrosDoArquivoXml puts the row in edit, then either
 * copies values from the parsed document or, without a document, maps the row's modality and
 * reason digits to screen choices. In both cases it then completes the data origin and clears the
 * choices the chosen purpose excludes. Every failure shows a message through Interacao and gives
 * its own result.
 */
#include "media/parametros_documento.h"

#include "registry/validacao_empresa.h"

#include "base/parametros.h"
#include "media/documento_xml.h"

#include <QFileInfo>

namespace quorvel {

namespace {

// Reads a field of the current row by name; a field the table lacks gives an empty text instead of
// an error. A negative width keeps the whole text; otherwise only the first `largura` characters
// are kept, e.g. a 16-character CNPJ is cut to 14.
QString campo(const Tabela &t, const char *nome, int largura = -1)
{
    const int i = t.indiceCampo(QLatin1String(nome));
    if (i < 0)
        return QString();
    const QString v = t.texto(i);
    return largura < 0 ? v : v.left(largura);
}

// An empty text becomes the "0 - Não definida" label, so the one-character flag taken from its
// start is "0" and not empty.
QString naoDefinida(const QString &t)
{
    return t.isEmpty() ? QStringLiteral("0 - Não definida") : t;
}

// The digit at the start of a text as a 0-based item, -1 when none.
int itemDoDigito(const QString &texto)
{
    if (texto.isEmpty() || !texto.at(0).isDigit())
        return -1;
    // E.g. "3 - ..." gives 2, while a leading "0" gives -1, which the callers' range checks
    // reject.
    return texto.at(0).digitValue() - 1;
}

// Writes only when the row's field is blank and the document's value is not, so a value already in
// the register is never replaced by the document.
void preencheSeVazio(Tabela &t, const char *nome, const QString &valor)
{
    if (t.texto(QLatin1String(nome)).isEmpty() && !valor.isEmpty())
        t.defineTexto(QLatin1String(nome), valor);
}

} // namespace

TCatalogoEmp RetornaCatalogoEmp(const Tabela &t)
{
    TCatalogoEmp c;
    // An empty table returns with every text empty, including FL_ORIGEMDADOS, which otherwise
    // defaults to "0".
    c.FL_LOCALIZADA = !t.vazia();
    if (t.vazia())
        return c;
    c.CD_IE = campo(t, "CD_IE", 13);
    c.CD_CNPJ = campo(t, "CD_CNPJ", 14);
    c.NM_EMPRESA = campo(t, "NM_EMPRESA", 60);
    c.DS_AMBIENTE = campo(t, "DS_AMBIENTE", 50);
    c.NM_ARQUIVO = campo(t, "NM_ARQUIVO", 60);
    c.DT_GERACAO_XML = campo(t, "DT_GERACAO_XML", 20);
    c.FL_ORIGEMDADOS = campo(t, "FL_ORIGEMDADOS", 1);
    if (c.FL_ORIGEMDADOS.isEmpty())
        c.FL_ORIGEMDADOS = QStringLiteral("0");
    c.FL_IE_UNICA = campo(t, "FL_IE_UNICA", 1);
    // DS_REGIME is the only text read without a width limit; FL_REGIME is its first character.
    c.DS_REGIME = campo(t, "DS_REGIME");
    c.FL_REGIME = c.DS_REGIME.left(1);
    c.DS_FINALIDADE = naoDefinida(campo(t, "DS_FINALIDADE", 35));
    c.FL_FINALIDADE = c.DS_FINALIDADE.left(1);
    c.DS_MODALIDADE = naoDefinida(campo(t, "DS_MODALIDADE", 35));
    c.FL_MODALIDADE = c.DS_MODALIDADE.left(1);
    c.DS_SUBMODALIDADE = naoDefinida(campo(t, "DS_SUBMODALIDADE", 70));
    c.FL_SUBMODALIDADE = c.DS_SUBMODALIDADE.left(1);
    // A reason flag of "N" or "n" is stored as "0", the same flag as an undefined reason.
    if (c.FL_SUBMODALIDADE.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0)
        c.FL_SUBMODALIDADE = QStringLiteral("0");
    c.TP_INFORMANTE = campo(t, "TP_INFORMANTE", 30);
    c.NM_INFORMANTE = campo(t, "NM_INFORMANTE", 60);
    c.CD_DOCUMENTO = campo(t, "CD_DOCUMENTO", 14);
    c.DS_EMAIL = campo(t, "DS_EMAIL", 50);
    c.DS_TELEFONE = campo(t, "DS_TELEFONE", 15);
    c.DS_DATABASE = campo(t, "DS_DATABASE", 10);
    c.DS_DISPOSITIVO = campo(t, "DS_DISPOSITIVO", 30);
    c.NR_DISPOSITIVO = campo(t, "NR_DISPOSITIVO", 6);
    c.NR_DISPOSITIVO_ANO = campo(t, "NR_DISPOSITIVO_ANO", 4);
    c.DS_MES_APURACAO = campo(t, "DS_MES_APURACAO", 6);
    c.DS_MES_RELV = campo(t, "DS_MES_RELV", 6);
    c.FL_APURAR_FEM = campo(t, "FL_APURAR_FEM", 1);
    c.NR_NF_PGTO = campo(t, "NR_NF_PGTO", 44);
    c.NR_NF_REST = campo(t, "NR_NF_REST", 44);
    c.NR_NF_OP = campo(t, "NR_NF_OP", 44);
    return c;
}

ResultadoRecuperacao RecuperaParametrosDoArquivoXml(const QString &caminho, Tabela &t, EscolhasCadastro &tela,
                                                    Interacao &interacao)
{
    // Stays SemDocumento unless the document branch runs to its end.
    ResultadoRecuperacao resultado = ResultadoRecuperacao::SemDocumento;
    try {
        // A missing row, or a row that does not enter edit, is thrown so that it ends in the
        // generic error message with result Erro.
        if (t.vazia() || !t.edita())
            throw std::runtime_error("sem registro");
        if (QFileInfo(caminho).isFile()) {
            DocumentoXmlLido doc;
            try {
                // A parse failure shows the document's own message and returns ErroDocumento at
                // once, before any field is written and without completing the screen's choices.
                doc = LeDocumentoXml(caminho);
            } catch (const ErroDocumentoXml &e) {
                interacao.mensagem(e.mensagem(), QString(), TipoMensagem::Erro);
                return ResultadoRecuperacao::ErroDocumento;
            }
            const QString S = QStringLiteral("dados/parametrosEstoque/");
            const QString E = QStringLiteral("dados/empresa/");
            const QString R = QStringLiteral("dados/empresa/responsavel/");
            preencheSeVazio(t, "NR_NF_PGTO", doc.texto(S + QStringLiteral("nfePagamento")));
            preencheSeVazio(t, "NR_NF_REST", doc.texto(S + QStringLiteral("nfeRestituicao")));
            preencheSeVazio(t, "NR_NF_OP", doc.texto(S + QStringLiteral("nfeOperacaoPropria")));

            const QString finalidade = doc.texto(E + QStringLiteral("finalidade"));
            const QString modalidade = doc.texto(E + QStringLiteral("modalidade"));
            const QString motivo = doc.texto(E + QStringLiteral("motivoModalidade"));
            // Unlike the other fields, purpose, modality and reason are always overwritten with
            // what the document holds, each flag being the first character of its text.
            t.defineTexto(QStringLiteral("DS_FINALIDADE"), finalidade);
            t.defineTexto(QStringLiteral("FL_FINALIDADE"), finalidade.left(1));
            t.defineTexto(QStringLiteral("DS_MODALIDADE"), modalidade);
            t.defineTexto(QStringLiteral("FL_MODALIDADE"), modalidade.left(1));
            t.defineTexto(QStringLiteral("DS_SUBMODALIDADE"), motivo);
            t.defineTexto(QStringLiteral("FL_SUBMODALIDADE"), motivo.left(1));

            // The responsible type's leading digit picks a 0-based entry of ItensTipoInformante,
            // e.g. "2" selects the second entry; a value out of range leaves TP_INFORMANTE as it
            // was.
            const int tipo = itemDoDigito(doc.texto(R + QStringLiteral("responsavelTipo")));
            const QStringList tipos = ItensTipoInformante();
            if (tipo >= 0 && tipo < tipos.size())
                t.defineTexto(QStringLiteral("TP_INFORMANTE"), tipos.at(tipo));
            preencheSeVazio(t, "NM_INFORMANTE", doc.texto(R + QStringLiteral("responsavelNome")));
            preencheSeVazio(t, "DS_EMAIL", doc.texto(R + QStringLiteral("responsavelEmail")));
            preencheSeVazio(t, "CD_DOCUMENTO", doc.texto(R + QStringLiteral("responsavelDocumento")));
            preencheSeVazio(t, "DS_TELEFONE", doc.texto(R + QStringLiteral("responsavelTelefone")));

            const int origem = itemDoDigito(doc.texto(E + QStringLiteral("origemDados")));
            // The origin is selected on the screen and stored back as its 1-based digit, e.g. "1"
            // gives index 0 and FL_ORIGEMDADOS "1".
            if (origem >= 0 && origem < tela.origemDados.itens.size()) {
                tela.origemDados.indice = origem;
                t.defineTexto(QStringLiteral("FL_ORIGEMDADOS"), QString::number(origem + 1));
            }
            const int regime = itemDoDigito(doc.texto(E + QStringLiteral("regimeApuracao")));
            // The document's regime is used only when the row's DS_REGIME is not one of the
            // screen's regime items, so a regime already valid in the register wins.
            if (!tela.regimeItens.contains(t.texto(QStringLiteral("DS_REGIME"))) && regime >= 0
                && regime < tela.regimeItens.size()) {
                t.defineTexto(QStringLiteral("DS_REGIME"), tela.regimeItens.at(regime));
                t.defineTexto(QStringLiteral("FL_REGIME"), tela.regimeItens.at(regime).left(1));
            }
            preencheSeVazio(t, "CD_IE", doc.texto(E + QStringLiteral("IE")));
            preencheSeVazio(t, "CD_CNPJ", doc.texto(E + QStringLiteral("CNPJ")));
            preencheSeVazio(t, "NM_EMPRESA", doc.texto(E + QStringLiteral("NomeEmpresarial")));
            resultado = ResultadoRecuperacao::Recuperado;
        } else {
            // Without a document, the row's one-character modality flag selects the screen's
            // modality when none is chosen and the flag lies in faixaModalidade, e.g. "2" picks
            // index 1; the reason works the same from the first character of FL_SUBMODALIDADE.
            const QString modalidade = t.texto(QStringLiteral("FL_MODALIDADE"));
            if (!tela.modalidade.escolhido() && modalidade.size() == 1 && tela.faixaModalidade.contains(modalidade))
                tela.modalidade.indice = itemDoDigito(modalidade);
            const QString motivo = t.texto(QStringLiteral("FL_SUBMODALIDADE")).left(1);
            if (!tela.motivo.escolhido() && motivo.size() == 1 && tela.faixaSubModalidade.contains(motivo))
                tela.motivo.indice = itemDoDigito(motivo);
        }

        // The data origin defaults to its first item when nothing was chosen and the list has
        // items.
        if (!tela.origemDados.escolhido() && tela.origemDados.temItens())
            tela.origemDados.indice = 0;
        // p is the 1-based purpose, 0 when none is chosen. No purpose clears the reason choice;
        // purposes 2, 3 and 5 clear both modality and reason.
        const int p = tela.finalidade.escolhido() ? tela.finalidade.indice + 1 : 0;
        if (p == 0) {
            tela.motivo.indice = -1;
        } else if (p == 2 || p == 3 || p == 5) {
            tela.modalidade.indice = -1;
            tela.motivo.indice = -1;
        }
        return resultado;
    } catch (const std::exception &) {
        interacao.mensagem(QStringLiteral("Ocorreu um erro ao tentar recuperar a finalidade para o código ")
                               + QStringLiteral("\n\n")
                               + QStringLiteral("Sugere-se definir esses parâmetros pelo método convencional"),
                           QString(), TipoMensagem::Erro);
        return ResultadoRecuperacao::Erro;
    }
}

} // namespace quorvel

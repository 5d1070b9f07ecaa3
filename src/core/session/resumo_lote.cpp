/*
 * Renders the batch summary from three shared row builders and lays the same cells out three ways.
 * CabecalhoResumoLote gives the headings, CelulasResumoLote gives one row per company, and
 * TotaisResumoLote gives the totals that TotalizaLote computes. The CSV, HTML and text writers
 * only differ in how they escape and join those cells. The Coluna enum indexes the cells, so its
 * order must match the heading list and the order in which each row builder appends values.
 * GravaResumoLote picks the CSV or HTML writer from the file extension and passes the bytes to
 * gravaArquivoSeguro.
 */
#include "session/resumo_lote.h"

#include "util/codificacao.h"
#include "util/gravacao_segura.h"

#include <QFileInfo>

namespace quorvel {

namespace {

// Cell positions within every row; the HTML writer compares its loop index against these to choose
// numeric alignment and red marking. Adding a column means inserting it at the same place here, in
// CabecalhoResumoLote, in CelulasResumoLote and in TotaisResumoLote. QuantidadeColunas is 11, and
// the stylesheet's nth-child selectors are these indexes plus one (ColNome 2 is nth-child(3)).
enum Coluna {
    ColId,
    ColInscricao,
    ColNome,
    ColFinalidade,
    ColItens,
    ColErros,
    ColPrimeiroErro,
    ColMidia,
    ColEnviada,
    ColProtocolo,
    ColSituacao,
    QuantidadeColunas
};

// ID, item count and error count are the numeric columns. They get right alignment and a
// data-valor attribute, and their heading gets data-tipo="numero", which makes the page script
// compare them with Number() instead of localeCompare.
bool colunaNumerica(int coluna)
{
    return coluna == ColId || coluna == ColItens || coluna == ColErros;
}

// Gives the lower-case Portuguese noun used in the title. A value outside the three cases falls
// out of the switch and yields an empty string, giving the title "Resumo do lote: ".
QString nomeAcao(AcaoLote acao)
{
    switch (acao) {
    case AcaoLote::Validar: return QStringLiteral("validação");
    case AcaoLote::Gerar: return QStringLiteral("geração");
    case AcaoLote::Enviar: return QStringLiteral("envio");
    }
    return QString();
}

// Escapes one field of a ';'-separated line. For example, =SOMA(A1) becomes '=SOMA(A1), A;B
// becomes "A;B", and an empty value stays empty and unquoted.
QString campoCsv(const QString &valor)
{
    QString v = valor;
    // A leading formula character would make the cell a formula (or a
    // command) in the spreadsheet program.
    if (!v.isEmpty()
        && (v.front() == QLatin1Char('=') || v.front() == QLatin1Char('+') || v.front() == QLatin1Char('-')
            || v.front() == QLatin1Char('@') || v.front() == QLatin1Char('\t') || v.front() == QLatin1Char('\r')))
        v.prepend(QLatin1Char('\''));
    // Quoting is decided after the apostrophe is prepended, so a value starting with CR is both
    // prefixed and quoted. Values with whitespace at either end are quoted as well.
    const bool aspas = v.contains(QLatin1Char(';')) || v.contains(QLatin1Char('"')) || v.contains(QLatin1Char('\n'))
                       || v.contains(QLatin1Char('\r')) || (!v.isEmpty() && (v.front().isSpace() || v.back().isSpace()));
    if (!aspas)
        return v;
    // Quotes are doubled before the value is wrapped, otherwise the two outer quotes would be
    // doubled too.
    v.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + v + QLatin1Char('"');
}

// Replaces the five HTML-special characters with entities, so the result fits both element content
// and double-quoted attribute values. The reserve adds one eighth for the longer entities, for
// example 80 characters reserve 90.
QString escapaHtml(const QString &texto)
{
    QString r;
    r.reserve(texto.size() + texto.size() / 8);
    for (const QChar c : texto) {
        switch (c.unicode()) {
        case '&': r += QLatin1String("&amp;"); break;
        case '<': r += QLatin1String("&lt;"); break;
        case '>': r += QLatin1String("&gt;"); break;
        case '"': r += QLatin1String("&quot;"); break;
        case '\'': r += QLatin1String("&#39;"); break;
        default: r += c;
        }
    }
    return r;
}

// The page's script: a click (or Enter) on a heading sorts the rows by that
// column, ascending, then descending; numbers by value, texts in Portuguese
// order; equal rows keep the batch order.
const char *const ScriptOrdenacao = R"JS(
(function () {
  var tabela = document.getElementById('resumo');
  var cabecas = tabela.tHead.rows[0].cells;
  function valor(celula, numero) {
    var v = celula.getAttribute('data-valor');
    if (v === null) v = celula.textContent;
    return numero ? Number(v) : v;
  }
  function ordena(coluna) {
    var th = cabecas[coluna];
    var numero = th.getAttribute('data-tipo') === 'numero';
    var sentido = th.getAttribute('aria-sort') === 'ascending' ? -1 : 1;
    for (var i = 0; i < cabecas.length; i++) cabecas[i].removeAttribute('aria-sort');
    th.setAttribute('aria-sort', sentido === 1 ? 'ascending' : 'descending');
    var corpo = tabela.tBodies[0];
    var linhas = Array.prototype.slice.call(corpo.rows);
    linhas.sort(function (a, b) {
      var x = valor(a.cells[coluna], numero), y = valor(b.cells[coluna], numero);
      var c = numero ? x - y : String(x).localeCompare(String(y), 'pt-BR', {sensitivity: 'base', numeric: true});
      return c * sentido || Number(a.getAttribute('data-ordem')) - Number(b.getAttribute('data-ordem'));
    });
    linhas.forEach(function (l) { corpo.appendChild(l); });
  }
  Array.prototype.forEach.call(cabecas, function (th, i) {
    th.tabIndex = 0;
    th.addEventListener('click', function () { ordena(i); });
    th.addEventListener('keydown', function (ev) {
      if (ev.key === 'Enter' || ev.key === ' ') { ev.preventDefault(); ordena(i); }
    });
  });
})();
)JS";

// The nth-child indexes are 1-based: 3 and 7 are Empresa and Primeiro erro, 8 is Mídia, and 11 is
// Situação. The aria-sort rules draw the marker on whichever heading the script last sorted by.
const char *const Estilo = R"CSS(
body { font-family: "DejaVu Sans", Arial, sans-serif; margin: 1.5em; color: #222; }
h1 { font-size: 1.4em; margin: 0 0 .3em; }
p.momento { margin: 0 0 1em; color: #555; }
table { border-collapse: collapse; font-size: 14px; }
th, td { border: 1px solid #bbb; padding: 4px 8px; text-align: left; vertical-align: top; }
td { overflow-wrap: anywhere; }
th:nth-child(3), th:nth-child(7) { min-width: 16em; }
th:nth-child(8) { min-width: 12em; }
th:nth-child(11) { min-width: 9em; }
th { background: #e6edf5; cursor: pointer; user-select: none; white-space: nowrap; }
th[aria-sort="ascending"]::after { content: " \25B2"; }
th[aria-sort="descending"]::after { content: " \25BC"; }
td.numero { text-align: right; }
tbody tr:nth-child(even) { background: #f7f7f7; }
.erro { color: #c00000; font-weight: bold; }
tfoot td { font-weight: bold; background: #eee; overflow-wrap: normal; }
)CSS";

} // namespace

// Eleven headings in Coluna order. The HTML writer loops over this list, so its length sets the
// number of header cells.
QStringList CabecalhoResumoLote()
{
    return {QStringLiteral("ID"),           QStringLiteral("Inscrição estadual"), QStringLiteral("Empresa"),
            QStringLiteral("Finalidade"),   QStringLiteral("Itens"),              QStringLiteral("Erros"),
            QStringLiteral("Primeiro erro"), QStringLiteral("Mídia"),             QStringLiteral("Enviada"),
            QStringLiteral("Protocolo"),    QStringLiteral("Situação")};
}

// The Enviada cell is blank whenever the company has no media file, whatever its enviada flag, and
// is otherwise Sim or Não. Numbers use QString::number, so they carry no locale grouping.
QStringList CelulasResumoLote(AcaoLote acao, const EmpresaLote &e)
{
    QStringList c;
    c << QString::number(e.id) << e.inscricao << e.nome << e.finalidade << QString::number(e.itens)
      << QString::number(e.erros) << e.primeiroErro << e.midia
      << (e.midia.isEmpty() ? QString() : e.enviada ? QStringLiteral("Sim") : QStringLiteral("Não")) << e.protocolo
      << TextoSituacaoLote(acao, e.situacao);
    return c;
}

// Fills the same eleven positions as a company row. The label goes under ID; blanks go under
// Inscrição, Finalidade, Primeiro erro and Protocolo; and the three outcome counts go under
// Situação, joined by "; ". Singular and plural follow the count: 1 gives "1 empresa", 2 gives "2
// empresas".
QStringList TotaisResumoLote(AcaoLote acao, const TotaisLote &t)
{
    QStringList c;
    const auto contagem = [acao](SituacaoEmpresaLote s, int n) -> QString {
        return TextoSituacaoLote(acao, s) + QStringLiteral(": ") + QString::number(n);
    };
    c << QStringLiteral("Totais") << QString()
      << QString::number(t.empresas) + (t.empresas == 1 ? QStringLiteral(" empresa") : QStringLiteral(" empresas"))
      << QString() << QString::number(t.itens) << QString::number(t.erros) << QString()
      << QString::number(t.midias) + (t.midias == 1 ? QStringLiteral(" mídia") : QStringLiteral(" mídias"))
      << QString::number(t.enviadas) << QString()
      << QStringList{contagem(SituacaoEmpresaLote::Concluida, t.concluidas),
                     contagem(SituacaoEmpresaLote::Invalida, t.invalidas),
                     contagem(SituacaoEmpresaLote::NaoRealizada, t.naoRealizadas)}
             .join(QStringLiteral("; "));
    return c;
}

QString TituloResumoLote(AcaoLote acao)
{
    return QStringLiteral("Resumo do lote: ") + nomeAcao(acao);
}

// Each line escapes every cell with campoCsv and joins with ';'. The order is header, then one
// line per company in list order, then totals. codificaLinhasWindows1252 does the encoding and the
// line ends.
QByteArray ResumoLoteCsv(AcaoLote acao, const QList<EmpresaLote> &empresas)
{
    QStringList linhas;
    const auto linha = [](const QStringList &celulas) {
        QStringList campos;
        for (const QString &c : celulas)
            campos << campoCsv(c);
        return campos.join(QLatin1Char(';'));
    };
    linhas << linha(CabecalhoResumoLote());
    for (const EmpresaLote &e : empresas)
        linhas << linha(CelulasResumoLote(acao, e));
    linhas << linha(TotaisResumoLote(acao, TotalizaLote(empresas)));
    return codificaLinhasWindows1252(linhas);
}

// Totals are computed once, up front, because the footer needs both their cell texts and their raw
// counts for the red marking. Every variable text goes through escapaHtml; only the fixed style
// and script are inserted unescaped.
QByteArray ResumoLoteHtml(AcaoLote acao, const QList<EmpresaLote> &empresas, const QDateTime &momento)
{
    const TotaisLote totais = TotalizaLote(empresas);
    QString h;
    h += QStringLiteral("<!DOCTYPE html>\n<html lang=\"pt-BR\">\n<head>\n<meta charset=\"utf-8\">\n"
                        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>");
    h += escapaHtml(TituloResumoLote(acao));
    h += QStringLiteral("</title>\n<style>");
    h += QString::fromUtf8(Estilo);
    h += QStringLiteral("</style>\n</head>\n<body>\n<h1>");
    h += escapaHtml(TituloResumoLote(acao));
    h += QStringLiteral("</h1>\n<p class=\"momento\">Processado em ");
    // Uses a fixed day/month/year pattern, so the text does not depend on the locale.
    h += escapaHtml(momento.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    h += QStringLiteral(". Clique no título de uma coluna para ordenar.</p>\n"
                        "<table id=\"resumo\">\n<thead>\n<tr>");
    const QStringList cabecalho = CabecalhoResumoLote();
    for (int c = 0; c < cabecalho.size(); ++c) {
        h += colunaNumerica(c) ? QStringLiteral("<th scope=\"col\" data-tipo=\"numero\">")
                               : QStringLiteral("<th scope=\"col\">");
        h += escapaHtml(cabecalho.at(c)) + QStringLiteral("</th>");
    }
    h += QStringLiteral("</tr>\n</thead>\n<tbody>\n");
    for (int i = 0; i < empresas.size(); ++i) {
        const EmpresaLote &e = empresas.at(i);
        const QStringList celulas = CelulasResumoLote(acao, e);
        // data-ordem holds the 0-based batch position, which the script uses as the tie-breaker so
        // equal rows keep batch order after any sort.
        h += QStringLiteral("<tr data-ordem=\"%1\">").arg(i);
        for (int c = 0; c < celulas.size(); ++c) {
            QStringList classes;
            if (colunaNumerica(c))
                classes << QStringLiteral("numero");
            // The Erros and Primeiro erro cells turn red when the company has any error, and the
            // Situação cell turns red when its outcome is not Concluida. For example, a company
            // with 0 errors but NaoRealizada gets only its Situação cell red.
            const bool vermelha = (c == ColErros || c == ColPrimeiroErro) ? e.erros > 0
                                  : c == ColSituacao                      ? e.situacao != SituacaoEmpresaLote::Concluida
                                                                          : false;
            if (vermelha)
                classes << QStringLiteral("erro");
            h += QStringLiteral("<td");
            if (!classes.isEmpty())
                h += QStringLiteral(" class=\"") + classes.join(QLatin1Char(' ')) + QLatin1Char('"');
            // Repeats the number in data-valor so the script reads the value from the attribute
            // rather than from the cell text.
            if (colunaNumerica(c))
                h += QStringLiteral(" data-valor=\"") + escapaHtml(celulas.at(c)) + QLatin1Char('"');
            h += QLatin1Char('>') + escapaHtml(celulas.at(c)) + QStringLiteral("</td>");
        }
        h += QStringLiteral("</tr>\n");
    }
    h += QStringLiteral("</tbody>\n<tfoot>\n<tr>");
    const QStringList t = TotaisResumoLote(acao, totais);
    for (int c = 0; c < t.size(); ++c) {
        // In the footer the errors total is red when above zero. The Situação cell is red when
        // fewer companies concluded than were listed, for example 4 companies with 3 concluded.
        const bool vermelha = (c == ColErros && totais.erros > 0)
                              || (c == ColSituacao && totais.concluidas < totais.empresas);
        h += vermelha ? QStringLiteral("<td class=\"erro\">") : QStringLiteral("<td>");
        h += escapaHtml(t.at(c)) + QStringLiteral("</td>");
    }
    h += QStringLiteral("</tr>\n</tfoot>\n</table>\n<script>");
    h += QString::fromUtf8(ScriptOrdenacao);
    h += QStringLiteral("</script>\n</body>\n</html>\n");
    return h.toUtf8();
}

// Same cells as the files, joined by '|' with no escaping or quoting.
QStringList ResumoLoteTexto(AcaoLote acao, const QList<EmpresaLote> &empresas)
{
    QStringList linhas;
    linhas << CabecalhoResumoLote().join(QLatin1Char('|'));
    for (const EmpresaLote &e : empresas)
        linhas << CelulasResumoLote(acao, e).join(QLatin1Char('|'));
    linhas << TotaisResumoLote(acao, TotalizaLote(empresas)).join(QLatin1Char('|'));
    return linhas;
}

bool ExtensaoResumoLoteValida(const QString &caminho)
{
    // The suffix is lower-cased, so Resumo.HTML is accepted. QFileInfo::suffix takes only the text
    // after the last dot, so a.tar.csv counts as csv.
    const QString ext = QFileInfo(caminho).suffix().toLower();
    return ext == QLatin1String("csv") || ext == QLatin1String("html") || ext == QLatin1String("htm");
}

ResultadoGravacaoResumo GravaResumoLote(const QString &caminho, AcaoLote acao, const QList<EmpresaLote> &empresas,
                                        const QDateTime &momento)
{
    // Must accept the same extensions as ExtensaoResumoLoteValida. Any other suffix returns the
    // failure from mensagemErroGravacao without calling gravaArquivoSeguro.
    const QString ext = QFileInfo(caminho).suffix().toLower();
    if (ext == QLatin1String("csv"))
        return gravaArquivoSeguro(caminho, ResumoLoteCsv(acao, empresas));
    if (ext == QLatin1String("html") || ext == QLatin1String("htm"))
        return gravaArquivoSeguro(caminho, ResumoLoteHtml(acao, empresas, momento));
    return ResultadoOperacao::falha(mensagemErroGravacao(caminho, QStringLiteral("use a extensão .html ou .csv")));
}

} // namespace quorvel

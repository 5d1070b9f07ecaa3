/*
 * Builds the fixed-width company list from the company table, chooses the line to select and makes
 * that line's record current. LinhasListaEmpresas formats every listable row and stores "0" in
 * empty purposes; GeraListaEmpresas wraps it with controls disabled and the bookmark restored,
 * then picks the selection and calls LocalizaRegistroEmpresa. The ID is read back from columns
 * 14-22 of a line, so the line layout and IdDaLinhaListaEmpresas must change together.
 */
#include "registry/lista_empresas.h"

#include "registry/ambiente_empresas.h"
#include "base/tabela.h"
#include "registry/selecao_empresa.h"
#include "util/fun_string.h"

#include <exception>
#include <vector>

namespace quorvel {

const QString CabecalhoListaEmpresas = QStringLiteral(
    "Inscrição           ID    Referência  Nome empresarial                                  "
    "Regime apuração/Finalidade/Modalidade      ");
const QString TextoGerandoListaEmpresas = QStringLiteral("Gerando lista de empresas...");
const QString MensagemListaEmpresasAtualizada = QStringLiteral("Lista de empresas atualizada com sucesso");
const QString MensagemErroAtualizarListaEmpresas =
    QStringLiteral("Ocorreu um erro ao tentar atualizar esta lista de empresas!");

namespace {

// A missing field gives an empty text instead of failing, so a table without one of the columns
// still yields a line.
QString campoTexto(const Registro &r, const char *nome)
{
    const int i = r.tabela()->indiceCampo(QLatin1String(nome));
    return i < 0 ? QString() : r.texto(i);
}

QString finalidadeDoRegistro(const Registro &r)
{
    // Treats an empty purpose as "0", the same value LinhasListaEmpresas stores into such records.
    const QString f = campoTexto(r, "FL_FINALIDADE");
    return f.isEmpty() ? QStringLiteral("0") : f;
}

QString descricaoParametros(const Registro &r)
{
    QString d = campoTexto(r, "DS_REGIME") + QLatin1Char(' ') + campoTexto(r, "DS_FINALIDADE")
                + QLatin1Char(' ') + campoTexto(r, "DS_MODALIDADE");
    // Removal must run before the replace: afterwards the phrase would read "0-Não Aplicável" and
    // no longer match. Example: "1 - Normal 2 - Anual 0 - Não Aplicável" becomes "1 - Normal 2 -
    // Anual " and then "1-Normal 2-Anual ".
    d.remove(QStringLiteral("0 - Não Aplicável"), Qt::CaseInsensitive);
    d.replace(QStringLiteral(" - "), QStringLiteral("-"), Qt::CaseInsensitive);
    return d;
}

} // namespace

QString RetornaReferenciaEmpresa(const Registro &r)
{
    const QString finalidade = finalidadeDoRegistro(r);
    // Purpose and modality codes joined, e.g. purpose "4" with modality "1" gives "41"; purposes 1
    // to 3 return before this is tested.
    const QString finaModa = finalidade + campoTexto(r, "FL_MODALIDADE");
    if (finalidade == QLatin1String("1") || finalidade == QLatin1String("2") || finalidade == QLatin1String("3")) {
        const QString data = campoTexto(r, "DS_DATABASE");
        return Empty(data) ? QString() : data;
    }
    if (finaModa == QLatin1String("50") || finaModa == QLatin1String("41") || finaModa == QLatin1String("42")) {
        const QString mes = campoTexto(r, "DS_MES_APURACAO");
        return Empty(mes) ? QString() : FormataMesAno(mes);
    }
    return QString();
}

QString RetornaItemApuracaoEmpresas(const Registro &r)
{
    const int campoID = r.tabela()->indiceCampo(QStringLiteral("ID"));
    // A null ID or a table without the field leaves the ID column blank; IdDaLinhaListaEmpresas
    // then reads 0 and LocalizaRegistroEmpresa treats the line as not found.
    const QString id = campoID < 0 || r.nulo(campoID) ? QString() : QString::number(r.inteiro(campoID));
    return PadLeft(campoTexto(r, "CD_IE"), 13) + QStringLiteral("  ") + PadRight(id, 7) + QStringLiteral("  ")
           + PadRight(RetornaReferenciaEmpresa(r), 12) + QStringLiteral("  ")
           + PadLeft(campoTexto(r, "NM_EMPRESA"), 50) + descricaoParametros(r);
}

QString RetornaItemApuracaoEmpresas(const Tabela &tabela)
{
    if (tabela.linhaAtual() < 0)
        return QString();
    return RetornaItemApuracaoEmpresas(tabela.registro(tabela.linhaAtual()));
}

bool EmpresaListavel(const Registro &r)
{
    // Counts digits after the mask is stripped, so a masked registration with 13 digits is listed
    // too.
    return RetornaSomenteDigitos(campoTexto(r, "CD_IE")).size() == 13;
}

int IdDaLinhaListaEmpresas(const QString &linha)
{
    bool ok = false;
    // Takes the two separator spaces plus the 7-wide ID column; text that is not a number gives 0.
    const int id = linha.mid(13, 9).trimmed().toInt(&ok);
    return ok ? id : 0;
}

QStringList LinhasListaEmpresas(Tabela &tabela)
{
    QStringList linhas;
    const int campoFinalidade = tabela.indiceCampo(QStringLiteral("FL_FINALIDADE"));
    bool haSemFinalidade = false;
    linhas.reserve(tabela.quantidade());
    for (int i = 0; i < tabela.quantidade(); ++i) {
        const Registro r = tabela.registro(i);
        // haSemFinalidade can only become true when the field exists, which keeps campoFinalidade
        // valid in the back-fill below.
        if (campoFinalidade >= 0 && r.texto(campoFinalidade).isEmpty())
            haSemFinalidade = true;
        if (EmpresaListavel(r))
            linhas << RetornaItemApuracaoEmpresas(r);
    }

    // "0" is stored in records without a purpose, as the lines show it. The
    // rows are changed in natural order (the table's order is put back
    // afterwards): in an ordered view every post moves the rest of the view,
    // which made a large register take minutes.
    if (haSemFinalidade && !tabela.emEdicao()) {
        // Bookmark, event state, index and sort order are saved here and restored after the loop,
        // events before the bookmark move.
        const Marcador atual = tabela.marcador();
        const bool eventos = tabela.eventosAtivos();
        tabela.defineEventosAtivos(false);
        const QString indice = tabela.indiceAtual();
        const QStringList ordem = tabela.ordemAtual().campos;
        // The index is cleared only when an order is active; it is later restored by name, or else
        // the bare field order is reapplied.
        if (!ordem.isEmpty())
            tabela.defineIndiceAtual(QString());
        for (int i = 0; i < tabela.quantidade();) {
            const int antes = tabela.quantidade();
            // The row is written only when moving to it and starting the edit both succeed; a
            // failed post is cancelled, the row keeps its empty purpose and the count check still
            // advances i, so the loop ends.
            if (tabela.registro(i).texto(campoFinalidade).isEmpty() && tabela.vaiParaLinha(i) && tabela.edita()) {
                tabela.defineTexto(campoFinalidade, QStringLiteral("0"));
                if (!tabela.posta())
                    tabela.cancela();
            }
            // A filter may leave the changed row out of the view.
            if (tabela.quantidade() == antes)
                ++i;
        }
        if (!indice.isEmpty())
            tabela.defineIndiceAtual(indice);
        else if (!ordem.isEmpty())
            tabela.defineOrdem(ordem);
        tabela.defineEventosAtivos(eventos);
        tabela.vaiParaMarcador(atual);
    }
    return linhas;
}

int PosicaoSelecionadaListaEmpresas(int selecionadaAntes, int posListEmp, int quantidade)
{
    if (quantidade <= 0)
        return -1;
    const int desejada = selecionadaAntes >= 0 ? selecionadaAntes : posListEmp;
    // Example: previous position 5 with 3 lines gives 0; no previous position and PosListEmp 2
    // with 3 lines gives 2.
    return desejada >= 0 && desejada < quantidade ? desejada : 0;
}

void AtualizaLinhaSelecionadaListaEmpresas(ListaEmpresas &lista, const Tabela &empresas)
{
    if (!lista.temSelecao())
        return;
    const int id = IdDaLinhaListaEmpresas(lista.linhaSelecionada());
    // An unreadable line ID is searched as 0.
    const int linha = empresas.procura({QStringLiteral("ID")}, {QVariant(qint64(id))});
    if (linha >= 0)
        lista.linhas[lista.selecionada] = RetornaItemApuracaoEmpresas(empresas.registro(linha));
}

ListaEmpresasGerada GeraListaEmpresas(AmbienteEmpresas s, int selecionadaAntes)
{
    Tabela &t = s.dm.cdsEmpresas;
    pMsgPanel(s.ui(), TextoGerandoListaEmpresas);
    s.defineConsiderarProcedimento(false);
    t.desabilitaControles();
    const Marcador atual = t.marcador();
    ListaEmpresasGerada gerada;

    // The destructor runs even when LinhasListaEmpresas throws, so the active rules and controls
    // are back on before the exception reaches AtualizaListaEmpresas; only a bookmark of 0 or more
    // is restored.
    struct Reativa
    {
        AmbienteEmpresas s;
        Tabela &t;
        Marcador atual;
        ~Reativa()
        {
            s.defineConsiderarProcedimento(true);
            if (atual >= 0)
                t.vaiParaMarcador(atual);
            t.habilitaControles();
        }
    };
    {
        Reativa reativa{s, t, atual};
        // Closing this scope restores the bookmark before LocalizaRegistroEmpresa moves the table,
        // so the located record is not overwritten by the old position.
        gerada.lista.linhas = LinhasListaEmpresas(t);
    }

    gerada.lista.selecionada = PosicaoSelecionadaListaEmpresas(
        selecionadaAntes, selecionadaAntes >= 0 ? -1 : s.config.PosListEmp(), gerada.lista.linhas.size());
    // Assigns only the localizada and perfilEmpresa part; the list just built stays.
    static_cast<LocalizacaoEmpresa &>(gerada) = LocalizaRegistroEmpresa(s, gerada.lista);
    pMsgPanel(s.ui(), QString());
    return gerada;
}

std::optional<ListaEmpresasGerada> AtualizaListaEmpresas(AmbienteEmpresas s, int selecionadaAntes)
{
    ListaEmpresasGerada gerada;
    try {
        gerada = GeraListaEmpresas(s, selecionadaAntes);
    } catch (const std::exception &) {
        s.ui().mensagem(MensagemErroAtualizarListaEmpresas, QString(), TipoMensagem::Erro);
        return std::nullopt;
    }
    s.ui().mensagem(MensagemListaEmpresasAtualizada);
    return gerada;
}

LocalizacaoEmpresa LocalizaRegistroEmpresa(AmbienteEmpresas s, const ListaEmpresas &lista)
{
    Tabela &t = s.dm.cdsEmpresas;
    const int id = lista.temSelecao() ? IdDaLinhaListaEmpresas(lista.linhaSelecionada()) : 0;
    // Cleared on every call, whether or not the record is found.
    s.ErroDadosEmpresa = false;

    LocalizacaoEmpresa r;
    // An ID of 0 or less is never searched, so no selection or an unreadable line counts as not
    // found.
    const bool achou = id > 0 && t.localiza(QStringLiteral("ID"), QVariant(qint64(id)));
    r.localizada = achou;
    if (achou) {
        s.cadastro.abaAtiva = AbaParametros::Finalidade;
        // The hook runs before the registration choices follow the record; on the not-found path
        // the caption is cleared first.
        if (s.ganchos.atualizaCatalogoMidias)
            s.ganchos.atualizaCatalogoMidias(true);
        SincronizaCadastroComRegistro(s);
        r.perfilEmpresa = DefineCaptionEmpresaSelecionada(s, true);
    } else {
        r.perfilEmpresa = DefineCaptionEmpresaSelecionada(s, false);
        if (s.ganchos.atualizaCatalogoMidias)
            s.ganchos.atualizaCatalogoMidias(false);
    }

    if (lista.temSelecao())
        s.config.gravaPosListEmp(lista.selecionada);
    // Switched on on both paths, matching GeraListaEmpresas switching the rules off before the
    // list is built.
    s.defineConsiderarProcedimento(true);
    return r;
}

} // namespace quorvel

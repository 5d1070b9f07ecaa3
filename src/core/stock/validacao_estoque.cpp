#include "stock/validacao_estoque.h"

#include "base/interacao.h"
#include "base/versao.h"
#include "tables/importacao_pipe.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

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

namespace {

// One change the checks make to an item, kept until it is made on the table
// (while the two halves run, the table is only read).
struct EscritaItem
{
    int linha = 0;
    int campo = 0;
    bool texto = false;
    double valor = 0.0;
    QString textoValor;
};

// A row of the table's view as the item rules see it, read in place without
// moving the table's current row: reads go to the stored row (or to what the
// checks of this item wrote), writes are kept in `escritas` in the order
// made. Field layout and lookups are those of RegistroItemTabela.
class RegistroItemLinha : public RegistroItem
{
public:
    RegistroItemLinha(Tabela &t, std::vector<EscritaItem> &escritas) : m_t(t), m_campos(t), m_escritas(escritas) {}

    void defineLinha(int linha)
    {
        m_linha = linha;
        m_registro = m_t.registro(linha);
        m_primeira = m_escritas.size();
    }

    const QVector<InfoCampo> &campos() const override { return m_campos.campos(); }
    const InfoCampo *infoCampo(const QString &campo) const override { return m_campos.infoCampo(campo); }
    int indiceCampo(const QString &campo) const override { return m_campos.indiceCampo(campo); }
    bool vazio(const QString &campo) const override { return vazioEm(indice(campo)); }
    double valor(const QString &campo) const override { return valorEm(indice(campo)); }
    QString texto(const QString &campo) const override { return textoEm(indice(campo)); }
    void gravaTexto(const QString &campo, const QString &texto) override { gravaTextoEm(indice(campo), texto); }
    void gravaValor(const QString &campo, double valor) override { gravaValorEm(indice(campo), valor); }
    int posicao() const override { return m_linha + 1; }

    bool vazioEm(int i) const override
    {
        if (const EscritaItem *e = escrita(i))
            return e->texto && e->textoValor.isEmpty();
        return m_registro.nulo(i) || (m_t.campo(i).tipo == TipoCampo::Texto && m_registro.texto(i).isEmpty());
    }
    double valorEm(int i) const override
    {
        if (const EscritaItem *e = escrita(i))
            return e->texto ? 0.0 : e->valor;
        return m_registro.nulo(i) ? 0.0 : m_registro.real(i);
    }
    Decimal decimalEm(int i) const override { return Decimal::deDouble(valorEm(i)); }
    QString textoEm(int i) const override
    {
        if (const EscritaItem *e = escrita(i))
            return e->texto ? e->textoValor : QString();
        return m_registro.texto(i);
    }
    void gravaTextoEm(int i, const QString &texto) override { m_escritas.push_back({m_linha, i, true, 0.0, texto}); }
    void gravaValorEm(int i, double valor) override { m_escritas.push_back({m_linha, i, false, valor, QString()}); }

private:
    int indice(const QString &campo) const
    {
        const int i = m_campos.indiceCampo(campo);
        if (i < 0)
            throw ErroCampoInexistente(campo);
        return i;
    }
    // The last write of this item to the field (the rules never read a field
    // back after writing it; this only keeps such a read consistent).
    const EscritaItem *escrita(int i) const
    {
        for (size_t k = m_escritas.size(); k > m_primeira; --k)
            if (m_escritas[k - 1].campo == i)
                return &m_escritas[k - 1];
        return nullptr;
    }

    Tabela &m_t;
    RegistroItemTabela m_campos; // only its field layout and name lookup are used
    std::vector<EscritaItem> &m_escritas;
    Registro m_registro;
    int m_linha = -1;
    size_t m_primeira = 0;
};

// What the checks showed in the hint strip, kept to be shown in order later
// (an empty text with `limpaTipo`: the "Indicador do Tipo:" choice cleared).
struct DicaItem
{
    int linha = 0;
    bool limpaTipo = false;
    QString texto;
};

class PainelDicaGravado : public PainelDica
{
public:
    explicit PainelDicaGravado(std::vector<DicaItem> &dicas) : m_dicas(dicas) {}
    void exibeDica(const QString &texto) override { m_dicas.push_back({linha, false, texto}); }
    void limpaIndicadorTipo() override { m_dicas.push_back({linha, true, QString()}); }
    int linha = 0;

private:
    std::vector<DicaItem> &m_dicas;
};

// The checks of a run of consecutive items, as one pass would make them.
struct ChecagemFaixa
{
    int de = 0;
    QStringList linhas;           // error lines in item order
    std::vector<int> fim;         // per item checked: linhas.size() after it
    std::vector<EscritaItem> escritas;
    std::vector<DicaItem> dicas;
    QStringList avisos;           // notices (empty NCM table), each once

    int itens() const { return int(fim.size()); }
    void limpa(int inicio)
    {
        de = inicio;
        linhas.clear();
        fim.clear();
        escritas.clear();
        dicas.clear();
        avisos.clear();
    }
};

class VerificadorFaixa
{
public:
    VerificadorFaixa(Tabela &t, const ContextoRegrasItem &regras, ChecagemFaixa &faixa)
        : m_faixa(faixa)
        , m_item(t, faixa.escritas)
        , m_dica(faixa.dicas)
        , m_regras(paraFaixa(regras, faixa, m_dica))
        , m_verificador(2, m_item, m_regras)
    {
    }
    // Checks the next item of the run.
    void verificaProximo()
    {
        const int linha = m_faixa.de + m_faixa.itens();
        m_item.defineLinha(linha);
        m_dica.linha = linha;
        m_verificador.verifica(m_faixa.linhas);
        m_faixa.fim.push_back(int(m_faixa.linhas.size()));
    }

private:
    static ContextoRegrasItem paraFaixa(ContextoRegrasItem regras, ChecagemFaixa &faixa, PainelDicaGravado &dica)
    {
        if (regras.avisos)
            regras.avisos = &faixa.avisos;
        if (regras.dica)
            regras.dica = &dica;
        return regras;
    }
    ChecagemFaixa &m_faixa;
    RegistroItemLinha m_item;
    PainelDicaGravado m_dica;
    ContextoRegrasItem m_regras;
    VerificadorItens m_verificador;
};

// Lookups that build their index at the first query build it now, before
// two threads query them.
void preparaConsultas(const ContextoRegrasItem &regras)
{
    if (regras.ncm) {
        regras.ncm->vazia();
        regras.ncm->localiza(QString(), nullptr);
    }
    if (regras.fem)
        regras.fem->RetornaParametrosFEM(QString());
}

// The mode 2 pass over `total` rows in two halves: the second half on another
// thread while this one checks the first and reports progress at the same
// items as one pass. Then, in item order up to where a cancellation stopped
// it, the lines go to `slErros`, the notices to the context's list, and the
// changes are made on the table and posted one item at a time.
void verificaEmDuasMetades(Tabela &estoque, const ContextoRegrasItem &regras, int total, Interacao *ui,
                           QStringList &slErros, ResultadoValidacaoEstoque &r)
{
    preparaConsultas(regras);

    const int metade = total / 2;
    ChecagemFaixa primeira;
    ChecagemFaixa segunda;
    segunda.de = metade;
    std::atomic<bool> parar{false};
    std::thread outra([&]() {
        try {
            VerificadorFaixa v(estoque, regras, segunda);
            for (int linha = metade; linha < total && !parar.load(std::memory_order_relaxed); ++linha)
                v.verificaProximo();
        } catch (...) {
            // What is missing is checked below on this thread.
        }
    });
    bool juntou = false;
    auto junta = [&]() {
        if (!juntou) {
            parar.store(true, std::memory_order_relaxed);
            outra.join();
            juntou = true;
        }
    };

    int limite = total;
    {
        VerificadorFaixa v1(estoque, regras, primeira);
        std::unique_ptr<VerificadorFaixa> v2;
        for (int linha = 0; linha < total; ++linha) {
            if (ui && (linha % 500 == 0 || linha == total - 1)) {
                ui->progresso(linha + 1, total);
                if (ConfirmaCancelamento(*ui)) {
                    r.cancelado = true;
                    limite = linha;
                    break;
                }
            }
            if (linha < metade) {
                v1.verificaProximo();
                continue;
            }
            if (!juntou) {
                // Wait for the other half (it was not told to stop before).
                outra.join();
                juntou = true;
            }
            if (linha - metade >= int(segunda.fim.size())) {
                if (!v2)
                    v2 = std::make_unique<VerificadorFaixa>(estoque, regras, segunda);
                v2->verificaProximo();
            }
        }
    }
    junta();

    auto acrescenta = [&](const ChecagemFaixa &f, int ate) {
        int inicio = 0;
        for (int k = 0; k < ate; ++k) {
            const int fim = f.fim[size_t(k)];
            for (int j = inicio; j < fim; ++j)
                slErros.append(f.linhas.at(j));
            if (fim > inicio)
                ++r.itensComErro;
            inicio = fim;
        }
        if (ate > 0 && regras.avisos)
            for (const QString &aviso : f.avisos)
                if (!regras.avisos->contains(aviso))
                    regras.avisos->append(aviso);
    };
    const int ate1 = qMin(limite, metade);
    const int ate2 = qMax(0, limite - metade);
    acrescenta(primeira, ate1);
    acrescenta(segunda, ate2);
    r.itens = ate1 + ate2;

    RegistroItemTabela item(estoque);
    auto grava = [&](const std::vector<EscritaItem> &escritas) {
        size_t k = 0;
        while (k < escritas.size() && escritas[k].linha < limite) {
            const int linha = escritas[k].linha;
            if (!estoque.vaiParaLinha(linha))
                break;
            for (; k < escritas.size() && escritas[k].linha == linha; ++k) {
                const EscritaItem &e = escritas[k];
                if (e.texto)
                    item.gravaTextoEm(e.campo, e.textoValor);
                else
                    item.gravaValorEm(e.campo, e.valor);
            }
            if (estoque.emEdicao() && !estoque.posta())
                estoque.cancela();
        }
    };
    grava(primeira.escritas);
    grava(segunda.escritas);
}

} // namespace

// ---------------------------------------------------------------------------

struct VerificacaoAntecipadaItens::Faixas
{
    ChecagemFaixa primeira;
    ChecagemFaixa segunda;
    bool prontas = false;
    int fimPrimeira() const { return primeira.de + primeira.itens(); }
    int fimSegunda() const { return segunda.de + segunda.itens(); }
};

VerificacaoAntecipadaItens::VerificacaoAntecipadaItens(Tabela &estoque, const ContextoRegrasItem &regras)
    : m_estoque(estoque), m_regras(regras), m_faixas(std::make_unique<Faixas>())
{
}

VerificacaoAntecipadaItens::~VerificacaoAntecipadaItens() = default;

void VerificacaoAntecipadaItens::verifica(int posicao, QStringList &erros)
{
    const int linha = posicao - 1;
    Faixas &f = *m_faixas;
    // A pass starts at the first item again: what was checked ahead for an
    // earlier pass is not used.
    const bool naPrimeira = f.prontas && linha > 0 && linha >= f.primeira.de && linha < f.fimPrimeira();
    const bool naSegunda = f.prontas && linha > 0 && linha >= f.segunda.de && linha < f.fimSegunda();
    if (!naPrimeira && !naSegunda) {
        // The next run of items from this one, the second half on another
        // thread; the table is only read until both halves are done.
        const int total = m_estoque.quantidade();
        const int ate = qMin(total, linha + qMax(1, m_itensPorVez));
        const int metade = linha + (ate - linha) / 2;
        f.primeira.limpa(linha);
        f.segunda.limpa(metade);
        const bool emDuas = metade > linha && QThread::idealThreadCount() > 1;
        if (emDuas) {
            preparaConsultas(m_regras);
            std::thread outra([&]() {
                try {
                    VerificadorFaixa v(m_estoque, m_regras, f.segunda);
                    for (int l = metade; l < ate; ++l)
                        v.verificaProximo();
                } catch (...) {
                    // What is missing is checked below on this thread.
                }
            });
            try {
                VerificadorFaixa v(m_estoque, m_regras, f.primeira);
                for (int l = linha; l < metade; ++l)
                    v.verificaProximo();
            } catch (...) {
                outra.join();
                throw;
            }
            outra.join();
        } else {
            VerificadorFaixa v(m_estoque, m_regras, f.primeira);
            for (int l = linha; l < metade; ++l)
                v.verificaProximo();
        }
        if (f.fimSegunda() < ate) {
            VerificadorFaixa v(m_estoque, m_regras, f.segunda);
            for (int l = f.fimSegunda(); l < ate; ++l)
                v.verificaProximo();
        }
        f.prontas = true;
    }

    ChecagemFaixa &c = (linha >= f.primeira.de && linha < f.fimPrimeira()) ? f.primeira : f.segunda;
    const int k = linha - c.de;
    const int inicio = k > 0 ? c.fim[size_t(k - 1)] : 0;
    for (int j = inicio; j < c.fim[size_t(k)]; ++j)
        erros.append(c.linhas.at(j));
    if (m_regras.avisos)
        for (const QString &aviso : c.avisos)
            if (!m_regras.avisos->contains(aviso))
                m_regras.avisos->append(aviso);
    if (m_regras.dica) {
        auto d = std::lower_bound(c.dicas.cbegin(), c.dicas.cend(), linha,
                                  [](const DicaItem &x, int l) { return x.linha < l; });
        for (; d != c.dicas.cend() && d->linha == linha; ++d) {
            if (d->limpaTipo)
                m_regras.dica->limpaIndicadorTipo();
            else
                m_regras.dica->exibeDica(d->texto);
        }
    }
    auto e = std::lower_bound(c.escritas.cbegin(), c.escritas.cend(), linha,
                              [](const EscritaItem &x, int l) { return x.linha < l; });
    if (e != c.escritas.cend() && e->linha == linha) {
        if (!m_item)
            m_item = std::make_unique<RegistroItemTabela>(m_estoque);
        for (; e != c.escritas.cend() && e->linha == linha; ++e) {
            if (e->texto)
                m_item->gravaTextoEm(e->campo, e->textoValor);
            else
                m_item->gravaValorEm(e->campo, e->valor);
        }
    }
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
    Interacao *ui = amb.interacao;
    const int total = estoque.quantidade();
    const bool emDuas = total >= qMax(2, ctx.itensParaDividir) && !regras.dica && !regras.paginaMidiasAtiva
                        && QThread::idealThreadCount() > 1;
    if (emDuas)
        verificaEmDuasMetades(estoque, regras, total, ui, slErros, r);
    RegistroItemTabela item(estoque);
    VerificadorItens verificador(2, item, regras);
    for (int linha = 0; linha < total && !emDuas; ++linha) {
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

// Kept apart from apuracao_teste.h: this header names an enum PaginaApuracao.
#include "session/sessao.h"
#include "registry/lista_empresas.h"
#include "registry/selecao_empresa.h"

namespace quorvel::teste {

using Valores = QList<QPair<QString, QString>>;

// Posts the company as a new row of the company table, its events off while the fields are set,
// then builds the company list and marks the row whose ID matches. An absent "ID" key leaves id at
// 0, and with no matching row selecionada keeps the value GeraListaEmpresas gave it.
bool SelecionaEmpresaDeTeste(Sessao &s, const Valores &empresa)
{
    Tabela &e = s.dm.cdsEmpresas;
    e.defineEventosAtivos(false);
    e.acrescenta();
    int id = 0;
    for (const auto &v : empresa) {
        e.defineTexto(v.first, v.second);
        if (v.first == "ID")
            id = v.second.toInt();
    }
    e.posta();
    e.defineEventosAtivos(true);
    ListaEmpresas lista = GeraListaEmpresas(s).lista;
    for (int i = 0; i < lista.linhas.size(); ++i)
        if (IdDaLinhaListaEmpresas(lista.linhas.at(i)) == id)
            lista.selecionada = i;
    return ListBoxEmpresasDblClick(s, lista).selecionada;
}

} // namespace quorvel::teste
